#include "AudioRig.h"

using namespace audiotest;

namespace
{
    constexpr int sourceLength = 96000;
}

// The debounce tests step the processor's clock tick by tick: a change first seen at one
// tick is rebuilt on the first tick more than 200 ms later, the sixth with 50 ms ticks.
namespace
{
    constexpr int ticksUntilDebouncedRebuild = 6;

    // Runs the ticks up to the debounced rebuild one by one: none but the last may change
    // the snapshot.
    void expectRebuildOnTheSixthTick (Rig& rig, const std::string& what)
    {
        for (int tick = 1; tick < ticksUntilDebouncedRebuild; ++tick)
            ASSERT_EQ (rig.tick(), 0) << what << ": rebuilt early, on tick " << tick;
        EXPECT_EQ (rig.tick(), 1) << what << ": no rebuild on the sixth tick";
    }
}

TEST (Rebuild, WithoutASampleTheSlotStaysEmptyAndProcessingIsSilent)
{
    Rig rig;
    rig.stepClock();
    // The first ticks see the effective tempo move away from 0 and rebuild once.
    EXPECT_EQ (rig.tick (12), 0);
    EXPECT_EQ (rig.snapshot(), nullptr);
    EXPECT_EQ (testsupport::peak (rig.render (4800, { noteOn (0, 36), noteOn (100, 40) })), 0.0f);
}

TEST (Rebuild, TheFirstRebuildRunsAQuarterSecondAfterTheFirstTick)
{
    Rig rig;
    rig.stepClock();
    rig.setParameter ("mode", 1.0f);        // no render publishes a snapshot of its own
    // A sample put in without a broadcast: only the debounced first rebuild can see it.
    rig.processor.session.buffer = std::make_shared<juce::AudioBuffer<float>> (makeNoise (sourceLength));
    rig.processor.session.loopEnd = sourceLength;
    expectRebuildOnTheSixthTick (rig, "first rebuild");
    ASSERT_NE (rig.snapshot(), nullptr);
    EXPECT_EQ (rig.snapshot()->regionLength, sourceLength);
    EXPECT_EQ (rig.tick (12), 0);
}

TEST (Rebuild, ASessionChangeRebuildsAtOnce)
{
    Rig rig;
    rig.stepClock();
    rig.load (makeNoise (sourceLength));
    const auto before = rig.snapshot();
    rig.processor.session.toggleMarkerConfirmed (rig.processor.session.markers[3].id);
    // The debounce's clock stands still: only the change broadcast can rebuild.
    ASSERT_TRUE (waitForNewSnapshot (rig));
    EXPECT_EQ (rig.snapshot()->chopCount, before->chopCount - 1);
}

TEST (Rebuild, AParameterChangeRebuildsOnceAQuarterSecondLater)
{
    for (const auto* id : { "pitch", "fine", "mode", "sync" })
    {
        // In "Vinyl" (but for the switch to it) no render publishes a snapshot of its own.
        Rig rig;
        rig.stepClock();
        if (std::string (id) != "mode")
            rig.processor.parameters.getParameter ("mode")->setValueNotifyingHost (1.0f);
        rig.load (makeNoise (sourceLength));
        rig.tick (12);
        ASSERT_EQ (rig.tick (12), 0) << id;

        auto* parameter = rig.processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
        expectRebuildOnTheSixthTick (rig, id);
        EXPECT_EQ (rig.tick (12), 0) << id;
    }
}

TEST (Rebuild, ABurstOfChangesRebuildsCountingFromTheFirst)
{
    Rig rig;
    rig.stepClock();
    rig.setParameter ("mode", 1.0f);
    rig.load (makeNoise (sourceLength));
    rig.tick (12);

    // A change before each of eight ticks: the burst does not put the rebuild off. The
    // first is rebuilt on tick 6; the seventh, first seen on tick 7, on tick 12.
    std::vector<int> rebuiltOn;
    for (int tick = 1; tick <= 20; ++tick)
    {
        if (tick <= 8)
            rig.setParameter ("pitch", (float) tick);
        if (rig.tick() > 0)
            rebuiltOn.push_back (tick);
    }
    EXPECT_EQ (rebuiltOn, (std::vector<int> { 6, 12 }));
}

