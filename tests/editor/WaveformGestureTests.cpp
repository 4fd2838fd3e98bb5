// Editing on the waveform view: preview clicks, marker drags and additions, pad selection,
// loop handles, keys, double-clicks, the overview, hover and cursors, what is repainted,
// and closing the view in the middle of a gesture.

#include "WaveformFixture.h"

using namespace waveformtest;
using testsupport::pumpMessages;
using Mode = lorvex::WaveformView::DragMode;

namespace
{
    // A sign change at i compared with the sample before it: from zero or below to above zero, or
    // from zero or above to below zero. Index 0 has no sample before it, and indices past the end
    // are out of range, so both give false. Two zeros in a row also give false.
    bool isZeroCrossing (const lorvex::SampleSession& s, juce::int64 i)
    {
        if (i <= 0 || i >= (juce::int64) s.mono.size())
            return false;
        const auto before = s.mono[(size_t) i - 1], here = s.mono[(size_t) i];
        return (before <= 0.0f && here > 0.0f) || (before >= 0.0f && here < 0.0f);
    }

    // Marker positions in session order, used to check that a gesture left every marker where it
    // was.
    std::vector<juce::int64> positionsOf (const lorvex::SampleSession& s)
    {
        std::vector<juce::int64> p;
        for (const auto& m : s.markers)
            p.push_back (m.position);
        return p;
    }
}

