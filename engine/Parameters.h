#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace lorvex
{
    // Ids of the five host parameters, in host order. Plain literals, so that code on the
    // audio thread can name a parameter without building a juce::String.
    namespace paramIds
    {
        inline constexpr const char* gain  = "gain";
        inline constexpr const char* pitch = "pitch";
        inline constexpr const char* fine  = "fine";
        inline constexpr const char* mode  = "mode";
        inline constexpr const char* sync  = "sync";
    }

    // Every parameter id is registered with version hint 1.
    inline constexpr int parameterVersionHint = 1;

    // "gain" (Master, dB), "pitch" (st), "fine" (ct), "mode" (Warp / Vinyl) and "sync".
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
}
