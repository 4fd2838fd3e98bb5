/*
 * Tests how fast a voice reads its source under pad pitch and fine tuning, the block pitch key,
 * per-note pitch, host tempo sync and the source sample rate, in vinyl mode and in warp mode.
 * measuredSpeed decodes the read position from the ramp fixture at two output samples 1000 apart,
 * and each case also checks the speed stored on voices[0]. In warp mode the voice plays the
 * pre-rendered variant closest to the wanted pitch, resampling only by the remainder, and reads it
 * at the variants' render ratio.
 */
#include "VoiceRig.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace voicetest;
using lorvex::PadPlayMode;

namespace
{
    // Speed measured on the ramp fixture between output samples 200 and 1200.
    double measuredSpeed (const juce::AudioBuffer<float>& out)
    {
        // The measurement starts at output 200, after the attack, so the ramp decodes cleanly.
        return (positionAt (out, 1200) - positionAt (out, 200)) / 1000.0;
    }

    SnapshotSpec longRamp()
    {
        SnapshotSpec spec;
        spec.region = share (makeRampAndDc (96000));
        spec.chops = equalChops (96000, 2);
        // End mode with a 48000-sample first chop lets the note play well past the 1300 rendered
        // samples.
        spec.pads[0].mode = PadPlayMode::end;
        return spec;
    }
}

