/*
 * Tests how a SampleSession chops its loop region into slices. Grid chops place evenly spaced
 * markers from the loop start and are redone on tempo, bars, trim or region changes until a hand
 * edit ends them. Manual markers snap to a nearby zero crossing and the list stays sorted.
 * getChops turns confirmed markers inside the region into at most 32 slices measured from the loop
 * start. The file also covers nextMarkerAfter, confirmAllMarkers, the per-block peaks from
 * rebuildPeaks, and findZeroCrossing on small tables. changes.take() counts the change
 * notifications since its last call.
 */
#include "SessionFixture.h"
#include "session/ZeroCrossing.h"
#include <algorithm>
#include <functional>

using namespace lorvex;
using sessiontest::SessionTest;

namespace
{
    constexpr double rate = 48000.0;
    // 120 BPM gives 2 beats a second, so a four-beat bar lasts 2 s: 2 × 48000 = 96000 samples.
    constexpr juce::int64 bar = 96000;   // at 120 BPM
    // One millisecond at 48 kHz, the tolerance for markers that snapped to a crossing.
    constexpr juce::int64 oneMs = 48;

    bool sortedByPosition (const std::vector<ChopMarker>& markers)
    {
        // is_sorted is non-strict, so markers at equal positions still count as sorted.
        return std::is_sorted (markers.begin(), markers.end(),
                               [] (const ChopMarker& a, const ChopMarker& b) { return a.position < b.position; });
    }

    // Confirmed manual markers at exact positions (silence has no crossing to snap to).
    void addMarkersAt (SampleSession& s, std::initializer_list<juce::int64> positions)
    {
        // addMarker returns the new marker's id, which is positive whenever a marker was added.
        for (auto p : positions)
            ASSERT_GT (s.addMarker (p), 0);
    }
}

struct GridTest : SessionTest
{
    void SetUp() override
    {
        session.bpm = 120.0;
        // Tempo, downbeat and audio are all set before the base SetUp runs. The downbeat 1234
        // becomes the loop start, as the first test asserts.
        session.downbeat = 1234;
        // 17 bars of a 220 Hz sine after the downbeat: 16 bars fit, with crossings every ~2.3 ms.
        sessiontest::giveSine (session, (int) (1234 + 17 * bar), rate, 220.0);
        SessionTest::SetUp();
    }
};

TEST_F (GridTest, SixteenSlicesOfSixteenBarsSitOnTheBarLines)
{
    // Of the 17 bars of audio after the downbeat, 16 are used.
    ASSERT_EQ (session.bars, 16);
    ASSERT_EQ (session.loopStart, 1234);
    session.gridChop (16);

    EXPECT_GE (changes.take(), 1);
    EXPECT_EQ (session.lastChop, ChopMode::grid);
    EXPECT_EQ (session.gridDivisions, 16);
    ASSERT_EQ (session.markers.size(), 16u);
    EXPECT_EQ (session.markers[0].position, session.loopStart) << "the first marker is not snapped";
    for (size_t k = 0; k < session.markers.size(); ++k)
    {
        const auto& m = session.markers[k];
        // Later markers snap to a zero crossing, so marker k may sit up to 48 samples from
        // loopStart + k × 96000.
        EXPECT_LE (std::abs (m.position - (session.loopStart + (juce::int64) k * bar)), oneMs) << "marker " << k;
        EXPECT_TRUE (m.confirmed);
        EXPECT_EQ (m.origin, MarkerOrigin::grid);
        // Grid markers are confirmed, marked as grid origin and scored 1.
        EXPECT_FLOAT_EQ (m.score, 1.0f);
    }
    EXPECT_TRUE (sortedByPosition (session.markers));

    const auto chops = session.getChops();
    ASSERT_EQ (chops.size(), 16u);
    // Slice positions are relative to loopStart: the first starts at 0 and the last ends at the
    // region length.
    EXPECT_EQ (chops.front().start, 0);
    EXPECT_EQ (chops.back().end, session.loopEnd - session.loopStart);
}

