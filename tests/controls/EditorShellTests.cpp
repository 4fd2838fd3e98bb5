/*
 * Checks the editor shell: the resize limits and aspect it takes from a solved layout before
 * initialisation, the size and help bar that initialisation sets up, and the help text of a dice
 * button. BareShell needs only a layout and leaves initialisation to the test; the last test uses
 * the rig's shell, which initialises itself.
 */
#include "ShellTestRig.h"
#include "support/TestSignals.h"
#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

using namespace shelltest;

namespace
{
    struct BareShell : tq::EditorShell
    {
        BareShell (juce::AudioProcessor& p, tq::layout::Result r) : tq::EditorShell (p, std::move (r)) {}
        void start() { initialiseShell(); }
        tq::HelpBar& bar() { return helpBar; }
    };
}

TEST (EditorShell, ResizeLimitsAndFixedAspectFromTheLayout)
{
    fixtures::TestProcessor processor;
    BareShell shell (processor, lorvex::buildInstrumentLayout());
    // The constrainer already exists before initialiseShell has run.
    auto* c = shell.getConstrainer();
    ASSERT_NE (c, nullptr);
    // 538 × 418 and 2240 × 1740 are 0.6 and 2.5 times the layout's 896 × 696, rounded.
    EXPECT_EQ (c->getMinimumWidth(), 538);
    EXPECT_EQ (c->getMinimumHeight(), 418);
    EXPECT_EQ (c->getMaximumWidth(), 2240);
    EXPECT_EQ (c->getMaximumHeight(), 1740);
    EXPECT_DOUBLE_EQ (c->getFixedAspectRatio(), 896.0 / 696.0);
    EXPECT_TRUE (shell.isResizable());

    // A host's resize request is held to the aspect and the limits.
    struct Request { juce::Rectangle<int> asked; int expectedWidth; };
    // Within the limits the width is kept, 5000 clamps to the maximum and 100 to the minimum; the
    // height follows the aspect, so 1792 gives about 1392.
    for (auto r : { Request { { 0, 0, 1792, 1000 }, 1792 }, Request { { 0, 0, 5000, 5000 }, 2240 },
                    Request { { 0, 0, 100, 100 }, 538 } })
    {
        c->setBoundsForComponent (&shell, r.asked, false, false, true, true);
        EXPECT_NEAR (shell.getWidth(), r.expectedWidth, 1) << r.asked.toString();
        EXPECT_NEAR ((double) shell.getWidth() / shell.getHeight(), 896.0 / 696.0, 0.004) << r.asked.toString();
        EXPECT_GE (shell.getHeight(), 418);
        EXPECT_LE (shell.getHeight(), 1740);
    }
}

TEST (EditorShell, InitialiseSizesToTheLayoutKeepingThePosition)
{
    fixtures::TestProcessor processor;
    BareShell shell (processor, lorvex::buildInstrumentLayout());
    // Set before start so the test can see that initialisation resizes without moving.
    shell.setTopLeftPosition (30, 40);
    shell.start();
    EXPECT_EQ (shell.getBounds(), juce::Rectangle<int> (30, 40, 896, 696));
    EXPECT_EQ (shell.layout().width, 896);
    EXPECT_EQ (shell.layout().cells.size(), lorvex::buildInstrumentLayout().cells.size());

    // The help bar is a visible child that lets clicks through.
    EXPECT_EQ (shell.bar().getParentComponent(), &shell);
    EXPECT_TRUE (shell.bar().isVisible());
    bool self = true, children = true;
    shell.bar().getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
    EXPECT_FLOAT_EQ (shell.bar().scale, 1.0f);
}

TEST (EditorShell, HelpBarOfTheShellDescribesItsControls)
{
    Processor processor;
    Shell shell (processor);
    auto* diceButton = shell.buttonFor ("voice$dice");
    ASSERT_NE (diceButton, nullptr);
    // Replacing hoveredComponent picks the hovered control without a mouse, and update reads it at
    // once.
    shell.bar().hoveredComponent = [diceButton] { return diceButton; };
    shell.bar().update();
    EXPECT_EQ (shell.bar().shownName(), "Random Voice");
    EXPECT_EQ (shell.bar().shownHelp(), tq::EditorShell::diceTooltip);
}
