#include "SessionFixture.h"

using namespace lorvex;
using sessiontest::SessionTest;

namespace
{
    constexpr double rate = 48000.0;   // 120 BPM at 48 kHz: 96000 samples per bar
    constexpr juce::int64 bar = 96000;
}

struct BarFitCase
{
    bool trim;
    juce::int32 barsSetting;
    juce::int64 downbeat;
    juce::int64 length;
    juce::int32 bars;
    juce::int64 loopStart, loopEnd;
};

TEST_F (SessionTest, FitLoopToBarsFollowsTheBarTable)
{
    const BarFitCase table[] = {
        // 390,000 after the downbeat: 4 bars fit (384,000 <= 397,800), 8 do not.
        { true, 0, 0, 390000, 4, 0, 4 * bar },
        // 380,000 after the downbeat: 4 bars still fit within 2 % (384,000 <= 387,600);
        // the loop end stops at the sample end.
        { true, 0, 0, 380000, 4, 0, 380000 },
        // Just outside the tolerance: 384,000 > 376,000 * 1.02, so only 2 bars.
        { true, 0, 0, 376000, 2, 0, 2 * bar },
        // The downbeat is the start; the remaining length decides.
        { true, 0, 10000, 10000 + 390000, 4, 10000, 10000 + 4 * bar },
        // Not even one bar fits: one bar, cut at the sample end.
        { true, 0, 0, 50000, 1, 0, 50000 },
        // 32 bars is the longest automatic fit.
        { true, 0, 0, 40 * bar, 32, 0, 32 * bar },
        // A bars setting wins over the fit, still cut at the sample end.
        { true, 2, 0, 390000, 2, 0, 2 * bar },
        { true, 8, 0, 390000, 8, 0, 390000 },
        // A downbeat beyond the sample starts the region on the last sample.
        { true, 0, 999999, 390000, 1, 389999, 390000 },
        { true, 0, -50, 390000, 4, 0, 4 * bar },
        // Trim off: the whole sample, bars rounded, at least 1.
        { false, 0, 10000, 390000, 4, 0, 390000 },
        { false, 8, 10000, 2 * bar + 47000, 2, 0, 2 * bar + 47000 },
        { false, 0, 0, 40000, 1, 0, 40000 },
    };

    for (const auto& c : table)
    {
        SCOPED_TRACE (juce::String ("trim ") + (c.trim ? "on" : "off") + " bars " + juce::String (c.barsSetting)
                      + " downbeat " + juce::String (c.downbeat) + " length " + juce::String (c.length));
        SampleSession s;
        s.bpm = 120.0;
        s.trim = c.trim;
        s.barsSetting = c.barsSetting;
        s.downbeat = c.downbeat;
        sessiontest::giveSilence (s, (int) c.length, rate);
        EXPECT_EQ (s.bars, c.bars);
        EXPECT_EQ (s.loopStart, c.loopStart);
        EXPECT_EQ (s.loopEnd, c.loopEnd);
        EXPECT_EQ (s.downbeat, c.downbeat) << "the fit never changes the downbeat";
    }
}

TEST_F (SessionTest, FitRaisesTheRevisionWithoutBroadcasting)
{
    sessiontest::giveSilence (session, 400000, rate);
    changes.take();
    const auto revision = session.revision;
    session.fitLoopToBars();
    EXPECT_EQ (session.revision, revision + 1);
    EXPECT_EQ (changes.take(), 0);
}

TEST_F (SessionTest, SettersRefitAndBroadcastWithASample)
{
    session.bpm = 120.0;
    sessiontest::giveSilence (session, 400000, rate);
    changes.take();

    session.setBarsSetting (2);
    EXPECT_EQ (session.loopEnd, 2 * bar);
    EXPECT_GE (changes.take(), 1);

    session.setTrim (false);
    EXPECT_EQ (session.loopEnd, 400000);
    EXPECT_GE (changes.take(), 1);

    session.setTrim (true);
    const auto revision = session.revision;
    session.setBpm (60.0);   // two bars at 60 BPM are 192,000 samples each
    EXPECT_EQ (session.revision, revision + 1);
    EXPECT_EQ (session.loopEnd, 384000);
    EXPECT_GE (changes.take(), 1);
}

TEST_F (SessionTest, SameTempoAgainNeitherRefitsNorBroadcasts)
{
    session.bpm = 120.0;
    sessiontest::giveSilence (session, 400000, rate);
    changes.take();
    const auto revision = session.revision;

    session.setBpm (120.0);
    session.setBpm (120.0 + 0.0000004);
    EXPECT_EQ (session.revision, revision);
    EXPECT_EQ (changes.take(), 0);

    session.setBpm (120.001);
    EXPECT_EQ (session.revision, revision + 1);
    EXPECT_GE (changes.take(), 1);
}