TEST_F (GridTest, DivisionsAreClampedToOneAndThirtyTwo)
{
    // Pairs of requested divisions and expected slice counts. Values below 1 give 1 and values
    // above 32 give 32.
    const std::pair<int, size_t> table[] = { { 0, 1 }, { -3, 1 }, { 1, 1 }, { 8, 8 }, { 32, 32 }, { 40, 32 } };
    for (const auto& [divisions, slices] : table)
    {
        SCOPED_TRACE (divisions);
        session.gridChop (divisions);
        const auto chops = session.getChops();
        ASSERT_EQ (chops.size(), slices);
        EXPECT_EQ (chops.front().start, 0);
        EXPECT_EQ (chops.back().end, session.loopEnd - session.loopStart);
    }
}

TEST_F (GridTest, GridChopReplacesEveryMarkerAndHandsOutFreshIds)
{
    const auto manual = session.addMarker (session.loopStart + 5000);
    session.toggleMarkerConfirmed (manual);
    // Toggling twice leaves the marker confirmed, so it would still count as a slice if it were
    // kept.
    session.toggleMarkerConfirmed (manual);
    ASSERT_TRUE (session.findMarker (manual)->confirmed);

    session.gridChop (8);
    EXPECT_EQ (session.findMarker (manual), nullptr);
    ASSERT_EQ (session.markers.size(), 8u);
    for (const auto& m : session.markers)
        EXPECT_GT (m.id, manual);
    // Ids are never reused: the 8 grid markers take manual + 1 to manual + 8, leaving the next id
    // at manual + 9.
    EXPECT_EQ (session.nextMarkerId, manual + 9);
}

// The window's tempo, bars, trim and loop commands as they reach the session, each after a
// grid chop of 8 left alone and after each kind of hand edit of it. Untouched, the grid
// follows the new region; edited, the markers stay exactly as the user left them (those
// outside a new region simply give no slice).
TEST_F (GridTest, TempoBarsTrimAndRegionCommandsRechopAnUntouchedGridAndKeepAnEditedOne)
{
    struct Command
    {
        const char* name;
        std::function<void (SampleSession&)> run;
    };
    // x2 and /2 double and halve the tempo, Tap and typed BPM set fixed tempos, and Detect copies
    // detectedBpm, which is set to 126 below.
    const Command commands[] = {
        { "x2", [] (SampleSession& s) { s.setBpm (s.bpm * 2.0); } },
        { "/2", [] (SampleSession& s) { s.setBpm (s.bpm * 0.5); } },
        { "Tap", [] (SampleSession& s) { s.setBpm (107.3); } },
        { "Detect", [] (SampleSession& s) { s.setBpm (s.detectedBpm); } },
        { "typed BPM", [] (SampleSession& s) { s.setBpm (95.0); } },
        { "Bars Auto", [] (SampleSession& s) { s.setBarsSetting (0); } },
        { "Bars 1", [] (SampleSession& s) { s.setBarsSetting (1); } },
        { "Bars 2", [] (SampleSession& s) { s.setBarsSetting (2); } },
        { "Bars 4", [] (SampleSession& s) { s.setBarsSetting (4); } },
        { "Bars 8", [] (SampleSession& s) { s.setBarsSetting (8); } },
        { "Bars 16", [] (SampleSession& s) { s.setBarsSetting (16); } },
        { "Bars 32", [] (SampleSession& s) { s.setBarsSetting (32); } },
        { "Trim", [] (SampleSession& s) { s.setTrim (! s.trim); } },
        { "loop start handle", [] (SampleSession& s) { s.setLoopRegion (s.loopStart + 3 * bar, s.loopEnd); } },
        { "loop end handle", [] (SampleSession& s) { s.setLoopRegion (s.loopStart, s.loopStart + 5 * bar / 2); } },
    };

    struct HandEdit
    {
        const char* name;
        std::function<void (SampleSession&)> run;
    };
    const HandEdit edits[] = {
        { "none", [] (SampleSession&) {} },
        { "marker moved", [] (SampleSession& s) { s.moveMarker (s.markers[3].id, s.markers[3].position + 3000); } },
        { "marker added", [] (SampleSession& s) { s.addMarker (s.markers[5].position + 20000); } },
        { "marker deleted", [] (SampleSession& s) { s.removeMarker (s.markers[2].id); } },
        { "marker unconfirmed", [] (SampleSession& s) { s.toggleMarkerConfirmed (s.markers[6].id); } },
    };

    // Every edit is paired with every command, giving 5 × 15 = 75 separate sessions.
    for (const auto& edit : edits)
        for (const auto& command : commands)
        {
            SCOPED_TRACE (juce::String (command.name) + " after hand edit: " + edit.name);
            // A fresh session for each pair, set up like the fixture, so no case sees another's
            // edits.
            SampleSession s;
            s.bpm = 120.0;
            s.downbeat = 1234;
            sessiontest::giveSine (s, (int) (1234 + 17 * bar), rate, 220.0);
            s.detectedBpm = 126.0;
            s.gridChop (8);
            edit.run (s);
            const auto edited = s.markers;
            // Recorded so that a regridded marker can be told apart from the old grid by its id.
            const auto firstNewId = s.nextMarkerId;

            command.run (s);

            if (std::string (edit.name) == "none")
            {
                EXPECT_EQ (s.lastChop, ChopMode::grid);
                ASSERT_EQ (s.markers.size(), 8u);
                EXPECT_EQ (s.markers[0].position, s.loopStart);
                // An untouched grid is expected at loopStart + k × step of the new region. After
                // "loop end handle" the region is 2.5 bars, 240000 samples, so step is 30000. The
                // tolerance adds one sample to 1 ms to cover rounding of step.
                const auto step = (double) (s.loopEnd - s.loopStart) / 8.0;
                for (size_t k = 0; k < 8; ++k)
                {
                    EXPECT_LE (std::abs ((double) s.markers[k].position - ((double) s.loopStart + (double) k * step)), oneMs + 1.0) << k;
                    EXPECT_EQ (s.markers[k].origin, MarkerOrigin::grid);
                    EXPECT_GE (s.markers[k].id, firstNewId) << "a fresh grid";
                }
                EXPECT_EQ (s.getChops().size(), 8u);
            }
            else
            {
                // After any hand edit, the command leaves markers and ids exactly as they were and
                // lastChop stays none.
                EXPECT_EQ (s.lastChop, ChopMode::none);
                EXPECT_EQ (s.markers, edited) << "the hand-edited markers are kept as they were";
                EXPECT_EQ (s.nextMarkerId, firstNewId);
            }
        }
}

