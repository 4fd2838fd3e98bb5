/*
 * Tests the per-section dice buttons the shell builds from its layout: which sections get a
 * button, which parameters a section collects from tagged controls, how overrides change a button,
 * and what a click does to the parameters. Clicks are either real asynchronous triggers followed
 * by a message pump or direct onClick calls. GestureLog records begin, value and end events per
 * parameter, so the tests can check that each change reaches the host as one gesture, and seeding
 * the shell's random generator makes click sequences repeatable.
 */
#include "ShellTestRig.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

using namespace shelltest;

namespace
{
    // getValue is the normalised 0..1 value, so the bounds and step limits below are in that
    // range.
    float normalised (juce::AudioProcessorParameter* p) { return p->getValue(); }
}

TEST (SectionDice, DefaultPredicateExcludesLevelParametersExactly)
{
    // Matching is exact and case-sensitive: only these five lowercase IDs are refused, while
    // capitalised, plural, prefixed and empty IDs pass.
    for (auto* id : { "output", "gain", "volume", "mix", "master" })
        EXPECT_FALSE (tq::SectionDice::defaultPredicate (id)) << id;
    for (auto* id : { "Gain", "gains", "pgain", "pitch", "" })
        EXPECT_TRUE (tq::SectionDice::defaultPredicate (id)) << id;
}

TEST (SectionDice, ButtonsOnlyForSectionsWithCollectableParameters)
{
    Processor processor;
    Shell shell (processor);
    const auto& buttons = shell.diceButtons().getButtons();
    // plain has dice turned off in the layout, so it gets no button even though tone is
    // collectable.
    ASSERT_EQ (buttons.size(), 2u);
    EXPECT_EQ (buttons[0].cellId, "voice$dice");
    EXPECT_EQ (buttons[1].cellId, "misc$dice");    // "Gain" differs from "gain" in case
    EXPECT_EQ (shell.buttonFor ("out$dice"), nullptr);     // only "gain"
    EXPECT_EQ (shell.buttonFor ("view$dice"), nullptr);    // nothing tagged

    auto* b = buttons[0].button.get();
    EXPECT_EQ (b->getName(), "voice$dice");
    EXPECT_EQ (b->glyph, tq::IconButton::dice);
    EXPECT_EQ (b->getParentComponent(), &shell);
    EXPECT_TRUE (b->isVisible());
    EXPECT_EQ (b->getProperties()["tqHelpName"].toString(), "Random Voice");
    EXPECT_EQ (b->getProperties()["tqHelpText"].toString(), tq::EditorShell::diceTooltip);

    // Placed into its cell by the subclass's resized.
    EXPECT_EQ (b->getBounds(), shell.layout().scaledBounds ("voice$dice", 1.0f));
    // Doubling the size makes the rig's resized place the buttons at scale 2.
    shell.setSize (shell.layout().width * 2, shell.layout().height * 2);
    EXPECT_EQ (b->getBounds(), shell.layout().scaledBounds ("voice$dice", 2.0f));
}

TEST (SectionDice, CollectWalksTheEditorInOrderAndSkipsHiddenControls)
{
    Processor processor;
    Shell shell (processor);
    const auto& dice = shell.diceButtons();
    // Order follows the controls in the editor, and pitch appears once although both the knob and
    // its readout carry it.
    EXPECT_EQ (dice.collect ("voice", false), juce::StringArray ({ "pitch", "mode", "sync", "fine" }));
    EXPECT_TRUE (dice.collect ("out", false).isEmpty());
    EXPECT_TRUE (dice.collect ("plain", false).contains ("tone"));
    EXPECT_TRUE (dice.collect ("nowhere", false).isEmpty());

    shell.fine.setVisible (false);
    // true drops hidden controls; false keeps them, as the next check shows.
    EXPECT_EQ (dice.collect ("voice", true), juce::StringArray ({ "pitch", "mode", "sync" }));
    EXPECT_EQ (dice.collect ("voice", false).size(), 4);
    shell.wrapper.setVisible (false);    // hides the knob inside it and its duplicate
    EXPECT_EQ (dice.collect ("voice", true), juce::StringArray ({ "mode", "sync" }));

    // A SectionDice never attached has no editor to walk, so every section collects nothing.
    tq::SectionDice unattached;
    EXPECT_TRUE (unattached.collect ("voice", false).isEmpty());
}

