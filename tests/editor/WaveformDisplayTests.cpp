// What the waveform view draws: the empty states, the ruler, the grid, the shading outside
// the loop, the chop markers and the playheads.

#include "WaveformFixture.h"
#include "kit/Colours.h"

using namespace waveformtest;
using testsupport::pixelAt;
using testsupport::pumpMessages;

namespace
{
    const juce::Colour plotBackground { 0xff0d1013 };
    const juce::Colour rulerBackground { 0xff151417 };

    bool differs (const juce::Image& image, int x, int y, juce::Colour from, int tolerance = 6)
    {
        return testsupport::channelDistance (pixelAt (image, x, y), from) > tolerance;
    }

    // How well the change from `under` to `seen` is `under` moved some way towards c: the
    // residual after the best-fitting fraction, per channel.
    double residualTowards (juce::Colour seen, juce::Colour under, juce::Colour c)
    {
        const double d[] { (double) seen.getRed() - under.getRed(), (double) seen.getGreen() - under.getGreen(),
                           (double) seen.getBlue() - under.getBlue() };
        const double e[] { (double) c.getRed() - under.getRed(), (double) c.getGreen() - under.getGreen(),
                           (double) c.getBlue() - under.getBlue() };
        const double t = (d[0] * e[0] + d[1] * e[1] + d[2] * e[2]) / (e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        return std::sqrt (juce::square (d[0] - t * e[0]) + juce::square (d[1] - t * e[1]) + juce::square (d[2] - t * e[2]));
    }

    // The largest change between two paints over a column's rows [y0, y1).
    int columnChange (const juce::Image& a, const juce::Image& b, int x, int y0, int y1)
    {
        int most = 0;
        for (int y = y0; y < y1; ++y)
            most = juce::jmax (most, testsupport::channelDistance (pixelAt (a, x, y), pixelAt (b, x, y)));
        return most;
    }
}

//==============================================================================
TEST (WaveformEmptyState, AFreshInstanceInvitesADrop)
{
    ViewRig rig;
    const auto painted = paintWithTexts (rig.v());
    testsupport::saveForLook (painted.image, "waveform-empty");

    const auto area = rig.v().getLocalBounds().toFloat();
    EXPECT_TRUE (painted.drewIn ("Drop audio here or press Load", area.withHeight (area.getHeight() / 2.0f + 12.0f)));
    const auto second = painted.find ("WAV, AIFF, MP3, FLAC");
    ASSERT_TRUE (second.has_value());
    EXPECT_GT (second->y, area.getCentreY() + 20.0f);     // the second line sits below the middle
    EXPECT_FALSE (painted.contains ("File not found. Drop it here again to reload"));

    // Without a sample the strips are not drawn: the ruler shows no bar number.
    EXPECT_FALSE (painted.contains ("Bar 1"));
}

TEST (WaveformEmptyState, AMissingFileAsksForItAgainByName)
{
    // The name is the text after the last slash or backslash, also for a path saved on
    // another computer.
    struct Case { const char* storedPath; const char* name; };
    const Case cases[] {
        { "/home/someone/loops/moved.wav", "moved.wav" },
        { "C:\\Users\\someone\\Samples\\Break 04.aif", "Break 04.aif" },
        { "D:/mixed\\slashes/take.flac", "take.flac" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.storedPath);
        ViewRig rig;
        rig.session.missingFilePath = c.storedPath;
        const auto painted = paintWithTexts (rig.v());
        EXPECT_TRUE (painted.contains ("File not found. Drop it here again to reload"));
        EXPECT_TRUE (painted.contains (c.name));
        EXPECT_FALSE (painted.contains ("WAV, AIFF, MP3, FLAC"));
        EXPECT_FALSE (painted.contains ("Drop audio here or press Load"));
    }
}

TEST (WaveformEmptyState, AFileDragIsHighlighted)
{
    for (const bool loaded : { false, true })
    {
        SCOPED_TRACE (loaded ? "with a sample" : "empty");
        ViewRig rig;
        if (loaded)
            rig.loadGridLoop();
        const auto before = testsupport::paintComponent (rig.v());
        rig.v().fileDragEnter ({ "/tmp/x.wav" }, 10, 10);
        const auto during = testsupport::paintComponent (rig.v());
        rig.v().fileDragExit ({ "/tmp/x.wav" });
        const auto after = testsupport::paintComponent (rig.v());

        // The edge (empty) or the whole view (loaded) turns amber, and back.
        const juce::Colour amber (0xffe6a56e);
        const int x = 300, y = loaded ? 150 : 0;
        EXPECT_LT (testsupport::channelDistance (pixelAt (during, x, y), amber),
                   testsupport::channelDistance (pixelAt (before, x, y), amber) - 10);
        EXPECT_EQ (pixelAt (after, x, y), pixelAt (before, x, y));
    }
}

//==============================================================================
TEST (WaveformDisplay, GridChopMarkersAreDrawnInPadColoursWithNumberedTags)
{
    ViewRig rig;
    rig.loadGridLoop();
    const auto painted = paintWithTexts (rig.v());
    testsupport::saveForLook (painted.image, "waveform-grid16");

    // The same view without markers, to see what the markers add.
    const auto positions = rig.session.markers;
    rig.session.markers.clear();
    const auto bare = testsupport::paintComponent (rig.v());
    rig.session.markers = positions;

    const auto plot = rig.v().getPlotBounds();
    const auto top = (float) plot.getY();
    for (int k = 0; k < 16; ++k)
    {
        SCOPED_TRACE (k);
        const auto x = rig.markerX (k);

        // The tag: pad colour at 0.2 over what lies below, with the pad number.
        const juce::Rectangle<int> tagCorner ((int) x + 18, plot.getY() + 3, 2, 2);
        const auto expected = testsupport::averageColour (bare, tagCorner)
                                  .overlaidWith (tq::paletteColour (k).withAlpha (0.2f));
        EXPECT_LE (testsupport::channelDistance (testsupport::averageColour (painted.image, tagCorner), expected), 3);
        EXPECT_TRUE (painted.drewIn (juce::String (k + 1), { x, top + 2.0f, 22.0f, 16.0f }));

        // The line: at sampleToX of the marker, in the pad colour, one pixel wide.
        const int y0 = plot.getBottom() - 6, y1 = plot.getBottom() - 1;
        const int left = (int) std::floor (x - 0.5f), right = (int) std::floor (x + 0.5f);
        EXPECT_GT (juce::jmax (columnChange (painted.image, bare, left, y0, y1),
                               columnChange (painted.image, bare, right, y0, y1)), 20);
        EXPECT_EQ (columnChange (painted.image, bare, left - 2, y0, y1), 0);
        EXPECT_EQ (columnChange (painted.image, bare, right + 2, y0, y1), 0);

        // Where most of the line falls, it moves the colour towards its pad's palette entry
        // and towards no other.
        const int column = columnChange (painted.image, bare, left, y0, y1) >= columnChange (painted.image, bare, right, y0, y1) ? left : right;
        const auto seen = pixelAt (painted.image, column, y1 - 2), under = pixelAt (bare, column, y1 - 2);
        for (int other = 1; other < 6; ++other)
            EXPECT_LT (residualTowards (seen, under, tq::paletteColour (k)),
                       residualTowards (seen, under, tq::paletteColour (k + other))) << other;
    }
}

TEST (WaveformDisplay, MarkersThatGiveNoPadShowADashAndSuggestionsADashedLine)
{
    ViewRig rig;
    rig.loadGridLoop();
    auto& s = rig.session;
    const auto plot = rig.v().getPlotBounds();
    const auto top = (float) plot.getY();

    // A confirmed marker before the loop, and the fifth grid marker turned into a suggestion
    // (index 5 now: the one before the loop sorts first).
    const auto outsideId = s.addMarker (loopStart - beat / 3);
    const auto suggestion = rig.marker (5).id;
    s.toggleMarkerConfirmed (suggestion);
    pumpMessages();
    const auto painted = paintWithTexts (rig.v());
    testsupport::saveForLook (painted.image, "waveform-dash-and-suggestion");

    const auto markers = s.markers;
    s.markers.clear();
    const auto bare = testsupport::paintComponent (rig.v());
    s.markers = markers;

    auto changeAt = [&] (float x, int y0, int y1)
    {
        int most = 0;
        for (int column = (int) std::floor (x) - 1; column <= (int) std::floor (x) + 1; ++column)
            most = juce::jmax (most, columnChange (painted.image, bare, column, y0, y1));
        return most;
    };

    // Outside the loop: a "-" tag and a faint line, changing the picture less than a marker
    // inside the loop does.
    const auto outsideX = rig.v().sampleToX ((double) s.findMarker (outsideId)->position);
    EXPECT_TRUE (painted.drewIn ("-", { outsideX, top + 2.0f, 22.0f, 16.0f }));
    const int y0 = plot.getBottom() - 6, y1 = plot.getBottom() - 1;
    EXPECT_GT (changeAt (outsideX, y0, y1), 3);
    EXPECT_LT (changeAt (outsideX, y0, y1), changeAt (rig.markerX (8), y0, y1));

    // The suggestion has no tag, and the pads after it move down by one.
    const auto sx = rig.v().sampleToX ((double) s.findMarker (suggestion)->position);
    EXPECT_FALSE (painted.drewIn ("5", { sx, top + 2.0f, 22.0f, 16.0f }));
    EXPECT_TRUE (painted.drewIn ("5", { rig.markerX (6), top + 2.0f, 22.0f, 16.0f }));
    EXPECT_TRUE (painted.drewIn ("15", { rig.markerX (16), top + 2.0f, 22.0f, 16.0f }));
    EXPECT_FALSE (painted.contains ("16"));

    // Its line is dashed, 5 px on and 4 px off, in the blue-grey of suggestions.
    int dashes = 0, longest = 0, run = 0;
    for (int y = plot.getY() + 12; y < plot.getBottom(); ++y)
    {
        const bool on = changeAt (sx, y, y + 1) > 8;
        dashes += on && run == 0 ? 1 : 0;
        run = on ? run + 1 : 0;
        longest = juce::jmax (longest, run);
    }
    EXPECT_GE (dashes, (plot.getHeight() - 12) / 9 - 1);
    EXPECT_LE (longest, 7);

    const int dashRow = plot.getY() + 14;     // inside the first dash
    int column = (int) std::floor (sx) - 1;
    for (int c = column + 1; c <= (int) std::floor (sx) + 1; ++c)
        if (columnChange (painted.image, bare, c, dashRow, dashRow + 1) > columnChange (painted.image, bare, column, dashRow, dashRow + 1))
            column = c;
    const auto seen = pixelAt (painted.image, column, dashRow), under = pixelAt (bare, column, dashRow);
    EXPECT_LT (residualTowards (seen, under, juce::Colour (0xff79a8b8)), 4.0);
    EXPECT_GT (residualTowards (seen, under, juce::Colour (0xffa29684)), 4.0);

    // Its head: a small triangle at the top of the plot.
    int head = 0;
    for (int x = (int) sx - 6; x <= (int) sx + 6; ++x)
        head += columnChange (painted.image, bare, x, plot.getY(), plot.getY() + 11) > 20 ? 1 : 0;
    EXPECT_GE (head, 8);
}

TEST (WaveformDisplay, OnlyTheFirst32ConfirmedMarkersInsideTheLoopShowPadNumbers)
{
    ViewRig rig;
    rig.loadGridLoop();
    auto& s = rig.session;
    s.markers.clear();
    for (int k = 0; k < 34; ++k)
        s.appendMarker (loopStart + k * 4000, 1.0f, true, lorvex::MarkerOrigin::manual);
    rig.v().setVisibleRange ((double) loopStart + 29 * 4000 - 2000, (double) loopStart + 29 * 4000 - 2000 + 624 * 100);

    const auto painted = paintWithTexts (rig.v());
    const auto tagAt = [&] (int k) { return juce::Rectangle<float> (rig.markerX (k), (float) rig.v().getPlotBounds().getY() + 2.0f, 22.0f, 16.0f); };
    EXPECT_TRUE (painted.drewIn ("31", tagAt (30)));
    EXPECT_TRUE (painted.drewIn ("32", tagAt (31)));
    EXPECT_TRUE (painted.drewIn ("-", tagAt (32)));
    EXPECT_TRUE (painted.drewIn ("-", tagAt (33)));
}

//==============================================================================
TEST (WaveformDisplay, RulerTicksBarNumbersAndGridLinesDependOnTheZoom)
{
    // A minute at 8 kHz, so that the whole sample shows a beat 5.2 px wide.
    ViewRig rig;
    constexpr double lowRate = 8000.0;
    constexpr juce::int64 lowBeat = 4000, lowLoopStart = 40000;
    rig.v().loadFile (rig.scratch.writeLoop ("minute.wav", 60 * 8000, lowRate));
    ASSERT_TRUE (rig.session.hasSample());
    rig.session.setBpm (120.0);
    rig.session.setLoopRegion (lowLoopStart, lowLoopStart + 16 * lowBeat);
    rig.session.clearMarkers();
    pumpMessages();
    auto& v = rig.v();
    const auto ruler = v.getRulerBounds(), plot = v.getPlotBounds();

    struct Case
    {
        double pxPerBeat, startInBeats;          // the first visible sample, in beats from the loop start
        bool beatTicks, beatLines, sixteenths;
        std::vector<const char*> numbers, absent;
    };
    const Case cases[] {
        { 5.5, -2, false, false, false, { "Bar 1" }, { "2", "Bar 2" } },
        { 7.0, -2, false, true, false, { "Bar 1" }, { "2", "Bar 2" } },
        { 7.6, -2, false, true, false, { "Bar 1", "2", "3" }, { "Bar 2" } },
        { 20.0, -2, true, true, false, { "Bar 1", "2", "5" }, { "Bar 2" } },
        { 44.0, -2, true, true, true, { "Bar 1", "2" }, { "Bar 2" } },
        { 20.0, 7.5, true, true, false, { "Bar 3", "4" }, { "Bar 1", "Bar 4" } },    // loop start out of view
        { 20.0, -6, true, true, false, { "Bar 0", "1", "2" }, { "Bar 1" } },         // bars before the loop count 0
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.pxPerBeat) + " px per beat from beat " + juce::String (c.startInBeats));
        const auto span = (double) lowBeat / c.pxPerBeat * plot.getWidth();
        const auto start = (double) lowLoopStart + c.startInBeats * (double) lowBeat;
        v.setVisibleRange (start, start + span);
        ASSERT_NEAR (v.getViewEnd() - v.getViewStart(), span, 1.0e-6);

