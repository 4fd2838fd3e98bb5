/*
 * Tests SampleSession::autoChop on generated clicks. The suggestions must sit on the transients,
 * grow in number with sensitivity, respect confirmed manual markers, replace grid markers, merge
 * close transients, snap to sixteenths on request, and handle tiny or empty regions. The stored
 * settings are checked for clamping. Each test gets a fresh session with a ChangeCounter attached,
 * which counts the session's broadcasts.
 */
#include "AnalysisFixtures.h"
#include <session/SampleSession.h>
#include <support/TestSignals.h>
#include <gtest/gtest.h>

using namespace lorvex;
using namespace analysisfixtures;

namespace
{
    constexpr double rate = 44100.0;

    // Clicks at uneven distances with uneven strengths, the first on the loop start.
    const std::vector<juce::int64> irregular { 0, 9000, 21000, 27500, 41000, 50000, 63000, 70500,
                                               83000, 97000, 104000, 118000, 131000, 139000, 152000,
                                               166000, 171500, 185000, 198000, 206000, 219000, 232000 };

    // Each click comes from its own makeClicksAt call, so it can have its own amplitude and seed.
    // The amplitude 0.3 + 0.6 * ((k * 7) % 5) / 4 cycles through five levels: k = 0, 1, 2, 3 give
    // 0.3, 0.6, 0.9 and 0.45.
    juce::AudioBuffer<float> irregularClicks()
    {
        auto audio = testsupport::makeSilence (1, 240000);
        for (size_t k = 0; k < irregular.size(); ++k)
        {
            const auto one = makeClicksAt (240000, { irregular[k] }, 0.3f + 0.6f * (float) ((k * 7) % 5) / 4.0f, (unsigned) k + 1);
            audio.addFrom (0, 0, one, 0, 0, 240000);
        }
        return audio;
    }

    // Returns the largest int64 when `positions` is empty.
    juce::int64 distanceToNearest (juce::int64 p, const std::vector<juce::int64>& positions)
    {
        juce::int64 best = std::numeric_limits<juce::int64>::max();
        for (auto q : positions)
            best = std::min (best, std::abs (p - q));
        return best;
    }

    int countOrigin (const SampleSession& s, MarkerOrigin origin)
    {
        return (int) std::count_if (s.markers.begin(), s.markers.end(), [=] (const ChopMarker& m) { return m.origin == origin; });
    }

    struct AutoChopTest : ::testing::Test
    {
        SampleSession session;
        testsupport::ChangeCounter changes { session };
    };
}

TEST_F (AutoChopTest, SuggestionsRiseWithSensitivityAndSitOnClicks)
{
    giveSample (session, irregularClicks(), rate);
    std::vector<size_t> counts;
    for (float sensitivity : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        // The arguments are sensitivity, snap and the maximum suggestion count. Each call replaces
        // the earlier suggestions, which is why counts can be compared across sensitivities.
        session.autoChop (sensitivity, false, 32);
        counts.push_back (session.markers.size());
        for (const auto& m : session.markers)
        {
            EXPECT_FALSE (m.confirmed);
            EXPECT_EQ (m.origin, MarkerOrigin::autoDetected);
            // 3 ms is 132 samples at 44.1 kHz.
            EXPECT_LE (distanceToNearest (m.position, irregular), (juce::int64) (rate * 0.003))
                << "suggestion at " << m.position << ", sensitivity " << sensitivity;
            EXPECT_GE (m.score, 0.0f);
            EXPECT_LE (m.score, 1.0f);
        }
        EXPECT_TRUE (std::is_sorted (session.markers.begin(), session.markers.end(),
                                     [] (const ChopMarker& a, const ChopMarker& b) { return a.position < b.position; }));
        EXPECT_TRUE (session.getChops().empty());
        EXPECT_EQ (session.lastChop, ChopMode::autoDetected);
    }
    // At sensitivity 0 at most three suggestions appear. The count never falls as sensitivity
    // rises, and at full sensitivity it exceeds the lowest count by more than 10.
    EXPECT_LE (counts.front(), 3u);
    EXPECT_TRUE (std::is_sorted (counts.begin(), counts.end()));
    EXPECT_GT (counts.back(), counts.front() + 10);

    // Confirmed, they become slices.
    session.confirmAllMarkers();
    // Once confirmed, every suggestion bounds a slice, so there are as many chops as markers.
    EXPECT_EQ (session.getChops().size(), counts.back());
    EXPECT_GE (changes.take(), 1);
}

