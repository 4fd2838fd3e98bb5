#pragma once

#include "host/HostFixture.h"
#include "tools/quonda-host/XDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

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

    // What `quonda-host screenshot` printed and the picture it wrote.
    struct Shot
    {
        juce::var json;
        juce::Image picture;
    };

    // `quonda-host screenshot` of the built bundle into `png`, with more arguments.
    inline Shot screenshot (const juce::File& png, juce::StringArray extra)
    {
        juce::StringArray args { "screenshot", hosttest::bundle().getFullPathName(), "--out", png.getFullPathName() };
        args.addArray (extra);

        Shot shot;
        shot.json = hosttest::runJson (args);
        shot.picture = juce::ImageFileFormat::loadFrom (png);
        return shot;
    }

    // The project's drum loop, written by make-demo-loop.
    inline juce::File makeDemoLoop (const hosttest::ScratchDir& scratch)
    {
        const auto loop = scratch.file ("loop.wav");
        juce::ChildProcess maker;
        EXPECT_TRUE (maker.start (juce::StringArray { hosttest::buildDir().getChildFile ("bin/make-demo-loop").getFullPathName(),
                                                      loop.getFullPathName() }));
        EXPECT_TRUE (maker.waitForProcessToFinish (60000));
        EXPECT_EQ (maker.getExitCode(), 0u);
        return loop;
    }
}
