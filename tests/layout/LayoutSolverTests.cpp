/*
 * Tests the layout solver in three stages: L::measure sizes a node tree, L::solveNode places a
 * measured node into a rectangle, and L::solve runs both over a whole L::Spec. solveNode appends
 * cells, captions, column headers, sections and warnings to an L::Result. solve also adds the
 * title header, the source strip and the workspace, stacks the bands, and rounds the window up to
 * a multiple of 8. The tests use small hand-built specs from the helpers (section, row, column,
 * knob, button, oneGroupSection) and check exact coordinates. The comments derive each expected
 * number from the solver's spacing: 12 margins and padding, 8 gaps, a 24 title line, and 86 of
 * fixed height outside the bands.
 */
#include "LayoutTestHelpers.h"

#include <cmath>

using namespace layouttest;
namespace C = tq::layout::ControlKind;
namespace RK = tq::layout::RowKind;
namespace WK = tq::layout::WidthKind;

TEST (LayoutSolver, EmptySpecIsTheBareHeader)
{
    // A default Spec has no title, strip, workspace items or bands, so only the header's fixed
    // size remains.
    const auto r = L::solve ({});
    EXPECT_EQ (r.width, 224);     // 120 + 62 + 40 = 222, rounded up to a multiple of 8
    EXPECT_EQ (r.height, 88);     // 86 rounded up
    EXPECT_TRUE (r.cells.empty());
    EXPECT_TRUE (r.sections.empty());
    EXPECT_TRUE (r.warnings.isEmpty());
}

TEST (LayoutSolver, HeaderEstimateFollowsTheUpperCasedTitle)
{
    struct Case { const char* title; bool wideLeft, wideRight; int width; };
    const Case cases[] = {
        { "AB", false, false, 248 },                       // 222 + 2 x 0.66 x 14.04 = 240.53
        { "ab", false, false, 248 },                       // upper-cased first
        { "iiiiiiiiii", false, false, 320 },               // 'I' after upper-casing: 0.66 each
        { "          ", false, false, 272 },               // blanks 0.3: 264.12
        { "..........", false, false, 272 },
        { "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", false, false, 304 }, // accented 0.54: 297.8
        { "", true, false, 304 },                          // 198 left: 300
        { "", false, true, 376 },                          // 190 right: 372
    };
    // Each case is solved on its own and only the width is compared. The header estimate is the
    // only thing that changes between cases.
    for (auto& c : cases)
    {
        L::Spec spec;
        // The table holds UTF-8 byte strings, so fromUTF8 is needed. The accented case then counts
        // 10 characters, 222 + 10 x 0.54 x 14.04 = 297.8, rather than 20 bytes.
        spec.title = juce::String::fromUTF8 (c.title);
        spec.wideLeft = c.wideLeft;
        spec.wideRight = c.wideRight;
        EXPECT_EQ (L::solve (spec).width, c.width) << c.title;
    }
}

TEST (LayoutSolver, SectionMeasuresItsRowsAndWidestGroup)
{
    auto s = L::section ("s", "S", {
        { RK::large, { knob ("a"), knob ("b") }, WK::wide },          // 224
        { RK::controls, { button ("c", 5) }, WK::narrow },            // 320
        { RK::small, { knob ("d") }, WK::medium },
    });
    // The widest group sets the width: 320 for the five-unit controls button, plus 24 of padding,
    // gives 344. The height is 36 for the title line and padding, plus 104 (large), 40 (controls)
    // and 76 (small).
    L::measure (s);
    EXPECT_FLOAT_EQ (s.width, 344.0f);
    EXPECT_FLOAT_EQ (s.height, 36.0f + 104.0f + 40.0f + 76.0f);

    s.headerId = "hdr";
    // A header id adds a 48-high value area under the title line: 36 + 48 = 84, followed by the
    // same 220 of rows.
    L::measure (s);
    EXPECT_FLOAT_EQ (s.height, 84.0f + 220.0f);

    auto empty = L::section ("e", "E", {});
    L::measure (empty);
    // An empty section still has its padding (12 each side) and its 36 title height.
    EXPECT_FLOAT_EQ (empty.width, 24.0f);
    EXPECT_FLOAT_EQ (empty.height, 36.0f);

    auto emptyRow = L::row ({});
    L::measure (emptyRow);
    // An empty row has nothing to wrap and measures 0 x 0, with no gaps or padding.
    EXPECT_FLOAT_EQ (emptyRow.width, 0.0f);
    EXPECT_FLOAT_EQ (emptyRow.height, 0.0f);
}

