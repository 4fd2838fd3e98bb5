// The waveform view's strips, cached pictures, visible range, mappings and hit tests.

#include "WaveformFixture.h"

using namespace waveformtest;
using testsupport::pumpMessages;

// The expected strips stack from the top at scale 1: the overview runs from y 2 with height 26,
// the ruler from y 30 with height 22, and the plot from y 52 to the bottom, so a height of 240
// leaves the plot 188. At scale 2 every number doubles.
TEST (WaveformGeometry, TheThreeStripsFollowTheScale)
{
    struct Case { float scale; int width, height; juce::Rectangle<int> overview, ruler, plot; };
    // In the height-10 case the overview shrinks to 6 (2 + 6 = 8), which keeps a 2-pixel gap
    // before the ruler at y 10. The ruler and the plot then both get height 0.
    const Case cases[] {
        { 1.0f, 624, 240, { 0, 2, 624, 26 }, { 0, 30, 624, 22 }, { 0, 52, 624, 188 } },
        { 2.0f, 1248, 480, { 0, 4, 1248, 52 }, { 0, 60, 1248, 44 }, { 0, 104, 1248, 376 } },
        // Too short for the ruler's full height: the plot gets nothing, nothing goes negative.
        { 1.0f, 300, 40, { 0, 2, 300, 26 }, { 0, 30, 300, 10 }, { 0, 40, 300, 0 } },
        { 1.0f, 300, 10, { 0, 2, 300, 6 }, { 0, 10, 300, 0 }, { 0, 10, 300, 0 } },
    };

    // One rig serves every case, so each case has to set both the scale and the size itself rather
    // than rely on a fresh view.
    ViewRig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " at " + juce::String (c.scale));
        // The scale is assigned before setSize in every case, so the bounds read below belong to
        // this case's scale and size.
        rig.v().scale = c.scale;
        rig.v().setSize (c.width, c.height);
        EXPECT_EQ (rig.v().getOverviewBounds(), c.overview);
        EXPECT_EQ (rig.v().getRulerBounds(), c.ruler);
        EXPECT_EQ (rig.v().getPlotBounds(), c.plot);
    }
}

TEST (WaveformGeometry, PeakPicturesAreKeptAtPhysicalResolutionAndRemadeOnlyWhenTheirContentChanges)
{
    ViewRig rig;
    rig.loadGridLoop();
    auto& v = rig.v();

    // Painting at pixel scale 2 should give pictures at twice the logical size: the 624 x 188 plot
    // becomes 1248 x 376, and the 624 x 26 overview becomes 1248 x 52.
    testsupport::paintComponent (v, 2.0f);
    const auto plot = v.getPlotImage(), overview = v.getOverviewImage();
    ASSERT_TRUE (plot.isValid());
    ASSERT_TRUE (overview.isValid());
    EXPECT_EQ (plot.getBounds(), juce::Rectangle<int> (0, 0, 1248, 376));
    EXPECT_EQ (overview.getBounds(), juce::Rectangle<int> (0, 0, 1248, 52));

    // Nothing changed: both pictures are reused as they are.
    testsupport::paintComponent (v, 2.0f);
    // juce::Image equality compares the shared pixel data, not the pixel values, so EXPECT_EQ here
    // means the very same cached picture was kept.
    EXPECT_EQ (v.getPlotImage(), plot);
    EXPECT_EQ (v.getOverviewImage(), overview);

    // A zoom remakes only the plot's.
    rig.wheel ({ 300.0f, rig.plotY() }, 0.0f, 0.3f);
    testsupport::paintComponent (v, 2.0f);
    EXPECT_NE (v.getPlotImage(), plot);
    EXPECT_EQ (v.getOverviewImage(), overview);

    // Painting at another pixel scale makes pictures of that size.
    testsupport::paintComponent (v, 1.0f);
    EXPECT_EQ (v.getPlotImage().getBounds(), juce::Rectangle<int> (0, 0, 624, 188));
    EXPECT_EQ (v.getOverviewImage().getBounds(), juce::Rectangle<int> (0, 0, 624, 26));

    // Paints once and keeps the two pictures, applies the change, paints again and expects both to
    // be new objects. Painting first makes sure the pictures compared are current before the
    // change.
    auto bothRemade = [&v] (const char* what, const std::function<void()>& change)
    {
        SCOPED_TRACE (what);
        testsupport::paintComponent (v);
        const auto p = v.getPlotImage(), o = v.getOverviewImage();
        change();
        testsupport::paintComponent (v);
        EXPECT_NE (v.getPlotImage(), p);
        EXPECT_NE (v.getOverviewImage(), o);
    };
    // Going from a width of 624 to 600 changes the physical size of both strips.
    bothRemade ("resize", [&v] { v.setSize (600, 240); });
    // The messages are pumped before the next paint so that the view has seen the session edit.
    bothRemade ("session change", [&rig] { rig.session.toggleMarkerConfirmed (rig.marker (3).id); pumpMessages(); });
}

