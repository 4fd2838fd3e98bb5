#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tq
{
    // A dark glow around a rounded rectangle, offset downwards like a cast shadow.
    void drawSoftGlow (juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius, float spread, float strength);

    // One column header tab of a laid-out section: tinted in colour when active, faint with
    // its title in dim when not.
    void drawColumnTab (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius, juce::Colour colour,
                        bool active, const juce::String& title, const juce::Font& font, float scale);

    // The recessed panel behind a layout section or the source bar, with an optional caption.
    void drawWell (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& caption, float scale);

    // An upper-case caption, shrunk to fit down to the font of base 9 * scale. Mode 0 is the
    // well caption (muted, ellipsis when still too wide), mode 1 the section-title style.
    void drawWellCaption (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, float scale,
                          juce::Justification justification, int mode);
}