TEST (LayoutSolver, ColumnsMeasureByTheFirstColumnsRows)
{
    auto s = L::section ("s", "S", {});
    // Column c1 has an extra controls row that must not change the height. Its three-unit knob,
    // 192 wide, still sets every column's width.
    s.columns = {
        { "c0", "Zero", { { RK::small, { knob ("a"), knob ("b") }, WK::narrow } }, -1, {}, false },
        { "c1", "One", { { RK::small, { knob ("c", 3) }, WK::narrow },
                         { RK::controls, { button ("d") }, WK::narrow } }, -1, {}, false },
    };
    L::measure (s);
    // Every column takes the widest column's width: 2 x 192 plus 24 of padding, even though c0
    // alone needs only 128.
    EXPECT_FLOAT_EQ (s.width, 192.0f * 2.0f + 24.0f);
    EXPECT_FLOAT_EQ (s.height, 36.0f + 20.0f + 60.0f);     // in-column small row, first column only
}

TEST (LayoutSolver, SingleSectionPlacesItsCellsAndDice)
{
    L::Spec spec;
    // The section measures 2 x 64 + 24 = 152 wide and 36 + 90 = 126 high, since a medium knob row
    // is 90.
    spec.bands = { oneGroupSection ("fx", RK::medium, WK::narrow, { knob ("a"), knob ("b") }) };
    const auto r = L::solve (spec);

    // Section 152 x 126; the header estimate (224) is wider, so the section gets 200.
    EXPECT_EQ (r.width, 224);
    EXPECT_EQ (r.height, 216);          // 126 + 86 = 212, rounded up: 4 of slack
    ASSERT_EQ (r.sections.size(), 1u);
    const auto& s = r.sections[0];
    EXPECT_FLOAT_EQ (s.x, 12.0f);
    EXPECT_FLOAT_EQ (s.y, 48.0f);
    EXPECT_FLOAT_EQ (s.w, 200.0f);
    EXPECT_FLOAT_EQ (s.h, 130.0f);      // the first band takes the rounding slack

    // The row gets 4 of slack: 2 above; centred: spare 200 - 24 - 128 = 48.
    EXPECT_TRUE (cellIs (r, "a", { 48.0f, 74.0f, 64.0f, 90.0f }));
    EXPECT_TRUE (cellIs (r, "b", { 112.0f, 74.0f, 64.0f, 90.0f }));
    // The dice sits at 12 + 200 - 12 - 18 = 182, 3 below the section top at 48.
    EXPECT_TRUE (cellIs (r, "fx$dice", { 182.0f, 51.0f, 18.0f, 18.0f }));
    EXPECT_EQ (s.diceCell, "fx$dice");
    EXPECT_EQ (s.cellIds, juce::StringArray ({ "a", "b" }));

    auto noDice = spec;
    // Turning dice off on the band removes both the dice cell and the section's diceCell name.
    noDice.bands[0].dice = false;
    const auto r2 = L::solve (noDice);
    EXPECT_EQ (r2.findCell ("fx$dice"), nullptr);
    EXPECT_TRUE (r2.sections[0].diceCell.isEmpty());
}

TEST (LayoutSolver, HeaderCellSitsUnderTheTitleLine)
{
    L::Spec spec;
    spec.workspaceHeight = 2;   // keeps the band free of rounding slack
    spec.bands = { oneGroupSection ("s", RK::controls, WK::medium, { button ("a", 2) }, "hdr") };
    const auto r = L::solve (spec);
    const auto* s = findSection (r, "s");
    ASSERT_NE (s, nullptr);
    // The header cell spans the section's inner width, starts right under the 24 title line and is
    // 48 high.
    EXPECT_TRUE (cellIs (r, "hdr", { s->x + 12.0f, s->y + 24.0f, s->w - 24.0f, 48.0f }));
    EXPECT_EQ (r.findCell ("hdr")->controlKind, C::valueArea);
    // The controls row starts below it; a button is 24 high, centred in 40.
    EXPECT_FLOAT_EQ (r.findCell ("a")->y, s->y + 24.0f + 48.0f + 8.0f);
    // The header id comes before the row cells in the section's list.
    EXPECT_EQ (s->cellIds, juce::StringArray ({ "hdr", "a" }));
}

