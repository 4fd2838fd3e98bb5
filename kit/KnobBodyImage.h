#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tq
{
    // The knob's body centred at `centre`, d being the knob unit (diameter / 60): the body
    // image stretched over the 60 d square, then the rims, the lower shade and the cap drawn
    // over it. `highlight` lightens the cap for hover.
    void drawKnobBodyImage (juce::Graphics& g, juce::Point<float> centre, float d, bool highlight);

    // The body image at pixelSize (clamped to 8..1024), scaled from the embedded artwork and
    // cached per size. Returned by value: a later miss may clear the cache.
    juce::Image knobBodyImage (int pixelSize);

    // The body image at n x n pixels scaled from one of two sources: the 256-px artwork for
    // sizes up to 96, the 512-px one above; whichever of them is valid stands in for the
    // other, and with neither valid the procedural body is rendered.
    juce::Image knobBodyFrom (int n, const juce::Image& artwork256, const juce::Image& artwork512);

    // The procedural body: a lit disc and cap of the same proportions as the artwork.
    juce::Image renderKnobBody (int pixelSize);

    // Number of sizes the body image cache holds (it is emptied when a miss finds it above 48).
    int knobBodyCacheSize();
}
