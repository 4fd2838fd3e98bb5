/*
 * Sends mouse motion and left-button events through the X server's XTest extension on a connection
 * of its own, opened by `open` and closed by the destructor. `moveTo`, `press` and `release` need
 * a successful `open` first. Each one flushes, so the event reaches the server at once instead of
 * waiting in Xlib's output buffer.
 */
#include "FakePointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace displaytest
{
    namespace
    {
        ::Display* asDisplay (void* d) { return static_cast<::Display*> (d); }
    }

    FakePointer::~FakePointer()
    {
        if (display != nullptr)
            XCloseDisplay (asDisplay (display));
    }

    juce::Result FakePointer::open()
    {
        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return juce::Result::fail ("no X display for the pointer");

        int event = 0, error = 0, major = 0, minor = 0;
        // A display without XTest would take the fake events nowhere, so `open` fails here.
        if (! XTestQueryExtension (asDisplay (display), &event, &error, &major, &minor))
            return juce::Result::fail ("the X server has no XTest extension");

        return juce::Result::ok();
    }

    void FakePointer::moveTo (int x, int y)
    {
        XTestFakeMotionEvent (asDisplay (display), DefaultScreen (asDisplay (display)), x, y, CurrentTime);
        XFlush (asDisplay (display));
    }

    void FakePointer::press()
    {
        // Button 1 pressed (True); `release` sends the same button with False.
        XTestFakeButtonEvent (asDisplay (display), 1, True, CurrentTime);
        XFlush (asDisplay (display));
    }

    void FakePointer::release()
    {
        XTestFakeButtonEvent (asDisplay (display), 1, False, CurrentTime);
        XFlush (asDisplay (display));
    }
}
