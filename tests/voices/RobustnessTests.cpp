/*
 * Tests the cubic interpolation helpers and the voice engine's handling of bad input. The
 * interpolation tests pin Catmull-Rom values and edge handling, and check that the stereo path
 * agrees with the single-channel one. The voice tests drive a Rig built from a SnapshotSpec with
 * extreme pad values and host tempos, and require finite output. A long mixed sequence of engine
 * calls then runs inside an allocation-counting scope and must neither allocate nor free.
 */
#include "support/AllocationCounter.h"
#include "VoiceRig.h"
#include "engine/CubicInterpolation.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace voicetest;
using lorvex::PadPlayMode;
using lorvex::PadSettings;

TEST (CubicInterpolation, CatmullRomThroughTheSamples)
{
    const float x[] { 0.0f, 1.0f, 4.0f, 9.0f, 16.0f };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (lorvex::interpolateCubic (x, 5, i), x[i]);
    // Between 1 and 4 with neighbours 0 and 9: the Catmull-Rom midpoint of a parabola.
    EXPECT_FLOAT_EQ (lorvex::interpolateCubic (x, 5, 1.5), 2.25f);
    // A straight line is reproduced exactly.
    const float line[] { 2.0f, 4.0f, 6.0f, 8.0f };
    // On a line, 1.25 is a quarter of the way from 4 to 6, giving 4.5.
    EXPECT_FLOAT_EQ (lorvex::interpolateCubic (line, 4, 1.25), 4.5f);
    // Edges repeat the end samples (here the missing left neighbour is 2, bending the line
    // below 3); out-of-range positions stay inside the array.
    EXPECT_FLOAT_EQ (lorvex::interpolateCubic (line, 4, 0.5), 2.875f);
    EXPECT_EQ (lorvex::interpolateCubic (line, 4, -3.0), 2.0f);
    EXPECT_EQ (lorvex::interpolateCubic (line, 4, 99.0), 8.0f);
    // A NaN position reads the first sample.
    EXPECT_EQ (lorvex::interpolateCubic (line, 4, std::numeric_limits<double>::quiet_NaN()), 2.0f);
}

TEST (CubicInterpolation, StereoReadMatchesTheSingleChannelRead)
{
    const auto noise = makeNoise (2, 50, 9);
    const float* l = noise.getReadPointer (0);
    const float* r = noise.getReadPointer (1);
    juce::Random rng (3);
    for (int i = 0; i < 500; ++i)
    {
        // The first eight positions are fixed near both ends of the array, such as 0.37 × 7 + 47 =
        // 49.59 just below its end, so edge handling is compared as well. The rest are random.
        const double position = i < 8 ? (double) i * 0.37 + (i % 2 == 0 ? 0.0 : 47.0) : rng.nextDouble() * 50.0;
        int idx;
        float frac;
        // splitPosition produces the integer index and fraction that the stereo call takes in
        // place of a position.
        lorvex::splitPosition (position, 50, idx, frac);
        float both[2];
        lorvex::interpolateCubicStereo (l, r, 50, idx, frac, both);
        EXPECT_NEAR (both[0], lorvex::interpolateCubic (l, 50, position), 1.0e-6f) << position;
        EXPECT_NEAR (both[1], lorvex::interpolateCubic (r, 50, position), 1.0e-6f) << position;
    }
}

TEST (VoiceRobustness, NoNonFiniteOutputForAnyStoredPadValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float big = 3.0e38f;
    const int imax = std::numeric_limits<int>::max();
    const int imin = std::numeric_limits<int>::min();

    // For each of five extreme floats there are five pads with one field set, then two pads with
    // every field extreme, 35 cases in all.
    std::vector<PadSettings> extremes;
    for (float v : { nan, inf, -inf, big, -big })
    {
        for (int field = 0; field < 5; ++field)
        {
            PadSettings p;
            float* fields[] { &p.gain, &p.pan, &p.attack, &p.release, &p.tone };
            *fields[field] = v;
            extremes.push_back (p);
        }
        // Every int field is at the maximum and every float field is set to v.
        extremes.push_back ({ imax, imax, v, v, v, v, v, true, PadPlayMode::loop, imax });
        // The mode is cast from an int outside the enum.
        extremes.push_back ({ imin, imin, v, v, v, v, v, false, static_cast<PadPlayMode> (imin), imin });
    }

    for (size_t c = 0; c < extremes.size(); ++c)
    {
        SCOPED_TRACE (c);
        SnapshotSpec spec;
        spec.region = share (makeNoise (2, 9600));
        spec.chops = equalChops (9600, 4);
        // Each of the four pads gets the case with a different valid play mode, so every mode sees
        // the extreme values.
        for (int pad = 0; pad < 4; ++pad)
        {
            spec.pads[(size_t) pad] = extremes[c];
            spec.pads[(size_t) pad].mode = static_cast<PadPlayMode> (pad);
        }
        // Pad 0 then takes the case unaltered, keeping its own mode even when that mode is out of
        // range.
        spec.pads[0] = extremes[c];
        Rig rig (build (spec));
        rig.settings.pitchKey = 2400;
        const auto& out = rig.run (12000, { rig.noteOn (0, 0), rig.noteOn (10, 1), rig.noteOn (20, 2),
                                            rig.noteOn (30, 3), rig.noteOff (6000, 0), rig.noteOff (6000, 3) });
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << "channel " << ch << " sample " << i;
        // Besides being finite, the output must stay bounded.
        EXPECT_LT (testsupport::peak (out), 100.0f);
    }
}