TEST_F (GridTest, AHandEditEndsTheGridChopUntilTheNextOne)
{
    // Moving a grid marker makes it manual and ends the grid chop.
    session.gridChop (8);
    const auto moved = session.markers[3].id;
    session.moveMarker (moved, session.markers[3].position + 3000);
    // Moving turns a grid marker into a manual one and keeps it confirmed.
    EXPECT_EQ (session.findMarker (moved)->origin, MarkerOrigin::manual);
    EXPECT_TRUE (session.findMarker (moved)->confirmed);
    EXPECT_EQ (session.lastChop, ChopMode::none);

    // A new grid chop follows the tempo again.
    session.gridChop (4);
    EXPECT_EQ (session.lastChop, ChopMode::grid);
    const auto regridded = session.markers[0].id;
    // The tempo change regrids with fresh ids, so the old first marker's id no longer exists.
    session.setBpm (100.0);
    EXPECT_EQ (session.markers.size(), 4u);
    EXPECT_EQ (session.findMarker (regridded), nullptr);

    // An id that matches no marker edits nothing and leaves the grid chop on.
    for (auto edit : { +[] (SampleSession& s) { s.moveMarker (9999, 100); },
                       +[] (SampleSession& s) { s.removeMarker (9999); },
                       +[] (SampleSession& s) { s.toggleMarkerConfirmed (9999); } })
    {
        // Each edit targets id 9999, which no marker has.
        edit (session);
        EXPECT_EQ (session.lastChop, ChopMode::grid);
    }

    // Edits of an auto chop leave it an auto chop.
    session.autoChop (0.5f, false, 16);
    ASSERT_EQ (session.lastChop, ChopMode::autoDetected);
    // Unlike a grid chop, an auto chop survives an added marker.
    session.addMarker (session.loopStart + 777);
    EXPECT_EQ (session.lastChop, ChopMode::autoDetected);
}