TEST (LayoutSolver, UnbalancedBandWarnsOnlyBeyond48)
{
    // Each spec puts the section under test beside a 76-high "low" section in one row.
    auto spec = [] (L::Node tall)
    {
        L::Spec s;
        s.workspaceHeight = 40;     // the workspace takes the rounding slack
        s.bands = { L::row ({ std::move (tall), oneGroupSection ("low", RK::controls, WK::medium, { button ("b") }) }) };
        return s;
    };

    // 124 (header + controls) against 76: exactly 48 shorter, and 48 of section slack.
    const auto even = L::solve (spec (oneGroupSection ("tall", RK::controls, WK::medium, { button ("a") }, "h")));
    EXPECT_TRUE (even.warnings.isEmpty()) << even.warnings.joinIntoString ("|");

    // 126 (medium row) against 76: 50 shorter.
    const auto uneven = L::solve (spec (oneGroupSection ("tall", RK::medium, WK::medium, { knob ("a") })));
    // The band warning comes first and gives the short section's measured height against the
    // band's. The per-section slack warning follows.
    EXPECT_EQ (uneven.warnings, juce::StringArray ({ "Unbalanced band: low 76 of 126", "low: vertical slack >48" }));
}

TEST (LayoutSolver, SectionSlackWarningThreshold)
{
    // The limit is strictly greater than 48. A negative extra, where the section is given less
    // than it measured, gives no warning either.
    for (auto [extra, warns] : { std::pair { 48.0f, false }, std::pair { 48.5f, true }, std::pair { -10.0f, false } })
    {
        auto s = oneGroupSection ("s", RK::controls, WK::medium, { button ("a") });
        L::measure (s);
        L::Result r;
        L::solveNode (r, s, 0.0f, 0.0f, s.width, s.height + extra);
        EXPECT_EQ (r.warnings.size(), warns ? 1 : 0) << extra;
        if (warns)
        {
            // The slack warning is the section name, then ": vertical slack >48".
            EXPECT_EQ (r.warnings[0], "s: vertical slack >48");
        }
    }
}

TEST (LayoutSolver, SlackIsSpreadAboveAndBelowEveryRow)
{
    auto s = L::section ("s", "S", { { RK::controls, { button ("a") }, WK::medium },
                                     { RK::controls, { button ("b") }, WK::medium } });
    L::measure (s);
    L::Result r;
    // The 20 of extra height is split over the two rows, 10 each, with half of it above each row.
    L::solveNode (r, s, 0.0f, 0.0f, s.width, s.height + 20.0f);
    // Each row gets 10 more, placed 5 lower; a button is centred 8 into its 40.
    EXPECT_FLOAT_EQ (r.findCell ("a")->y, 24.0f + 5.0f + 8.0f);
    // Row b starts after row a's 40 + 10, so it is at 24 + 50, then 5 of slack and the button's 8
    // offset.
    EXPECT_FLOAT_EQ (r.findCell ("b")->y, 24.0f + 50.0f + 5.0f + 8.0f);

    // A section without rows spreads nothing.
    auto empty = L::section ("e", "E", {});
    L::measure (empty);
    L::Result r2;
    // The empty section adds only its dice cell. With no rows there is nothing to divide the 64 of
    // slack by, and isfinite checks that no NaN reaches its position.
    L::solveNode (r2, empty, 0.0f, 0.0f, 100.0f, 100.0f);
    ASSERT_EQ (r2.cells.size(), 1u);
    EXPECT_TRUE (std::isfinite (r2.cells[0].x));
}