TEST (WaveformGeometry, PeakPicturesShowTheSampleLevel)
{
    // A quiet first half and a loud second half: the overview's bars are taller on the right.
    ViewRig rig;
    // The signal is 96000 frames of sine at amplitude 0.1.
    auto b = testsupport::makeSine (1, 96000, rate, 300.0, 0.1f);
    // AudioBuffer::applyGain (start, count, gain) scales frames 48000 to 95999 by 8, which makes
    // the second half 0.8 against 0.1.
    b.applyGain (48000, 48000, 8.0f);
    const auto f = rig.scratch.file ("steps.wav");
    ASSERT_TRUE (testsupport::writeWav (f, b, rate));
    rig.v().loadFile (f);
    pumpMessages();
    ASSERT_TRUE (rig.session.hasSample());

    const auto image = testsupport::paintComponent (rig.v());
    const auto o = rig.v().getOverviewBounds();
    // Uses the first row inside the overview in column x as the background, then counts the pixels
    // in a 4-wide column that differ from it by more than 12. The top and bottom rows are left
    // out.
    auto heightAt = [&image, o] (int x)
    {
        const auto background = testsupport::pixelAt (image, x, o.getY() + 1);
        // Four columns (bars stand every other pixel), without the visible window's frame rows.
        return testsupport::countPixels (image, { x, o.getY() + 1, 4, o.getHeight() - 2 },
                                         [background] (juce::Colour c) { return testsupport::channelDistance (c, background) > 12; });
    };
    // A quarter and three quarters of the overview width fall in the quiet and loud halves,
    // because the overview maps the whole sample across its width.
    const int quiet = heightAt (o.getWidth() / 4), loud = heightAt (3 * o.getWidth() / 4);
    testsupport::saveForLook (image, "waveform-steps");
    EXPECT_GE (quiet, 1);
    // The gain is 8, so a loud bar more than 4 times as tall as a quiet one leaves room for
    // rounding and the minimum bar height.
    EXPECT_GT (loud, 4 * quiet);
    // This is an upper bound: 4 columns times the strip height is more pixels than the counted
    // area can hold.
    EXPECT_LE (loud, 4 * o.getHeight());
}

//==============================================================================
TEST (WaveformRange, NeverLessThanTheMinimumNorMoreThanTheWholeSample)
{
    ViewRig rig;
    rig.loadGridLoop();
    auto& v = rig.v();
    // Cases are written against the sample length n. At 48 kHz the minimum span of 20 ms is 960
    // samples.
    const auto n = (double) sampleFrames;

    // The trace runs as follows. A 10-sample range keeps its start and grows to 960. A 25000 span
    // starting at -5000 slides to 0..25000. A 1000 span overrunning the end slides back to n -
    // 1000..n. A reversed range keeps its start with the minimum span.
    struct Case { double start, end, wantStart, wantEnd; };
    const Case cases[] {
        { 100000, 100010, 100000, 100960 },     // 20 ms at 48 kHz
        { -5000, 20000, 0, 25000 },             // start before the sample: shifted to 0
        { n - 100, n + 900, n - 1000, n },      // end past the sample: shifted back
        { -1.0e9, 1.0e9, 0, n },                // more than the sample: the whole sample
        { 200000, 100000, 200000, 200960 },     // reversed: the minimum
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start) + " .. " + juce::String (c.end));
        v.setVisibleRange (c.start, c.end);
        EXPECT_DOUBLE_EQ (v.getViewStart(), c.wantStart);
        EXPECT_DOUBLE_EQ (v.getViewEnd(), c.wantEnd);
    }
}

TEST (WaveformRange, TheMinimumIs64SamplesAtLowRatesAndWinsOverAShortSample)
{
    // The minimum is the larger of 20 ms and 64 samples. At 48 kHz that is 960 samples, more than
    // the 500-frame file. At 2 kHz, 20 ms is only 40 samples, so 64 is used.
    struct Case { int frames; double fileRate; double minimum; };
    const Case cases[] {
        { 500, 48000.0, 960.0 },     // shorter than 20 ms
        { 40, 2000.0, 64.0 },        // 20 ms are 40 samples here: 64 win
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.frames) + " frames at " + juce::String (c.fileRate));
        ViewRig rig;
        rig.v().loadFile (rig.scratch.writeLoop ("short.wav", c.frames, c.fileRate));
        pumpMessages();
        ASSERT_TRUE (rig.session.hasSample()) << rig.warnings.joinIntoString ("; ");

        // Zoomed to its loop, the view starts at 0 and reaches past the end.
        EXPECT_DOUBLE_EQ (rig.v().getViewStart(), 0.0);
        // The view end lies past the last frame because the minimum span beats the sample length.
        EXPECT_DOUBLE_EQ (rig.v().getViewEnd(), c.minimum);

        // Scrolling and zooming out keep it so: the span never drops below the minimum.
        rig.wheel ({ 100.0f, rig.plotY() }, 0.0f, 1.0f, juce::ModifierKeys::shiftModifier);
        EXPECT_DOUBLE_EQ (rig.v().getViewEnd() - rig.v().getViewStart(), c.minimum);
        // Zooming out would widen the span by e squared, but the result is still 0 .. minimum, the
        // same range as after loading.
        rig.wheel ({ 100.0f, rig.plotY() }, 0.0f, -1.0f);
        EXPECT_DOUBLE_EQ (rig.v().getViewStart(), 0.0);
        EXPECT_DOUBLE_EQ (rig.v().getViewEnd(), c.minimum);
    }
}

