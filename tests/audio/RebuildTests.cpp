#include "AudioRig.h"

using namespace audiotest;

namespace
{
    constexpr int sourceLength = 96000;
}

TEST (Rebuild, WithoutASampleTheSlotStaysEmptyAndProcessingIsSilent)
{
    Rig rig;
    // The first ticks see the effective tempo move away from 0 and rebuild once.
    EXPECT_EQ (snapshotChangesWithin (rig, 400), 0);
    EXPECT_EQ (rig.snapshot(), nullptr);
    EXPECT_EQ (testsupport::peak (rig.render (4800, { noteOn (0, 36), noteOn (100, 40) })), 0.0f);
}

TEST (Rebuild, TheFirstRebuildRunsAboutAQuarterSecondAfterConstruction)
{
    Rig rig;
    // A sample put in without a broadcast: only the debounced first rebuild can see it.
    rig.processor.session.buffer = std::make_shared<juce::AudioBuffer<float>> (makeNoise (sourceLength));
    rig.processor.session.loopEnd = sourceLength;
    const auto ms = millisecondsUntilNewSnapshot (rig, 2000);
    EXPECT_GE (ms, 150);
    EXPECT_LE (ms, 1000);
    ASSERT_NE (rig.snapshot(), nullptr);
    EXPECT_EQ (rig.snapshot()->regionLength, sourceLength);
}

TEST (Rebuild, ASessionChangeRebuildsAtOnce)
{
    Rig rig;
    rig.load (makeNoise (sourceLength));
    const auto before = rig.snapshot();
    rig.processor.session.toggleMarkerConfirmed (rig.processor.session.markers[3].id);
    const auto ms = millisecondsUntilNewSnapshot (rig, 2000);
    EXPECT_GE (ms, 0);
    EXPECT_LT (ms, 150);
    EXPECT_EQ (rig.snapshot()->chopCount, before->chopCount - 1);
}

TEST (Rebuild, AParameterChangeRebuildsOnceAboutAQuarterSecondLater)
{
    for (const auto* id : { "pitch", "fine", "mode", "sync" })
    {
        // In "Vinyl" (but for the switch to it) no render publishes a snapshot of its own.
        Rig rig;
        if (std::string (id) != "mode")
            rig.processor.parameters.getParameter ("mode")->setValueNotifyingHost (1.0f);
        rig.load (makeNoise (sourceLength));
        snapshotChangesWithin (rig, 400);
        ASSERT_EQ (snapshotChangesWithin (rig, 100), 0);

        auto* parameter = rig.processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
        const auto ms = millisecondsUntilNewSnapshot (rig, 2000);
        EXPECT_GE (ms, 200) << id;
        EXPECT_LE (ms, 600) << id;
        EXPECT_EQ (snapshotChangesWithin (rig, 400), 0) << id;
    }
}

TEST (Rebuild, ABurstOfChangesRebuildsOnceCountingFromTheFirst)
{
    Rig rig;
    rig.setParameter ("mode", 1.0f);
    rig.load (makeNoise (sourceLength));
    snapshotChangesWithin (rig, 400);
    int changes = 0;
    for (int step = 1; step <= 6; ++step)
    {
        rig.setParameter ("pitch", (float) step);
        changes += snapshotChangesWithin (rig, 30);
    }
    changes += snapshotChangesWithin (rig, 600);
    EXPECT_EQ (changes, 1);
}

TEST (Rebuild, TheMasterGainNeedsNoRebuild)
{
    Rig rig;
    rig.load (makeNoise (sourceLength));
    rig.setParameter ("gain", -12.0f);
    EXPECT_EQ (snapshotChangesWithin (rig, 500), 0);
}

TEST (Rebuild, AHostTempoChangeAbove1000thOfABeatPerMinuteRebuildsOnce)
{
    Rig rig;
    rig.setParameter ("mode", 1.0f);
    juce::AudioBuffer<float> block (2, 256);
    rig.playHead.bpm = 120.0;
    rig.processBlock (block);
    rig.load (makeNoise (sourceLength));
    snapshotChangesWithin (rig, 400);       // the rebuild the switch to "Vinyl" asked for
    ASSERT_EQ (snapshotChangesWithin (rig, 400), 0);

    rig.playHead.bpm = 120.0005;
    rig.processBlock (block);
    EXPECT_EQ (snapshotChangesWithin (rig, 500), 0);

    rig.playHead.bpm = 120.002;
    rig.processBlock (block);
    const auto ms = millisecondsUntilNewSnapshot (rig, 2000);
    EXPECT_GE (ms, 200);
    EXPECT_LE (ms, 600);
    EXPECT_EQ (snapshotChangesWithin (rig, 400), 0);

    // With sync off the host's tempo is not the effective one.
    rig.setParameter ("sync", 0.0f);
    ASSERT_GE (millisecondsUntilNewSnapshot (rig, 2000), 0);
    rig.playHead.bpm = 90.0;
    rig.processBlock (block);
    EXPECT_EQ (snapshotChangesWithin (rig, 500), 0);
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
    ASSERT_GE (millisecondsUntilNewSnapshot (rig, 2000), 0);
    auto pad = session.pads[1];
    pad.gain = -6.0f;
    session.setPadSettings (1, pad);
    ASSERT_GE (millisecondsUntilNewSnapshot (rig, 2000), 0);
    EXPECT_EQ (rig.snapshot()->region, region);
    EXPECT_EQ (rig.snapshot()->pads[1].gain, -6.0f);

    // A new loop region is a new copy holding exactly that part of the sample.
    session.setLoopRegion (24000, 72000);
    ASSERT_GE (millisecondsUntilNewSnapshot (rig, 2000), 0);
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
    ASSERT_GE (millisecondsUntilNewSnapshot (rig, 2000), 0);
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
    ASSERT_GE (millisecondsUntilNewSnapshot (rig, 2000), 0);

    // Nothing but the keep-alive list holds the old one now: the next sweeps drop it.
    EXPECT_FALSE (old.expired());
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return old.expired(); }, 1000));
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
    ASSERT_GE (millisecondsUntilNewSnapshot (rig, 2000), 0);
    ASSERT_NE (rig.snapshot()->region, oldRegion.lock());
    snapshotChangesWithin (rig, 200);       // several sweeps
    EXPECT_FALSE (oldRegion.expired());     // the looping voice still reads it
    EXPECT_GT (testsupport::peak (rig.render (2400)), 0.1f);

    rig.render (4800, { noteOff (0, 36) });
    EXPECT_FALSE (rig.processor.voiceEngine.voices[0].active);
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return oldRegion.expired(); }, 1000));
}

TEST (KeepAlive, ClearingTheSampleEmptiesTheSlotAndReleasesTheRegion)
{
    Rig rig;
    rig.load (makeNoise (sourceLength));
    std::weak_ptr<juce::AudioBuffer<float>> region = rig.snapshot()->region;
    std::weak_ptr<lorvex::PlaybackSnapshot> snap = rig.snapshot();
    rig.clearSample();
    EXPECT_EQ (rig.snapshot(), nullptr);
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return region.expired() && snap.expired(); }, 1000));

    // A new sample plays again.
    rig.load (makeNoise (sourceLength, 9));
    EXPECT_GT (testsupport::peak (rig.render (2400, { noteOn (0, 36) })), 0.1f);
}
