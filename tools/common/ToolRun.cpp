/*
 * Collects a tool's arguments and runs its work, mapping the two thrown error kinds onto the
 * shared exit codes.
 */
#include "tools/common/ToolRun.h"
#include <iostream>

namespace quondatools
{
    juce::StringArray argumentsOf (int argc, char* argv[])
    {
        juce::StringArray args;

        for (int i = 1; i < argc; ++i)
            args.add (juce::String::fromUTF8 (argv[i]));

        return args;
    }

    int runTool (const char* tool, const char* usage, const juce::StringArray& args, const std::function<int()>& work)
    {
        // Help is checked before any parsing, so it wins even next to invalid options.
        if (args.contains ("--help") || args.contains ("-h"))
        {
            std::cout << usage;
            return exitSuccess;
        }

        try
        {
            // Only UsageError and juce::Result are caught; anything else thrown leaves runTool.
            return work();
        }
        catch (const UsageError& e)
        {
            std::cerr << tool << ": " << e.message << "\n\n" << usage;
            return exitUsage;
        }
        catch (const juce::Result& failure)
        {
            std::cerr << tool << ": " << failure.getErrorMessage() << std::endl;
            return exitFailure;
        }
    }
}