TEST_F (GridTest, RegionTrimAndBarsChangesRechopTheGrid)
{
    session.gridChop (4);
    // With 4 divisions over 2 bars, marker 2 sits near the 3-bar line: 2 × 96000 + 2 × 48000 =
    // 288000 samples.
    session.setLoopRegion (2 * bar, 4 * bar);
    ASSERT_EQ (session.markers.size(), 4u);
    EXPECT_EQ (session.markers[0].position, 2 * bar);
    EXPECT_NEAR ((double) session.markers[2].position, 3.0 * bar, oneMs);

    session.setTrim (false);
    // Without trim the region is the whole sample, so markers start at 0 and marker 2 falls near
    // the middle.
    EXPECT_EQ (session.markers[0].position, 0);
    EXPECT_NEAR ((double) session.markers[2].position, session.getSampleLength() / 2.0, oneMs);

    // The hand-set region moved the downbeat to its start; trim fits from there.
    session.setTrim (true);
    session.setBarsSetting (2);
    // Bars 2 from the moved downbeat at 2 bars gives back the region 2..4 bars, and the same grid
    // as before.
    EXPECT_EQ (session.markers[0].position, 2 * bar);
    EXPECT_NEAR ((double) session.markers[2].position, 3.0 * bar, oneMs);
}

TEST_F (GridTest, OtherChopModesDoNotRechop)
{
    addMarkersAt (session, { session.loopStart + 1000 });
    const auto markers = session.markers;
    // Manual markers are not regridded when the tempo changes.
    session.setBpm (100.0);
    EXPECT_EQ (session.markers, markers);

    session.gridChop (4);
    // clearMarkers ends the grid chop, so the following tempo change adds no markers.
    session.clearMarkers();
    EXPECT_EQ (session.lastChop, ChopMode::none);
    session.setBpm (110.0);
    EXPECT_TRUE (session.markers.empty());
}

TEST_F (SessionTest, GridChopOnTinyStepsEndsSortedByPosition)
{
    // The region starts 100 samples before the sample end; 32 slices are 3 samples apart.
    // The only sign change lies 5 samples before the loop start, so marker 1 snaps onto it,
    // left of the unsnapped first marker.
    const int n = 20000;
    auto audio = testsupport::makeSilence (1, n);
    // Samples below index n - 105 are -0.5 and the rest 0.5, so the one upward crossing is at
    // 19895.
    for (int i = 0; i < n; ++i)
        audio.setSample (0, i, i < n - 105 ? -0.5f : 0.5f);
    session.bpm = 120.0;
    session.downbeat = n - 100;
    sessiontest::giveSample (session, audio, rate);
    ASSERT_EQ (session.loopStart, n - 100);
    ASSERT_EQ (session.loopEnd, n);

    session.gridChop (32);
    ASSERT_EQ (session.markers.size(), 32u);
    EXPECT_TRUE (sortedByPosition (session.markers));
    // Marker 1 snaps to 19895, before the unsnapped first marker at 19900. The list is re-sorted,
    // so it comes first.
    EXPECT_EQ (session.markers.front().position, n - 105);
}

TEST_F (SessionTest, GetChopsTakesTheFirstThirtyTwoConfirmedMarkersInsideTheRegion)
{
    session.bpm = 120.0;
    sessiontest::giveSilence (session, 8 * (int) bar, rate);
    // A region of 41 steps of 4000 samples: 10000 to 174000.
    session.setLoopRegion (10000, 10000 + 41 * 4000);
    const auto start = session.loopStart, end = session.loopEnd;

    // 40 confirmed markers inside, added in reverse order, plus markers that do not count.
    for (int k = 39; k >= 0; --k)
        session.addMarker (start + k * 4000);
    const auto outsideBefore = session.addMarker (start - 1);
    const auto atEnd = session.addMarker (end);
    // Placed halfway between two counted markers, but it is unconfirmed below, so it adds no slice
    // boundary.
    const auto unconfirmed = session.addMarker (start + 2000);
    session.toggleMarkerConfirmed (unconfirmed);

    const auto chops = session.getChops();
    // 40 markers qualify, but only the first 32 by position become slices. Adding them in reverse
    // also checks the sorting.
    ASSERT_EQ (chops.size(), 32u);
    for (size_t i = 0; i < chops.size(); ++i)
        EXPECT_EQ (chops[i].start, (juce::int64) i * 4000);
    for (size_t i = 0; i + 1 < chops.size(); ++i)
        EXPECT_EQ (chops[i].end, chops[i + 1].start);
    EXPECT_EQ (chops.back().end, end - start) << "the 32nd slice runs to the loop end";

    // Pad indices agree with the slice list.
    const auto& markers = session.markers;
    // Returns the id of the confirmed marker at a position, or -99 when there is none.
    auto idAt = [&] (juce::int64 pos)
    {
        auto it = std::find_if (markers.begin(), markers.end(), [&] (const ChopMarker& m) { return m.position == pos && m.confirmed; });
        return it != markers.end() ? it->id : -99;
    };
    EXPECT_EQ (session.getPadIndexForMarker (idAt (start)), 0);
    EXPECT_EQ (session.getPadIndexForMarker (idAt (start + 4000)), 1);
    EXPECT_EQ (session.getPadIndexForMarker (idAt (start + 31 * 4000)), 31);
    EXPECT_EQ (session.getPadIndexForMarker (idAt (start + 32 * 4000)), -1) << "the 33rd marker has no pad";
    EXPECT_EQ (session.getPadIndexForMarker (outsideBefore), -1);
    EXPECT_EQ (session.getPadIndexForMarker (atEnd), -1);
    EXPECT_EQ (session.getPadIndexForMarker (unconfirmed), -1);
    // An id that was never handed out also maps to no pad.
    EXPECT_EQ (session.getPadIndexForMarker (12345), -1);
}