TEST (LayoutSolver, RowSharesSpareWidthByMeasuredWidth)
{
    L::Spec spec;
    spec.wideLeft = spec.wideRight = true;   // header 450: width 456, band width 432
    spec.workspaceHeight = 8;
    auto mk = [] (const char* n) { return oneGroupSection (n, RK::controls, WK::medium, { button (juce::String (n) + "x") }); };
    spec.bands = { L::row ({ mk ("a"), mk ("b"), mk ("c") }) };   // 3 x 108 + 16 = 340: 92 spare
    const auto r = L::solve (spec);
    ASSERT_EQ (r.width, 456);
    // 92 x 108 / 324 = 30.67 rounds to 31 twice; the last takes the rest, 30.
    EXPECT_FLOAT_EQ (findSection (r, "a")->w, 139.0f);
    EXPECT_FLOAT_EQ (findSection (r, "b")->x, 159.0f);
    EXPECT_FLOAT_EQ (findSection (r, "b")->w, 139.0f);
    EXPECT_FLOAT_EQ (findSection (r, "c")->x, 306.0f);
    EXPECT_FLOAT_EQ (findSection (r, "c")->w, 138.0f);
}

TEST (LayoutSolver, OnlyTheGrowingBranchTakesTheSpareWidth)
{
    L::Spec spec;
    spec.wideLeft = spec.wideRight = true;
    spec.workspaceHeight = 8;
    auto mk = [] (const char* n) { return oneGroupSection (n, RK::controls, WK::medium, { button (juce::String (n) + "x") }); };
    auto grower = mk ("b");
    grower.grow = true;
    // The grower sits inside the middle column. That whole column branch takes all 92 of spare
    // width, and a and c keep their measured 108.
    spec.bands = { L::row ({ mk ("a"), L::column ({ grower, mk ("d") }), mk ("c") }) };
    const auto r = L::solve (spec);

    EXPECT_FLOAT_EQ (findSection (r, "a")->w, 108.0f);
    EXPECT_FLOAT_EQ (findSection (r, "b")->x, 128.0f);
    EXPECT_FLOAT_EQ (findSection (r, "b")->w, 200.0f);
    EXPECT_FLOAT_EQ (findSection (r, "d")->w, 200.0f);   // its column sibling gets the column's width
    // B's x is 12 + 108 + 8 = 128 and its width is 108 + 92 = 200. C follows at 128 + 200 + 8 =
    // 336.
    EXPECT_FLOAT_EQ (findSection (r, "c")->x, 336.0f);
    EXPECT_FLOAT_EQ (findSection (r, "c")->w, 108.0f);
}

TEST (LayoutSolver, ZeroWidthRowStaysFinite)
{
    // Only two empty rows grow: the widths that share the spare width sum to zero.
    L::Spec spec;
    // The long title makes the header wider than the band, so there is spare width to share among
    // growers that measured 0 wide.
    spec.title = "A fairly long product title";
    auto grower = [] { auto n = L::row ({}); n.grow = true; return n; };
    spec.bands = { L::row ({ grower(), grower(), oneGroupSection ("s", RK::controls, WK::medium, { button ("a") }) }) };
    const auto r = L::solve (spec);

    for (auto& c : r.cells)
        EXPECT_TRUE (std::isfinite (c.x) && std::isfinite (c.y) && std::isfinite (c.w) && std::isfinite (c.h)) << c.id;
    const auto* s = findSection (r, "s");
    ASSERT_NE (s, nullptr);
    EXPECT_FLOAT_EQ (s->w, 108.0f);
    EXPECT_FLOAT_EQ (s->x + s->w, (float) r.width - 12.0f);   // the last grower took all the spare

    // A controls group whose items have no span units gives the spare to its last item.
    auto noUnits = oneGroupSection ("n", RK::controls, WK::medium, { button ("p", 0), button ("q", 0) });
    L::measure (noUnits);
    L::Result r2;
    L::solveNode (r2, noUnits, 0.0f, 0.0f, 200.0f, noUnits.height);
    // P comes out with width -8 at x 16. Q starts at the same x and takes 168 of the 176 inner
    // width.
    EXPECT_TRUE (cellIs (r2, "p", { 16.0f, 32.0f, -8.0f, 24.0f }));
    EXPECT_TRUE (cellIs (r2, "q", { 16.0f, 32.0f, 168.0f, 24.0f }));
}