TEST_F (AutoChopTest, StoresItsSettingsClamped)
{
    giveSample (session, irregularClicks(), rate);
    // Sensitivity is clamped to [0, 1] and the maximum count to [4, 32]: 3 becomes 1, 100 becomes
    // 32, -1 becomes 0 and 1 becomes 4.
    session.autoChop (3.0f, true, 100);
    EXPECT_EQ (session.sensitivity, 1.0f);
    EXPECT_TRUE (session.snap);
    EXPECT_EQ (session.autoMaxCount, 32);
    session.autoChop (-1.0f, false, 1);
    EXPECT_EQ (session.sensitivity, 0.0f);
    EXPECT_EQ (session.autoMaxCount, 4);
}

TEST_F (AutoChopTest, WithoutASampleNothingHappens)
{
    // With no sample, the defaults (0.5, no snap, 16) stay, lastChop stays none, and nothing is
    // broadcast.
    session.autoChop (0.9f, true, 8);
    EXPECT_EQ (session.sensitivity, 0.5f);
    EXPECT_FALSE (session.snap);
    EXPECT_EQ (session.autoMaxCount, 16);
    EXPECT_EQ (session.lastChop, ChopMode::none);
    EXPECT_EQ (changes.take(), 0);
}

TEST_F (AutoChopTest, ConfirmedManualMarkersStayAndKeepSuggestionsAway)
{
    giveSample (session, irregularClicks(), rate);
    // 41000 plus 882 samples. The click at 41000 itself lies within 60 ms (2646 samples) of the
    // manual marker, so it must not be suggested.
    const auto near = 41000 + (juce::int64) (rate * 0.02);   // 20 ms after a click
    const auto id = session.addMarker (near);
    session.autoChop (1.0f, false, 32);

    const auto* manual = session.findMarker (id);
    ASSERT_NE (manual, nullptr);
    EXPECT_TRUE (manual->confirmed);
    EXPECT_EQ (manual->origin, MarkerOrigin::manual);
    for (const auto& m : session.markers)
    {
        if (m.id != id)
        {
            EXPECT_GE (std::abs (m.position - manual->position), (juce::int64) (rate * 0.06)) << m.position;
        }
    }

    // A second auto chop replaces the suggestions but keeps the manual marker.
    session.autoChop (0.0f, false, 32);
    EXPECT_NE (session.findMarker (id), nullptr);
    EXPECT_LE (countOrigin (session, MarkerOrigin::autoDetected), 3);
}

TEST_F (AutoChopTest, RemovesGridMarkers)
{
    giveSample (session, irregularClicks(), rate);
    // Sixteen grid markers are in place before the auto chop, which must remove all of them.
    session.gridChop (16);
    ASSERT_EQ (countOrigin (session, MarkerOrigin::grid), 16);
    session.autoChop (0.5f, false, 16);
    EXPECT_EQ (countOrigin (session, MarkerOrigin::grid), 0);
    EXPECT_GT (countOrigin (session, MarkerOrigin::autoDetected), 3);
}