TEST (SectionDice, OverridesReplaceTooltipAndAction)
{
    Processor processor;
    int customClicks = 0;
    Shell shell (processor, [&] (Shell& s)
    {
        // Runs before initialiseShell, so the override is in place when the buttons are created.
        s.overrides()["view"] = { "Shuffle the view", [&] { ++customClicks; } };
    });
    auto* view = shell.buttonFor ("view$dice");
    ASSERT_NE (view, nullptr);    // an override always gets a button
    EXPECT_EQ (view->getProperties()["tqHelpText"].toString(), "Shuffle the view");
    view->triggerClick();
    // triggerClick posts the click asynchronously, so messages are pumped before counting.
    testsupport::pumpMessages();
    EXPECT_EQ (customClicks, 1);
}

TEST (SectionDice, ClickNudgesOnlyTheSectionsVisibleParametersAsGestures)
{
    Processor processor;
    Shell shell (processor);
    shell.dice().setSeed (20240611);
    shell.fine.setVisible (false);
    // Created after the shell, so nothing done during construction is recorded.
    GestureLog log (processor);

    const float gain = processor.gain->get(), tone = processor.tone->get(), fine = processor.fine->get();
    auto* button = shell.buttonFor ("voice$dice");
    ASSERT_NE (button, nullptr);

    // One real click through the button's asynchronous trigger.
    button->triggerClick();
    testsupport::pumpMessages();
    ASSERT_EQ (log.events[processor.pitch->getParameterIndex()], "bve");

    constexpr int clicks = 2000;
    int syncFlips = 0;
    for (int i = 1; i < clicks; ++i)
    {
        const float before = normalised (processor.pitch);
        const bool syncBefore = processor.sync->get();
        // Calling onClick directly is synchronous; with the triggered click this makes 2000
        // clicks.
        button->onClick();
        const float after = normalised (processor.pitch);
        // Each click moves pitch by at most 0.3 of its normalised range and keeps it within 0..1.
        EXPECT_LE (std::abs (after - before), 0.3f + 1e-6f);
        EXPECT_GE (after, 0.0f);
        EXPECT_LE (after, 1.0f);
        syncFlips += processor.sync->get() != syncBefore ? 1 : 0;
    }

    auto gestures = [&] (juce::AudioProcessorParameter* p)
    {
        const auto& e = log.events[p->getParameterIndex()];
        // Every change is one begin, one value, one end.
        EXPECT_EQ (e.size() % 3, 0u);
        for (size_t i = 0; i < e.size(); i += 3)
            EXPECT_EQ (e.substr (i, 3), "bve") << p->getName (20) << " at " << i;
        return (int) (e.size() / 3);
    };

    EXPECT_EQ (gestures (processor.pitch), clicks);                 // floats move on every click
    const int modeRedraws = gestures (processor.mode);
    // Mode is redrawn on about 30 % of clicks and sync on about 15 %, within the given tolerances.
    EXPECT_NEAR (modeRedraws / (double) clicks, 0.30, 0.035);
    const int syncGestures = gestures (processor.sync);
    EXPECT_NEAR (syncGestures / (double) clicks, 0.15, 0.03);
    // Each flip the loop counts had its own gesture, and at most one gesture, from the first
    // click, is not counted as a flip.
    EXPECT_GE (syncGestures, syncFlips);
    EXPECT_GE (syncFlips, syncGestures - 1);                          // each gesture is a flip (the first click is not counted)

    // Hidden and other sections' parameters are untouched.
    EXPECT_TRUE (log.events[processor.fine->getParameterIndex()].empty());
    EXPECT_TRUE (log.events[processor.gain->getParameterIndex()].empty());
    EXPECT_TRUE (log.events[processor.tone->getParameterIndex()].empty());
    EXPECT_EQ (processor.gain->get(), gain);
    EXPECT_EQ (processor.tone->get(), tone);
    EXPECT_EQ (processor.fine->get(), fine);
}

