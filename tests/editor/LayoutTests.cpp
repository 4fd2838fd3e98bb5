#include "editor/EditorLayout.h"
#include "fixtures/InstrumentLayout.h"

#include <gtest/gtest.h>

namespace
{
    namespace L = tq::layout;

    template <typename T>
    juce::String rect (const T& r)
    {
        return "(" + juce::String (r.x) + ", " + juce::String (r.y) + ", " + juce::String (r.w) + ", " + juce::String (r.h) + ")";
    }

    template <typename T>
    bool sameRect (const T& a, const T& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

    // The first place where two solved layouts differ, described; empty when they are equal.
    juce::String firstDifference (const L::Result& a, const L::Result& b)
    {
        if (a.width != b.width || a.height != b.height)
            return "size " + juce::String (a.width) + " x " + juce::String (a.height) + " vs " + juce::String (b.width) + " x " + juce::String (b.height);
        if (a.warnings != b.warnings)
            return "warnings " + a.warnings.joinIntoString ("|") + " vs " + b.warnings.joinIntoString ("|");

        for (size_t i = 0; i < juce::jmax (a.cells.size(), b.cells.size()); ++i)
        {
            if (i >= a.cells.size() || i >= b.cells.size())
                return "cell " + (i < a.cells.size() ? a.cells[i].id : b.cells[i].id) + " only on one side";
            const auto& x = a.cells[i];
            const auto& y = b.cells[i];
            if (x.id != y.id || ! sameRect (x, y) || x.rowKind != y.rowKind || x.controlKind != y.controlKind
                || x.colourIndex != y.colourIndex)
                return "cell " + x.id + " " + rect (x) + " kinds " + juce::String (x.rowKind) + "/" + juce::String (x.controlKind)
                       + "/" + juce::String (x.colourIndex) + " vs " + y.id + " " + rect (y) + " kinds "
                       + juce::String (y.rowKind) + "/" + juce::String (y.controlKind) + "/" + juce::String (y.colourIndex);
        }

        for (size_t i = 0; i < juce::jmax (a.captions.size(), b.captions.size()); ++i)
        {
            if (i >= a.captions.size() || i >= b.captions.size())
                return "caption " + (i < a.captions.size() ? a.captions[i].text : b.captions[i].text) + " only on one side";
            const auto& x = a.captions[i];
            const auto& y = b.captions[i];
            if (x.text != y.text || ! sameRect (x, y))
                return "caption " + x.text + " " + rect (x) + " vs " + y.text + " " + rect (y);
        }

        for (size_t i = 0; i < juce::jmax (a.sections.size(), b.sections.size()); ++i)
        {
            if (i >= a.sections.size() || i >= b.sections.size())
                return "section " + (i < a.sections.size() ? a.sections[i].name : b.sections[i].name) + " only on one side";
            const auto& x = a.sections[i];
            const auto& y = b.sections[i];
            if (x.name != y.name || x.title != y.title || ! sameRect (x, y) || x.cellIds != y.cellIds || x.diceCell != y.diceCell)
                return "section " + x.name + " \"" + x.title + "\" " + rect (x) + " dice " + x.diceCell + " cells "
                       + x.cellIds.joinIntoString (",") + " vs " + y.name + " \"" + y.title + "\" " + rect (y) + " dice "
                       + y.diceCell + " cells " + y.cellIds.joinIntoString (",");
        }

        for (size_t i = 0; i < juce::jmax (a.columnHeaders.size(), b.columnHeaders.size()); ++i)
        {
            if (i >= a.columnHeaders.size() || i >= b.columnHeaders.size())
                return "column header only on one side";
            const auto& x = a.columnHeaders[i];
            const auto& y = b.columnHeaders[i];
            if (x.name != y.name || x.title != y.title || ! sameRect (x, y) || x.colourIndex != y.colourIndex || x.roundTab != y.roundTab)
                return "column header " + x.name + " vs " + y.name;
        }
        return {};
    }
}

TEST (EditorLayout, EqualsTheInstrumentDescriptionCellForCell)
{
    const auto r = lorvex::buildInstrumentLayout();
    EXPECT_EQ (r.width, 896);
    EXPECT_EQ (r.height, 696);
    EXPECT_TRUE (r.warnings.isEmpty()) << r.warnings.joinIntoString ("|");
    EXPECT_EQ (firstDifference (r, fixtures::instrumentLayout()), juce::String());

    // The fixed moves ran once: the tempo fields side by side on the tempo section's centre.
    const auto* bpm = r.findCell ("bpm");
    const auto* effective = r.findCell ("effective");
    ASSERT_TRUE (bpm != nullptr && effective != nullptr);
    EXPECT_EQ (rect (*bpm), "(560, 386, 108, 24)");
    EXPECT_EQ (rect (*effective), "(676, 386, 140, 24)");
}

TEST (EditorLayout, WalkReportsTheFirstDifference)
{
    // The comparison itself catches a moved cell, a changed title and a lost caption.
    const auto reference = fixtures::instrumentLayout();
    auto moved = reference;
    for (auto& c : moved.cells)
        if (c.id == "pplay")
            c.y += 1.0f;
    EXPECT_TRUE (firstDifference (moved, reference).startsWith ("cell pplay"));

    auto retitled = reference;
    retitled.sections[1].title = "Pad A02";
    EXPECT_TRUE (firstDifference (retitled, reference).startsWith ("section pad"));

    auto lost = reference;
    lost.captions.pop_back();
    EXPECT_TRUE (firstDifference (lost, reference).contains ("only on one side"));
}

TEST (EditorLayout, SourceItemsEqualTheInstrumentStrip)
{
    const auto items = lorvex::instrumentSourceItems();
    const auto expected = fixtures::instrumentSourceItems();
    ASSERT_EQ (items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE (expected[i].id.toStdString());
        EXPECT_EQ (items[i].id, expected[i].id);
        EXPECT_EQ (items[i].text, expected[i].text);
        EXPECT_EQ (items[i].kind, expected[i].kind);
        EXPECT_EQ (items[i].width, expected[i].width);
        EXPECT_EQ (items[i].minWidth, expected[i].minWidth);
        EXPECT_EQ (items[i].choices, expected[i].choices);
        EXPECT_EQ (items[i].colourIndex, expected[i].colourIndex);
    }
}
