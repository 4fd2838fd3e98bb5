#pragma once

#include "PluginHost.h"
#include "tools/common/Arguments.h"

// What more than one of quonda-host's commands does.
namespace quondahost
{
    // Loads the bundle at `bundlePath` (from the current folder), prepared for the rate and
    // block size; throws the failure.
    LoadedPlugin load (juce::VST3PluginFormat& format, const juce::String& bundlePath, double rate, int block);

    // A whole file's bytes, or a thrown "cannot read" failure.
    juce::MemoryBlock readFile (const juce::File& file);

    // Replaces a file with the bytes, or throws "cannot write".
    void writeFile (const juce::File& file, const juce::MemoryBlock& data);

    // The slice count of --grid, checked with --sample and --state-in: the plug-in's state
    // comes from one of them.
    int sampleGrid (const quondatools::Arguments& options);
}
