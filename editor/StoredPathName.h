#pragma once

#include <juce_core/juce_core.h>

namespace lorvex
{
    // The file name of a path as the session stores it: the text after its last '/' or
    // '\'. A project saved on another computer can hold a path that is not absolute here
    // (a Windows path on Linux), which juce::File would neither accept nor split.
    inline juce::String fileNameOfStoredPath (const juce::String& path)
    {
        const int cut = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
        return path.substring (cut + 1);
    }
}
