#pragma once

#include "tools/common/Arguments.h"
#include "tools/common/ToolRun.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

// quonda-host's commands, one file each. A command gets the bundle path and its own options
// (read by its rules), prints its JSON and returns the exit code; it throws a
// quondatools::UsageError for a bad option and a failed juce::Result for failed work.
namespace quondahost
{
    struct Command
    {
        const char* name;
        quondatools::ArgumentRules rules;   // the options after "COMMAND BUNDLE"
        int (*run) (juce::VST3PluginFormat&, const juce::String& bundle, const quondatools::Arguments&);
    };

    // The dispatch table: info, render, state, screenshot.
    const std::vector<Command>& commands();

    int info (juce::VST3PluginFormat&, const juce::String& bundle, const quondatools::Arguments&);
    int render (juce::VST3PluginFormat&, const juce::String& bundle, const quondatools::Arguments&);
    int state (juce::VST3PluginFormat&, const juce::String& bundle, const quondatools::Arguments&);
    int screenshot (juce::VST3PluginFormat&, const juce::String& bundle, const quondatools::Arguments&);
}