TEST (SectionDice, ChoiceRedrawsLandOnEveryIndex)
{
    Processor processor;
    Shell shell (processor);
    // At the 30 % redraw rate, 400 clicks give roughly 120 redraws, enough to reach all four
    // choices.
    shell.dice().setSeed (7);
    std::set<int> seen;
    for (int i = 0; i < 400; ++i)
    {
        shell.buttonFor ("voice$dice")->onClick();
        seen.insert (processor.mode->getIndex());
    }
    EXPECT_EQ (seen.size(), 4u);
}

TEST (SectionDice, OneSeedGivesOneSequence)
{
    auto run = [] (juce::int64 seed)
    {
        // A new processor and shell per run, so only the seed differs between runs.
        Processor processor;
        Shell shell (processor);
        shell.dice().setSeed (seed);
        std::vector<float> values;
        for (int i = 0; i < 50; ++i)
        {
            shell.buttonFor ("voice$dice")->onClick();
            values.push_back (normalised (processor.pitch));
            values.push_back ((float) processor.mode->getIndex());
            values.push_back (processor.sync->get() ? 1.0f : 0.0f);
        }
        return values;
    };
    EXPECT_EQ (run (99), run (99));
    EXPECT_NE (run (99), run (100));
}

TEST (SectionDice, ThePredicateAtClickTimeFilters)
{
    Processor processor;
    Shell shell (processor);
    GestureLog log (processor);
    // Set after the shell is built, yet clicks still honour it: the predicate is read when
    // clicking, not when buttons are made.
    shell.predicate() = [] (const juce::String& id) { return id != "pitch"; };
    for (int i = 0; i < 20; ++i)
        shell.buttonFor ("voice$dice")->onClick();
    EXPECT_TRUE (log.events[processor.pitch->getParameterIndex()].empty());
    EXPECT_FALSE (log.events[processor.mode->getParameterIndex()].empty());
}

TEST (SectionDice, AllControlsHiddenCallsNothing)
{
    Processor processor;
    Shell shell (processor);
    int calls = 0;
    // A second SectionDice with a counting callback, separate from the shell's own.
    tq::SectionDice dice;
    dice.attach (shell, shell.layout(), tq::SectionDice::defaultPredicate,
                 [&] (const juce::String&, const juce::StringArray&) { ++calls; }, {}, "tip");
    auto find = [&] (const char* cell)
    {
        for (auto& b : dice.getButtons())
            if (b.cellId == cell)
                return b.button.get();
        return (tq::IconButton*) nullptr;
    };
    ASSERT_NE (find ("misc$dice"), nullptr);
    find ("misc$dice")->onClick();
    EXPECT_EQ (calls, 1);
    // misc collects only upperGain, so hiding it leaves the click nothing to randomise and the
    // callback is skipped.
    shell.upperGain.setVisible (false);
    find ("misc$dice")->onClick();
    EXPECT_EQ (calls, 1);

    // Attaching again replaces the buttons.
    const auto before = shell.getNumChildComponents();
    dice.attach (shell, shell.layout(), {}, {}, {}, "tip");
    // With an empty predicate out gets a button too: three buttons replace the previous two, a net
    // gain of one child.
    EXPECT_EQ (shell.getNumChildComponents(), before + 1);   // "out" now collects "gain" too
    find ("out$dice")->onClick();                              // no randomise callback: nothing happens
}
