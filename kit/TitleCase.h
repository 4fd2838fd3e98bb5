#pragma once

#include <juce_core/juce_core.h>

namespace tq
{
    // Rewrites an all-upper-case label in title case ("LFO RATE" -> "LFO Rate",
    // "8 BARS" -> "8 Bars"); any other text is returned unchanged. A few abbreviations
    // (LFO, LP, HP, BP, FX, DAW, BPM, ADSR) stay upper case when they stand as whole words.
    juce::String toTitleCase (const juce::String& s);
}
