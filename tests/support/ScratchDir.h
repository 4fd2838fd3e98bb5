#pragma once

#include <juce_core/juce_core.h>

namespace testsupport
{
    // A folder of its own for one test, deleted with the object. The name is unique, since
    // ctest runs the cases of a suite in parallel processes.
    struct ScratchDir
    {
        explicit ScratchDir (const juce::String& prefix)
            : dir (juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (prefix + juce::Uuid().toString()))
        {
            dir.createDirectory();
        }
        ~ScratchDir() { dir.deleteRecursively(); }

        ScratchDir (const ScratchDir&) = delete;
        ScratchDir& operator= (const ScratchDir&) = delete;

        juce::File file (const juce::String& name) const { return dir.getChildFile (name); }

        juce::File dir;
    };
}
