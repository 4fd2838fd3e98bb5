#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lorvex
{
    // Paints the recessed panel behind the waveform, the pad area and the tempo fields
    // into r, with a one-line lip just below it. s is the caller's UI scale. The caller's
    // clip and colour are unchanged afterwards.
    void drawPanel (juce::Graphics& g, juce::Rectangle<float> r, float s);
}
