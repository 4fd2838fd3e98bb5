#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{
    // A knob's value text cut at its last space into number and unit ("-12.0 dB" gives -12.0
    // and dB). A text without a space, or whose only space is its first character, is all
    // number.
    struct ValueTextParts
    {
        juce::String number;
        juce::String unit;
    };

    ValueTextParts splitValueText (const juce::String& text);

    // The rounded value pill under a knob: a dark recessed body, the number in the mono face
    // and the unit beside it in the body face, centred in area. The slider gives the states:
    // active (pressed) turns the body warm and the number copper, hover lightens the outline,
    // a knob at the bottom of its range shows a muted number, a disabled one dims everything.
    void drawKnobValueText (juce::Graphics& g, juce::Rectangle<float> area, float scale,
                            juce::Slider& slider, const juce::String& text);
}
