#include "AudioRig.h"
#include "support/AllocationCounter.h"

using namespace audiotest;

namespace
{
    constexpr int sourceLength = 96000;

    void setVaryRanges (LorvexProcessor& p, float range)
    {
        for (const auto* id : { "gain", "pitch", "fine" })
            p.varyModel.setRange (p.varyModel.indexOf (id), range);
    }

    // One block with random events, counted; the message thread's work runs outside.
    struct CountedBlocks
    {
        Rig& rig;
        juce::Random rng { 99 };
        long allocations = 0, frees = 0;

        void run (int blocks, int blockSize, int eventsPerBlock)
        {
            juce::AudioBuffer<float> block (rig.channels, blockSize);
            for (int b = 0; b < blocks; ++b)
            {
                rig.midi.clear();
                for (int e = 0; e < eventsPerBlock; ++e)
                    rig.midi.addEvent (randomMidi (rng), rng.nextInt (blockSize + 8));

                allocationcount::Scope scope;
                rig.processor.processBlock (block, rig.midi);
                allocations += scope.allocations();
                frees += scope.frees();
            }
        }
    };
}

TEST (AudioThread, CountingSeesAnAllocation)
{
    allocationcount::Scope scope;
    auto text = std::make_unique<juce::String> ("allocates");
    text.reset();
    EXPECT_GE (scope.allocations(), 1);
    EXPECT_GE (scope.frees(), 1);
}

TEST (AudioThread, ProcessBlockNeverAllocatesNorFrees)
{
    for (int outputs : { 2, 1 })
    {
        Rig rig (outputs);
        rig.stepClock();
        rig.load (makeNoise (sourceLength));
        juce::Random setup (5);
        randomisePads (rig.processor.session, setup);
        testsupport::pumpMessages();
        setVaryRanges (rig.processor, 0.3f);
        CountedBlocks counted { rig };

        // Notes, all-off controllers, system exclusive and pad-grid notes in every block,
        // with the vary draws of the block and of every voice.
        for (int round = 0; round < 12; ++round)
        {
            rig.processor.keyboardState.noteOn (1, 36 + round, 0.8f);
            rig.processor.keyboardState.noteOff (1, 40, 0.0f);
            if (round % 3 == 0)
                rig.processor.setPreviewRegion (round * 5000);
            if (round % 3 == 1)
                rig.processor.stopPreview();
            counted.run (40, round % 2 == 0 ? 64 : 512, 6);

            // New snapshots while voices play the old ones: the blocks drop their references
            // to replaced snapshots and buffers, which the keep-alive lists still hold.
            if (round == 4)
                rig.processor.session.setLoopRegion (12000, 90000);
            if (round == 6)
                rig.setParameter ("mode", 1.0f);
            if (round == 8)
                randomisePads (rig.processor.session, setup);
            // Keep-alive sweeps: what only the voices still hold stays.
            rig.tick (3);
        }

        // And once the slot is empty, with voices still sounding from the last snapshot.
        rig.processor.session.clear();
        testsupport::pumpUntil ([&] { return rig.snapshot() == nullptr; });
        counted.run (100, 256, 6);

        EXPECT_EQ (counted.allocations, 0) << outputs << " output channels";
        EXPECT_EQ (counted.frees, 0) << outputs << " output channels";
    }
}

// A long run of random MIDI with random pads, parameters and vary ranges, at 48 kHz in
// 64-sample blocks: the output stays finite, bounded and free of subnormal values. The
// ten-minute run of this lives in the benchmark and the host-level tests.
TEST (AudioThread, RandomMidiKeepsTheOutputFiniteAndBounded)
{
    Rig rig (2, rate, 64);
    rig.load (makeNoise (sourceLength, 17, 0.9f), 44100.0, 133.0, 32);
    juce::Random rng (2024);
    randomisePads (rig.processor.session, rng);
    testsupport::pumpMessages();

    juce::AudioBuffer<float> block (2, 64);
    float loudest = 0.0f;
    int nonFinite = 0, subnormal = 0;
    const int blocks = (int) (rate * 60.0) / 64;
    for (int b = 0; b < blocks; ++b)
    {
        if (b % 2000 == 0)
        {
            rig.setParameter ("gain", -36.0f + 48.0f * rng.nextFloat());
            rig.setParameter ("pitch", (float) rng.nextInt ({ -24, 25 }));
            rig.setParameter ("fine", (float) rng.nextInt ({ -100, 101 }));
            rig.setParameter ("mode", rng.nextBool() ? 1.0f : 0.0f);
            rig.playHead.bpm = 60.0 + 180.0 * rng.nextDouble();
            setVaryRanges (rig.processor, rng.nextBool() ? 0.0f : 0.5f * rng.nextFloat());
            testsupport::pumpMessages (1);
        }
        if (b % 500 == 0)
            rig.processor.setPreviewRegion (rng.nextInt (sourceLength));

        rig.midi.clear();
        for (int e = rng.nextInt (3); e > 0; --e)
            rig.midi.addEvent (randomMidi (rng), rng.nextInt (64));
        rig.processor.processBlock (block, rig.midi);

        nonFinite += countNonFinite (block);
        subnormal += countSubnormal (block);
        loudest = juce::jmax (loudest, block.getMagnitude (0, 64));
    }

    EXPECT_EQ (nonFinite, 0);
    EXPECT_EQ (subnormal, 0);
    EXPECT_GT (loudest, 0.1f);
    // 17 voices at +12 dB pad gain, the pan law and +12 dB master on a source of 0.9.
    EXPECT_LT (loudest, 17.0f * 4.0f * 1.42f * 4.0f * 0.9f);
}