TEST_F (SessionTest, MarkersAtTheLoopEdges)
{
    session.bpm = 120.0;
    sessiontest::giveSilence (session, 4 * (int) bar, rate);
    // Loop region from 96000 to 288000.
    session.setLoopRegion (bar, 3 * bar);

    addMarkersAt (session, { 3 * bar, 2 * bar });
    auto chops = session.getChops();
    ASSERT_EQ (chops.size(), 1u) << "a marker at the loop end starts no slice";
    // Relative to the loop start at 96000: the marker at 192000 starts at 96000, and the loop end
    // at 288000 gives an end of 192000.
    EXPECT_EQ (chops[0], (Chop { bar, 2 * bar }));

    addMarkersAt (session, { bar });
    chops = session.getChops();
    ASSERT_EQ (chops.size(), 2u) << "a marker at the loop start does";
    // The new marker at the loop start adds a slice from 0 to 96000 ahead of the old one.
    EXPECT_EQ (chops[0], (Chop { 0, bar }));

    // Two markers at one position give an empty slice.
    addMarkersAt (session, { bar });
    chops = session.getChops();
    ASSERT_EQ (chops.size(), 3u);
    // The duplicate sits next to its twin in the sorted list, so the slice between them has length
    // 0.
    EXPECT_EQ (chops[0].length(), 0);
}

TEST_F (SessionTest, AudioBeforeTheFirstConfirmedMarkerBelongsToNoPad)
{
    session.bpm = 120.0;
    sessiontest::giveSilence (session, 4 * (int) bar, rate);
    addMarkersAt (session, { 30000, 60000 });
    const auto chops = session.getChops();
    ASSERT_EQ (chops.size(), 2u);
    // With no region set the loop starts at 0, so relative and absolute positions agree. Samples 0
    // to 29999 fall in no slice.
    EXPECT_EQ (chops[0], (Chop { 30000, 60000 }));
    EXPECT_EQ (chops[1], (Chop { 60000, session.loopEnd }));
}

TEST_F (SessionTest, NextMarkerAfterSkipsMarkersWithinThirtyTwoSamples)
{
    session.bpm = 120.0;
    sessiontest::giveSilence (session, 4 * (int) bar, rate);
    session.setLoopRegion (0, 2 * bar);
    addMarkersAt (session, { 1000, 1032, 1033, 5000, 3 * bar });
    // markers[2] is the one at 1033.
    session.toggleMarkerConfirmed (session.markers[2].id);   // unconfirmed markers count too

    // Each pair is a start position and the expected result. With no counted marker left, the loop
    // end at 2 × bar is returned.
    const std::pair<juce::int64, juce::int64> table[] = {
        { 0, 1000 },
        { 967, 1000 },        // 33 samples before the marker
        { 968, 1032 },        // 32 samples before: skipped
        { 1000, 1033 },
        { 1001, 5000 },
        { 5000, 2 * bar },    // the marker beyond the loop end does not count
        { 3 * bar, 2 * bar },
    };
    for (const auto& [from, to] : table)
        EXPECT_EQ (session.nextMarkerAfter (from), to) << "from " << from;
}

