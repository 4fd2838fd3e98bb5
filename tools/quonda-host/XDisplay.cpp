/*
 * Wraps the Xlib calls the host needs: a one-time setup of thread support and error handling, a
 * counter of ignored X errors, and a reader that copies a window's pixels off the X server into a
 * JUCE RGB image. XScreenReader keeps its own display connection, opened from DISPLAY and closed
 * in its destructor. Before calling XGetImage, read checks that the window is viewable and wholly
 * on its screen, then converts each pixel through per-channel masks.
 */
#include "XDisplay.h"
#include <atomic>
#include <cstdlib>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quondahost
{
    namespace
    {
        // A relaxed atomic suffices: it is only a count, read back by xErrorCount, and no other
        // data is ordered by it.
        std::atomic<int> errorsSeen { 0 };

        int countAndIgnore (::Display*, XErrorEvent*)
        {
            errorsSeen.fetch_add (1, std::memory_order_relaxed);
            // Returning, instead of exiting as Xlib's default handler does, lets the process carry
            // on after the error.
            return 0;
        }

        // One colour channel of a pixel value, by its mask, as 0..255.
        struct Channel
        {
            explicit Channel (unsigned long maskIn) : mask (maskIn)
            {
                // The shift counts the mask's trailing zero bits, and top is the mask shifted
                // down: 0xff0000 gives shift 16 and top 255, and the 5-bit mask 0xf800 gives shift
                // 11 and top 31. An all-zero mask leaves top at 0.
                while (mask != 0 && ((mask >> shift) & 1u) == 0)
                    ++shift;

                top = mask >> shift;
            }

            juce::uint8 of (unsigned long pixel) const
            {
                // Scales the field to 0..255: with top 31, a value of 31 gives 255 and 16 gives 16
                // * 255 / 31 = 131. A zero top yields 0 instead of dividing by zero.
                return top == 0 ? 0 : (juce::uint8) (((pixel & mask) >> shift) * 255u / top);
            }

            unsigned long mask;
            int shift = 0;
            unsigned long top = 0;
        };

        juce::Image toImage (XImage& source)
        {
            juce::Image image (juce::Image::RGB, source.width, source.height, false);
            juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
            const Channel red (source.red_mask), green (source.green_mask), blue (source.blue_mask);

            // 32-bit pixels in this machine's byte order are read straight; anything else
            // through Xlib.
            const bool direct = source.bits_per_pixel == 32
                                 && (source.byte_order == LSBFirst) != juce::ByteOrder::isBigEndian();

            for (int y = 0; y < source.height; ++y)
            {
                // Rows are stepped by bytes_per_line rather than width times four, since X may pad
                // each row.
                const auto* row = reinterpret_cast<const juce::uint32*> (source.data + (size_t) y * (size_t) source.bytes_per_line);

                for (int x = 0; x < source.width; ++x)
                {
                    const auto pixel = direct ? (unsigned long) row[x] : XGetPixel (&source, x, y);
                    reinterpret_cast<juce::PixelRGB*> (out.getPixelPointer (x, y))
                        ->setARGB (255, red.of (pixel), green.of (pixel), blue.of (pixel));
                }
            }

            return image;
        }
    }

    void prepareXlib (XErrorHandling handling)
    {
        // C++ initialises a function-local static only once, even with concurrent callers, which
        // is what lets the first call decide.
        static const bool prepared = [handling]
        {
            // Xlib needs XInitThreads before any other Xlib call for its thread support to take
            // effect.
            XInitThreads();

            if (handling == XErrorHandling::countAndIgnore)
                XSetErrorHandler (countAndIgnore);

            return true;
        }();

        juce::ignoreUnused (prepared);
    }

    int xErrorCount()
    {
        return errorsSeen.load (std::memory_order_relaxed);
    }

    XScreenReader::~XScreenReader()
    {
        if (display != nullptr)
            XCloseDisplay (static_cast<::Display*> (display));
    }

    juce::Result XScreenReader::open()
    {
        const auto* name = std::getenv ("DISPLAY");

        // An empty DISPLAY is treated the same as an unset one.
        if (name == nullptr || *name == 0)
            return juce::Result::fail ("no X display: DISPLAY is not set");

        display = XOpenDisplay (name);

        if (display == nullptr)
            return juce::Result::fail ("no X display: cannot open \"" + juce::String::fromUTF8 (name) + "\"");

        return juce::Result::ok();
    }

    juce::Result XScreenReader::read (unsigned long window, juce::Image& picture)
    {
        auto* d = static_cast<::Display*> (display);

        if (d == nullptr || window == 0)
            return juce::Result::fail ("no window to read");

        XWindowAttributes attributes {};

        if (XGetWindowAttributes (d, window, &attributes) == 0 || attributes.map_state != IsViewable)
            return juce::Result::fail ("the window is not shown");

        int x = 0, y = 0;
        ::Window child = 0;
        // Translating the window's origin into root coordinates gives its place on the screen; the
        // call requires the child argument, but it goes unused.
        XTranslateCoordinates (d, window, attributes.root, 0, 0, &x, &y, &child);
        const auto screenWidth = WidthOfScreen (attributes.screen), screenHeight = HeightOfScreen (attributes.screen);

        // For example, an 800 x 600 window at 1200, 0 on a 1920 x 1080 screen fails, because 1200
        // + 800 > 1920.
        if (x < 0 || y < 0 || x + attributes.width > screenWidth || y + attributes.height > screenHeight)
            return juce::Result::fail ("the window (" + juce::String (attributes.width) + " x " + juce::String (attributes.height)
                                       + " at " + juce::String (x) + ", " + juce::String (y) + ") does not fit on the X screen ("
                                       + juce::String (screenWidth) + " x " + juce::String (screenHeight) + ")");

        auto* image = XGetImage (d, window, 0, 0, (unsigned int) attributes.width, (unsigned int) attributes.height,
                                 AllPlanes, ZPixmap);

        if (image == nullptr)
            return juce::Result::fail ("the X server gave no pixels for the window");

        // toImage writes into a new juce::Image, so the XImage can be destroyed right away.
        picture = toImage (*image);
        XDestroyImage (image);
        return juce::Result::ok();
    }
}
