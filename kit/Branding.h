#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tq
{
    // The editor's header band: a dark gradient with an amber accent line along its foot,
    // the product name, and, room permitting, the subtitle and the maker's wordmark (or just
    // its logo mark). scale is window width / layout width; compact > 0 shows the name alone.
    // Returns the x just right of the title block plus 14 * scale.
    float drawProductHeader (juce::Graphics& g, juce::Rectangle<float> area, float scale, float compact);

    // The logo mark followed by "VELMORA AUDIO"; returns the width used.
    float drawMakerWordmark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour textColour,
                             juce::Justification justification);

    // Nine curved strands fanned across a box 2.3 times as wide as it is high (narrower when
    // the area is), brightest and thickest in the middle.
    void drawLogoMark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
}