TEST (Rebuild, TheMasterGainNeedsNoRebuild)
{
    Rig rig;
    rig.stepClock();
    rig.load (makeNoise (sourceLength));
    rig.tick (12);
    rig.setParameter ("gain", -12.0f);
    EXPECT_EQ (rig.tick (12), 0);
}

TEST (Rebuild, AHostTempoChangeAbove1000thOfABeatPerMinuteRebuildsOnce)
{
    Rig rig;
    rig.stepClock();
    rig.setParameter ("mode", 1.0f);
    juce::AudioBuffer<float> block (2, 256);
    rig.playHead.bpm = 120.0;
    rig.processBlock (block);
    rig.load (makeNoise (sourceLength));
    rig.tick (12);                          // the rebuild the switch to "Vinyl" asked for
    ASSERT_EQ (rig.tick (12), 0);

    rig.playHead.bpm = 120.0005;
    rig.processBlock (block);
    EXPECT_EQ (rig.tick (12), 0);

    rig.playHead.bpm = 120.002;
    rig.processBlock (block);
    expectRebuildOnTheSixthTick (rig, "tempo");
    EXPECT_EQ (rig.tick (12), 0);

    // With sync off the host's tempo is not the effective one.
    rig.setParameter ("sync", 0.0f);
    expectRebuildOnTheSixthTick (rig, "sync");
    rig.playHead.bpm = 90.0;
    rig.processBlock (block);
    EXPECT_EQ (rig.tick (12), 0);
}

TEST (Rebuild, TheRegionIsCopiedOnlyWhenTheRevisionMoves)
{
    Rig rig;
    rig.load (makeNoise (sourceLength));
    auto& session = rig.processor.session;
    const auto region = rig.snapshot()->region;
    ASSERT_NE (region, nullptr);
    EXPECT_EQ (region->getNumChannels(), 2);
    EXPECT_EQ (region->getNumSamples(), sourceLength);

    // Marker and pad edits keep the copy.
    session.toggleMarkerConfirmed (session.markers[2].id);
    ASSERT_TRUE (waitForNewSnapshot (rig));
    auto pad = session.pads[1];
    pad.gain = -6.0f;
    session.setPadSettings (1, pad);
    ASSERT_TRUE (waitForNewSnapshot (rig));
    EXPECT_EQ (rig.snapshot()->region, region);
    EXPECT_EQ (rig.snapshot()->pads[1].gain, -6.0f);

    // A new loop region is a new copy holding exactly that part of the sample.
    session.setLoopRegion (24000, 72000);
    ASSERT_TRUE (waitForNewSnapshot (rig));
    const auto moved = rig.snapshot()->region;
    ASSERT_NE (moved, region);
    ASSERT_EQ (moved->getNumSamples(), 48000);
    EXPECT_EQ (rig.snapshot()->regionLength, 48000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 48000; i += 97)
            ASSERT_EQ (moved->getSample (ch, i), rig.source.getSample (ch, 24000 + i));
}

TEST (Rebuild, AMonoSampleGivesAOneChannelRegionAndAClearedBufferASilentOne)
{
    Rig rig;
    rig.load (testsupport::makeSine (1, sourceLength, rate, 300.0));
    EXPECT_EQ (rig.snapshot()->region->getNumChannels(), 1);
    EXPECT_GT (testsupport::peak (rig.render (2400, { noteOn (0, 36) })), 0.1f);

    // A buffer that JUCE marks as cleared may hold anything: its region is silence.
    rig.processor.session.buffer->clear();
    rig.processor.session.bumpRevision();
    rig.processor.session.sendChangeMessage();
    ASSERT_TRUE (waitForNewSnapshot (rig));
    EXPECT_EQ (rig.snapshot()->region->getMagnitude (0, 0, sourceLength), 0.0f);
}

