#pragma once

#include "host/HostFixture.h"
#include "tools/quonda-host/XDisplay.h"

// The tests that need an X server (test.sh runs them under xvfb-run). Without a display
// they fail, they never skip: a display test that passes without one has tested nothing.
namespace displaytest
{
    class DisplayTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const auto opened = screen.open();
            ASSERT_TRUE (opened.wasOk()) << opened.getErrorMessage()
                                         << " (run under xvfb-run -a -s \"-screen 0 2560x1800x24\")";
        }

        quondahost::XScreenReader screen;
    };
}