        const auto painted = paintWithTexts (v);
        testsupport::saveForLook (painted.image, "waveform-ruler-" + juce::String (c.pxPerBeat) + "-" + juce::String (c.startInBeats));
        for (const auto* text : c.numbers)
            EXPECT_TRUE (painted.contains (text)) << text;
        for (const auto* text : c.absent)
            EXPECT_FALSE (painted.contains (text)) << text;

        // Find a bar inside the loop and in view, and probe its ticks and lines.
        const auto firstBar = (juce::int64) std::ceil ((c.startInBeats + 0.5) / 4.0) * 4;
        const auto barSample = (double) lowLoopStart + (double) firstBar * lowBeat;
        const int barX = (int) v.sampleToX (barSample);
        const int beatX = (int) v.sampleToX (barSample + lowBeat);
        const int sixteenthX = (int) v.sampleToX (barSample + 1.25 * lowBeat);
        const int clearX = beatX + 2;   // on no line: the next one is at least 2.75 px further
        ASSERT_GE (barX, 0);
        ASSERT_LT (sixteenthX, plot.getRight());

        EXPECT_EQ (pixelAt (painted.image, barX, ruler.getBottom() - 8), juce::Colour (0xffa29684));
        EXPECT_EQ (differs (painted.image, beatX, ruler.getBottom() - 3, rulerBackground), c.beatTicks);
        EXPECT_FALSE (differs (painted.image, beatX, ruler.getBottom() - 6, rulerBackground));