//==============================================================================
TEST (WaveformGestures, APlainClickPreviewsFromTheClickToTheNextMarkerUntilRelease)
{
    ViewRig rig;
    rig.loadGridLoop();
    auto& v = rig.v();
    // The positions are copied before the clicks, so the final check proves that previewing moved
    // no marker.
    const auto before = positionsOf (rig.session);

    struct Case { const char* what; float x; juce::int64 expectedEnd; bool startsAtLoop; };
    // Preview bounds are offsets from the loop start. A click after the last marker previews up to
    // the loop end, whose offset is the loop length.
    const auto lastEnd = loopEnd - loopStart;
    const Case cases[] {
        { "between markers 2 and 3", (rig.markerX (2) + rig.markerX (3)) / 2.0f, rig.marker (3).position - loopStart, false },
        { "after the last marker", (rig.markerX (15) + v.sampleToX ((double) loopEnd)) / 2.0f, lastEnd, false },
        // Before the loop the start is clamped to the loop start; the marker there is not "later".
        { "before the loop", 4.0f, rig.marker (1).position - loopStart, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        rig.forgetRequest();
        // The sample under the click is read before the press and truncated to a whole frame, as
        // the preview start is.
        const auto position = (juce::int64) v.xToSample (c.x);
        rig.press ({ c.x, rig.plotY() });
        EXPECT_EQ (v.getDragMode(), Mode::preview);
        // The press asks for a preview (request 1); the release later stops it (request 2).
        EXPECT_EQ (rig.request(), 1);
        EXPECT_EQ (rig.previewStart(), c.startsAtLoop ? 0 : position - loopStart);
        EXPECT_EQ (rig.previewEnd(), c.expectedEnd);

        // Dragging with no marker under the mouse only previews.
        rig.dragTo ({ c.x + 30.0f, rig.plotY() });
        EXPECT_EQ (rig.request(), 1);
        rig.release ({ c.x + 30.0f, rig.plotY() });
        EXPECT_EQ (rig.request(), 2);
        EXPECT_EQ (v.getDragMode(), Mode::none);
        EXPECT_EQ (v.getSelectedMarkerId(), 0);
    }
    pumpMessages();
    // Messages are pumped so that any session change would have arrived before the positions are
    // compared.
    EXPECT_EQ (positionsOf (rig.session), before);
}

TEST (WaveformGestures, AMarkerMovesOnlyPastThreePixelsAndThenSnapsStopsThePreviewAndBecomesManual)
{
    // The threshold is more than 3 pixels: a drag of 3 or -3 must leave the marker in place, while
    // 4, -4 and 25 move it.
    for (const float dx : { 3.0f, -3.0f, 4.0f, -4.0f, 25.0f })
    {
        SCOPED_TRACE (dx);
        ViewRig rig;
        rig.loadGridLoop();
        auto& v = rig.v();
        // The id and the position are copied before the drag changes the marker.
        const auto& m = rig.marker (5);
        const auto id = m.id;
        const auto original = m.position;
        const auto x = rig.markerX (5);

        rig.press ({ x, rig.plotY() });
        EXPECT_EQ (v.getSelectedMarkerId(), id);
        EXPECT_EQ (rig.request(), 1);
        EXPECT_EQ (rig.previewStart(), original - loopStart);

        // The drag also moves 7 pixels down, which must not affect whether the marker moves.
        rig.dragTo ({ x + dx, rig.plotY() + 7.0f });
        const auto* moved = rig.session.findMarker (id);
        ASSERT_NE (moved, nullptr);
        if (std::abs (dx) <= 3.0f)
        {
            EXPECT_EQ (moved->position, original);
            EXPECT_EQ (moved->origin, lorvex::MarkerOrigin::grid);
            EXPECT_EQ (rig.request(), 1);       // still previewing
        }
        else
        {
            // The snapped position must be within 48 samples of the sample under the mouse and sit
            // on a zero crossing.
            const auto target = (juce::int64) v.xToSample (x + dx);
            EXPECT_EQ (rig.request(), 2);
            EXPECT_LE (std::abs (moved->position - target), 48);     // 1 ms at 48 kHz
            EXPECT_TRUE (isZeroCrossing (rig.session, moved->position)) << moved->position;
            EXPECT_EQ (moved->origin, lorvex::MarkerOrigin::manual);
            EXPECT_TRUE (moved->confirmed);
        }
        rig.release ({ x + dx, rig.plotY() });
        // The release after a move asks for nothing new, and no marker is added or removed from
        // the 16 grid markers.
        EXPECT_EQ (rig.request(), 2);
        EXPECT_EQ (rig.session.markers.size(), 16u);
        EXPECT_EQ (v.getSelectedMarkerId(), id);    // the selection survives the edit
    }
}

TEST (WaveformGestures, CtrlOrAltClickAddsAConfirmedManualMarkerThatFollowsTheDrag)
{
    // Ctrl and alt must behave the same when the click is between markers.
    for (const auto mods : { ctrl, alt })
    {
        SCOPED_TRACE (mods.isCtrlDown() ? "ctrl" : "alt");
        ViewRig rig;
        rig.loadGridLoop();
        auto& v = rig.v();
        const auto x = (rig.markerX (2) + rig.markerX (3)) / 2.0f;
        const auto clicked = (juce::int64) v.xToSample (x);

        rig.press ({ x, rig.plotY() }, mods);
        // The press adds the marker at once, taking the count from 16 to 17, and selects it.
        ASSERT_EQ (rig.session.markers.size(), 17u);
        const auto id = v.getSelectedMarkerId();
        const auto* added = rig.session.findMarker (id);
        ASSERT_NE (added, nullptr);
        EXPECT_TRUE (added->confirmed);
        EXPECT_EQ (added->origin, lorvex::MarkerOrigin::manual);
        EXPECT_FLOAT_EQ (added->score, 1.0f);
        EXPECT_LE (std::abs (added->position - clicked), 48);
        EXPECT_EQ (rig.request(), 1);
        EXPECT_EQ (rig.previewStart(), clicked - loopStart);    // from the click, not the snapped point

        // It follows the mouse at once, even within three pixels.
        rig.dragTo ({ x + 2.0f, rig.plotY() }, mods);
        EXPECT_EQ (rig.request(), 2);
        EXPECT_LE (std::abs (rig.session.findMarker (id)->position - (juce::int64) v.xToSample (x + 2.0f)), 48);
        rig.release ({ x + 2.0f, rig.plotY() });
        // The drag moved the new marker rather than adding another one.
        EXPECT_EQ (rig.session.markers.size(), 17u);
    }
}

TEST (WaveformGestures, AltClickOnAMarkerAddsOneAndCtrlClickOnAMarkerSelectsIt)
{
    ViewRig rig;
    rig.loadGridLoop();
    auto& v = rig.v();
    const auto id = rig.marker (7).id;
    const auto x = rig.markerX (7);

    // On a marker, ctrl selects the existing marker and the count stays 16.
    rig.click ({ x, rig.plotY() }, ctrl);
    EXPECT_EQ (rig.session.markers.size(), 16u);
    EXPECT_EQ (v.getSelectedMarkerId(), id);

    // Alt adds a new marker even on top of an existing one, and the new marker becomes the
    // selection.
    rig.click ({ x, rig.plotY() }, alt);
    EXPECT_EQ (rig.session.markers.size(), 17u);
    EXPECT_NE (v.getSelectedMarkerId(), id);
    EXPECT_NE (rig.session.findMarker (v.getSelectedMarkerId()), nullptr);
}

TEST (WaveformGestures, ClickingAMarkerMakesItsPadCurrentOnlyWhenItGivesOne)
{
    ViewRig rig;
    rig.loadGridLoop();
    auto& v = rig.v();

    // Clicking marker 6 while all markers are confirmed makes pad 6 current.
    rig.click ({ rig.markerX (6), rig.plotY() });
    EXPECT_EQ (rig.padsSelected, (std::vector<int> { 6 }));

    // An unconfirmed marker is selected and previewed, but selects no pad.
    const auto suggestion = rig.marker (9).id;
    // Marker 9 becomes a suggestion. The messages are pumped so the view sees the change before it
    // is pressed.
    rig.session.toggleMarkerConfirmed (suggestion);
    pumpMessages();
    rig.forgetRequest();
    rig.press ({ rig.markerX (9), rig.plotY() });
    EXPECT_EQ (v.getSelectedMarkerId(), suggestion);
    EXPECT_EQ (rig.request(), 1);
    rig.release ({ rig.markerX (9), rig.plotY() });
    EXPECT_EQ (rig.padsSelected, (std::vector<int> { 6 }));

    // A marker after the unconfirmed one gives the pad of its rank.
    rig.click ({ rig.markerX (12), rig.plotY() });
    EXPECT_EQ (rig.padsSelected, (std::vector<int> { 6, 11 }));
}

TEST (WaveformGestures, WithoutASampleTheMouseDoesNothing)
{
    ViewRig rig;
    auto& v = rig.v();
    // Each strip is tried: the overview, the ruler and the plot.
    for (const auto y : { rig.overviewY(), rig.rulerY(), rig.plotY() })
    {
        rig.press ({ 300.0f, y });
        EXPECT_EQ (v.getDragMode(), Mode::none);
        rig.dragTo ({ 340.0f, y });
        // The double-click is sent straight to mouseDoubleClick with a click count of 2.
        v.mouseDoubleClick (mouseEvent (v, { 300.0f, y }, button, { 300.0f, y }, 2));
    }
    EXPECT_EQ (rig.request(), 0);
    EXPECT_DOUBLE_EQ (v.getViewStart(), 0.0);
    EXPECT_DOUBLE_EQ (v.getViewEnd(), 1.0);
}

//==============================================================================
TEST (WaveformLoopHandles, DraggingTheStartPastTheEndStopsBeforeItAndTheReleaseCommitsOnce)
{
    ViewRig rig;
    rig.loadGridLoop();
    auto& v = rig.v();
    // The counter records session change broadcasts, so the test can check that the drag sends
    // none and the release sends exactly one.
    testsupport::ChangeCounter changes (rig.session);
    const auto revision = rig.session.revision;
    const auto xs = v.sampleToX ((double) loopStart), xe = v.sampleToX ((double) loopEnd);

    const auto before = testsupport::paintComponent (v);
    // Pressing 2 pixels right of the start handle in the ruler picks up the start handle.
    rig.press ({ xs + 2.0f, rig.rulerY() });
    EXPECT_EQ (v.getDragMode(), Mode::loopStart);
    rig.dragTo ({ xe + 60.0f, rig.rulerY() });
    rig.dragTo ({ xe + 80.0f, rig.rulerY() });

    // Nothing reaches the session during the drag; the handle moves in the ruler, while the
    // plot's shading (and everything else in the plot and the overview) keeps the old loop.
    EXPECT_EQ (changes.take(), 0);
    EXPECT_EQ (rig.session.loopStart, loopStart);
    const auto during = testsupport::paintComponent (v);
    testsupport::saveForLook (during, "waveform-loop-drag");
    // Counts the pixels in an area that differ between the picture taken during the drag and the
    // one taken before it.
    auto changedIn = [&] (juce::Rectangle<int> area)
    {
        int changed = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                changed += testsupport::pixelAt (during, x, y) != testsupport::pixelAt (before, x, y) ? 1 : 0;
        return changed;
    };
    EXPECT_EQ (changedIn (v.getPlotBounds()), 0);
    EXPECT_EQ (changedIn (v.getOverviewBounds()), 0);
    EXPECT_GT (changedIn (v.getRulerBounds()), 0);

    // A row 6 pixels into the ruler, read against the handle's amber colour.
    const int handleRow = v.getRulerBounds().getY() + 6;
    const juce::Colour amber (0xffe6a56e);
    // Takes the smallest channel distance from amber across three columns around x, so a lower
    // value means the handle is there.
    auto amberness = [&] (const juce::Image& image, float x)
    {
        int best = 255;
        for (int c = (int) x - 1; c <= (int) x + 1; ++c)
            best = juce::jmin (best, testsupport::channelDistance (testsupport::pixelAt (image, c, handleRow), amber));
        return best;
    };
    EXPECT_LT (amberness (before, xs), 120);
    EXPECT_GT (amberness (during, xs), amberness (before, xs) + 40);     // gone from the old place
    EXPECT_LT (amberness (during, xe), amberness (before, xe));          // brighter where it went

    // The release sets a region of at least 50 ms from one sample before the old end.
    rig.release ({ xe + 80.0f, rig.rulerY() });
    EXPECT_EQ (changes.take(), 1);
    // The start is held one sample before the old end, and the region is then 2400 samples long,
    // which is 50 ms at 48 kHz.
    EXPECT_EQ (rig.session.loopStart, loopEnd - 1);
    EXPECT_EQ (rig.session.loopEnd, loopEnd - 1 + 2400);
    // The committed edit raises the session revision.
    EXPECT_GT (rig.session.revision, revision);
    EXPECT_EQ (v.getDragMode(), Mode::none);
}

TEST (WaveformLoopHandles, TheEndHandleStaysAfterTheStartAndAReleaseInPlaceChangesNothing)
{
    ViewRig rig;
    rig.loadGridLoop();
    auto& v = rig.v();
    testsupport::ChangeCounter changes (rig.session);
    const auto xe = v.sampleToX ((double) loopEnd);

    // Pressed and released where it started: no change, no broadcast.
    rig.click ({ xe - 3.0f, rig.rulerY() });
    EXPECT_EQ (changes.take(), 0);
    EXPECT_EQ (rig.session.loopEnd, loopEnd);

    // Dragged before the start: the region is the start plus 50 ms.
    rig.press ({ xe, rig.rulerY() });
    EXPECT_EQ (v.getDragMode(), Mode::loopEnd);
    // Dragging to x 1 puts the end before the start, so the end is set to the start plus 2400.
    rig.dragTo ({ 1.0f, rig.rulerY() });
    rig.release ({ 1.0f, rig.rulerY() });
    EXPECT_EQ (changes.take(), 1);
    EXPECT_EQ (rig.session.loopStart, loopStart);
    EXPECT_EQ (rig.session.loopEnd, loopStart + 2400);

    // A press in the ruler away from both handles starts nothing.
    rig.press ({ 300.0f, rig.rulerY() });
    EXPECT_EQ (v.getDragMode(), Mode::none);
    rig.release ({ 300.0f, rig.rulerY() });
}

TEST (WaveformLoopHandles, TheEndHandleIsHeldInsideTheSample)
{
    ViewRig rig;
    rig.loadGridLoop();
    auto& v = rig.v();
    // The view's right edge is the last frame, and the loop ends 50000 frames before it.
    v.setVisibleRange (sampleFrames - 200000, sampleFrames);     // the sample's end at the right edge
    rig.session.setLoopRegion (sampleFrames - 150000, sampleFrames - 50000);
    pumpMessages();

    const auto xe = v.sampleToX ((double) rig.session.loopEnd);
    rig.press ({ xe, rig.rulerY() });
    // Dragging 200 pixels past the view's edge would put the end beyond the sample, but it is held
    // at sampleFrames.
    rig.dragTo ({ (float) v.getWidth() + 200.0f, rig.rulerY() });
    rig.release ({ (float) v.getWidth() + 200.0f, rig.rulerY() });
    EXPECT_EQ (rig.session.loopEnd, sampleFrames);
}

//==============================================================================
TEST (WaveformKeys, DeleteOrBackspaceRemovesTheSelectedMarkerAndReturnTogglesIt)
{
    ViewRig rig;
    rig.loadGridLoop();
    auto& v = rig.v();
    using KP = juce::KeyPress;
    const auto shift = juce::ModifierKeys::shiftModifier, control = juce::ModifierKeys::ctrlModifier,
               option = juce::ModifierKeys::altModifier;

    // Only the plain keys are taken. Return toggles the selected marker's confirmation, and delete
    // or backspace removes the marker and clears the selection. Any modifier, or any other key,
    // leaves the key unhandled and changes nothing.
    struct Case { const char* what; int key; int mods; bool handled; int removed; bool toggled; };
    const Case cases[] {
        { "shift+return", KP::returnKey, shift, false, 0, false },
        { "ctrl+delete", KP::deleteKey, control, false, 0, false },
        { "alt+backspace", KP::backspaceKey, option, false, 0, false },
        { "a letter", 'x', 0, false, 0, false },
        { "return", KP::returnKey, 0, true, 0, true },
        { "delete", KP::deleteKey, 0, true, 1, false },
        { "backspace", KP::backspaceKey, 0, true, 1, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto index = 4;
        // Each case clicks marker 4 first, so there is a selection to act on.
        rig.click ({ rig.markerX (index), rig.plotY() });
        const auto id = rig.marker (index).id;
        ASSERT_EQ (v.getSelectedMarkerId(), id);
        const auto count = rig.session.markers.size();
        const auto confirmed = rig.marker (index).confirmed;

        EXPECT_EQ (v.keyPressed (KP (c.key, juce::ModifierKeys (c.mods), 0)), c.handled);
        EXPECT_EQ (rig.session.markers.size(), count - (size_t) c.removed);
        if (c.removed == 0)
        {
            // The confirmation must be flipped only when the key toggles it, which is what the XOR
            // of the two flags expresses.
            EXPECT_EQ (rig.session.findMarker (id)->confirmed, confirmed != c.toggled);
        }
        EXPECT_EQ (v.getSelectedMarkerId(), c.removed != 0 ? 0 : id);
        pumpMessages();
    }

    // With nothing selected no key is taken.
    ASSERT_EQ (v.getSelectedMarkerId(), 0);
    const auto count = rig.session.markers.size();
    EXPECT_FALSE (v.keyPressed (KP (KP::deleteKey)));
    EXPECT_FALSE (v.keyPressed (KP (KP::returnKey)));
    EXPECT_EQ (rig.session.markers.size(), count);
}

TEST (WaveformDoubleClick, OnAMarkerItTogglesTheMarkerAndInTheOverviewItZoomsToTheLoop)
{
    ViewRig rig;
    rig.loadGridLoop();
    auto& v = rig.v();
    const auto id = rig.marker (5).id;
    const juce::Point<float> onMarker { rig.markerX (5), rig.plotY() };

    // The first double-click turns marker 5 into a suggestion but keeps it selected.
    controlstest::doubleClick (v, onMarker, button);
    EXPECT_FALSE (rig.session.findMarker (id)->confirmed);
    EXPECT_EQ (v.getSelectedMarkerId(), id);
    EXPECT_TRUE (rig.padsSelected.empty());     // now a suggestion: no pad

    controlstest::doubleClick (v, onMarker, button);
    EXPECT_TRUE (rig.session.findMarker (id)->confirmed);
    // Confirming it again makes it give pad 5.
    EXPECT_EQ (rig.padsSelected, (std::vector<int> { 5 }));

    // Between markers, and in the ruler, a double-click changes nothing.
    const auto markers = rig.session.markers;
    // The view is moved away from the loop so that a zoom to the loop would be visible in the
    // start value.
    v.setVisibleRange (300000, 320000);
    controlstest::doubleClick (v, { 300.0f, rig.rulerY() }, button);
    controlstest::doubleClick (v, { (rig.markerX (5) + rig.markerX (6)) / 2.0f, rig.plotY() }, button);
    EXPECT_EQ (rig.session.markers, markers);
    EXPECT_DOUBLE_EQ (v.getViewStart(), 300000);

    controlstest::doubleClick (v, { 50.0f, rig.overviewY() }, button);
    const auto margin = 0.03 * (double) (loopEnd - loopStart);
    EXPECT_DOUBLE_EQ (v.getViewStart(), (double) loopStart - margin);
    EXPECT_DOUBLE_EQ (v.getViewEnd(), (double) loopEnd + margin);
}

TEST (WaveformOverview, APressOrDragInTheOverviewCentresThePlotThere)
{
    ViewRig rig;
    rig.loadGridLoop();
    auto& v = rig.v();
    // The visible span is 60000. A press at x 312, the middle of the 624-pixel overview, centres
    // it on half the sample.
    v.setVisibleRange (0, 60000);

    rig.press ({ 312.0f, rig.overviewY() });
    EXPECT_EQ (v.getDragMode(), Mode::overview);
    EXPECT_DOUBLE_EQ (v.getViewStart(), sampleFrames / 2.0 - 30000);
    EXPECT_DOUBLE_EQ (v.getViewEnd(), sampleFrames / 2.0 + 30000);

    // x 104 is a sixth of 624, so the centre moves to a sixth of the sample while the span stays
    // 60000.
    rig.dragTo ({ 104.0f, rig.overviewY() });
    EXPECT_DOUBLE_EQ (v.getViewStart(), sampleFrames / 6.0 - 30000);
    // Centring at 0 would start the view at -30000, so the start is held at 0.
    rig.dragTo ({ 0.0f, rig.overviewY() });     // held inside the sample
    EXPECT_DOUBLE_EQ (v.getViewStart(), 0.0);
    rig.release ({ 0.0f, rig.overviewY() });
    EXPECT_EQ (rig.request(), 2);               // a release always stops the preview
}

//==============================================================================
TEST (WaveformHover, CursorsShowWhatAPressWouldDo)
{
    ViewRig rig;
    rig.loadGridLoop();
    auto& v = rig.v();
    const auto xs = v.sampleToX ((double) loopStart);

    struct Case { const char* what; juce::Point<float> at; juce::MouseCursor::StandardCursorType cursor; bool hovers; };
    // Each place should show the cursor for what a press there would start. Only a marker in the
    // plot sets the hover marker; the ruler does not, even directly above a marker.
    const Case cases[] {
        { "a marker in the plot", { rig.markerX (3) + 4.0f, rig.plotY() }, juce::MouseCursor::LeftRightResizeCursor, true },
        { "between markers", { (rig.markerX (3) + rig.markerX (4)) / 2.0f, rig.plotY() }, juce::MouseCursor::NormalCursor, false },
        { "the loop start handle", { xs - 5.0f, rig.rulerY() }, juce::MouseCursor::LeftRightResizeCursor, false },
        { "the ruler elsewhere", { 300.0f, rig.rulerY() }, juce::MouseCursor::NormalCursor, false },
        // Above a marker, but in the ruler: no marker hover.
        { "the ruler above a marker", { rig.markerX (8), rig.rulerY() }, juce::MouseCursor::NormalCursor, false },
        { "the overview", { 300.0f, rig.overviewY() }, juce::MouseCursor::PointingHandCursor, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        rig.move (c.at);
        EXPECT_TRUE (v.getMouseCursor() == c.cursor);
        EXPECT_EQ (v.getHoverMarkerId() != 0, c.hovers);
    }
    rig.move ({ rig.markerX (3), rig.plotY() });
    EXPECT_EQ (v.getHoverMarkerId(), rig.marker (3).id);
    // Leaving the view clears the hover marker.
    v.mouseExit (mouseEvent (v, { -5.0f, 0.0f }, none, { -5.0f, 0.0f }));
    EXPECT_EQ (v.getHoverMarkerId(), 0);
}

TEST (WaveformHover, HoverAndPlayheadChangesRepaintThePlotStripOnlyAndZoomTheWholeView)
{
    ViewRig rig;
    rig.loadGridLoop();
    auto& v = rig.v();
    RepaintRecorder repaints (v);
    // The first take discards the whole-view repaint from making the view visible, so later takes
    // see only the gestures.
    repaints.take();    // being made visible repaints it whole
    const auto plotArea = v.getPlotBounds();
    const std::vector<juce::Rectangle<int>> plotOnly { plotArea }, nothing, whole { v.getLocalBounds() };

    rig.move ({ rig.markerX (3), rig.plotY() });
    EXPECT_EQ (repaints.take(), plotOnly);
    // Staying on the same marker changes nothing, so nothing is repainted.
    rig.move ({ rig.markerX (3) + 1.0f, rig.plotY() });      // the same marker
    EXPECT_EQ (repaints.take(), nothing);
    rig.move ({ rig.markerX (4), rig.plotY() });
    EXPECT_EQ (repaints.take(), plotOnly);
    v.mouseExit (mouseEvent (v, { -5.0f, 0.0f }, none, { -5.0f, 0.0f }));
    EXPECT_EQ (repaints.take(), plotOnly);
    // A second exit has no hover left to clear, so nothing is repainted.
    v.mouseExit (mouseEvent (v, { -5.0f, 0.0f }, none, { -5.0f, 0.0f }));
    EXPECT_EQ (repaints.take(), nothing);

    // A voice position of 5000 is stored. The first update reports the change and repaints the
    // plot, and the second sees nothing new.
    rig.processor.voiceEngine.voicePositions[1].store (5000.0);
    EXPECT_TRUE (v.updatePlayPositions());
    EXPECT_EQ (repaints.take(), plotOnly);
    EXPECT_FALSE (v.updatePlayPositions());
    EXPECT_EQ (repaints.take(), nothing);

    // A zoom changes the ruler and the plot together, so the whole view is repainted.
    rig.wheel ({ 300.0f, rig.plotY() }, 0.0f, 0.2f);
    EXPECT_EQ (repaints.take(), whole);
}

//==============================================================================
TEST (WaveformLifetime, ClosingTheViewWhileAPreviewIsHeldStopsIt)
{
    ViewRig rig;
    rig.loadGridLoop();

    rig.press ({ 300.0f, rig.plotY() });
    ASSERT_EQ (rig.request(), 1);
    // Destroying the view while the press's preview is still held must send the stop request.
    rig.view.reset();
    EXPECT_EQ (rig.request(), 2);
}

TEST (WaveformLifetime, ClosingTheViewWithNoPreviewHeldSendsNothing)
{
    // In each gesture the preview has already ended before the view closes. After forgetRequest,
    // destroying the view must send nothing.
    struct Case { const char* what; std::function<void (ViewRig&)> gesture; };
    const Case cases[] {
        { "a finished click", [] (ViewRig& r) { r.click ({ 300.0f, r.plotY() }); } },
        { "a ruler handle held", [] (ViewRig& r) { r.press ({ r.v().sampleToX ((double) loopStart), r.rulerY() }); } },
        { "a marker drag past the threshold", [] (ViewRig& r)
          {
              r.press ({ r.markerX (4), r.plotY() });
              // Moving 10 pixels passes the 3-pixel threshold, which already stopped the preview
              // during the drag.
              r.dragTo ({ r.markerX (4) + 10.0f, r.plotY() });
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ViewRig rig;
        rig.loadGridLoop();
        c.gesture (rig);
        rig.forgetRequest();
        rig.view.reset();
        EXPECT_EQ (rig.request(), 0);
    }
}
