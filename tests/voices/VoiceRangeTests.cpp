#include "VoiceRig.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace voicetest;
using lorvex::PadPlayMode;

namespace
{
    SnapshotSpec rampSpec (int length, int slices)
    {
        SnapshotSpec spec;
        spec.region = share (makeRampAndDc (length));
        spec.chops = equalChops (length, slices);
        return spec;
    }
}

TEST (VoiceRange, OnsetIsSampleAccurateAtTheEventOffset)
{
    auto spec = rampSpec (4800, 1);
    spec.region = share (makeDc (2, 4800));
    for (int offset : { 0, 1, 137, 511, 999 })
    {
        SCOPED_TRACE (offset);
        Rig rig (build (spec));
        const auto& out = rig.run (1000, { rig.noteOn (offset, 0) });
        EXPECT_EQ (testsupport::firstAbove (out, 0.0f), offset);
        EXPECT_GT (std::abs (out.getSample (0, offset)), 0.0f);
    }
}

TEST (VoiceRange, EachPlayModeAndDirectionPlaysItsRange)
{
    // Four slices of 1200 samples; pad 1 owns [1200, 2400). The note is held throughout.
    struct Case
    {
        PadPlayMode mode;
        bool reverse;
        double firstPosition;
        double lastPosition;
        int length;         // sounding samples; -1 = still playing at the end
    };
    // Reversed, the last step lands on the range start, where the end fade reaches 0: that
    // sample is rendered silent, so one sample less sounds and the last audible one is start + 1.
    const Case cases[] {
        { PadPlayMode::gate, false, 1200, 4799, 3600 },   // on into the following slices
        { PadPlayMode::gate, true, 2399, 1, 2399 },       // back to the buffer start
        { PadPlayMode::next, false, 1200, 2399, 1200 },
        { PadPlayMode::next, true, 2399, 1201, 1199 },
        { PadPlayMode::end, false, 1200, 4799, 3600 },
        { PadPlayMode::end, true, 4799, 1201, 3599 },
        { PadPlayMode::loop, false, 1200, -1, -1 },
        { PadPlayMode::loop, true, 2399, -1, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << (int) c.mode << " reverse " << c.reverse);
        auto spec = rampSpec (4800, 4);
        spec.pads[1].mode = c.mode;
        spec.pads[1].reverse = c.reverse;
        Rig rig (build (spec));
        const auto& out = rig.run (6000, { rig.noteOn (0, 1) });

        EXPECT_NEAR (positionAt (out, 0), c.firstPosition, 0.01);
        EXPECT_NEAR (positionAt (out, 100) - positionAt (out, 99), c.reverse ? -1.0 : 1.0, 0.01);
        if (c.length > 0)
        {
            EXPECT_EQ (soundingLength (out), c.length);
            EXPECT_EQ (lastSounding (out), c.length - 1);
            EXPECT_NEAR (positionAt (out, c.length - 1), c.lastPosition, 0.01);
            EXPECT_FALSE (rig.engine.voices[0].active);
            EXPECT_EQ (rig.engine.voices[0].buffer, nullptr);
        }
        else
        {
            // A loop comes back to where it started after one slice length.
            EXPECT_EQ (soundingLength (out), 6000);
            EXPECT_NEAR (positionAt (out, 1200), c.firstPosition, 0.01);
            EXPECT_NEAR (positionAt (out, 4800), c.firstPosition, 0.01);
            EXPECT_TRUE (rig.engine.voices[0].active);
        }
    }
}

TEST (VoiceRange, ReverseReadsTheSliceBackwards)
{
    SnapshotSpec spec;
    auto noise = makeNoise (1, 9600);
    spec.region = share (noise);
    spec.chops = equalChops (9600, 2);
    spec.pads[1].mode = PadPlayMode::next;
    spec.pads[1].reverse = true;
    spec.pads[1].attack = 0.0f;
    Rig rig (build (spec));
    const auto& out = rig.run (4800, { rig.noteOn (0, 1) });

    // Between the attack and the end fade the output is the slice read from its end.
    double sxy = 0, sxx = 0, syy = 0;
    for (int i = 200; i < 4500; ++i)
    {
        const double x = out.getSample (0, i);
        const double y = noise.getSample (0, 9599 - i);
        sxy += x * y;
        sxx += x * x;
        syy += y * y;
    }
    EXPECT_GT (sxy / std::sqrt (sxx * syy), 0.9999);
}

TEST (VoiceRange, NoteOffReleasesGateAndLoopOnly)
{
    // 200 ms region, one slice, note released after 500 samples; release 40 ms = 1920 samples.
    struct Case
    {
        PadPlayMode mode;
        int expected;
    };
    for (const auto& c : { Case { PadPlayMode::gate, 500 + 1920 }, Case { PadPlayMode::loop, 500 + 1920 },
                           Case { PadPlayMode::next, 9600 }, Case { PadPlayMode::end, 9600 } })
    {
        SCOPED_TRACE ((int) c.mode);
        auto spec = rampSpec (9600, 1);
        spec.pads[0].mode = c.mode;
        Rig rig (build (spec));
        const auto& out = rig.run (12000, { rig.noteOn (0, 0), rig.noteOff (500, 0) });
        EXPECT_NEAR (soundingLength (out), c.expected, 1);
        EXPECT_FALSE (rig.engine.voices[0].held);
    }
}

TEST (VoiceRange, LoopWrapsInConstantTimeAtAnySpeed)
{
    // A three-sample loop read trillions of samples per output sample: a wrap that walked
    // back one loop length at a time would never finish this block.
    auto spec = rampSpec (4800, 1);
    spec.chops = { { 1000, 1003 } };
    spec.pads[0].mode = PadPlayMode::loop;
    Rig rig (build (spec));
    rig.settings.sync = true;
    rig.settings.hostBpm = 1.0e15;
    const auto& out = rig.run (4096, { rig.noteOn (0, 0) });

    ASSERT_TRUE (rig.engine.voices[0].active);
    EXPECT_GE (rig.engine.voices[0].position, 1000.0);
    EXPECT_LT (rig.engine.voices[0].position, 1003.0);
    for (int i = 100; i < 4096; ++i)
    {
        const auto p = positionAt (out, i);
        ASSERT_GE (p, 999.99);
        ASSERT_LT (p, 1003.0);
    }
}

TEST (VoiceRange, EndFadeShapesTheLastTwoMilliseconds)
{
    auto spec = rampSpec (4800, 4);
    spec.region = share (makeDc (2, 4800));
    spec.pads[0].mode = PadPlayMode::next;
    Rig rig (build (spec));
    const auto& out = rig.run (2000, { rig.noteOn (0, 0) });
    // 1200 samples; 2 ms = 96 samples of fade: full at 1104 - 1, then distance / 96.
    EXPECT_NEAR (out.getSample (1, 1000), 1.0f, 1.0e-6f);
    EXPECT_NEAR (out.getSample (1, 1200 - 48), 48.0f / 96.0f, 1.0e-4f);
    EXPECT_NEAR (out.getSample (1, 1199), 1.0f / 96.0f, 1.0e-4f);
}
