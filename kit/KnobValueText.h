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

    // A value text measured in its two fonts: the number, then (when there is a unit) the gap
    // and the unit.
    struct ValueTextLine
    {
        ValueTextLine (const juce::String& text, const juce::Font& numberFont, const juce::Font& unitFont, float gapWhenUnit);

        ValueTextParts parts;
        juce::Font numberFont, unitFont;
        float numberWidth = 0.0f, unitWidth = 0.0f, gap = 0.0f;

        float width() const noexcept { return numberWidth + gap + unitWidth; }

        // Number and unit left-aligned from x in a row of height h at y, each vertically
        // centred, the unit moved to share the number's baseline.
        void draw (juce::Graphics& g, float x, float y, float h, juce::Colour numberColour, juce::Colour unitColour) const;
    };

    // The rounded value pill under a knob: a dark recessed body, the number in the mono face
    // and the unit beside it in the body face, centred in area. The slider gives the states:
    // active (pressed) turns the body warm and the number copper, hover lightens the outline,
    // a knob at the bottom of its range shows a muted number, a disabled one dims everything.
    void drawKnobValueText (juce::Graphics& g, juce::Rectangle<float> area, float scale,
                            juce::Slider& slider, const juce::String& text);
}