TEST_F (SessionTest, MarkerEditingKeepsTheListSortedAndBroadcasts)
{
    session.bpm = 120.0;
    sessiontest::giveSilence (session, 4 * (int) bar, rate);
    changes.take();

    const auto a = session.addMarker (50000);
    const auto b = session.addMarker (10000);
    // -100 is clamped to the first sample, and 10 bars to the last sample, 4 × bar - 1.
    const auto c = session.addMarker (-100);
    const auto d = session.addMarker (10 * bar);
    // Ids in a new session start at 1 and rise by one with each add.
    EXPECT_EQ (std::vector<int> ({ a, b, c, d }), std::vector<int> ({ 1, 2, 3, 4 }));
    EXPECT_GE (changes.take(), 1);
    EXPECT_EQ (session.findMarker (c)->position, 0);
    EXPECT_EQ (session.findMarker (d)->position, 4 * bar - 1);
    EXPECT_TRUE (sortedByPosition (session.markers));
    EXPECT_EQ (session.findMarker (a)->origin, MarkerOrigin::manual);
    EXPECT_TRUE (session.findMarker (a)->confirmed);

    session.moveMarker (b, 90000);
    EXPECT_TRUE (sortedByPosition (session.markers));
    // d at the last sample is still last after b moves to 90000.
    EXPECT_EQ (session.markers.back().id, d);
    EXPECT_EQ (session.findMarker (b)->position, 90000);
    EXPECT_EQ (session.findMarker (b)->origin, MarkerOrigin::manual);

    session.toggleMarkerConfirmed (a);
    EXPECT_FALSE (session.findMarker (a)->confirmed);
    session.moveMarker (a, 20000);
    EXPECT_FALSE (session.findMarker (a)->confirmed) << "moving keeps the confirmed flag";

    session.removeMarker (a);
    EXPECT_EQ (session.findMarker (a), nullptr);
    EXPECT_EQ (session.markers.size(), 3u);
    EXPECT_GE (changes.take(), 1);

    // Unknown ids change nothing but still broadcast.
    const auto before = session.markers;
    // None of these ids exist.
    session.moveMarker (999, 100);
    session.removeMarker (999);
    session.toggleMarkerConfirmed (999);
    EXPECT_EQ (session.markers, before);
    EXPECT_GE (changes.take(), 1);
    EXPECT_EQ (session.findMarker (999), nullptr);

    // Marker edits never raise the revision.
    EXPECT_EQ (session.revision, 2);
}

TEST_F (SessionTest, AddAndMoveSnapToTheNearestZeroCrossingWithinOneMillisecond)
{
    // A square wave that changes sign every 200 samples: crossings at 200, 400, ...
    const int n = 4 * (int) bar;
    auto audio = testsupport::makeSilence (1, n);
    for (int i = 0; i < n; ++i)
        audio.setSample (0, i, ((i / 200) % 2) == 0 ? 0.5f : -0.5f);
    session.bpm = 120.0;
    sessiontest::giveSample (session, audio, rate);

    const auto near = session.addMarker (10030);    // 30 samples from 10000
    const auto far = session.addMarker (10100);     // 100 samples from any crossing: stays
    EXPECT_EQ (session.findMarker (near)->position, 10000);
    EXPECT_EQ (session.findMarker (far)->position, 10100);
    session.moveMarker (far, 20390);
    // 20390 is 10 samples from the crossing at 20400, well within 48.
    EXPECT_EQ (session.findMarker (far)->position, 20400);
}

TEST_F (SessionTest, ConfirmAllTouchesOnlyMarkersInsideTheRegion)
{
    session.bpm = 120.0;
    sessiontest::giveSilence (session, 4 * (int) bar, rate);
    session.setLoopRegion (bar, 2 * bar);
    // At 95999 before the region, 96000 at its start, 191999 inside, and 192000 at the loop end.
    addMarkersAt (session, { bar - 1, bar, 2 * bar - 1, 2 * bar });
    for (const auto& m : std::vector<ChopMarker> (session.markers))
        session.toggleMarkerConfirmed (m.id);
    session.toggleMarkerConfirmed (session.markers[3].id);   // the one at the loop end: confirmed again

    // Only the two markers inside the region are confirmed. The one before it stays unconfirmed,
    // and the one at the loop end keeps the confirmed state set above.
    session.confirmAllMarkers();
    EXPECT_FALSE (session.markers[0].confirmed);
    EXPECT_TRUE (session.markers[1].confirmed);
    EXPECT_TRUE (session.markers[2].confirmed);
    EXPECT_TRUE (session.markers[3].confirmed);
    // The marker at the loop end starts no slice, so only two remain.
    EXPECT_EQ (session.getChops().size(), 2u);
}