TEST (VoicePitch, VinylSpeedFollowsPitchTempoAndRates)
{
    struct Case
    {
        const char* name;
        int pitch = 0, fine = 0, pitchKey = 0, notePitch = 0;
        bool sync = false;
        double hostBpm = 0.0, sourceRate = rate;
        double expected = 1.0;
    };
    // Cents add and give speed 2^(cents / 1200); for example 500 + 10 - 300 + 90 = 300 cents gives
    // 2^0.25, about 1.189. With sync on, 180 host BPM multiplies by 1.5, and a 44.1 kHz source
    // read at 48 kHz gives 0.91875.
    const Case cases[] {
        { "unity" },
        { "+12 st doubles", 12, 0, 0, 0, false, 0, rate, 2.0 },
        { "-12 st halves", -12, 0, 0, 0, false, 0, rate, 0.5 },
        { "+24 st", 24, 0, 0, 0, false, 0, rate, 4.0 },
        { "fine +100 ct", 0, 100, 0, 0, false, 0, rate, std::exp2 (1.0 / 12.0) },
        { "fine -37 ct", 0, -37, 0, 0, false, 0, rate, std::exp2 (-37.0 / 1200.0) },
        { "block pitch key", 0, 0, 1200, 0, false, 0, rate, 2.0 },
        { "per-note pitch", 0, 0, 0, 700, false, 0, rate, std::exp2 (7.0 / 12.0) },
        { "all pitches add", 5, 10, -300, 90, false, 0, rate, std::exp2 ((500 + 10 - 300 + 90) / 1200.0) },
        { "tempo factor", 0, 0, 0, 0, true, 180.0, rate, 1.5 },
        { "tempo and pitch", 12, 0, 0, 0, true, 180.0, rate, 3.0 },
        { "sync off ignores host", 0, 0, 0, 0, false, 180.0, rate, 1.0 },
        { "no host tempo", 0, 0, 0, 0, true, 0.0, rate, 1.0 },
        { "source rate", 0, 0, 0, 0, false, 0, 44100.0, 44100.0 / 48000.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto spec = longRamp();
        spec.pads[0].pitch = c.pitch;
        spec.pads[0].fine = c.fine;
        spec.sampleRate = c.sourceRate;
        Rig rig (build (spec));
        rig.settings.pitchKey = c.pitchKey;
        rig.settings.sync = c.sync;
        rig.settings.hostBpm = c.hostBpm;
        const int notePitch = c.notePitch;
        // The lambda holds a copy of the case's note pitch, so each note's draw returns that
        // value.
        rig.settings.notePitch = [notePitch] { return notePitch; };
        const auto& out = rig.run (1300, { rig.noteOn (0, 0) });
        EXPECT_NEAR (measuredSpeed (out), c.expected, 1.0e-5);
        // The stored speed is checked to 1e-9, tighter than the measured one.
        EXPECT_NEAR (rig.engine.voices[0].speed, c.expected, 1.0e-9);
    }
}

TEST (VoicePitch, MeasuredFrequencyOfAResampledSine)
{
    struct Case
    {
        int pitch;
        double hostBpm;
        double hz;
    };
    // Sine cases: +7 semitones turns 1000 Hz into about 1498.3 Hz, and 180 BPM with sync turns it
    // into 1500 Hz.
    for (const auto& c : { Case { 0, 0.0, 1000.0 }, Case { 12, 0.0, 2000.0 }, Case { -12, 0.0, 500.0 },
                           Case { 7, 0.0, 1000.0 * std::exp2 (7.0 / 12.0) }, Case { 0, 180.0, 1500.0 } })
    {
        SCOPED_TRACE (testing::Message() << c.pitch << " st, host " << c.hostBpm);
        SnapshotSpec spec;
        spec.region = share (testsupport::makeSine (2, 96000, rate, 1000.0));
        spec.chops = equalChops (96000, 1);
        spec.pads[0].pitch = c.pitch;
        Rig rig (build (spec));
        // Sync is switched on only for cases that supply a host tempo.
        rig.settings.sync = c.hostBpm > 0.0;
        rig.settings.hostBpm = c.hostBpm;
        const auto& out = rig.run (24000, { rig.noteOn (0, 0) });
        // The zero-crossing frequency is measured over samples 1000 to 20000, within 0.2%.
        EXPECT_NEAR (testsupport::zeroCrossingFrequency (out, rate, 1000, 20000), c.hz, c.hz * 0.002);
    }
}

TEST (VoicePitch, WarpPlaysTheNearestVariantTiesToTheLowerKey)
{
    // Variant buffers are ramps that start at different offsets, so the read position says
    // which one plays and how fast.
    auto variant = [] (int offset)
    {
        // Each variant is 192000 samples, twice the region, matching renderRatio 2; channel 0 is
        // rewritten as a ramp shifted by offset.
        auto b = makeRampAndDc (96000 * 2);
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (0, i, (float) (i + offset) * rampStep);
        return share (std::move (b));
    };

    struct Case
    {
        int wanted;
        int key;
    };
    // The variants sit at keys 0 and 200 cents: 100 is equidistant and goes to the lower key, 99
    // goes to 0 and 101 to 200, and values below 0 or above 200 take the nearest end.
    for (const auto& c : { Case { 100, 0 }, Case { 99, 0 }, Case { 101, 200 }, Case { 0, 0 }, Case { -500, 0 },
                           Case { 200, 200 }, Case { 900, 200 } })
    {
        SCOPED_TRACE (c.wanted);
        SnapshotSpec spec;
        spec.vinyl = false;
        spec.region = share (makeRampAndDc (96000));
        // Each render pairs a key in cents with its variant buffer.
        spec.renders = { { 0, variant (0) }, { 200, variant (300000) } };
        spec.renderRatio = 2.0;
        spec.chops = { { 1000, 96000 } };
        spec.pads[0].mode = PadPlayMode::end;
        // Cents are split into semitones and fine: 101 gives 1 and 1, and -500 gives -5 and 0.
        spec.pads[0].pitch = c.wanted / 100;
        spec.pads[0].fine = c.wanted % 100;
        Rig rig (build (spec));
        // The variants are already at the effective tempo: the host tempo must not change the speed.
        rig.settings.sync = true;
        rig.settings.hostBpm = 240.0;
        const auto& out = rig.run (1300, { rig.noteOn (0, 0) });

        // The key-200 variant's ramp is shifted by 300000, so that offset is removed before
        // comparing positions.
        const double offset = c.key == 200 ? 300000.0 : 0.0;
        EXPECT_NEAR (positionAt (out, 0) - offset, 2000.0, 0.05) << "slice start scaled by the render ratio";
        // Only the remainder is resampled: wanted 900 on key 200 reads at 2^(700 / 1200).
        EXPECT_NEAR (measuredSpeed (out), std::exp2 ((c.wanted - c.key) / 1200.0), 1.0e-4);
        // timeScale carries the render ratio that converts region positions into variant
        // positions.
        EXPECT_EQ (rig.engine.voices[0].timeScale, 2.0);

        rig.engine.publishState();
        EXPECT_NEAR (rig.engine.voicePositions[0].load(), rig.engine.voices[0].position / 2.0, 1.0e-9)
            << "published positions are region-relative";
    }
}

TEST (VoicePitch, WarpWithoutVariantsResamplesTheRegionWithTheTempoFactor)
{
    auto spec = longRamp();
    // Warp mode with no renders falls back to the plain region, so the 180 BPM tempo factor of 1.5
    // applies, and timeScale stays 1 despite renderRatio 2.
    spec.vinyl = false;
    spec.renderRatio = 2.0;
    Rig rig (build (spec));
    rig.settings.sync = true;
    rig.settings.hostBpm = 180.0;
    const auto& out = rig.run (1300, { rig.noteOn (0, 0) });
    EXPECT_NEAR (measuredSpeed (out), 1.5, 1.0e-5);
    EXPECT_EQ (rig.engine.voices[0].timeScale, 1.0);
}
