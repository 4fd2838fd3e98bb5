/*
 * Handles the vary gestures of a knob and keeps its vary drawing current. An Alt-press on a bound,
 * enabled slider starts a vary drag: each move turns vertical travel into a range, sends it
 * through setRange and writes it into the "tqVaryRange" property, and the release fires onVaryEnd.
 * An Alt-double-click sets the range to zero the same way. Every other mouse event goes to
 * juce::Slider. Between gestures the timer copies the model's range and live offset into the
 * properties and repaints only when either one changed.
 */
#include "kit/VarySlider.h"

namespace tq
{
    namespace
    {
        constexpr float maxVaryRange = 0.5f;
        constexpr float pixelsPerUnit = 400.0f;
        constexpr float fineFactor = 0.2f;

        const juce::Identifier varyRangeKey { "tqVaryRange" };
        const juce::Identifier varyLiveKey { "tqVaryLive" };
    }

    VarySlider::VarySlider() = default;

    VarySlider::~VarySlider()
    {
        // The callbacks are members and go before the Timer base: no tick may see them half gone.
        stopTimer();
    }

    float VarySlider::rangeForDrag (float startRange, float startY, float y, bool fine) noexcept
    {
        // Starting at 0.1 with startY 300, a move to y 220 is 80 px up: 80 / 400 = 0.2, giving 0.3
        // (0.14 with fine). Moving 400 px up from 0.2 gives 1.2, which is limited to 0.5.
        const float range = startRange + (startY - y) / pixelsPerUnit * (fine ? fineFactor : 1.0f);
        return juce::jlimit (0.0f, maxVaryRange, range);
    }

    void VarySlider::repaintWithParent()
    {
        repaint();
        if (auto* parent = getParentComponent())
            parent->repaint();
    }

    void VarySlider::mouseDown (const juce::MouseEvent& e)
    {
        if (e.mods.isAltDown() && isBound() && isEnabled())
        {
            varyDragging = true;
            // The range is measured from the value at the press, so each move computes an absolute
            // range and does not add up steps.
            dragStartRange = getRange();
            dragStartY = e.position.y;
            repaint();
            return;
        }
        juce::Slider::mouseDown (e);
    }

    void VarySlider::mouseDrag (const juce::MouseEvent& e)
    {
        if (varyDragging)
        {
            // Alt need only be held at the press; the drag follows the mouse until release.
            const float range = rangeForDrag (dragStartRange, dragStartY, e.position.y, e.mods.isShiftDown());
            if (setRange)
                setRange (range);
            // Writing the property here shows the new range at once, without waiting for a timer
            // tick; the next tick then finds it equal to the model's value and does not repaint
            // again.
            getProperties().set (varyRangeKey, (double) range);
            repaintWithParent();
            return;
        }
        // A disabled slider ignores ordinary drags, but a vary drag that has already started goes
        // on.
        if (isEnabled())
            juce::Slider::mouseDrag (e);
    }

    void VarySlider::mouseUp (const juce::MouseEvent& e)
    {
        if (varyDragging)
        {
            varyDragging = false;
            if (onVaryEnd)
                onVaryEnd();
            repaintWithParent();
            return;
        }
        juce::Slider::mouseUp (e);
    }

    void VarySlider::mouseDoubleClick (const juce::MouseEvent& e)
    {
        // Only isBound is checked here, not isEnabled, so a disabled bound slider still clears its
        // range; isBound also guarantees that setRange is set before it is called.
        if (e.mods.isAltDown() && isBound())
        {
            setRange (0.0f);
            getProperties().set (varyRangeKey, 0.0);
            if (onVaryEnd)
                onVaryEnd();
            repaint();
            return;
        }
        if (isEnabled())
            juce::Slider::mouseDoubleClick (e);
    }

    void VarySlider::timerCallback()
    {
        if (! isBound())
            return;

        const float range = getRange();
        const float live = getLive ? getLive() : 0.0f;

        auto& props = getProperties();
        // With defaults of 0.0, a first tick that finds both range and live at zero does not
        // repaint.
        const auto shownRange = (float) (double) props.getWithDefault (varyRangeKey, 0.0);
        const auto shownLive = (float) (double) props.getWithDefault (varyLiveKey, 0.0);

        // The values go from float to double and back, which is exact, so an unchanged model
        // compares equal.
        if (shownRange == range && shownLive == live)
            return;

        props.set (varyRangeKey, (double) range);
        props.set (varyLiveKey, (double) live);
        repaint();
    }
}
