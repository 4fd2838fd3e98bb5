/*
 * Tests the vary model by rendering identical events through a plain rig and a varied one and
 * comparing them. blockGains turns each 512-sample block into one gain ratio against the
 * reference. The tests show that the master gain offset is drawn at a block's note-on and then
 * held. They also show that each pad voice draws its own whole-semitone pitch, while the preview
 * voice draws none.
 */
#include "AudioRig.h"
#include <set>

using namespace audiotest;

namespace
{
    constexpr int sourceLength = 96000;
    // Matches the Rig's default block size, so each measured window lines up with one processed
    // block.
    constexpr int block = 512;

    void loopFirstPad (Rig& rig)
    {
        auto pad = rig.processor.session.pads[0];
        pad.mode = lorvex::PadPlayMode::loop;
        rig.processor.session.setPadSettings (0, pad);
        testsupport::pumpUntil ([&] { return rig.snapshot()->pads[0].mode == lorvex::PadPlayMode::loop; });
    }

    // The gain of each block of `out` against the unvaried reference, or NaN when a block's
    // samples disagree about it.
    std::vector<double> blockGains (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& reference)
    {
        // Only channel 0 is read, starting 100 samples into each block and taking every fifth
        // sample. For example, reference 0.2 against output 0.25 gives 1.25. If every reference
        // sample is skipped, the block's gain stays 0.
        std::vector<double> gains;
        for (int start = 0; start < out.getNumSamples(); start += block)
        {
            double first = 0.0;
            bool consistent = true;
            for (int i = start + 100; i < start + block; i += 5)
            {
                const double r = reference.getSample (0, i);
                // Small reference values are skipped so that division does not magnify rounding.
                if (std::abs (r) < 0.05)
                    continue;
                const double g = out.getSample (0, i) / r;
                if (first == 0.0)
                    first = g;
                else if (std::abs (g - first) > 1e-4 * first)
                    consistent = false;
            }
            gains.push_back (consistent ? first : std::numeric_limits<double>::quiet_NaN());
        }
        return gains;
    }
}

TEST (AudioBlockVary, MasterGainIsDrawnAtABlocksNoteOnAndKeptUntilTheNext)
{
    Rig plain;
    plain.load (makeNoise (sourceLength));
    loopFirstPad (plain);

    Rig varied;
    varied.load (makeNoise (sourceLength));
    loopFirstPad (varied);
    const auto gainSlot = varied.processor.varyModel.indexOf ("gain");
    varied.processor.varyModel.setRange (gainSlot, 0.2f);
    // A fixed seed makes the draws repeatable.
    varied.processor.varyModel.rngState = 12345;

    // Note 35 plays nothing but is a note-on: blocks 4 and 8 draw anew, the others keep.
    const std::vector<TimedMidi> events { noteOn (0, 36), noteOn (4 * block + 10, 35), noteOn (8 * block + 300, 35) };
    const auto reference = plain.render (12 * block, events);
    const auto out = varied.render (12 * block, events);
    const auto gains = blockGains (out, reference);

    for (size_t b = 0; b < gains.size(); ++b)
    {
        ASSERT_TRUE (std::isfinite (gains[b])) << b;
        // A range of 0.2 moves the master's 0 dB by up to a fifth of its 48 dB span.
        EXPECT_GE (gains[b], std::pow (10.0, -9.6 / 20.0) - 1e-6) << b;
        EXPECT_LE (gains[b], std::pow (10.0, 9.6 / 20.0) + 1e-6) << b;
    }
    const auto same = [] (double a, double b) { return std::abs (a - b) <= 1e-6 * b; };
    for (size_t b : { 1u, 2u, 3u })
        EXPECT_TRUE (same (gains[b], gains[0])) << b;
    for (size_t b : { 5u, 6u, 7u })
        EXPECT_TRUE (same (gains[b], gains[4])) << b;
    // Fresh draws at blocks 4 and 8 must differ from the values held before them.
    EXPECT_FALSE (same (gains[4], gains[0]));
    EXPECT_FALSE (same (gains[8], gains[4]));
    EXPECT_NE (varied.processor.varyModel.getLive (gainSlot), 0.0f);

    // With every range back at 0 the offsets are cleared and the master applies unchanged.
    varied.processor.varyModel.setRange (gainSlot, 0.0f);
    // Both rigs render one extra block so they stay in step, and the varied rig's first block
    // after the range change is not measured.
    plain.render (block);
    varied.render (block);
    const auto againReference = plain.render (2 * block);
    const auto again = varied.render (2 * block);
    for (double g : blockGains (again, againReference))
        EXPECT_NEAR (g, 1.0, 1e-6);
}

TEST (AudioBlockVary, EveryPadVoiceDrawsItsOwnPitch)
{
    Rig rig;
    // A grid of 1 makes the whole sample a single slice.
    rig.load (testsupport::makeSine (2, sourceLength, rate, 500.0), rate, 120.0, 1);
    const auto pitchSlot = rig.processor.varyModel.indexOf ("pitch");
    rig.processor.varyModel.setRange (pitchSlot, 0.1f);
    rig.setParameter ("mode", 1.0f);
    testsupport::pumpUntil ([&] { return rig.snapshot()->vinyl; });

    std::set<int> semitones;
    std::set<float> lives;
    for (int n = 0; n < 10; ++n)
    {
        const auto out = rig.render (12000, { noteOn (0, 36) });
        const auto hz = testsupport::zeroCrossingFrequency (out, rate, 2400, 9600);
        // For example, 561 Hz gives 12·log2(1.122) ≈ +2.0 semitones.
        const auto st = 12.0 * std::log2 (hz / 500.0);
        // Range 0.1 of the 48-semitone span: whole semitones within about +-4.8.
        EXPECT_NEAR (st, std::round (st), 0.15) << hz;   // the measurement is good to about 1 %
        // A range of 0.1 × 48 = 4.8 semitones rounds to at most 5.
        EXPECT_LE (std::abs (std::round (st)), 5.0);
        semitones.insert ((int) std::round (st));
        lives.insert (rig.processor.varyModel.getLive (pitchSlot));
    }
    // Ten notes must produce at least 3 distinct semitones and at least 5 distinct live values.
    EXPECT_GE (semitones.size(), 3u);
    EXPECT_GE (lives.size(), 5u);
}

TEST (AudioBlockVary, ThePreviewVoiceDrawsNoPitchOfItsOwn)
{
    Rig rig;
    rig.setParameter ("mode", 1.0f);
    rig.load (testsupport::makeSine (2, sourceLength, rate, 500.0), rate, 120.0, 1);
    rig.processor.varyModel.setRange (rig.processor.varyModel.indexOf ("pitch"), 0.5f);
    for (int n = 0; n < 4; ++n)
    {
        // Each pass restarts the preview at the start of the region with no note, so even a pitch
        // range of 0.5 must leave the tone at 500 Hz.
        rig.processor.setPreviewRegion (0);
        const auto out = rig.render (12000);
        EXPECT_NEAR (testsupport::zeroCrossingFrequency (out, rate, 2400, 9600), 500.0, 5.0);
    }
}
