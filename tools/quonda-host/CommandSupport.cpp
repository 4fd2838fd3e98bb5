/*
 * Helpers shared by quonda-host's commands: loading a bundle, reading and replacing whole files,
 * and checking the sample options against one another. Failures are thrown rather than returned,
 * either as a failed juce::Result or as a usage error.
 */
#include "CommandSupport.h"
#include "tools/common/ToolRun.h"

namespace quondahost
{
    LoadedPlugin load (juce::VST3PluginFormat& format, const juce::String& bundlePath, double rate, int block)
    {
        LoadedPlugin plugin;
        quondatools::check (loadPlugin (format, quondatools::Arguments::fileFrom (bundlePath), rate, block, plugin));
        return plugin;
    }

    juce::MemoryBlock readFile (const juce::File& file)
    {
        juce::FileInputStream in (file);

        // Both the existence test and the stream opening must succeed, so a directory or an
        // unopenable file gives the same failure.
        if (! file.existsAsFile() || ! in.openedOk())
            throw juce::Result::fail ("cannot read " + file.getFullPathName());

        juce::MemoryBlock data;
        in.readIntoMemoryBlock (data);
        return data;
    }

    void writeFile (const juce::File& file, const juce::MemoryBlock& data)
    {
        if (! file.replaceWithData (data.getData(), data.getSize()))
            throw juce::Result::fail ("cannot write " + file.getFullPathName());
    }

    int sampleGrid (const quondatools::Arguments& options)
    {
        // --grid is meaningful only with --sample, and --sample cannot be combined with
        // --state-in.
        if (options.has ("grid") && ! options.has ("sample"))
            throw quondatools::UsageError { "--grid needs --sample" };

        if (options.has ("sample") && options.has ("state-in"))
            throw quondatools::UsageError { "--sample and --state-in both give the plug-in its state: use one" };

        // --grid defaults to 16 and is held to the range 1 to 32.
        return options.wholeNumber ("grid", 16, 1, 32);
    }
}
