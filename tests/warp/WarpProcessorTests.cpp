/*
 * Drives a real processor through the Rig and checks what its background renders do to the sound.
 * It covers bit-identical output at ratio one, length and pitch after tempo and pitch changes,
 * resampled playback while renders are pending, and Vinyl mode keeping renders for a later return
 * to Warp. The lifetime tests hold or interrupt a render, then destroy the processor, drop its
 * sample or swap the region, and expect nothing of the old state to be published. Measurements go
 * through the Rig's play with soundingLength and soundingFrequency, while render maps and
 * generations are read from the processor's bookkeeping.
 */
#include "RenderProbe.h"
#include "WarpRig.h"
#include <cstring>

using namespace warptest;

namespace
{
    // The same seed gives the same noise, uniform in -0.5 to 0.5 on both channels, so Warp and
    // Vinyl get identical input.
    juce::AudioBuffer<float> noise (int samples, unsigned seed = 7)
    {
        juce::AudioBuffer<float> b (2, samples);
        juce::Random rng ((juce::int64) seed);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < samples; ++i)
                b.setSample (c, i, 0.5f * (rng.nextFloat() * 2.0f - 1.0f));
        return b;
    }

    juce::AudioBuffer<float> sine (double seconds, int channels = 2, double sourceRate = rate)
    {
        return testsupport::makeSine (channels, (int) (seconds * sourceRate), sourceRate, 440.0);
    }

    // Compares bit for bit rather than within a tolerance, so any processing difference fails.
    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;
        return true;
    }

    constexpr int sliceLength = 24000;          // 2 s cut into 4 slices at 48 kHz
    constexpr double a440 = 440.0;
}

TEST (WarpPlayback, RatioOneAtKeyZeroIsBitIdenticalToVinyl)
{
    Rig rig;
    // Four slices of 24000 samples each, one per pad.
    rig.load (noise (4 * sliceLength));
    ASSERT_TRUE (rig.waitForRenders());
    ASSERT_EQ (rig.variantKeys(), (std::vector<juce::int32> { 0 }));

    std::vector<juce::AudioBuffer<float>> warp;
    // 2000 extra samples catch any tail past the slice end.
    for (int note = 36; note < 40; ++note)
        warp.push_back (rig.play (note, sliceLength + 2000));

    // Mode 1 is Vinyl, as the snapshot check below confirms.
    rig.setParameter ("mode", 1.0f);
    ASSERT_TRUE (rig.snapshot()->vinyl);
    for (int note = 36; note < 40; ++note)
    {
        const auto vinyl = rig.play (note, sliceLength + 2000);
        EXPECT_GT (testsupport::peak (vinyl), 0.1f);
        EXPECT_TRUE (identical (warp[(size_t) (note - 36)], vinyl)) << note;
    }
}

TEST (WarpPlayback, HostAtTwiceTheTempoPlaysANextSliceInHalfTheTimeAtTheSamePitch)
{
    Rig rig;
    rig.playHead.bpm = 240.0;
    // Played before load so the processor already sees 240 BPM; a 120 BPM sample then gets the
    // ratio 120 / 240 = 0.5.
    rig.play (0, blockSize);                    // the audio block takes the host tempo
    rig.load (sine (2.0), 120.0);
    ASSERT_TRUE (rig.waitForRenders());
    ASSERT_EQ (rig.variantKeys(), (std::vector<juce::int32> { 0 }));
    EXPECT_DOUBLE_EQ (rig.snapshot()->renderRatio, 0.5);

    const auto out = rig.play (36, sliceLength);
    // The 24000-sample slice should last about 12000 samples, within 150.
    EXPECT_NEAR (soundingLength (out), sliceLength / 2, 150);
    EXPECT_NEAR (centsBetween (soundingFrequency (out), a440), 0.0, 3.0);
}

TEST (WarpPlayback, PitchUpAFifthKeepsTheSliceLength)
{
    Rig rig;
    rig.load (sine (2.0), 120.0);
    rig.setParameter ("pitch", 7.0f);
    ASSERT_TRUE (rig.waitForRenders());
    // Pitch 7 asks for exactly one render, under key 700.
    EXPECT_EQ (rig.processor->getRenderBookkeeping().getRenders().count (700), 1u);

    const auto out = rig.play (36, sliceLength + 4000);
    // 659.255 Hz is 440 Hz raised seven semitones.
    EXPECT_NEAR (centsBetween (soundingFrequency (out), 659.255), 0.0, 3.0);
    EXPECT_NEAR (soundingLength (out), sliceLength, 150);
}

