// X errors while a plug-in is hosted: Xlib's default handler would end the process.

#include "DisplayFixture.h"
#include "editor/WindowManagerAtoms.h"

#include <X11/Xlib.h>

using namespace hosttest;
using DisplayXErrors = displaytest::DisplayTest;

TEST_F (DisplayXErrors, AnXErrorIsCountedAndTheProcessGoesOn)
{
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);

    const auto before = quondahost::xErrorCount();
    auto* name = XGetAtomName (display, (Atom) 0x1fffffff);     // no such atom: BadAtom
    XSync (display, False);

    EXPECT_EQ (name, nullptr);
    EXPECT_EQ (quondahost::xErrorCount(), before + 1);
    XCloseDisplay (display);
}

// test.sh's X server has no window manager, so no client has made the window-manager atoms
// when the bundle loads (the server forgets them whenever its last client leaves, as it does
// between tests). A host that keeps Xlib's default handler must survive opening, painting
// and closing the window; one that counts the errors must count none.
TEST_F (DisplayXErrors, TheWindowOpensPaintsAndClosesWithoutAnXErrorOnAServerWithoutAWindowManager)
{
    ScratchDir scratch;
    const auto png = scratch.file ("shot.png");

    struct Row { const char* handling; juce::StringArray extra; };
    const Row rows[] = {
        { "counting and ignoring", {} },
        { "Xlib's fatal default", { "--fatal-x-errors" } },
    };

    for (const auto& row : rows)
    {
        juce::StringArray args { "screenshot", bundle().getFullPathName(), "--out", png.getFullPathName() };
        args.addArray (row.extra);
        png.deleteFile();

        const auto run = runHost (args);
        ASSERT_TRUE (run.finished) << row.handling;

        if (run.exitCode != 0)
        {
            // Xlib's report of the error that ended it goes to stderr.
            ADD_FAILURE() << "quonda-host exited with " << run.exitCode << " under the " << row.handling << " handler:\n"
                          << runHost (args, true).output;
            continue;
        }

        juce::var json;
        ASSERT_TRUE (juce::JSON::parse (run.output, json).wasOk()) << run.output;
        EXPECT_EQ ((int) json["xErrors"], 0) << row.handling;
        EXPECT_GT ((int) json["colours"], 1) << row.handling << ": the window painted";
        EXPECT_TRUE (juce::ImageFileFormat::loadFrom (png).isValid()) << row.handling;
    }

    // Made by the plug-in in the other process, and kept by the server while this fixture
    // stays connected.
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);

    for (int i = 0; i < WindowManagerAtoms::numNames; ++i)
        EXPECT_NE (XInternAtom (display, WindowManagerAtoms::names[i], True), (Atom) None) << WindowManagerAtoms::names[i];

    XCloseDisplay (display);
}
