// X errors while a plug-in is hosted: Xlib's default handler would end the process.

#include "DisplayFixture.h"

#include <X11/Xlib.h>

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
