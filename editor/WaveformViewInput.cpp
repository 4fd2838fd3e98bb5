/*
 * Turns mouse, wheel, key and file-drag events on the waveform view into session edits, view
 * changes and preview playback on the processor. A press picks a drag mode from where it lands:
 * the overview strip, a loop handle on the ruler, an existing marker, or bare plot. mouseDrag and
 * mouseUp then act on that mode. Loop handles change only local copies until release commits them
 * with setLoopRegion, while markers move in the session during the drag. previewHeld records that
 * this view started a preview, so that a drag stops it only once.
 */
#include "editor/WaveformView.h"

#include <cmath>

namespace lorvex
{
    namespace
    {
        // Strip tests use the event position truncated to whole pixels.
        bool stripContains (juce::Rectangle<int> strip, juce::Point<float> at)
        {
            return strip.contains ((int) at.x, (int) at.y);
        }
    }

    void WaveformView::startPreviewAt (juce::int64 position)
    {
        // Remembering that a preview is sounding lets stopHeldPreview stop it only when this view
        // started one.
        processor.setPreviewRegion (position);
        previewHeld = true;
    }

    void WaveformView::stopHeldPreview()
    {
        // The processor is told to stop only when a held preview exists; the flag is cleared
        // either way.
        if (previewHeld)
            processor.stopPreview();
        previewHeld = false;
    }

    void WaveformView::centreOnOverviewX (float x)
    {
        // The strip's x maps linearly over the whole sample: a 400-pixel strip at x 10 with a
        // 1,000,000-sample file centres x 210 on sample 500,000. The width is held at 1 or more,
        // so an empty strip cannot divide by zero.
        const auto width = (double) juce::jmax (overviewBounds.getWidth(), 1);
        centreOn ((double) (x - (float) overviewBounds.getX()) / width * (double) sampleLength());
    }

    juce::int64 WaveformView::samplePositionAt (float x) const noexcept
    {
        // Truncation lets a point left of the first sample give a negative position, which the
        // loop-handle drags clamp.
        return (juce::int64) xToSample (x);   // truncated towards zero
    }

    //==============================================================================
    void WaveformView::mouseDown (const juce::MouseEvent& e)
    {
        // With no sample loaded, no press starts a drag.
        if (sampleLength() <= 0)
            return;

        // Only a view on screen can take the keyboard focus: JUCE refuses it (and asserts)
        // for one that is not showing.
        if (isShowing())
            grabKeyboardFocus();
        // dragMoved starts false so that clicking an existing marker previews it without moving
        // it; mouseDownX anchors the 3-pixel threshold in mouseDrag.
        dragMoved = false;
        mouseDownX = e.position.x;

        // The strips are tested in order: overview, ruler, then plot. A press in the overview
        // jumps the view there at once, and later drags keep the view centred under the mouse.
        if (stripContains (overviewBounds, e.position))
        {
            dragMode = DragMode::overview;
            centreOnOverviewX (e.position.x);
            return;
        }

        if (stripContains (rulerBounds, e.position))
        {
            // 0 means no handle, 1 the start handle and any other value the end handle; a ruler
            // press away from a handle starts no drag.
            const int handle = loopHandleAt (e.position.x);
            if (handle == 0)
                return;
            dragMode = handle == 1 ? DragMode::loopStart : DragMode::loopEnd;
            // The drag works on copies of the loop bounds, so the session sees one change on
            // release rather than one per mouse move.
            dragLoopStart = session.loopStart;
            dragLoopEnd = session.getLoopEndInSample();
            return;
        }

        const auto id = markerAt (e.position.x);
        // With Alt held, a hit on a marker is ignored and control falls through to adding a new
        // marker, even on top of an existing one.
        if (id != 0 && ! e.mods.isAltDown())
        {
            dragMarkerId = selectedMarkerId = id;
            dragMode = DragMode::marker;
            // Picking a marker previews from its position and reports its pad to onPadSelected
            // when it has one.
            if (const auto* marker = session.findMarker (id))
                startPreviewAt (marker->position);
            const auto pad = session.getPadIndexForMarker (id);
            if (onPadSelected != nullptr && pad >= 0)
                onPadSelected (pad);
            repaint();
            return;
        }

        const auto position = samplePositionAt (e.position.x);
        // A plain press only auditions from that point; Alt or Ctrl adds a marker there instead.
        if (! e.mods.isAltDown() && ! e.mods.isCtrlDown())
        {
            // The preview lasts while the button is held.
            dragMode = DragMode::preview;
            startPreviewAt (position);
            return;
        }

        // A new marker follows the mouse from the first drag event on.
        dragMarkerId = selectedMarkerId = session.addMarker (position);
        dragMode = DragMode::marker;
        // Because dragMoved is already true, the first drag event also stops the preview started
        // below.
        dragMoved = true;
        startPreviewAt (position);
    }

