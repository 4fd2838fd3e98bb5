/*
 * Exercises tq::ChoiceButtons, a row of segmented toggle buttons that can drive a parameter. The
 * tests check how the row builds and lays out its buttons, and which button lights before and
 * after attach. They also check the parameter gestures a click produces, selection changes coming
 * from the host on any thread, and both single-choice and toggle modes. Clicks go through the
 * message queue, so helpers pump messages before each check.
 */
#include "ControlsFixture.h"

#include "kit/ChoiceButtons.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>
#include <thread>

using namespace controlstest;
using testsupport::pumpMessages;

namespace
{
    // Counts what a parameter hears: gesture begins and ends, and value changes.
    struct ParameterLog : juce::AudioProcessorParameter::Listener
    {
        // Registers itself on construction and unregisters in the destructor, so a log must not
        // outlive its parameter.
        explicit ParameterLog (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~ParameterLog() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float) override { ++values; }
        // One counter per direction, so a test can check that begins and ends pair up.
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

        juce::AudioProcessorParameter& parameter;
        int begins = 0, ends = 0, values = 0;
    };

    void click (juce::Button& b)
    {
        // JUCE's triggerClick posts the click as a message, so the queue is pumped before the
        // result is checked.
        b.triggerClick();
        pumpMessages();
    }

    // Snapshot of every button's toggle state in order, for comparing the whole row at once.
    std::vector<bool> lit (tq::ChoiceButtons& row)
    {
        std::vector<bool> on;
        for (int i = 0; i < row.getNumButtons(); ++i)
            on.push_back (row.getButton (i).getToggleState());
        return on;
    }

    struct ChoiceChange { int index; bool state; };
}

TEST (ChoiceButtons, ButtonsAreSegmentsWithConnectedInnerEdges)
{
    using B = juce::Button;
    struct Case { juce::StringArray choices; std::vector<int> edges; };
    // Inner edges join neighbours: the first button connects on its right, the last on its left,
    // and middle ones on both sides. A lone button has no connected edges.
    const Case cases[] {
        { {}, {} },
        { { "Only" }, { 0 } },
        { { "Warp", "Vinyl" }, { B::ConnectedOnRight, B::ConnectedOnLeft } },
        { { "0", "1", "2", "3" }, { B::ConnectedOnRight, B::ConnectedOnLeft | B::ConnectedOnRight,
                                     B::ConnectedOnLeft | B::ConnectedOnRight, B::ConnectedOnLeft } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.choices.joinIntoString (","));
        tq::ChoiceButtons row (c.choices, false);
        ASSERT_EQ (row.getNumButtons(), c.choices.size());
        for (int i = 0; i < row.getNumButtons(); ++i)
        {
            auto& b = row.getButton (i);
            EXPECT_EQ (b.getButtonText(), c.choices[i]);
            EXPECT_EQ (b.getConnectedEdgeFlags(), c.edges[(size_t) i]);
            EXPECT_TRUE ((bool) b.getProperties()["tqCompactChoice"]);
            EXPECT_TRUE (b.getClickingTogglesState());
            EXPECT_TRUE (b.isVisible());
            EXPECT_EQ (b.getParentComponent(), &row);
        }
    }

    // With no choices only the index is stored.
    tq::ChoiceButtons empty ({}, false);
    // With no buttons the index cannot light anything, yet it is still returned as set.
    empty.setSelectedIndex (3);
    EXPECT_EQ (empty.getSelectedIndex(), 3);
}

TEST (ChoiceButtons, AnIntegerSplitCoversTheWidth)
{
    for (int n : { 1, 3, 5, 7 })
        for (int width : { 7, 100, 101, 333 })
        {
            SCOPED_TRACE (juce::String (n) + " in " + juce::String (width));
            juce::StringArray choices;
            for (int i = 0; i < n; ++i)
                choices.add (juce::String (i));
            tq::ChoiceButtons row (choices, false);
            row.setSize (width, 24);

            int x = 0;
            for (int i = 0; i < n; ++i)
            {
                const auto b = row.getButton (i).getBounds();
                EXPECT_EQ (b.getX(), x) << "no gap nor overlap before button " << i;
                // Button i starts at round(i * width / n). For 3 buttons in 100 that gives 0, 33
                // and 67, with widths 33, 34 and 33, so the row ends exactly at the full width.
                EXPECT_EQ (b.getX(), juce::roundToInt ((double) i * width / n));
                EXPECT_EQ (b.getY(), 0);
                EXPECT_EQ (b.getHeight(), 24);
                EXPECT_LT (std::abs (b.getWidth() - (double) width / n), 1.0);
                x = b.getRight();
            }
            EXPECT_EQ (x, width);
        }
}

TEST (ChoiceButtons, AFreshRowShowsItsFirstChoiceAndOnceAttachedTheParameters)
{
    VaryProcessor p;
    auto& mode = p.parameter ("mode");
    // The parameter holds the second choice before the row exists, showing that the row only takes
    // it up on attach.
    mode.setValueNotifyingHost (1.0f);   // Vinyl

    tq::ChoiceButtons row ({ "Warp", "Vinyl" }, false);
    // Before attach a row in single-choice mode lights its first choice and reports no parameter
    // value.
    EXPECT_EQ (lit (row), (std::vector<bool> { true, false }));
    EXPECT_FALSE (row.valueOf ("mode").has_value());

    row.attach (mode, {});
    EXPECT_EQ (lit (row), (std::vector<bool> { false, true }));
    EXPECT_EQ (row.getSelectedIndex(), 1);
    // Once attached, valueOf returns the selected value whatever id it is given.
    EXPECT_EQ (row.valueOf ("anything"), std::optional<double> (1.0));
    EXPECT_EQ (row.getProperties()["tqParameterID"].toString(), "mode");
    EXPECT_EQ (row.getProperties()["tqLayoutCell"].toString(), "mode") << "an empty cell id records the parameter id";

    tq::ChoiceButtons tagged ({ "Warp", "Vinyl" }, false);
    tagged.attach (mode, "global-mode");
    EXPECT_EQ (tagged.getProperties()["tqLayoutCell"].toString(), "global-mode");

    // An index outside the row lights nothing.
    row.setSelectedIndex (5);
    EXPECT_EQ (lit (row), (std::vector<bool> { false, false }));
}