TEST (WaveformRange, ZoomToLoopLeavesThreePercentMarginsAndCentringKeepsTheSpan)
{
    ViewRig rig;
    rig.loadGridLoop();
    auto& v = rig.v();
    // The margin is 3% of the loop length on each side of the loop.
    const double margin = 0.03 * (double) (loopEnd - loopStart);

    v.setVisibleRange (300000, 310000);
    v.zoomToLoop();
    EXPECT_DOUBLE_EQ (v.getViewStart(), (double) loopStart - margin);
    EXPECT_DOUBLE_EQ (v.getViewEnd(), (double) loopEnd + margin);

    v.setVisibleRange (100000, 140000);
    // centreOn keeps the current span of 40000, so centring on 300000 gives 280000 .. 320000.
    v.centreOn (300000);
    EXPECT_DOUBLE_EQ (v.getViewStart(), 280000);
    EXPECT_DOUBLE_EQ (v.getViewEnd(), 320000);

    // Without a sample the range is back to 0..1.
    rig.session.clear();
    pumpMessages();
    EXPECT_DOUBLE_EQ (v.getViewStart(), 0.0);
    EXPECT_DOUBLE_EQ (v.getViewEnd(), 1.0);
}

TEST (WaveformRange, TheWheelZoomsAboutTheMouseAndScrollsByHalfTheSpanPerUnit)
{
    ViewRig rig;
    rig.loadGridLoop();
    auto& v = rig.v();

    // spanFactor follows exp(-2 * dy) for a vertical wheel. For example, dy 0.5 gives e^-1, dy
    // -0.25 gives e^0.5, and dy 0.2 gives e^-0.4 even with a small dx. Scrolling moves the start
    // by -0.5 spans per unit: a shift-wheel with dy 0.5 moves it by -0.25 spans (200000 to
    // 175000), and a horizontal dx of -0.4 moves it by +0.2 spans (to 220000).
    struct Case { const char* what; float x, dx, dy; juce::ModifierKeys mods; double spanFactor, shiftInSpans; };
    const Case cases[] {
        { "wheel up zooms in", 150.0f, 0.0f, 0.5f, none, std::exp (-1.0), 0.0 },
        { "wheel down zooms out", 450.0f, 0.0f, -0.25f, none, std::exp (0.5), 0.0 },
        { "a mostly vertical wheel zooms", 500.0f, 0.1f, 0.2f, none, std::exp (-0.4), 0.0 },
        { "shift scrolls by the vertical delta", 300.0f, 0.0f, 0.5f, juce::ModifierKeys::shiftModifier, 1.0, -0.25 },
        { "a horizontal wheel scrolls", 300.0f, -0.4f, 0.1f, none, 1.0, 0.2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from the same 100000-sample range, so the factors and shifts are
        // measured from a known span.
        v.setVisibleRange (200000, 300000);
        // The sample under the mouse is read before the wheel event. A zoom must keep it under the
        // same x to within one sample.
        const auto under = v.xToSample (c.x);
        rig.wheel ({ c.x, rig.plotY() }, c.dx, c.dy, c.mods);

        const auto span = v.getViewEnd() - v.getViewStart();
        EXPECT_NEAR (span, 100000 * c.spanFactor, 0.01);   // the deltas are floats
        if (c.shiftInSpans == 0.0)
            EXPECT_NEAR (v.xToSample (c.x), under, 1.0);     // the sample under the mouse stays
        else
            EXPECT_NEAR (v.getViewStart(), 200000 + c.shiftInSpans * 100000, 0.01);
    }

    // A wheel event that does not move, and any wheel without a sample, change nothing.
    v.setVisibleRange (200000, 300000);
    // Both deltas are zero, so the range must stay exactly as set.
    rig.wheel ({ 300.0f, rig.plotY() }, 0.0f, 0.0f);
    EXPECT_DOUBLE_EQ (v.getViewStart(), 200000);
    EXPECT_DOUBLE_EQ (v.getViewEnd(), 300000);

    // With no sample loaded, the view keeps its empty range of 0..1 whatever the wheel does.
    ViewRig empty;
    empty.wheel ({ 300.0f, empty.plotY() }, 0.0f, 1.0f);
    EXPECT_DOUBLE_EQ (empty.v().getViewStart(), 0.0);
    EXPECT_DOUBLE_EQ (empty.v().getViewEnd(), 1.0);
}

//==============================================================================
TEST (WaveformHitTests, MarkersAndHandlesAreFoundWithinTheirReachAtEveryScale)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        // The rig is built at the scaled size for each scale, so the reach distances below are
        // multiplied by the scale too.
        ViewRig rig ((int) (624 * scale), (int) (240 * scale), scale);
        rig.loadGridLoop();
        auto& v = rig.v();
        const auto x = rig.markerX (5);
        const auto id = rig.marker (5).id;

        // A marker's reach is under 6 pixels times the scale: 5.9 pixels on either side finds it,
        // and 6.05 does not.
        EXPECT_EQ (v.markerAt (x), id);
        EXPECT_EQ (v.markerAt (x + 5.9f * scale), id);
        EXPECT_EQ (v.markerAt (x - 5.9f * scale), id);
        EXPECT_EQ (v.markerAt (x + 6.05f * scale), 0);

        const auto xs = v.sampleToX ((double) loopStart), xe = v.sampleToX ((double) loopEnd);
        // loopHandleAt gives 1 for the start handle, 2 for the end handle and 0 for neither. The
        // handles' reach is 8 pixels times the scale: 7.9 pixels is in, and 8.05 is out.
        EXPECT_EQ (v.loopHandleAt (xs + 7.9f * scale), 1);
        EXPECT_EQ (v.loopHandleAt (xs - 8.05f * scale), 0);
        EXPECT_EQ (v.loopHandleAt (xe - 7.9f * scale), 2);
        EXPECT_EQ (v.loopHandleAt ((xs + xe) / 2.0f), 0);
    }
}