TEST (LayoutSolver, ColumnSplitsExtraHeightRoundingHalvesUp)
{
    auto col = L::column ({ oneGroupSection ("a", RK::controls, WK::medium, { button ("ax") }),
                            oneGroupSection ("b", RK::controls, WK::medium, { button ("bx") }),
                            oneGroupSection ("c", RK::controls, WK::medium, { button ("cx") }) });
    L::measure (col);
    // Three 76-high sections plus two 8 gaps.
    EXPECT_FLOAT_EQ (col.height, 3.0f * 76.0f + 16.0f);
    L::Result r;
    // Each section but the last gets floor(5 / 3 + 0.5) = 2, and the last gets the remaining 1. So
    // b is at 78 + 8 = 86, c is at 86 + 78 + 8 = 172, and c is 77 high.
    L::solveNode (r, col, 0.0f, 0.0f, 108.0f, col.height + 5.0f);   // 5 / 3 + 0.5 floors to 2
    EXPECT_FLOAT_EQ (findSection (r, "a")->h, 78.0f);
    EXPECT_FLOAT_EQ (findSection (r, "b")->y, 86.0f);
    EXPECT_FLOAT_EQ (findSection (r, "b")->h, 78.0f);
    EXPECT_FLOAT_EQ (findSection (r, "c")->y, 172.0f);
    EXPECT_FLOAT_EQ (findSection (r, "c")->h, 77.0f);
}

TEST (LayoutSolver, ItemCellsByKindLabelAndKnobAlignment)
{
    auto s = L::section ("s", "S", {
        { RK::large, { knob ("k"), { "combo", 1, C::comboBox, {}, false }, { "lab", 1, C::toggle, "Label", false },
                       { "al", 1, C::choiceButtons, "Al", true } }, WK::wide },
        { RK::small, { { "sa", 1, C::comboBox, "Small", true }, { "view", 1, C::fullCellView, {}, true },
                       { "kl", 1, C::knob, "Knob", true } }, WK::narrow },
    });
    L::measure (s);
    L::Result r;
    // The section is solved at its measured size, so there is no slack and the rows sit at y 24
    // and 128.
    L::solveNode (r, s, 0.0f, 0.0f, s.width, s.height);
    // Large row at y 24, x 12, items 112 wide.
    EXPECT_TRUE (cellIs (r, "k", { 12.0f, 24.0f, 112.0f, 104.0f }));
    // The 26-high combo box is centred in the 104 large row: (104 - 26) / 2 = 39.
    EXPECT_TRUE (cellIs (r, "combo", { 128.0f, 24.0f + 39.0f, 104.0f, 26.0f }));
    EXPECT_TRUE (cellIs (r, "lab", { 240.0f, 24.0f + 80.0f, 104.0f, 24.0f }));      // to the bottom of the cell
    EXPECT_TRUE (cellIs (r, "al", { 352.0f, 24.0f + 22.0f, 104.0f, 24.0f }));       // centred on the 60 knob at 4
    ASSERT_NE (findCaption (r, "Label"), nullptr);
    // The caption box is 4 wider on each side than its cell: x 240 - 4 = 236 and width 104 + 8 =
    // 112.
    EXPECT_FLOAT_EQ (findCaption (r, "Label")->y, 24.0f + 66.0f);
    EXPECT_FLOAT_EQ (findCaption (r, "Label")->x, 236.0f);
    EXPECT_FLOAT_EQ (findCaption (r, "Label")->w, 112.0f);
    EXPECT_FLOAT_EQ (findCaption (r, "Al")->y, 24.0f + 8.0f);                       // above the control
    EXPECT_FLOAT_EQ (findCaption (r, "Al")->h, 14.0f);

    // Small row at y 128, centred: spare 448 - 192 = 256, x from 140. Knob 34 at 3.
    EXPECT_TRUE (cellIs (r, "sa", { 144.0f, 128.0f + 7.0f, 56.0f, 26.0f }));
    EXPECT_FLOAT_EQ (findCaption (r, "Small")->y, 128.0f + 40.0f);                  // would start above: label line
    // A full-cell view is 64 x 76 and is shifted up by 18 from the row top (20 - 38).
    EXPECT_TRUE (cellIs (r, "view", { 204.0f, 128.0f + 20.0f - 38.0f, 64.0f, 76.0f }));
    EXPECT_TRUE (cellIs (r, "kl", { 268.0f, 128.0f, 64.0f, 76.0f }));               // knobs are never moved
    EXPECT_FLOAT_EQ (findCaption (r, "Knob")->y, 128.0f + 40.0f);

    EXPECT_EQ (r.findCell ("combo")->rowKind, RK::large);
    EXPECT_EQ (r.findCell ("combo")->controlKind, C::comboBox);
    // Cells outside columns record their row and control kind and carry colour -1.
    EXPECT_EQ (r.findCell ("combo")->colourIndex, -1);
}