TEST (WarpPlayback, PadsGetTheirOwnRendersAndResampleUntilTheyArrive)
{
    Rig rig;
    rig.processor->session.pads[0].pitch = 1;
    rig.processor->session.pads[1].pitch = 2;
    rig.processor->session.pads[2].pitch = 3;
    rig.load (sine (2.0), 120.0);

    // No message has been delivered yet, so no render has been taken in.
    const auto& pending = rig.processor->getRenderBookkeeping().getPendingKeys();
    // Pads 0 to 2 ask for keys 100, 200 and 300 and the rest for key 0; all stay pending until
    // messages are pumped.
    EXPECT_EQ (pending, (std::set<juce::int32> { 0, 100, 200, 300 }));
    EXPECT_EQ (rig.processor->getPendingRenderCount(), 4);
    EXPECT_TRUE (rig.variantKeys().empty());

    for (int pad = 0; pad < 3; ++pad)
    {
        const auto semitones = pad + 1;
        // Until its render arrives a pad plays sped up, e.g. one semitone gives 24000 / 2^(1/12),
        // about 22653 samples.
        const auto out = rig.play (36 + pad, sliceLength + 4000);
        EXPECT_NEAR (centsBetween (soundingFrequency (out), a440), semitones * 100.0, 3.0) << pad;
        // Resampled: faster by the pitch ratio, so shorter.
        EXPECT_NEAR (soundingLength (out), sliceLength / std::exp2 (semitones / 12.0), 150) << pad;
    }

    ASSERT_TRUE (rig.waitForRenders());
    EXPECT_EQ (rig.variantKeys(), (std::vector<juce::int32> { 0, 100, 200, 300 }));
    for (int pad = 0; pad < 3; ++pad)
    {
        const auto out = rig.play (36 + pad, sliceLength + 4000);
        EXPECT_NEAR (centsBetween (soundingFrequency (out), a440), (pad + 1) * 100.0, 3.0) << pad;
        // With the renders in, the slice keeps its full 24000-sample length at the raised pitch.
        EXPECT_NEAR (soundingLength (out), sliceLength, 150) << pad;
    }
}

TEST (WarpPlayback, VinylKeepsTheRendersAndWarpTakesThemBackWithoutNewJobs)
{
    Rig rig;
    rig.load (sine (2.0), 120.0);
    rig.setParameter ("pitch", 2.0f);
    ASSERT_TRUE (rig.waitForRenders());
    const auto generation = rig.processor->getRenderBookkeeping().getGeneration();
    // A copy of the render map, to compare after the round trip through Vinyl.
    const auto renders = rig.processor->getRenderBookkeeping().getRenders();

    rig.setParameter ("mode", 1.0f);
    EXPECT_TRUE (rig.variantKeys().empty());
    // Back in Warp the kept renders are republished: nothing is pending, and the map and the
    // generation are unchanged.
    rig.setParameter ("mode", 0.0f);
    EXPECT_EQ (rig.processor->getPendingRenderCount(), 0);
    EXPECT_EQ (rig.processor->getRenderBookkeeping().getRenders(), renders);
    EXPECT_EQ (rig.processor->getRenderBookkeeping().getGeneration(), generation);
    EXPECT_EQ (rig.variantKeys(), (std::vector<juce::int32> { 0, 200 }));

    // A new host tempo is a new ratio: the renders go and a new generation starts.
    rig.playHead.bpm = 150.0;
    // A block at 150 BPM lets the processor read the new tempo before the rebuild.
    rig.play (0, blockSize);
    rig.processor->rebuild();
    EXPECT_EQ (rig.processor->getRenderBookkeeping().getGeneration(), generation + 1);
    EXPECT_TRUE (rig.variantKeys().empty());
    ASSERT_TRUE (rig.waitForRenders());
    // The ratio becomes 120 / 150 = 0.8.
    EXPECT_DOUBLE_EQ (rig.snapshot()->renderRatio, 120.0 / 150.0);
    EXPECT_EQ (rig.variantKeys(), (std::vector<juce::int32> { 200 }));
}

//==============================================================================
// A long mono region at a low rate keeps the memory small; its render takes many seconds.
// The render is held at a block of its region copy or of its stretching while the
// processor is destroyed: it must stop there, before any further block, and post nothing.
class WarpLifetimeDuringRender : public testing::TestWithParam<int> {};