TEST_F (SessionTest, RebuildPeaksKeepsZeroInsideEveryBlock)
{
    // 300 samples in blocks of 128 give 3 blocks, the last holding 44 samples.
    session.mono.assign (300, 0.0f);
    for (int i = 0; i < 128; ++i)
        session.mono[(size_t) i] = 0.25f + (float) i / 1000.0f;   // only positive
    for (int i = 128; i < 256; ++i)
        session.mono[(size_t) i] = -0.5f;                          // only negative
    session.mono[260] = 0.75f;
    session.mono[299] = -0.125f;

    session.rebuildPeaks();
    ASSERT_EQ (session.peakMin.size(), 3u);
    ASSERT_EQ (session.peakMax.size(), 3u);
    // Block 0 holds only positive samples, yet its minimum is 0: every block's range is widened to
    // include zero.
    EXPECT_FLOAT_EQ (session.peakMin[0], 0.0f);
    EXPECT_FLOAT_EQ (session.peakMax[0], 0.25f + 127.0f / 1000.0f);
    EXPECT_FLOAT_EQ (session.peakMin[1], -0.5f);
    EXPECT_FLOAT_EQ (session.peakMax[1], 0.0f);
    // Block 2 holds 0.75, -0.125 and zeros, so its range is exactly those two extremes.
    EXPECT_FLOAT_EQ (session.peakMin[2], -0.125f);
    EXPECT_FLOAT_EQ (session.peakMax[2], 0.75f);

    session.mono.clear();
    // With no samples, both peak arrays come out empty.
    session.rebuildPeaks();
    EXPECT_TRUE (session.peakMin.empty());
    EXPECT_TRUE (session.peakMax.empty());
}

TEST (FindZeroCrossing, Table)
{
    //                       0     1     2     3     4     5     6     7     8     9
    const float x[] = { 0.5f, 0.4f, -0.3f, -0.2f, -0.1f, 0.0f, 0.0f, 0.2f, 0.3f, 0.4f };
    const int n = (int) std::size (x);
    // Crossings (x[i-1] <= 0 < x[i] or x[i-1] >= 0 > x[i]): 2 (down), 5 is not (-0.1 -> 0),
    // 6 is not (0 -> 0), 7 (0 -> 0.2).
    struct Case { juce::int64 position; int distance; juce::int64 expected; };
    const Case table[] = {
        { 2, 0, 2 },      // a crossing itself, at distance 0
        { 7, 3, 7 },
        { 4, 1, 4 },      // none within 1: the position
        { 4, 2, 2 },      // left at distance 2 ...
        { 5, 2, 7 },      // ... right at distance 2 when the left is 3 away
        { 0, 5, 2 },
        { -20, 5, 2 },    // clamped to 0 first
        { 40, 1, 9 },     // clamped to n - 1, nothing within 1
        { 40, 2, 7 },
        { 40, 2000000000, 7 },
        { 9, -1, 9 },     // negative distance: no search
    };
    // The position is clamped into 0..n-1 and the nearest crossing within distance is returned; if
    // none is found, the clamped position is returned.
    for (const auto& c : table)
        EXPECT_EQ (lorvex::findZeroCrossing (x, n, c.position, c.distance), c.expected)
            << "position " << c.position << " distance " << c.distance;
}

TEST (FindZeroCrossing, LeftWinsAtEqualDistance)
{
    const float x[] = { 1.0f, -1.0f, -1.0f, 1.0f };   // crossings at 1 and 3
    // From 2, both crossings are 1 away, so the left one is chosen.
    EXPECT_EQ (lorvex::findZeroCrossing (x, 4, 2, 5), 1);
}

TEST (FindZeroCrossing, TinySignalsReturnThePositionUntouched)
{
    const float one[] = { 0.5f };
    // With fewer than two samples there is no pair to compare, so the position comes back as
    // given, even out of range or with a null pointer.
    EXPECT_EQ (lorvex::findZeroCrossing (one, 1, 17, 10), 17);
    EXPECT_EQ (lorvex::findZeroCrossing (one, 0, -3, 10), -3);
    EXPECT_EQ (lorvex::findZeroCrossing (nullptr, 0, 5, 10), 5);
}