TEST_F (AutoChopTest, CloseTransientsGiveOnePick)
{
    // Clicks every half second, and a second one 50 ms after the one at 1 s: the two lie
    // within the 90 ms gap, so the pair gives one pick, on one of its two clicks (which
    // one depends on their novelty, flux and chord change together).
    std::vector<juce::int64> clicks;
    // The clicks fall every 22050 samples, from 0.5 s to 3.5 s. The extra, quieter click at 46305
    // is 2205 samples (50 ms) after the one at 44100.
    for (int k = 1; k <= 7; ++k)
        clicks.push_back (22050 * k);
    auto audio = makeClicksAt (176400, clicks, 0.9f, 1);
    audio.addFrom (0, 0, makeClicksAt (176400, { 44100 + 2205 }, 0.5f, 2), 0, 0, 176400);
    giveSample (session, audio, rate);
    session.autoChop (1.0f, false, 32);

    int nearPair = 0;
    for (const auto& m : session.markers)
    {
        // The window runs from 50 ms before 44100 to 100 ms after it, and covers both clicks of
        // the pair.
        if (m.position > 44100 - 2205 && m.position < 44100 + 4410)
        {
            ++nearPair;
            EXPECT_LE (distanceToNearest (m.position, { 44100, 44100 + 2205 }), (juce::int64) (rate * 0.003));
        }
    }
    EXPECT_EQ (nearPair, 1);
    EXPECT_EQ (session.markers.size(), clicks.size() + 1);   // and the loop start
}

TEST_F (AutoChopTest, SnapMovesPicksNearASixteenthOntoIt)
{
    // 120 BPM at 48 kHz: a sixteenth is 6000 samples. A click 1000 after a grid line
    // (within 0.3 of a sixteenth) moves onto the line; one 2000 after stays.
    const double r = 48000.0;
    // At 120 BPM and 48 kHz the grid lines nearest the clicks are 24000 and 48000. 25000 lies 1000
    // past its line, within 1800 (0.3 of 6000), so it snaps. 50000 lies 2000 past 48000 and 4000
    // before 54000, so it stays.
    giveSample (session, makeClicksAt (96000, { 25000, 50000 }), r);
    session.bpm = 120.0;
    session.autoChop (1.0f, true, 32);

    std::vector<juce::int64> positions;
    for (const auto& m : session.markers)
        positions.push_back (m.position);
    // The three markers are the loop start and one marker for each click.
    ASSERT_EQ (positions.size(), 3u);
    EXPECT_EQ (positions[1], 24000);   // silence there: the grid line itself
    EXPECT_LE (std::abs (positions[2] - 50000), (juce::int64) (r * 0.003));
    EXPECT_GE (positions[2], 48000 + 1800);

    // Without snap both stay on their clicks.
    session.autoChop (1.0f, false, 32);
    ASSERT_EQ (session.markers.size(), 3u);
    EXPECT_LE (std::abs (session.markers[1].position - 25000), (juce::int64) (r * 0.003));
}

TEST_F (AutoChopTest, TinyRegionGetsOnlyTheLoopStart)
{
    // 300 samples of noise, under 7 ms at 44.1 kHz, are too short for any pick beyond the loop
    // start.
    juce::AudioBuffer<float> audio (1, 300);
    juce::Random rng (4);
    for (int i = 0; i < 300; ++i)
        audio.setSample (0, i, rng.nextFloat() - 0.5f);
    giveSample (session, audio, rate);
    session.autoChop (1.0f, false, 32);
    ASSERT_EQ (session.markers.size(), 1u);
    // 45 samples is about 1 ms.
    EXPECT_LT (session.markers[0].position, 45);
    EXPECT_EQ (session.markers[0].score, 1.0f);
    EXPECT_FALSE (session.markers[0].confirmed);
}

TEST_F (AutoChopTest, EmptyRegionStillClearsSuggestionsAndBroadcasts)
{
    giveSample (session, irregularClicks(), rate);
    session.autoChop (1.0f, false, 32);
    session.gridChop (4);
    // Collapsing the region to zero length at 1000 and taking the count first means the broadcast
    // counted below comes from this one autoChop call. Both the suggestions and the grid chop's
    // markers must be gone.
    session.loopEnd = session.loopStart = 1000;
    changes.take();
    session.autoChop (1.0f, false, 32);
    EXPECT_TRUE (session.markers.empty());
    EXPECT_EQ (session.lastChop, ChopMode::autoDetected);
    EXPECT_EQ (changes.take(), 1);
}
