#include "editor/WindowManagerAtoms.h"
#include <cstdlib>
#include <mutex>

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace WindowManagerAtoms
{
    // The names that juce::XWindowSystemUtilities::Atoms reads with only-if-exists. The atoms
    // JUCE looks up afresh on each use (_MOTIF_WM_HINTS, _NET_WORKAREA and the like) are left
    // to a window manager: JUCE skips those that are missing, and would read properties of the
    // root window that nobody has set if they existed.
    const char* const names[] = {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
        "WM_CHANGE_STATE", "WM_STATE",
        "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
    };

    const int numNames = (int) (sizeof (names) / sizeof (names[0]));

    namespace
    {
        // libX11 is opened at run time, as JUCE opens it, so that the bundle still loads
        // where there is no X at all.
        class Connection
        {
        public:
            void open()
            {
                library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

                if (library == nullptr)
                    return;

                auto* openDisplay = reinterpret_cast<decltype (&XOpenDisplay)> (dlsym (library, "XOpenDisplay"));
                auto* internAtoms = reinterpret_cast<decltype (&XInternAtoms)> (dlsym (library, "XInternAtoms"));
                closeDisplay = reinterpret_cast<decltype (&XCloseDisplay)> (dlsym (library, "XCloseDisplay"));

                if (openDisplay == nullptr || internAtoms == nullptr || closeDisplay == nullptr)
                    return;

                const auto* name = std::getenv ("DISPLAY");
                display = openDisplay (name != nullptr && *name != 0 ? name : ":0.0");

                if (display == nullptr)
                    return;

                // One round trip; only_if_exists False makes the missing ones.
                Atom atoms[sizeof (names) / sizeof (names[0])] {};
                internAtoms (display, const_cast<char**> (names), numNames, False, atoms);
            }

            ~Connection()
            {
                if (display != nullptr)
                    closeDisplay (display);

                if (library != nullptr)
                    dlclose (library);
            }

        private:
            void* library = nullptr;
            Display* display = nullptr;
            decltype (&XCloseDisplay) closeDisplay = nullptr;
        };
    }

    void createOnServer()
    {
        static Connection connection;
        static std::once_flag opened;
        std::call_once (opened, [] { connection.open(); });
    }
}
