#pragma once

#include <juce_core/juce_core.h>

namespace displaytest
{
    // The mouse as the X server's test extension (XTest) moves and presses it: events that
    // reach whichever window lies under the pointer, the plug-in's own embedded window
    // included, exactly as a user's hand would. Its own connection to DISPLAY.
    class FakePointer
    {
    public:
        FakePointer() = default;
        ~FakePointer();

        // Fails, with the reason, without a display or without the extension.
        juce::Result open();

        void moveTo (int screenX, int screenY);
        void press();       // the left button
        void release();

    private:
        void* display = nullptr;    // ::Display*, so that Xlib's macros stay out of JUCE code

        JUCE_DECLARE_NON_COPYABLE (FakePointer)
    };
}