TEST (VoiceRobustness, NonFiniteHostTempoStartsNoRunawayVoice)
{
    SnapshotSpec spec;
    spec.region = share (makeNoise (2, 4800));
    spec.chops = equalChops (4800, 1);
    spec.pads[0].mode = PadPlayMode::loop;
    Rig rig (build (spec));
    rig.settings.sync = true;
    // Infinite, NaN and negative tempos are tried with sync on, all through the same rig.
    for (double bpm : { std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), -120.0 })
    {
        rig.settings.hostBpm = bpm;
        const auto& out = rig.run (1000, { rig.noteOn (0, 0) });
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (0, i)));
    }
}

TEST (VoiceRobustness, RenderingNeverAllocatesOrFrees)
{
    SnapshotSpec spec;
    spec.vinyl = false;
    spec.region = share (makeNoise (2, 48000));
    // The render variants are 1.5 times the region's 48000 samples, matching renderRatio.
    spec.renders = { { 0, share (makeNoise (2, 72000, 3)) }, { 700, share (makeNoise (2, 72000, 4)) } };
    spec.renderRatio = 1.5;
    spec.chops = equalChops (48000, 32);
    for (int i = 0; i < 32; ++i)
    {
        auto& p = spec.pads[(size_t) i];
        // Pads cycle through the four modes and reverse every other group of four. Tone runs from
        // -0.8 to 0.8 and pan takes -1, 0 or 1.
        p.mode = static_cast<PadPlayMode> (i % 4);
        p.reverse = (i / 4) % 2 == 1;
        p.tone = (float) ((i % 5) - 2) * 0.4f;
        p.choke = i % 3;
        p.pitch = i % 7;
        p.pan = (float) (i % 3 - 1);
    }
    auto snapshot = build (spec);
    lorvex::VoiceEngine engine;
    engine.prepare (rate);
    lorvex::RenderSettings settings;
    settings.sampleRate = rate;
    settings.sync = true;
    settings.hostBpm = 100.0;
    int draws = 0;
    // The lambda counts its calls and returns 0, 50 or 100 in turn; the final check shows the
    // engine called it.
    settings.notePitch = [&draws] { return (++draws % 3) * 50; };
    juce::AudioBuffer<float> stereo (2, 256), mono (1, 256);

    // Buffers, snapshot and engine are all set up before the counting scope opens, so only the
    // loop is measured.
    allocationcount::Scope scope;
    for (int block = 0; block < 200; ++block)
    {
        // Alternating stereo and mono output covers both channel layouts.
        auto& out = block % 2 == 0 ? stereo : mono;
        out.clear();
        // A preview starts every 20 blocks and is stopped ten blocks later.
        if (block % 20 == 0)
            engine.startPreview (block * 100, block * 100 + 5000);
        if (block % 20 == 10)
            engine.stopPreview();
        engine.servePreviewRequest (snapshot.get(), settings);
        // Each 256-sample block is rendered in three parts, 0..100, 100..200 and 200..256, with
        // note calls in between.
        engine.renderActiveVoices (out, 0, 100);
        for (int k = 0; k < 3; ++k)
            engine.noteOn ((block * 3 + k) % 34, 36 + (block * 3 + k) % 34, 0.8f, *snapshot, settings);
        engine.renderActiveVoices (out, 100, 100);
        engine.noteOff (36 + (block * 5) % 32);
        // Every 50th block fades out all voices.
        if (block % 50 == 49)
            engine.fadeOutAll (rate);
        engine.renderActiveVoices (out, 200, 56);
        engine.publishState();
    }
    EXPECT_EQ (scope.allocations(), 0);
    EXPECT_EQ (scope.frees(), 0);
    EXPECT_GT (draws, 100);
}

TEST (VoiceRobustness, AllocationCounterSeesAllocations)
{
    allocationcount::Scope scope;
    // The vector object and its element storage make at least two allocations.
    auto* p = new std::vector<int> (100);
    delete p;
    EXPECT_GE (scope.allocations(), 2);
    EXPECT_GE (scope.frees(), 2);
}
