#pragma once

#include <juce_core/juce_core.h>
#include <functional>

namespace quondatools
{
    // Every tool exits alike: 0 when the work is done, 1 when the work fails (an unreadable
    // file, a failed render, no display), 2 when the command line is wrong.
    enum ExitCode
    {
        exitSuccess = 0,
        exitFailure = 1,
        exitUsage = 2
    };

    // A wrong command line: an unknown option, a missing or bad value.
    struct UsageError
    {
        juce::String message;
    };

    // Runs a tool's work: a thrown UsageError prints "TOOL: reason" and the usage on stderr and
    // exits 2; a thrown failed juce::Result prints "TOOL: reason" and exits 1. "--help" or
    // "-h" anywhere prints the usage on stdout and exits 0.
    int runTool (const char* tool, const char* usage, const juce::StringArray& args,
                 const std::function<int()>& work);

    // The arguments after the program's name, as UTF-8.
    juce::StringArray argumentsOf (int argc, char* argv[]);

    // Throws the failure of a work step (exit 1).
    inline void check (const juce::Result& result)
    {
        if (result.failed())
            throw result;
    }
}
