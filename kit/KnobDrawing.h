#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tq
{
    // What one knob draws, read fresh from its slider for every paint.
    struct KnobState
    {
        float sliderPos = 0.0f;          // 0..1
        float startAngle = 0.0f;         // rotary start angle, radians
        float endAngle = 0.0f;           // rotary end angle, radians
        float bipolarOrigin = 0.0f;      // proportion of the value 0 when the range spans it, else 0
        float defaultPos = 0.0f;         // proportion of the double-click return value
        bool enabled = true;
        bool hover = false;
        bool pressed = false;
        bool focused = false;
        bool atDefault = false;
        float varyRange = 0.0f;          // "tqVaryRange"
        float varyLive = 0.0f;           // "tqVaryLive"
        std::optional<juce::Colour> arcColour;   // "arcColour"
    };

    KnobState knobStateFor (const juce::Slider& slider, float sliderPos, float startAngle, float endAngle);

    // A whole knob in bounds: end ticks, default dot, recess and shadow, track, value arc,
    // vary ring with its live dot, body, pointer and focus ring; dimmed when disabled.
    // role 0 large, 1 medium, 2 small.
    void drawKnobBody (juce::Graphics& g, juce::Rectangle<float> bounds, const KnobState& state, int role);

    // An arc around centre between two angles (0 at twelve o'clock, clockwise), curved
    // joints and butt ends.
    void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float thickness,
                    float fromAngle, float toAngle, juce::Colour colour);

    // strokeArc between two angles in either order, thickness scaled by thicknessFactor;
    // nothing when they are less than 0.001 rad apart.
    void strokeArcBetween (juce::Graphics& g, juce::Point<float> centre, float radius, float thickness,
                           float angleA, float angleB, juce::Colour colour, float thicknessFactor = 1.0f);
}
