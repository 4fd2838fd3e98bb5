/*
 * Checks the instrument editor layout from lorvex::instrumentSpec and
 * lorvex::buildInstrumentLayout against fixed rectangles, using the cellIs, findCell and
 * findSection helpers. The first test solves the spec directly and checks the window size and that
 * there are no warnings. The others start from the built layout and check four things: every id
 * the views place, the order of the sections, the source strip and section rectangles, and the
 * control cells, captions and pad section ids. Every expected number follows from the solver's
 * spacing, so changing a constant there shows up in these tests.
 */
#include "LayoutTestHelpers.h"
#include "editor/EditorLayout.h"

using namespace layouttest;

TEST (InstrumentLayout, SolvesToTheWindowSizeWithoutWarnings)
{
    auto spec = lorvex::instrumentSpec();
    // Solving the spec is where warnings appear. Joining them with "|" in the failure message
    // shows which band or section raised each one.
    const auto r = L::solve (spec);
    EXPECT_EQ (r.width, 896);
    EXPECT_EQ (r.height, 696);
    EXPECT_TRUE (r.warnings.isEmpty()) << r.warnings.joinIntoString ("|");

    // "$source" is the strip under the header and spans the full inner width: 12 + 872 + 12 = 896.
    // Wave and pads split the 872 below it as 624 + 8 + 240.
    EXPECT_TRUE (cellIs (r, "$source", { 12, 48, 872, 40 }));
    EXPECT_TRUE (cellIs (r, "wave", { 12, 96, 624, 240 }));
    EXPECT_TRUE (cellIs (r, "pads", { 644, 96, 240, 240 }));
    EXPECT_TRUE (cellIs (r, "pitch", { 24, 368, 112, 104 }));
    EXPECT_TRUE (cellIs (r, "ppitch", { 24, 516, 64, 90 }));
    EXPECT_TRUE (cellIs (r, "chop-view", { 504, 550, 252, 90 }));
    EXPECT_TRUE (cellIs (r, "gain", { 788, 550, 84, 90 }));
    // The dice sits at the section's inner right edge, 3 below its top. For the global section
    // {12, 344, 472, 140} that is x = 12 + 472 - 12 - 18 = 454 and y = 344 + 3 = 347.
    EXPECT_TRUE (cellIs (r, "global$dice", { 454, 347, 18, 18 }));
}

TEST (InstrumentLayout, HasEveryCellTheViewsPlace)
{
    const auto r = lorvex::buildInstrumentLayout();
    // findCell returns nullptr for an unknown id. Streaming the id into the failure names the
    // missing cell.
    for (auto* id : { "pitch", "fine", "mode", "sync", "bpm", "effective", "detect", "tap", "x2", "half", "hostbpm",
                      "bars", "ppitch", "pfine", "pgain", "ppan", "patt", "prel", "ptone", "pplay", "pchoke", "prev",
                      "copyall", "chop-view", "grid", "gain", "$source", "$work", "wave", "pads", "load", "file",
                      "clear", "trim", "global$dice", "tempo$dice", "pad$dice", "chop$dice", "output$dice" })
        EXPECT_NE (r.findCell (id), nullptr) << id;

    // ASSERT stops the test before sections[i] is indexed if the count is wrong. Global and pad
    // share x 12 and tempo starts at x 492, so the expected order runs down the left side before
    // the right side, not across by y.
    ASSERT_EQ (r.sections.size(), 5u);
    const char* order[] = { "global", "pad", "tempo", "chop", "output" };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (r.sections[i].name, order[i]);
}

TEST (InstrumentLayout, SourceStripAndSections)
{
    const auto r = lorvex::buildInstrumentLayout();
    // The strip needs 16 + 3 x 4 + 64 + 200 + 24 + 56 = 372; the flexible entry gets 700.
    EXPECT_TRUE (cellIs (r, "load", { 20, 56, 64, 24 }));
    // The load cell is at x 20 with width 64, then a 4 gap, so the file cell starts at 88. It ends
    // at 788; after a 4 gap clear starts at 792, and trim follows at 820. Trim ends at 876, which
    // is the strip's right edge 884 minus 8.
    EXPECT_TRUE (cellIs (r, "file", { 88, 56, 700, 24 }));
    EXPECT_TRUE (cellIs (r, "clear", { 792, 56, 24, 24 }));
    EXPECT_TRUE (cellIs (r, "trim", { 820, 56, 56, 24 }));
    EXPECT_EQ (r.findCell ("clear")->controlKind, L::ControlKind::iconButton);
    // "$work" covers exactly the union of wave and pads: 624 + 8 + 240 = 872 wide, 240 high.
    EXPECT_TRUE (cellIs (r, "$work", { 12, 96, 872, 240 }));

    struct S { const char* name; Rect rect; };
    for (auto& s : { S { "global", { 12, 344, 472, 140 } }, S { "pad", { 12, 492, 472, 166 } },
                     S { "tempo", { 492, 344, 392, 168 } }, S { "chop", { 492, 520, 276, 138 } },
                     S { "output", { 776, 520, 108, 138 } } })
    {
        const auto* sec = findSection (r, s.name);
        ASSERT_NE (sec, nullptr) << s.name;
        EXPECT_FLOAT_EQ (sec->x, s.rect.x) << s.name;
        EXPECT_FLOAT_EQ (sec->y, s.rect.y) << s.name;
        EXPECT_FLOAT_EQ (sec->w, s.rect.w) << s.name;
        EXPECT_FLOAT_EQ (sec->h, s.rect.h) << s.name;
        // Every section names its dice cell as the section name plus "$dice".
        EXPECT_EQ (sec->diceCell, juce::String (s.name) + "$dice");
    }
    // A section's title can differ from its name. Here "pad" is shown as "Pad A01".
    EXPECT_EQ (findSection (r, "pad")->title, "Pad A01");
}

