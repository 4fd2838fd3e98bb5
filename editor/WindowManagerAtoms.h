#pragma once

// JUCE's X11 code looks up the window-manager atoms of its windows only if they already
// exist, once, when it opens its display, and in a VST 3 plug-in that happens as soon as the
// host creates the first instance. Where no window manager has made them (a bare X session,
// a headless test server) JUCE later writes WM_PROTOCOLS and reads WM_STATE by atom 0, and a
// host that keeps Xlib's default error handler dies of the BadAtom. Creating the atoms when
// the bundle is loaded, before any of its code runs, gives JUCE real ones.
namespace WindowManagerAtoms
{
    // The atoms that JUCE looks up only if they exist when its display opens.
    extern const char* const names[];
    extern const int numNames;

    // Creates the atoms on the X server that JUCE's windows go to (DISPLAY, or ":0.0" as JUCE
    // falls back to), through a connection of the bundle's own. The connection stays open
    // until the bundle is unloaded: a server that loses its last client resets and forgets
    // every atom made since it started, and the host may not have connected yet. Does nothing
    // without libX11 or a server; calling it again does nothing.
    void createOnServer();
}