    void WaveformView::mouseDrag (const juce::MouseEvent& e)
    {
        const auto position = samplePositionAt (e.position.x);

        switch (dragMode)
        {
            case DragMode::marker:
                // A marker moves only once the mouse has gone more than 3 pixels from the press,
                // so a wobbling click leaves it in place; after that it keeps following, even back
                // inside the threshold.
                if (std::abs (e.position.x - mouseDownX) > 3.0f)
                    dragMoved = true;
                if (dragMoved)
                {
                    stopHeldPreview();
                    session.moveMarker (dragMarkerId, position);
                }
                break;

            case DragMode::loopStart:
                // The start is clamped to 0 .. dragLoopEnd - 1 so the loop keeps at least one
                // sample: with the end at 48,000, a drag to 50,000 leaves the start at 47,999.
                dragLoopStart = position < 0 ? 0 : juce::jmin (position, dragLoopEnd - 1);
                repaint();
                break;

            case DragMode::loopEnd:
                // The end is clamped to dragLoopStart + 1 .. sampleLength(): with the start at
                // 1,000, a drag to 500 gives 1,001.
                dragLoopEnd = position < dragLoopStart + 1 ? dragLoopStart + 1 : juce::jmin (position, sampleLength());
                repaint();
                break;

            case DragMode::overview:
                centreOnOverviewX (e.position.x);
                break;

            case DragMode::preview:
            case DragMode::none:
                break;
        }
    }

    void WaveformView::mouseUp (const juce::MouseEvent&)
    {
        // Every release stops the processor's preview, whatever the mode was.
        processor.stopPreview();
        previewHeld = false;

        // The loop bounds reach the session only here, and only while a sample is still loaded.
        if ((dragMode == DragMode::loopStart || dragMode == DragMode::loopEnd) && sampleLength() > 0)
            session.setLoopRegion (dragLoopStart, dragLoopEnd);

        dragMode = DragMode::none;
        repaint();
    }

    void WaveformView::mouseDoubleClick (const juce::MouseEvent& e)
    {
        if (sampleLength() <= 0)
            return;

        // A double-click in the plot toggles a marker's confirmed state; one in the overview zooms
        // to the loop.
        if (stripContains (plotBounds, e.position))
        {
            const auto id = markerAt (e.position.x);
            if (id == 0)
                return;
            session.toggleMarkerConfirmed (id);
            selectedMarkerId = id;
            const auto pad = session.getPadIndexForMarker (id);
            if (onPadSelected != nullptr && pad >= 0)
                onPadSelected (pad);
            repaint();
        }
        else if (stripContains (overviewBounds, e.position))
        {
            zoomToLoop();
        }
    }

    void WaveformView::mouseMove (const juce::MouseEvent& e)
    {
        if (sampleLength() <= 0)
            return;

        // Keeping the old hover means the plot repaints only when the hovered marker changes, not
        // on every move.
        const auto previousHover = hoverMarkerId;
        auto shape = juce::MouseCursor::NormalCursor;

        if (stripContains (plotBounds, e.position))
        {
            hoverMarkerId = markerAt (e.position.x);
            if (hoverMarkerId != 0)
                shape = juce::MouseCursor::LeftRightResizeCursor;
        }
        else
        {
            hoverMarkerId = 0;
            if (stripContains (rulerBounds, e.position) && loopHandleAt (e.position.x) != 0)
                shape = juce::MouseCursor::LeftRightResizeCursor;
            else if (stripContains (overviewBounds, e.position))
                shape = juce::MouseCursor::PointingHandCursor;
        }

        setMouseCursor (shape);
        if (hoverMarkerId != previousHover)
            repaintPlotArea();
    }

