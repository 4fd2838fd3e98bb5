#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE is initialised once for the whole test binary; this thread is the message
// thread, so tests can deliver change broadcasts and async calls by pumping it.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    return RUN_ALL_TESTS();
}