        const int row = plot.getBottom() - 3;
        const auto between = pixelAt (painted.image, clearX, row);
        EXPECT_EQ (differs (painted.image, barX, row, between), c.beatLines);
        EXPECT_EQ (differs (painted.image, beatX, row, between), c.beatLines);
        if (c.beatLines)
        {
            // Bar lines are brighter than beat lines.
            EXPECT_GT (pixelAt (painted.image, barX, row).getBrightness(), pixelAt (painted.image, beatX, row).getBrightness());
        }
        EXPECT_EQ (differs (painted.image, sixteenthX, row, between, 4), c.sixteenths);
    }
}

TEST (WaveformDisplay, BarOneStandsAtTheLoopStartAndLaterBarsByNumber)
{
    ViewRig rig;
    rig.loadGridLoop();
    auto& v = rig.v();
    const auto painted = paintWithTexts (v);
    const auto ruler = v.getRulerBounds().toFloat();

    const auto xs = v.sampleToX ((double) loopStart);
    EXPECT_TRUE (painted.drewIn ("Bar 1", { xs + 4.0f, ruler.getY(), 4.0f, ruler.getHeight() }));
    for (int bar = 2; bar <= 5; ++bar)
    {
        const auto x = v.sampleToX ((double) (loopStart + (bar - 1) * 4 * beat));
        EXPECT_TRUE (painted.drewIn (juce::String (bar), { x + 4.0f, ruler.getY(), 4.0f, ruler.getHeight() })) << bar;
    }
    EXPECT_FALSE (painted.contains ("Bar 2"));
    EXPECT_FALSE (painted.drewIn ("6", ruler));     // the loop ends at bar 5
}