TEST (WaveformHitTests, TheNearestMarkerWinsAndTheEarlierOneATie)
{
    ViewRig rig;
    rig.loadGridLoop();
    auto& v = rig.v();
    // The view shows 6240 samples over 624 pixels, 10 samples per pixel, so the two markers below
    // sit at exactly x 200 and x 208.
    v.setVisibleRange (100000, 100000 + 624 * 10);     // 10 samples per pixel

    // The grid markers are cleared so that only the two markers added here can be found.
    rig.session.markers.clear();
    const auto early = rig.session.appendMarker (100000 + 200 * 10, 1.0f, true, lorvex::MarkerOrigin::manual);
    const auto late = rig.session.appendMarker (100000 + 208 * 10, 1.0f, true, lorvex::MarkerOrigin::manual);

    // At x 204 the pointer is 4 pixels from each marker; the tie goes to the earlier marker.
    EXPECT_EQ (v.markerAt (204.0f), early);     // 4 px from each
    EXPECT_EQ (v.markerAt (205.0f), late);
    EXPECT_EQ (v.markerAt (203.0f), early);
    // 213.5 is 5.5 pixels from the late marker, and 194.5 is 5.5 pixels from the early one, so
    // both are within reach.
    EXPECT_EQ (v.markerAt (213.5f), late);
    EXPECT_EQ (v.markerAt (194.5f), early);
    // 214 is exactly 6 pixels from the late marker, which counts as out of reach.
    EXPECT_EQ (v.markerAt (214.0f), 0);
}

TEST (WaveformHitTests, MappingsAreInverseAndTheOverviewSpansTheSample)
{
    ViewRig rig;
    rig.loadGridLoop();
    auto& v = rig.v();
    // 62400 samples over 624 pixels is 100 samples per pixel.
    v.setVisibleRange (100000, 162400);

    for (const float x : { 0.0f, 13.25f, 311.0f, 623.5f })
        EXPECT_NEAR (v.sampleToX (v.xToSample (x)), x, 1.0e-3f);
    EXPECT_DOUBLE_EQ (v.xToSample (0.0f), 100000);
    // The right edge, x 624, maps to the view end itself, not one pixel before it.
    EXPECT_DOUBLE_EQ (v.xToSample (624.0f), 162400);
    EXPECT_FLOAT_EQ (v.sampleToOverviewX (0.0), 0.0f);
    // The overview maps the whole sample to its full width, so half the frames land at 312, the
    // middle of 624.
    EXPECT_FLOAT_EQ (v.sampleToOverviewX (sampleFrames / 2.0), 312.0f);
    EXPECT_FLOAT_EQ (v.sampleToOverviewX (sampleFrames), 624.0f);
}