    void WaveformView::mouseExit (const juce::MouseEvent&)
    {
        if (hoverMarkerId == 0)
            return;
        hoverMarkerId = 0;
        repaintPlotArea();
    }

    void WaveformView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
    {
        // A wheel event with no movement (a trackpad's end of momentum) changes nothing.
        if (sampleLength() <= 0 || (wheel.deltaX == 0.0f && wheel.deltaY == 0.0f))
            return;

        const auto span = viewEnd - viewStart;
        const auto dx = std::abs (wheel.deltaX), dy = std::abs (wheel.deltaY);

        // Vertical-dominant scrolling without Shift zooms; horizontal-dominant scrolling, or any
        // scrolling with Shift, pans.
        if (! e.mods.isShiftDown() && dx <= dy)
        {
            // Zoom about the mouse: the sample under it stays under it; wheel up zooms in.
            const auto m = xToSample (e.position.x);
            // f is the mouse's fraction across the view and k the span factor. deltaY 0.1 gives k
            // = exp(-0.2) ≈ 0.82, so a 10,000-sample view becomes about 8,190 samples with the
            // mouse sample still at fraction f.
            const auto f = (m - viewStart) / span;
            const auto k = std::exp (-2.0 * (double) wheel.deltaY);
            setVisibleRange (m - k * span * f, m + k * span * (1.0 - f));
            return;
        }

        // The larger axis drives panning. A delta of 0.1 shifts the view by 5% of its span,
        // towards earlier samples when positive.
        const auto d = (double) (dx > dy ? wheel.deltaX : wheel.deltaY);
        const auto shift = d * span * 0.5;
        setVisibleRange (viewStart - shift, viewEnd - shift);
    }

    bool WaveformView::keyPressed (const juce::KeyPress& key)
    {
        // Keys act only on a selected marker; returning false leaves the key unhandled for other
        // listeners.
        if (selectedMarkerId == 0)
            return false;

        const auto mods = key.getModifiers();
        // Any modifier leaves the key unhandled, so shortcuts using Shift, Ctrl or Alt are not
        // swallowed.
        if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
            return false;

        if (key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey))
        {
            session.removeMarker (selectedMarkerId);
            // The id no longer names a marker, so the selection is cleared.
            selectedMarkerId = 0;
            return true;
        }

        if (key.isKeyCode (juce::KeyPress::returnKey))
        {
            session.toggleMarkerConfirmed (selectedMarkerId);
            return true;
        }

        return false;
    }

    //==============================================================================
    bool WaveformView::isInterestedInFileDrag (const juce::StringArray& files)
    {
        // "*.wav;*.aiff;..." without the asterisks is a list juce::File matches extensions against.
        const auto extensions = processor.formatManager.getWildcardForAllFormats().removeCharacters ("*");
        // One loadable file among those dragged is enough to accept the drag.
        for (const auto& path : files)
            // A path that is not absolute here cannot name a file to load (and juce::File
            // would assert on it).
            if (juce::File::isAbsolutePath (path) && juce::File (path).hasFileExtension (extensions))
                return true;
        return false;
    }

    void WaveformView::fileDragEnter (const juce::StringArray&, int, int)
    {
        // fileDragOver drives the drop highlight drawn by paint and paintEmptyState.
        fileDragOver = true;
        repaint();
    }

    void WaveformView::fileDragExit (const juce::StringArray&)
    {
        fileDragOver = false;
        repaint();
    }

    void WaveformView::filesDropped (const juce::StringArray& files, int, int)
    {
        fileDragOver = false;
        // Only the first file loads; the instrument holds one sample.
        if (! files.isEmpty() && juce::File::isAbsolutePath (files[0]))
            loadFile (juce::File (files[0]));
        repaint();
    }
}
