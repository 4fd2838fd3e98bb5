#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quondahost
{
    // Loads and analyses a sample file with the project's own session code, exactly as a
    // file dropped on the plug-in is, cuts its loop region into `grid` equal slices, and
    // writes the plug-in's stored state for it: a "LORVEX" block with that "SESSION" (the
    // plug-in re-opens the file from the stored path). `summary` describes the session as
    // JSON: file, rate, tempo, bars, loop region, slice count and slices (loop-relative).
    juce::Result makeSampleState (const juce::File& sample, int grid, juce::MemoryBlock& state, juce::var& summary);
}