TEST (InstrumentLayout, ControlCellsAndAdjustedTempoFields)
{
    const auto r = lorvex::buildInstrumentLayout();
    // Fine sits directly right of pitch: 24 + 112 = 136, with the same 104 large-row height.
    EXPECT_TRUE (cellIs (r, "fine", { 136, 368, 112, 104 }));
    EXPECT_TRUE (cellIs (r, "mode", { 252, 390, 104, 24 }));    // centred on the large knob
    EXPECT_TRUE (cellIs (r, "sync", { 364, 390, 104, 24 }));
    EXPECT_TRUE (cellIs (r, "ptone", { 408, 516, 64, 90 }));
    EXPECT_TRUE (cellIs (r, "pplay", { 28, 622, 120, 24 }));    // moved 8 down
    EXPECT_TRUE (cellIs (r, "pchoke", { 156, 622, 184, 24 }));
    EXPECT_TRUE (cellIs (r, "prev", { 348, 622, 120, 24 }));
    // Tempo: three controls rows with 4 of extra each; the fields centred on x 688.
    EXPECT_TRUE (cellIs (r, "bpm", { 560, 386, 108, 24 }));
    EXPECT_TRUE (cellIs (r, "effective", { 676, 386, 140, 24 }));
    // Detect starts at the bars row's left edge 508. Hostbpm ends at 802.4 + 65.6 = 868, which is
    // the right edge of bars (508 + 360).
    EXPECT_TRUE (cellIs (r, "detect", { 508, 422, 65.6f, 24 }));
    EXPECT_TRUE (cellIs (r, "hostbpm", { 802.4f, 422, 65.6f, 24 }));
    EXPECT_TRUE (cellIs (r, "bars", { 508, 472, 360, 26 }));
    EXPECT_TRUE (cellIs (r, "tempo$dice", { 854, 347, 18, 18 }));
    EXPECT_TRUE (cellIs (r, "chop$dice", { 738, 523, 18, 18 }));
    EXPECT_TRUE (cellIs (r, "output$dice", { 854, 523, 18, 18 }));
    EXPECT_TRUE (cellIs (r, "pad$dice", { 454, 495, 18, 18 }));

    const float copyW = L::chipTextWidth ("Copy to all") + 14.0f;
    // Copyall ends at 450, which is the pad dice at 454 minus a 4 gap. A title chip is its text
    // width plus 14.
    EXPECT_TRUE (cellIs (r, "copyall", { 450 - copyW, 495, copyW, 20 }));
    const float gridW = L::chipTextWidth ("8") + L::chipTextWidth ("16") + L::chipTextWidth ("32") + 72.0f;
    // The grid ends 4 left of the chop dice at 738. Each of its three options adds 24 to its text
    // width, which gives the 72.
    EXPECT_TRUE (cellIs (r, "grid", { 734 - gridW, 523, gridW, 20 }));

    struct Cap { const char* text; Rect rect; };
    for (auto& c : { Cap { "Mode", { 248, 376, 112, 14 } }, Cap { "Sample BPM", { 560, 372, 108, 14 } },
                     Cap { "Effective BPM", { 676, 372, 140, 14 } }, Cap { "Bars", { 504, 458, 368, 14 } },
                     Cap { "Choke group", { 152, 606, 192, 14 } } })
    {
        const auto* cap = findCaption (r, c.text);
        ASSERT_NE (cap, nullptr) << c.text;
        EXPECT_NEAR (cap->x, c.rect.x, 0.001) << c.text;
        EXPECT_NEAR (cap->y, c.rect.y, 0.001) << c.text;
        EXPECT_NEAR (cap->w, c.rect.w, 0.001) << c.text;
    }
    // The whole layout carries exactly these five captions and no others.
    EXPECT_EQ (r.captions.size(), 5u);

    // Every cell of the pad section but its dice is collectable by the dice.
    const auto* pad = findSection (r, "pad");
    // The ids follow placement order: the knob row, then the controls row, then the title-line
    // chip. The "pad$dice" cell is left out.
    EXPECT_EQ (pad->cellIds, juce::StringArray ({ "ppitch", "pfine", "pgain", "ppan", "patt", "prel", "ptone",
                                                  "pplay", "pchoke", "prev", "copyall" }));
    for (auto& c : r.cells)
        EXPECT_EQ (c.colourIndex, -1) << c.id;   // no section columns: no coloured cells
}