TEST_F (SessionTest, SetLoopRegionClampsAndKeepsTheMinimumLength)
{
    session.bpm = 120.0;
    sessiontest::giveSilence (session, 10 * (int) bar, rate);
    const auto minimum = (juce::int64) (rate * 0.05);   // 2400

    struct Case { juce::int64 start, end, wantStart, wantEnd; };
    const Case table[] = {
        { 1000, 1200, 1000, 1000 + minimum },           // too short: end moves to start + 50 ms
        { 5000, 5000 + minimum, 5000, 5000 + minimum }, // exactly the minimum stays
        { -500, 96000, 0, 96000 },                      // start clamped to the sample
        { 20000, 99999999, 20000, 10 * bar },           // end clamped to the sample end
        { 10 * bar, 10 * bar, 10 * bar - minimum, 10 * bar }, // start leaves room for the minimum
        { 50000, 40000, 50000, 50000 + minimum },       // reversed pair
    };
    for (const auto& c : table)
    {
        SCOPED_TRACE (juce::String (c.start) + ".." + juce::String (c.end));
        session.setLoopRegion (c.start, c.end);
        EXPECT_EQ (session.loopStart, c.wantStart);
        EXPECT_EQ (session.loopEnd, c.wantEnd);
        EXPECT_EQ (session.downbeat, c.wantStart);
        EXPECT_GE (session.bars, 1);
    }
}

TEST_F (SessionTest, SetLoopRegionSetsBarsAndKeepsSettings)
{
    session.bpm = 120.0;
    session.barsSetting = 4;
    sessiontest::giveSilence (session, 10 * (int) bar, rate);
    changes.take();
    const auto revision = session.revision;

    session.setLoopRegion (bar, bar + 3 * bar + 40000);   // 3.4 bars round to 3
    EXPECT_EQ (session.bars, 3);
    EXPECT_EQ (session.barsSetting, 4);
    EXPECT_TRUE (session.trim);
    EXPECT_EQ (session.revision, revision + 1);
    EXPECT_GE (changes.take(), 1);

    // The same region again changes nothing and says nothing.
    session.setLoopRegion (bar, bar + 3 * bar + 40000);
    EXPECT_EQ (session.revision, revision + 1);
    EXPECT_EQ (changes.take(), 0);
}

TEST_F (SessionTest, RegionOfASampleShorterThanTheMinimumStaysInsideTheSample)
{
    // 1000 frames at 48 kHz is about 21 ms, less than the 50 ms minimum region.
    sessiontest::giveSine (session, 1000, rate, 3000.0);
    session.setLoopRegion (0, 10);
    EXPECT_EQ (session.loopStart, 0);
    EXPECT_EQ (session.loopEnd, 1000);
    EXPECT_EQ (session.getLoopEndInSample(), 1000);

    session.setLoopRegion (700, 800);
    EXPECT_EQ (session.loopStart, 0);
    EXPECT_EQ (session.loopEnd, 1000);

    session.gridChop (4);
    for (const auto& m : session.markers)
        EXPECT_LT (m.position, 1000);
    const auto chops = session.getChops();
    ASSERT_EQ (chops.size(), 4u);
    EXPECT_EQ (chops.back().end, 1000);
    EXPECT_LE (session.nextMarkerAfter (session.markers.back().position), 1000);
}

TEST_F (SessionTest, ReadersClampAStoredRegionThatEndsBeyondTheSample)
{
    // A region written directly (as a restore without its file leaves it) that ends
    // past the sample: every reader stops at the sample's end.
    sessiontest::giveSilence (session, 1000, rate);
    session.loopStart = 0;
    session.loopEnd = 2400;
    session.addMarker (0);
    session.addMarker (500);
    const auto chops = session.getChops();
    ASSERT_EQ (chops.size(), 2u);
    EXPECT_EQ (chops.back().end, 1000);
    EXPECT_EQ (session.nextMarkerAfter (600), 1000);
    session.gridChop (2);
    EXPECT_EQ (session.markers[1].position, 500);
}

TEST_F (SessionTest, ClampLoopToSampleKeepsAStoredRegionInside)
{
    sessiontest::giveSilence (session, 1000, rate);
    session.loopStart = 500;
    session.loopEnd = 400;
    session.clampLoopToSample();
    EXPECT_EQ (session.loopStart, 500);
    EXPECT_EQ (session.loopEnd, 501);

    session.loopStart = -10;
    session.loopEnd = 5000;
    session.clampLoopToSample();
    EXPECT_EQ (session.loopStart, 0);
    EXPECT_EQ (session.loopEnd, 1000);
}
