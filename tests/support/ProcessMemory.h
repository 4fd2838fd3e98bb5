#pragma once

#include <juce_core/juce_core.h>
#include <unistd.h>

namespace testsupport
{
    // The memory this process holds in RAM, in bytes (Linux: /proc/self/statm).
    inline juce::int64 residentBytes()
    {
        const auto fields = juce::StringArray::fromTokens (juce::File ("/proc/self/statm").loadFileAsString(), " ", {});
        return fields[1].getLargeIntValue() * (juce::int64) sysconf (_SC_PAGESIZE);
    }
}