TEST_P (WarpLifetimeDuringRender, DestroyingTheProcessorStopsATenMinuteRenderAtItsNextBlock)
{
    constexpr double lowRate = 22050.0;
    // Holds at block 3 during the copy or at block 2500 during stretching, as the case names below
    // say.
    auto probe = std::make_shared<HoldingProbe> (GetParam());
    Rig rig;
    rig.processor->renderProbe = probe;
    rig.setParameter ("pitch", 1.0f);
    // 600 s of mono at 22050 Hz is 13,230,000 samples; with pitch 1 the render under key 100 is
    // the one held.
    rig.load (sine (600.0, 1, lowRate), 120.0, 4, lowRate);
    ASSERT_TRUE (probe->waitUntilHeld());

    // The play head belongs to the Rig, so it is detached before the processor is destroyed.
    rig.processor->setPlayHead (nullptr);
    rig.processor.reset();
    // Delivers anything the stopped render might have posted; the probe must then show a stop at
    // the held block with no block after it.
    testsupport::pumpMessages();
    EXPECT_TRUE (probe->stopSeen);
    EXPECT_EQ (probe->blocksAfterStop, 0);
    EXPECT_EQ (probe->outcomeOf (100), lorvex::RenderOutcome::cancelled);
}

INSTANTIATE_TEST_SUITE_P (HeldAtBlock, WarpLifetimeDuringRender, testing::Values (3, 2500),
                          [] (const auto& row) { return row.param < 1000 ? std::string ("copying") : std::string ("stretching"); });

// One way of losing the loaded sample, with the name used for the test case.
struct SampleGone
{
    const char* name;
    void (*drop) (LorvexProcessor&);
};

class WarpSampleGone : public testing::TestWithParam<SampleGone> {};

TEST_P (WarpSampleGone, DuringARenderStaysSilentAndNothingOfTheOldSampleIsPublished)
{
    Rig rig;
    rig.setParameter ("pitch", 7.0f);
    rig.load (sine (60.0, 1), 120.0);
    // Waits until a render is running, so that the drop lands in the middle of it.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return rig.processor->isRendering(); }));
    const auto generation = rig.processor->getRenderBookkeeping().getGeneration();

    GetParam().drop (*rig.processor);
    // Waits for the interrupted render to end with no job left, then pumps once more for late
    // messages.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! rig.processor->isRendering() && rig.processor->getPendingRenderCount() == 0; }));
    testsupport::pumpMessages();

    // Dropping the sample must start a newer generation, leave the render map empty, publish no
    // snapshot and play silence.
    EXPECT_GT (rig.processor->getRenderBookkeeping().getGeneration(), generation);
    EXPECT_TRUE (rig.processor->getRenderBookkeeping().getRenders().empty());
    EXPECT_EQ (rig.snapshot(), nullptr);
    EXPECT_EQ (testsupport::peak (rig.play (36, sliceLength)), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Drops, WarpSampleGone, testing::Values (
    SampleGone { "missingFileRestore", [] (LorvexProcessor& p)
    {
        auto tree = p.session.toValueTree();
        // A path in the temp folder that the test never creates, so restoring the session finds no
        // file.
        tree.setProperty ("file", juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getChildFile ("quonda-missing-sample.wav").getFullPathName(), nullptr);
        p.session.fromValueTree (tree, p.formatManager);
    } },
    SampleGone { "clear", [] (LorvexProcessor& p) { p.session.clear(); } }),
    [] (const auto& row) { return std::string (row.param.name); });

TEST (WarpLifetime, NoSampleMeansNoRenderJob)
{
    Rig rig;
    // A rebuild with no sample loaded is expected to queue nothing and publish no snapshot.
    rig.processor->rebuild();
    EXPECT_EQ (rig.processor->getPendingRenderCount(), 0);
    EXPECT_FALSE (rig.processor->isRendering());
    EXPECT_EQ (rig.snapshot(), nullptr);
}

TEST (WarpLifetime, ARenderOfTheOldRegionFinishingInVinylNeverEntersTheMap)
{
    Rig rig;
    rig.setParameter ("pitch", 7.0f);
    rig.load (sine (60.0, 1), 120.0);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return rig.processor->isRendering(); }));

    // Vinyl is set while the 60 s render of the old region is still running.
    rig.setParameter ("mode", 1.0f);
    rig.load (sine (1.0), 120.0);               // "Vinyl" copies the new region, keeps the map
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! rig.processor->isRendering(); }, 60000));
    testsupport::pumpMessages();
    // The old render has finished and been delivered, yet nothing entered the map.
    EXPECT_TRUE (rig.processor->getRenderBookkeeping().getRenders().empty());

    rig.setParameter ("mode", 0.0f);
    ASSERT_TRUE (rig.waitForRenders());
    const auto& renders = rig.processor->getRenderBookkeeping().getRenders();
    ASSERT_EQ (renders.count (700), 1u);
    // The key-700 render is of the new 1 s stereo region (48000 samples on two channels), not of
    // the 60 s mono one.
    EXPECT_EQ (renders.at (700)->getNumSamples(), (int) rate);
    EXPECT_EQ (renders.at (700)->getNumChannels(), 2);
}