TEST (LayoutSolver, ColumnsMakeTabsChipsAndColouredCells)
{
    auto s = L::section ("s", "S", {});
    s.columns = {
        { "c0", "Zero", { { RK::small, { knob ("a"), knob ("b") }, WK::narrow } }, -1,
          { { "x0", "X", false, 12 }, { "y0", "Y", false, 10 } }, false },
        { "c1", "One", { { RK::small, { knob ("c"), knob ("d") }, WK::narrow } }, 4, {}, true },
    };
    L::measure (s);   // 128 x 2 + 24 = 280 wide, 36 + 20 + 60 = 116 high
    L::Result r;
    // The section is placed at (10, 20) and given 300 of width, more than the 280 it measured.
    L::solveNode (r, s, 10.0f, 20.0f, 300.0f, s.height);

    // Column width (300 - 24) / 2 = 138; tabs start 4 in, 2 below the title line.
    EXPECT_TRUE (cellIs (r, "c0", { 26.0f, 46.0f, 138.0f - 8.0f - 26.0f, 16.0f }));
    // Chips follow the tab with 2 gaps and are centred vertically on the 16 tab: 4 down for the 12
    // chip, 5 down for the 10 chip.
    EXPECT_TRUE (cellIs (r, "x0", { 26.0f + 104.0f + 2.0f, 44.0f + 4.0f, 12.0f, 12.0f }));
    EXPECT_TRUE (cellIs (r, "y0", { 26.0f + 104.0f + 16.0f, 44.0f + 5.0f, 10.0f, 10.0f }));
    // The second column starts at 22 + 138 = 160. Without chips its tab is 138 - 8 = 130 wide.
    EXPECT_TRUE (cellIs (r, "c1", { 160.0f + 4.0f, 46.0f, 130.0f, 16.0f }));
    EXPECT_EQ (r.findCell ("c0")->controlKind, C::tagLabel);
    EXPECT_EQ (r.findCell ("x0")->controlKind, C::textButton);

    ASSERT_EQ (r.columnHeaders.size(), 2u);
    EXPECT_EQ (r.columnHeaders[0].colourIndex, 0);     // negative: the column's position
    EXPECT_EQ (r.columnHeaders[1].colourIndex, 4);
    EXPECT_TRUE (r.columnHeaders[1].roundTab);
    EXPECT_EQ (r.columnHeaders[1].title, "One");

    // Column groups in-column, centred in 138: spare 10.
    EXPECT_TRUE (cellIs (r, "a", { 22.0f + 5.0f, 64.0f, 64.0f, 60.0f }));
    EXPECT_TRUE (cellIs (r, "c", { 160.0f + 5.0f, 64.0f, 64.0f, 60.0f }));
    EXPECT_EQ (r.findCell ("a")->colourIndex, 0);
    EXPECT_EQ (r.findCell ("d")->colourIndex, 4);
    EXPECT_EQ (r.findCell ("a")->rowKind, RK::small);
    // Each column contributes its tab, then its chips, then its cells, in column order.
    EXPECT_EQ (r.sections[0].cellIds, juce::StringArray ({ "c0", "x0", "y0", "a", "b", "c1", "c", "d" }));
}

