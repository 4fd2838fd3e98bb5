#pragma once

#include <juce_events/juce_events.h>

namespace lorvex
{
    // True on JUCE's message thread, and when there is no message manager at all (nothing
    // else could run the message thread's work then).
    inline bool isMessageThread()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm == nullptr || mm->isThisTheMessageThread();
    }
}
