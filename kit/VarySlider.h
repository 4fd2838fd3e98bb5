#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace tq
{
    /** The rotary slider of every kit knob. Besides the ordinary value drag, an Alt-drag sets
        the vary range of the knob's parameter (up widens it; 200 px sweep 0 to 0.5, Shift for
        a fifth of that speed) and an Alt-double-click clears it.

        The slider holds no vary data: it reaches the vary model only through the four
        callbacks, which tq::vary::bind fills. It is bound when both range callbacks are set;
        an unbound slider behaves like a plain juce::Slider. Once bound, a 66 ms timer mirrors
        the range and the live offset into the properties "tqVaryRange" and "tqVaryLive",
        which the knob drawing turns into the vary ring and its live dot.

        Note that the callbacks getRange and setRange hide juce::Slider's functions of the
        same names: reach the value range through juce::Slider::setRange (or a parameter
        attachment), e.g. slider.juce::Slider::setRange (-24.0, 24.0, 1.0).
    */
    class VarySlider : public juce::Slider,
                       public juce::Timer
    {
    public:
        VarySlider();
        ~VarySlider() override;

        std::function<float()> getRange;        // the bound parameter's vary range
        std::function<void (float)> setRange;   // writes a new vary range
        std::function<void()> onVaryEnd;        // a vary drag or a vary reset has ended
        std::function<float()> getLive;         // the bound parameter's live offset

        // A vary drag is in progress (the knob shows its vary badge meanwhile).
        bool varyDragging = false;

        bool isBound() const noexcept { return getRange != nullptr && setRange != nullptr; }

        // The range a vary drag gives at y: upward travel widens it, 400 px per unit (a
        // fifth of that with fine set), limited to 0..0.5.
        static float rangeForDrag (float startRange, float startY, float y, bool fine) noexcept;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;

        // Copies the model's range and live offset into the slider's properties, and repaints,
        // only when one of them changed.
        void timerCallback() override;

    private:
        void repaintWithParent();

        float dragStartRange = 0.0f;
        float dragStartY = 0.0f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarySlider)
    };
}