TEST (LayoutSolver, TitleLineFillsFromTheRight)
{
    auto s = oneGroupSection ("s", RK::controls, WK::medium, { button ("a", 4) });
    s.headerChoice = L::HeaderChoice { "grid", { "8", "16" } };
    s.headerChips = { { "one", "One", false, 0 }, { "two", "Two", true, 0 } };
    L::measure (s);
    L::Result r;
    L::solveNode (r, s, 0.0f, 0.0f, s.width, s.height);

    // The title line is filled from the inner right edge leftwards: the 18 dice plus a 4 gap, then
    // the header choice, then each chip with 3 gaps.
    float xr = s.width - 12.0f;
    EXPECT_TRUE (cellIs (r, "s$dice", { xr - 18.0f, 3.0f, 18.0f, 18.0f }));
    xr -= 22.0f;
    // Each choice option is its text width plus 24, with a minimum of 16.
    const float gw = std::max (L::chipTextWidth ("8") + 24.0f, 16.0f) + std::max (L::chipTextWidth ("16") + 24.0f, 16.0f);
    EXPECT_TRUE (cellIs (r, "grid", { xr - gw, 3.0f, gw, 20.0f }));
    EXPECT_EQ (r.findCell ("grid")->controlKind, C::choiceChips);
    xr -= gw + 3.0f;
    const float tw = L::chipTextWidth ("Two") + 14.0f;     // chips from the last to the first
    EXPECT_TRUE (cellIs (r, "two", { xr - tw, 3.0f, tw, 20.0f }));
    EXPECT_EQ (r.findCell ("two")->controlKind, C::choiceChips);
    xr -= tw + 3.0f;
    const float ow = L::chipTextWidth ("One") + 14.0f;
    EXPECT_TRUE (cellIs (r, "one", { xr - ow, 3.0f, ow, 20.0f }));
    // The chip's boolean picks the kind: false gives a textButton, true gives choiceChips.
    EXPECT_EQ (r.findCell ("one")->controlKind, C::textButton);

    EXPECT_GT (L::chipTextWidth ("16"), L::chipTextWidth ("8"));
    EXPECT_GT (L::chipTextWidth ("8"), 3.0f);
    // Row cells come first, then the title-line cells in the order they were placed from the
    // right. The dice is not listed.
    EXPECT_EQ (r.sections[0].cellIds, juce::StringArray ({ "a", "grid", "two", "one" }));
}

TEST (LayoutSolver, SourceStripFixedFlexibleSpacerAndTag)
{
    L::Spec spec;
    spec.sourceWidth = 999;   // overwritten from the items
    // The spacer only reserves width, and the flexible item asks for 200 as a minimum.
    spec.sourceItems = {
        { "btn", "B", C::textButton, 50.5f, 0, {}, -1 },
        { "gap", "", C::spacer, 30.0f, 0, {}, -1 },
        { "flex", "F", C::valueArea, 0.0f, 200, {}, -1 },
        { "tag", "T", C::tagLabel, 40.0f, 0, {}, -1 },
    };
    const auto r = L::solve (spec);
    // Needed 16 + 12 + 50.5 + 30 + 200 + 40 = 348.5, ceiling 349; + 24 = 373: width 376.
    EXPECT_EQ (r.width, 376);
    EXPECT_EQ (r.height, 136);    // 86 + 48 = 134
    // The strip sits at the 12 margin and the 48 top, 376 - 24 = 352 wide and 40 high.
    EXPECT_TRUE (cellIs (r, "$source", { 12.0f, 48.0f, 352.0f, 40.0f }));
    // Flexible share: 376 - 40 - (12 + 120.5) = 203.5.
    EXPECT_TRUE (cellIs (r, "btn", { 20.0f, 56.0f, 50.5f, 24.0f }));
    // A spacer takes width but produces no cell.
    EXPECT_EQ (r.findCell ("gap"), nullptr);
    EXPECT_TRUE (cellIs (r, "flex", { 20.0f + 54.5f + 34.0f, 56.0f, 203.5f, 24.0f }));
    // The tag ends 8 inside the strip's right edge (364 - 8 = 356, minus 40 = 316). It is centred
    // as 16 high in the 24 row, so it sits at y 60.
    EXPECT_TRUE (cellIs (r, "tag", { 316.0f, 60.0f, 40.0f, 16.0f }));
    EXPECT_EQ (r.findCell ("tag")->controlKind, C::tagLabel);
    EXPECT_EQ (r.findCell ("tag")->rowKind, RK::controls);
    EXPECT_EQ (r.findCell ("$source")->controlKind, C::valueArea);
}