TEST (WaveformDisplay, ThePlotIsShadedOutsideTheLoop)
{
    ViewRig rig;
    rig.loadGridLoop();
    rig.session.clearMarkers();
    pumpMessages();
    auto& v = rig.v();
    const auto image = testsupport::paintComponent (v);
    const auto plot = v.getPlotBounds();

    const int xs = (int) v.sampleToX ((double) loopStart), xe = (int) v.sampleToX ((double) loopEnd);
    const int y = plot.getBottom() - 5;
    ASSERT_GT (xs, 6);
    ASSERT_LT (xe, plot.getRight() - 6);
    const auto inside = testsupport::averageColour (image, { xs + 4, y, 4, 2 });
    const auto shade = juce::Colours::black.withAlpha ((juce::uint8) 115);
    EXPECT_LE (testsupport::channelDistance (testsupport::averageColour (image, { 1, y, 4, 2 }), inside.overlaidWith (shade)), 2);
    EXPECT_LE (testsupport::channelDistance (testsupport::averageColour (image, { xe + 2, y, 4, 2 }), inside.overlaidWith (shade)), 2);
}

TEST (WaveformDisplay, APlayheadStandsAtEachPlayingVoiceAndNoneForAnIdleOne)
{
    ViewRig rig;
    rig.loadGridLoop();
    rig.session.clearMarkers();
    pumpMessages();
    auto& v = rig.v();
    auto& positions = rig.processor.voiceEngine.voicePositions;
    const auto plot = v.getPlotBounds();
    const juce::Colour playhead (0xffd6cbbd);

    // Positions whose line falls on whole pixels, region-relative.
    auto relativeAt = [&] (int column) { return std::round (v.xToSample ((float) column + 0.5f)) - (double) loopStart; };

    auto playheadColumns = [&]
    {
        const auto image = testsupport::paintComponent (v);
        std::vector<int> columns;
        for (int x = 0; x < plot.getWidth(); ++x)
            if (testsupport::channelDistance (pixelAt (image, x, plot.getBottom() - 3), playhead) <= 3)
                columns.push_back (x);
        return columns;
    };

    EXPECT_FALSE (v.updatePlayPositions());     // every voice idle: nothing to draw
    EXPECT_TRUE (playheadColumns().empty());

    positions[2].store (relativeAt (100));
    positions[lorvex::VoiceEngine::previewVoiceIndex].store (relativeAt (400));
    EXPECT_TRUE (v.updatePlayPositions());
    EXPECT_EQ (v.getPlayPositions().size(), 2u);
    EXPECT_EQ (playheadColumns(), (std::vector<int> { 100, 400 }));

    // A quiet tick changes nothing; an idle voice loses its playhead.
    EXPECT_FALSE (v.updatePlayPositions());
    positions[2].store (-1.0);
    EXPECT_TRUE (v.updatePlayPositions());
    EXPECT_EQ (playheadColumns(), (std::vector<int> { 400 }));

    // Two voices at one position overlap; a position outside the plot draws nothing.
    positions[0].store (relativeAt (400));
    positions[5].store ((double) sampleFrames);
    EXPECT_TRUE (v.updatePlayPositions());
    EXPECT_EQ (v.getPlayPositions().size(), 3u);
    EXPECT_EQ (playheadColumns(), (std::vector<int> { 400 }));
}