TEST (Rebuild, VinylSnapshotsCarryTheSessionsFacts)
{
    Rig rig;
    rig.setParameter ("mode", 1.0f);
    rig.load (makeNoise (sourceLength), 44100.0, 97.0, 8);
    const auto snap = rig.snapshot();
    EXPECT_TRUE (snap->vinyl);
    EXPECT_TRUE (snap->variants.empty());
    EXPECT_EQ (snap->sampleRate, 44100.0);
    EXPECT_EQ (snap->bpm, 97.0);
    EXPECT_EQ (snap->renderRatio, 1.0);
    EXPECT_EQ (snap->chopCount, 8);
    const auto chops = rig.processor.session.getChops();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (snap->chops[(size_t) i], chops[(size_t) i]);
}

TEST (KeepAlive, ReplacedSnapshotsAreFreedByTheSweepOnTheMessageThread)
{
    Rig rig;
    rig.load (makeNoise (sourceLength));
    std::weak_ptr<lorvex::PlaybackSnapshot> old = rig.snapshot();
    rig.processor.session.toggleMarkerConfirmed (rig.processor.session.markers[1].id);
    ASSERT_TRUE (waitForNewSnapshot (rig));

    // Nothing but the keep-alive list holds the old one now: the next sweep drops it.
    EXPECT_FALSE (old.expired());
    rig.tick();
    EXPECT_TRUE (old.expired());
    EXPECT_FALSE (std::weak_ptr<lorvex::PlaybackSnapshot> (rig.snapshot()).expired());
}

TEST (KeepAlive, ARegionStaysWhileAVoicePlaysItAndGoesAfterwards)
{
    Rig rig;
    rig.setParameter ("mode", 1.0f);        // voices play the region, not a render
    rig.load (makeNoise (sourceLength));
    auto pad = rig.processor.session.pads[0];
    pad.mode = lorvex::PadPlayMode::loop;
    rig.processor.session.setPadSettings (0, pad);
    testsupport::pumpUntil ([&] { return rig.snapshot()->pads[0].mode == lorvex::PadPlayMode::loop; });

    std::weak_ptr<juce::AudioBuffer<float>> oldRegion = rig.snapshot()->region;
    rig.render (2400, { noteOn (0, 36) });

    rig.processor.session.setLoopRegion (0, 48000);
    ASSERT_TRUE (waitForNewSnapshot (rig));
    ASSERT_NE (rig.snapshot()->region, oldRegion.lock());
    rig.tick (4);                           // four sweeps
    EXPECT_FALSE (oldRegion.expired());     // the looping voice still reads it
    EXPECT_GT (testsupport::peak (rig.render (2400)), 0.1f);

    rig.render (4800, { noteOff (0, 36) });
    EXPECT_FALSE (rig.processor.voiceEngine.voices[0].active);
    rig.tick();
    EXPECT_TRUE (oldRegion.expired());
}

TEST (KeepAlive, ClearingTheSampleEmptiesTheSlotAndReleasesTheRegion)
{
    Rig rig;
    rig.load (makeNoise (sourceLength));
    std::weak_ptr<juce::AudioBuffer<float>> region = rig.snapshot()->region;
    std::weak_ptr<lorvex::PlaybackSnapshot> snap = rig.snapshot();
    rig.clearSample();
    EXPECT_EQ (rig.snapshot(), nullptr);
    rig.tick();
    EXPECT_TRUE (region.expired() && snap.expired());

    // A new sample plays again.
    rig.load (makeNoise (sourceLength, 9));
    EXPECT_GT (testsupport::peak (rig.render (2400, { noteOn (0, 36) })), 0.1f);
}
