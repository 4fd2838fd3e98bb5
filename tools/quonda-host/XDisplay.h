#pragma once

#include <juce_graphics/juce_graphics.h>

// What a host needs of Xlib itself, next to JUCE's own X code: the plug-in's copy of JUCE
// talks to the same X server from the same process, and both leave Xlib's process-wide
// settings alone when they are not a standalone application.
namespace quondahost
{
    enum class XErrorHandling
    {
        countAndIgnore,     // as many DAWs do: a harmless error (a BadAtom, say) costs nothing
        fatal               // Xlib's default handler, as other hosts keep: it prints the error
                            // and ends the process with exit code 1
    };

    // Switches on Xlib's thread support and, to count and ignore X errors, installs an error
    // handler of its own; `fatal` leaves Xlib's default handler in place. Call before anything
    // opens a display; the first call decides, calling it again does nothing.
    void prepareXlib (XErrorHandling = XErrorHandling::countAndIgnore);

    // X errors seen, and ignored, since prepareXlib. Stays 0 with the fatal handler, where
    // a process that is still running has met none.
    int xErrorCount();

    // A connection of its own to the X server named by DISPLAY, to read back what the
    // server shows: a plug-in draws into its own child window with its own copy of JUCE,
    // so the host's components know nothing of its pixels.
    class XScreenReader
    {
    public:
        XScreenReader() = default;
        ~XScreenReader();

        // Fails, with the reason, when DISPLAY is not set or its server cannot be reached.
        juce::Result open();

        // The pixels of a top-level window and everything inside it, as an RGB image.
        // Fails when the window is not mapped or does not lie wholly on its screen (where
        // the server has no pixels to give).
        juce::Result read (unsigned long window, juce::Image& picture);

    private:
        void* display = nullptr;    // ::Display*, so that Xlib's macros stay out of JUCE code

        JUCE_DECLARE_NON_COPYABLE (XScreenReader)
    };
}
