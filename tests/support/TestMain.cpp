#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <cstdlib>
#include <iostream>

namespace
{
    // Where JUCE's assertions are compiled in (the sanitizer tree), a failed jassert or
    // JUCE_ASSERT_MESSAGE_THREAD is logged through juce::Logger: it fails the test that ran
    // into it, on whichever thread, and aborts when no test is running (static teardown,
    // where JUCE's leak detectors report).
    struct AssertionLogger : juce::Logger
    {
        void logMessage (const juce::String& message) override
        {
            if (! message.startsWith ("JUCE Assertion failure"))
            {
                std::cerr << message << std::endl;
                return;
            }
            if (testing::UnitTest::GetInstance()->current_test_info() != nullptr)
            {
                ADD_FAILURE() << message;
                return;
            }
            std::cerr << message << " (outside any test)" << std::endl;
            std::abort();
        }
    };
}

// JUCE is initialised once for the whole test binary; this thread is the message
// thread, so tests can deliver change broadcasts and async calls by pumping it.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // Never deleted: assertions may still be logged while statics are destroyed.
    juce::Logger::setCurrentLogger (new AssertionLogger());
    juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    return RUN_ALL_TESTS();
}
