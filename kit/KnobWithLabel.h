#pragma once

#include "kit/KnobMetrics.h"
#include "kit/VarySlider.h"

namespace tq
{
    /** The kit's standard knob: a rotary tq::VarySlider with a caption and a value pill below
        it, laid out from the knob metrics of a role (0 large, 1 medium, 2 small) and scaled
        with the component's width. The look-and-feel draws the knob body (it reads the role
        from the slider's "tqKnobRole"); this component paints the caption and the pill.

        When the component is too short for the value row it paints in compact mode: the
        caption alone, replaced by the value while the mouse is over the knob. While the user
        holds Alt over a knob with a vary range, or drags its vary range, the value gives way
        to the vary badge ("Vary ±25 %").
    */
    class KnobWithLabel : public juce::Component,
                          public juce::Slider::Listener
    {
    public:
        KnobWithLabel (const juce::String& name, int role);
        ~KnobWithLabel() override;

        // Owners attach parameters, set suffixes and vary bindings on the slider, and change
        // the caption through the label (which stays hidden: the knob paints its text).
        VarySlider slider;
        juce::Label label;
        // Layout units; an owner may overwrite single values after setRole.
        KnobMetrics metrics { 60.0f, 112.0f, 104.0f, 4.0f, 67.0f, 14.0f, 84.0f, 17.0f };

        void setRole (int role);

        // Width / the metrics' width: everything in the metrics is multiplied by it.
        float layoutScale() const noexcept;
        // Whether the component is tall enough for the value row (a height of 0 or less counts
        // as tall enough).
        bool isFullMode() const noexcept;
        // The vary badge or the slider's text for its current value, as painted now.
        juce::String displayText();

        void resized() override;
        void paint (juce::Graphics&) override;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        void sliderValueChanged (juce::Slider*) override;
        void sliderDragStarted (juce::Slider*) override;
        void sliderDragEnded (juce::Slider*) override;

    private:
        bool showsVaryBadge() const;
        juce::Rectangle<float> captionRow (float fontHeight, float s) const;
        void paintCaption (juce::Graphics&, float fontHeight, juce::Colour colour, float s) const;
        void paintCompactValue (juce::Graphics&, const juce::String& text, float s);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobWithLabel)
    };
}