TEST (ChoiceButtons, AChangedClickSendsOneGestureAndAReclickNone)
{
    VaryProcessor p;
    auto& mode = p.parameter ("mode");
    tq::ChoiceButtons row ({ "Warp", "Vinyl" }, false);
    row.attach (mode, {});
    std::vector<ChoiceChange> changes;
    row.onChange = [&] (int i, bool on) { changes.push_back ({ i, on }); };
    // Created after attach, so the log counts only what the clicks below cause.
    ParameterLog log (mode);

    // Changing the selection sends one begin, one value change and one end to the parameter, and
    // calls onChange once.
    click (row.getButton (1));
    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.values, 1);
    EXPECT_EQ (log.ends, 1);
    EXPECT_FLOAT_EQ (mode.getValue(), 1.0f);
    EXPECT_EQ (lit (row), (std::vector<bool> { false, true }));
    ASSERT_EQ (changes.size(), 1u);
    EXPECT_EQ (changes[0].index, 1);
    EXPECT_TRUE (changes[0].state);

    // The selected choice again: it relights and the parameter hears nothing (JUCE sends no
    // gesture for an unchanged value).
    click (row.getButton (1));
    EXPECT_EQ (log.begins, 1);
    EXPECT_EQ (log.values, 1);
    EXPECT_EQ (log.ends, 1);
    EXPECT_EQ (lit (row), (std::vector<bool> { false, true }));
    ASSERT_EQ (changes.size(), 2u);
    EXPECT_EQ (changes[1].index, 1);
    EXPECT_TRUE (changes[1].state);

    click (row.getButton (0));
    EXPECT_EQ (log.begins, 2);
    EXPECT_EQ (log.ends, 2);
    EXPECT_FLOAT_EQ (mode.getValue(), 0.0f);
    EXPECT_EQ (lit (row), (std::vector<bool> { true, false }));
}

TEST (ChoiceButtons, AHostChangeMovesTheSelectionWithoutOnChange)
{
    VaryProcessor p;
    auto& mode = p.parameter ("mode");
    tq::ChoiceButtons row ({ "Warp", "Vinyl" }, false);
    row.attach (mode, {});
    int changes = 0;
    row.onChange = [&] (int, bool) { ++changes; };

    // A change made from the parameter side moves the lit button but never reaches onChange.
    mode.setValueNotifyingHost (1.0f);
    EXPECT_EQ (lit (row), (std::vector<bool> { false, true }));

    // From another thread (a host's automation): delivered on the message thread.
    std::thread host ([&] { mode.setValueNotifyingHost (0.0f); });
    host.join();
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return row.getSelectedIndex() == 0; }, 2000));
    EXPECT_EQ (lit (row), (std::vector<bool> { true, false }));
    EXPECT_EQ (changes, 0);
}

TEST (ChoiceButtons, WithoutAParameterAClickOnlySelectsAndReports)
{
    tq::ChoiceButtons row ({ "Gate", "Next", "End", "Loop" }, false);
    std::vector<ChoiceChange> changes;
    row.onChange = [&] (int i, bool on) { changes.push_back ({ i, on }); };
    // Without a parameter, a click only updates the selection and calls onChange.
    click (row.getButton (2));
    EXPECT_EQ (row.getSelectedIndex(), 2);
    EXPECT_EQ (lit (row), (std::vector<bool> { false, false, true, false }));
    ASSERT_EQ (changes.size(), 1u);
    EXPECT_EQ (changes[0].index, 2);
}

TEST (ChoiceButtons, InToggleModeSeveralButtonsCanBeOn)
{
    // Toggle mode starts with nothing lit, and each click flips only its own button.
    tq::ChoiceButtons row ({ "A", "B", "C" }, true);
    EXPECT_EQ (lit (row), (std::vector<bool> { false, false, false })) << "a toggle row selects nothing at first";
    std::vector<ChoiceChange> changes;
    row.onChange = [&] (int i, bool on) { changes.push_back ({ i, on }); };

    click (row.getButton (0));
    click (row.getButton (2));
    EXPECT_EQ (lit (row), (std::vector<bool> { true, false, true }));
    click (row.getButton (0));
    EXPECT_EQ (lit (row), (std::vector<bool> { false, false, true }));

    ASSERT_EQ (changes.size(), 3u);
    EXPECT_EQ (changes[0].index, 0);
    EXPECT_TRUE (changes[0].state);
    EXPECT_EQ (changes[1].index, 2);
    EXPECT_TRUE (changes[1].state);
    EXPECT_EQ (changes[2].index, 0);
    // The third report is a button turning off, which only toggle mode produces.
    EXPECT_FALSE (changes[2].state);
    EXPECT_TRUE (row.isToggleMode());
}