TEST (LayoutSolver, WorkspaceTakesTheSlackAndSquareItemsFollowIt)
{
    L::Spec spec;
    spec.workspaceHeight = 101;
    // The square item "sq" has a size that follows the workspace height, and its 3 produces
    // sub-cells "sq/0" to "sq/2".
    spec.workspaceItems = { { "a", 0.0f, false, 0 }, { "sq", 0.0f, true, 3 }, { "fix", 30.0f, false, 0 } };
    spec.bands = { oneGroupSection ("s", RK::controls, WK::medium, { button ("b") }) };
    const auto r = L::solve (spec);
    // H0 = 76 + 86 + 109 = 271: height 272, 1 of slack for the workspace.
    EXPECT_EQ (r.height, 272);
    // The workspace takes its 101 plus the 1 of rounding slack.
    EXPECT_TRUE (cellIs (r, "$work", { 12.0f, 48.0f, 200.0f, 102.0f }));
    // fixed = 16 + 102 + 30 = 148; the flexible item gets 52.
    EXPECT_TRUE (cellIs (r, "a", { 12.0f, 48.0f, 52.0f, 102.0f }));
    // The square is 102 x 102 at 12 + 52 + 8 = 72. The fixed item follows at 72 + 102 + 8 = 182.
    EXPECT_TRUE (cellIs (r, "sq", { 72.0f, 48.0f, 102.0f, 102.0f }));
    EXPECT_TRUE (cellIs (r, "fix", { 182.0f, 48.0f, 30.0f, 102.0f }));
    // The three sub-cells share 102 minus two gaps of 4.
    const float sh = (102.0f - 8.0f) / 3.0f;
    EXPECT_TRUE (cellIs (r, "sq/0", { 72.0f, 48.0f, 102.0f, sh }));
    EXPECT_TRUE (cellIs (r, "sq/2", { 72.0f, 48.0f + 2.0f * (sh + 4.0f), 102.0f, sh }));
    // The band follows 8 below and has no slack of its own.
    EXPECT_FLOAT_EQ (findSection (r, "s")->y, 158.0f);
    EXPECT_FLOAT_EQ (findSection (r, "s")->h, 76.0f);
    EXPECT_TRUE (r.warnings.isEmpty());

    // A fixed part of 500 exceeds the 200 width. Solve still returns a layout, along with one
    // warning.
    spec.workspaceItems.push_back ({ "wide", 500.0f, false, 0 });
    const auto narrow = L::solve (spec);
    EXPECT_EQ (narrow.warnings, juce::StringArray ({ "Workspace narrower than its fixed parts" }));
    EXPECT_LT (narrow.findCell ("a")->w, 0.0f);   // stays as computed
}

TEST (LayoutSolver, BandsStackWithGapsAndDuplicateIdsResolveToTheFirst)
{
    L::Spec spec;
    // The id "dup" appears in both bands.
    spec.bands = { oneGroupSection ("a", RK::controls, WK::medium, { button ("dup") }),
                   oneGroupSection ("b", RK::controls, WK::medium, { button ("dup"), button ("other") }) };
    const auto r = L::solve (spec);
    // 8 + 76 + 76 + 86 = 246: height 248, the first band 2 taller.
    EXPECT_EQ (r.height, 248);
    EXPECT_FLOAT_EQ (findSection (r, "a")->h, 78.0f);
    EXPECT_FLOAT_EQ (findSection (r, "b")->y, 48.0f + 78.0f + 8.0f);
    const auto* dup = r.findCell ("dup");
    ASSERT_NE (dup, nullptr);
    // Lookup returns the first band's cell, which lies above band b.
    EXPECT_LT (dup->y, findSection (r, "b")->y);
    EXPECT_EQ (r.findCell ("missing"), nullptr);
}
