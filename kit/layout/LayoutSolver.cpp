/*
 * Turns a layout spec into a Result in two passes. measure works bottom-up through each band:
 * sections get their natural size from group widths and row heights, and rows and columns sum or
 * take the maximum of their children. solve then picks a window size rounded up to multiples of 8,
 * places the optional source strip and workspace below the header line, and gives each band a
 * rectangle. solveNode passes that rectangle to the row, column or section solver. Rows and
 * columns split spare space among their children, and sections end in placeGroup, which adds cells
 * and captions. Size problems add warnings and do not stop the solve.
 */
#include "kit/layout/LayoutSolver.h"

#include "kit/Fonts.h"

#include <algorithm>
#include <cmath>

namespace tq::layout
{
    namespace
    {
        constexpr float gap = 8.0f;            // between bands, row and column children
        constexpr float margin = 12.0f;        // window edge and section padding
        constexpr float titleLine = 24.0f;
        constexpr float headerCellHeight = 48.0f;
        constexpr float tabLine = 20.0f;
        constexpr float headerLine = 48.0f;    // the product header above everything
        constexpr float sourceHeight = 40.0f;
        // A row band's child that is more than this much shorter than the band adds an "Unbalanced
        // band" warning.
        constexpr float unbalancedLimit = 48.0f;
        // Set just above 48 so that a section with exactly 48 units of vertical slack does not
        // warn.
        constexpr float sectionSlackLimit = 48.01f;

        void addCell (Result& r, const juce::String& id, float x, float y, float w, float h,
                      int rowKind, int controlKind, int colourIndex)
        {
            r.cells.push_back ({ id, x, y, w, h, rowKind, controlKind, colourIndex });
        }

        void addStructuralCell (Result& r, const juce::String& id, float x, float y, float w, float h)
        {
            // Structural cells name a region; they use the controls row kind, the value-area
            // control kind and no colour.
            addCell (r, id, x, y, w, h, RowKind::controls, ControlKind::valueArea, -1);
        }

        float groupWidth (const Group& g)
        {
            int units = 0;
            for (auto& item : g.items)
                units += item.span;
            // Three items with spans 1, 1 and 2 at the narrow width give 4 * 64 = 256.
            return unitWidth (g.widthKind) * (float) units;
        }

        const std::vector<Group>& rowsOf (const Node& section)
        {
            // A section with columns takes its rows from its first column only, so a later column
            // with other rows changes neither the section's height nor its row spacing.
            if (section.columns.empty())
                return section.groups;
            return section.columns.front().groups;
        }

        void measureSection (Node& s)
        {
            // 36 is the 24-unit title line plus the 12-unit margin; 84 adds the 48-unit header
            // cell.
            const float base = s.headerId.isNotEmpty() ? 84.0f : 36.0f;
            const bool inColumns = ! s.columns.empty();
            float widest = 0.0f;

            if (inColumns)
            {
                for (auto& c : s.columns)
                    for (auto& g : c.groups)
                        widest = std::max (widest, groupWidth (g));
                // Every column is as wide as the widest group in any column: three columns with a
                // widest group of 168 give 504 + 24 = 528.
                s.width = widest * (float) s.columns.size() + 2.0f * margin;
                s.height = base + tabLine;
            }
            else
            {
                for (auto& g : s.groups)
                    widest = std::max (widest, groupWidth (g));
                s.width = widest + 2.0f * margin;
                s.height = base;
            }

            for (auto& g : rowsOf (s))
                s.height += rowHeight (g.rowKind, inColumns);
        }

        // Header estimate: average glyph widths of the upper-cased title at the 13-unit
        // header font, plus the fixed parts left and right of it.
        float headerWidth (const Spec& spec)
        {
            float units = 0.0f;
            const juce::String title = spec.title.toUpperCase();
            const juce::String narrow (" il.,:;'|!");
            // "LFO 2" counts four glyphs at 0.66 and a space at 0.3, giving 2.94 units, about 41.3
            // units of width once multiplied by 13 * 1.08.
            for (auto p = title.getCharPointer(); ! p.isEmpty(); ++p)
            {
                const auto c = *p;
                if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
                    units += 0.66f;
                else if (narrow.containsChar (c))
                    units += 0.3f;
                else
                    units += 0.54f;
            }
            const float left = spec.wideLeft ? 198.0f : 120.0f;
            const float right = spec.wideRight ? 190.0f : 40.0f;
            // The fixed terms between the title and the right part add up to 62, so the default
            // sides give 120 + 41.3 + 62 + 40 = 263.3 for "LFO 2".
            return left + units * 13.0f * 1.08f + 12.0f + 6.0f + 28.0f + 8.0f + 8.0f + right;
        }

        void solveSourceStrip (Result& r, const Spec& spec)
        {
            addStructuralCell (r, "$source", margin, headerLine, (float) r.width - 2.0f * margin, sourceHeight);

            const auto& items = spec.sourceItems;
            // Items are 4 units apart, and the strip keeps 8 units free on each side, which is why
            // the first item starts at 20 = 12 + 8 and 16 is taken off the width below.
            float fixed = 4.0f * (float) std::max ((int) items.size() - 1, 0);
            int flexible = 0;
            for (auto& item : items)
            {
                if (item.width > 0.0f)
                    fixed += item.width;
                else
                    ++flexible;
            }
            // Items of width 0 share what is left equally; at window width 800 with fixed items of
            // 100 and 100 and one flexible item, 800 - 24 - 16 - 208 = 552. The max with 1 avoids
            // dividing by zero when no item is flexible.
            const float share = ((float) r.width - 2.0f * margin - 16.0f - fixed) / (float) std::max (flexible, 1);

            float x = 20.0f;
            for (auto& item : items)
            {
                const float w = item.width > 0.0f ? item.width : share;
                // A spacer takes up width but makes no cell.
                if (item.kind != ControlKind::spacer)
                {
                    // Items are centred in the 40-unit strip: a 16-high tag label sits 12 units
                    // down and any other item, 24 high, sits 8 units down.
                    const float h = item.kind == ControlKind::tagLabel ? 16.0f : 24.0f;
                    addCell (r, item.id, x, headerLine + (sourceHeight - h) / 2.0f, w, h,
                             RowKind::controls, item.kind, -1);
                }
                x += w + 4.0f;
            }
        }

        float solveWorkspace (Result& r, const Spec& spec, float y, float slack)
        {
            // The workspace takes all the height left over from rounding the window height up.
            const float wh = (float) spec.workspaceHeight + slack;
            const float ww = (float) r.width - 2.0f * margin;
            addStructuralCell (r, "$work", margin, y, ww, wh);

            const auto& items = spec.workspaceItems;
            float fixed = gap * (float) std::max ((int) items.size() - 1, 0);
            int flexible = 0;
            for (auto& item : items)
            {
                // A square item is as wide as the workspace is high.
                if (item.square)
                    fixed += wh;
                else if (item.width > 0.0f)
                    fixed += item.width;
                else
                    ++flexible;
            }
            const float share = (ww - fixed) / (float) std::max (flexible, 1);

            float x = margin;
            for (auto& item : items)
            {
                const float w = item.square ? wh : (item.width > 0.0f ? item.width : share);
                addStructuralCell (r, item.id, x, y, w, wh);
                if (item.subCells > 0)
                {
                    const int k = item.subCells;
                    // Sub-cells stack with 4-unit gaps: a height of 200 split three ways gives
                    // (200 - 8) / 3 = 64 each, at offsets 0, 68 and 136.
                    const float sh = (wh - 4.0f * (float) (k - 1)) / (float) k;
                    for (int j = 0; j < k; ++j)
                        addStructuralCell (r, item.id + "/" + juce::String (j), x, y + (float) j * (sh + 4.0f), w, sh);
                }
                x += w + gap;
            }

            // The warning does not stop the layout; the flexible items then get a negative share.
            if (ww < fixed)
                r.warnings.add ("Workspace narrower than its fixed parts");
            // The returned y is where the first band starts.
            return y + wh + gap;
        }

        void solveRow (Result& r, const Node& row, float x, float y, float w, float h)
        {
            // When any child grows, only the children that grow share the extra width; otherwise
            // every child shares it in proportion to its measured width.
            const bool anyGrow = std::any_of (row.children.begin(), row.children.end(),
                                              [] (const Node& c) { return hasGrow (c); });
            auto counts = [anyGrow] (const Node& c) { return ! anyGrow || hasGrow (c); };

            float countingWidth = 0.0f;
            int lastCounting = -1;
            for (size_t i = 0; i < row.children.size(); ++i)
            {
                if (counts (row.children[i]))
                {
                    countingWidth += row.children[i].width;
                    lastCounting = (int) i;
                }
            }

            // extra is negative when the row is narrower than measured. Shares are whole units,
            // and the last counting child takes whatever remains, so they add up to exactly extra:
            // 10 units for widths 100 and 200 give round(3.33) = 3 and then 7.
            const float extra = w - row.width;
            float given = 0.0f;
            for (size_t i = 0; i < row.children.size(); ++i)
            {
                const auto& child = row.children[i];
                float share = 0.0f;
                if ((int) i == lastCounting)
                    share = extra - given;
                else if (counts (child) && countingWidth != 0.0f)
                    share = (float) juce::roundToInt (extra * child.width / countingWidth);
                given += share;

                const float cw = child.width + share;
                solveNode (r, child, x, y, cw, h);
                x += cw + gap;
            }
        }

        void solveColumn (Result& r, const Node& col, float x, float y, float w, float h)
        {
            const size_t n = col.children.size();
            const float extra = h - col.height;
            float given = 0.0f;
            for (size_t k = 0; k < n; ++k)
            {
                const auto& child = col.children[k];
                // The height is split evenly with rounding, and the last child takes the rest, so
                // extra 10 over three children gives 3, 3 and 4. Columns do not look at grow.
                const float share = k + 1 == n ? extra - given
                                               : std::floor (extra / (float) n + 0.5f);
                given += share;

                const float ch = child.height + share;
                solveNode (r, child, x, y, w, ch);
                y += ch + gap;
            }
        }

        void solveSection (Result& r, const Node& s, float x, float y, float w, float h)
        {
            const size_t sectionIndex = r.sections.size();
            // The section record is added first and filled at the end through its index; every
            // cell added from firstCell on belongs to it.
            r.sections.push_back ({ s.name, s.title, x, y, w, h, {}, {} });

            const float slack = h - s.height;
            // The warning text carries the figure 48 as a literal.
            if (slack > sectionSlackLimit)
                r.warnings.add (s.name + ": vertical slack >" + juce::String (48));

            const size_t firstCell = r.cells.size();
            float top = y + titleLine;
            if (s.headerId.isNotEmpty())
            {
                addStructuralCell (r, s.headerId, x + margin, top, w - 2.0f * margin, headerCellHeight);
                top += headerCellHeight;
            }

            // The spare height is spread evenly above and below every row.
            const auto& rows = rowsOf (s);
            // The slack is split per row and each row is moved down by half its share: slack 30
            // over 3 rows moves each row 5 units down within its own 10 extra units.
            const float rowExtra = rows.empty() ? 0.0f : std::max (slack, 0.0f) / (float) rows.size();

            if (s.columns.empty())
            {
                float rowY = top;
                for (auto& g : s.groups)
                {
                    placeGroup (r, g, x + margin, rowY + rowExtra / 2.0f, w - 2.0f * margin, false, -1);
                    rowY += rowHeight (g.rowKind, false) + rowExtra;
                }
            }
            else
            {
                const int n = (int) s.columns.size();
                // All columns share the inner width equally, whatever their measured widths.
                const float cw = (w - 2.0f * margin) / (float) n;
                for (int i = 0; i < n; ++i)
                {
                    const auto& column = s.columns[(size_t) i];
                    const float cx = x + margin + (float) i * cw;

                    float chipsWidth = 0.0f;
                    for (auto& chip : column.chips)
                        chipsWidth += (float) chip.size + 2.0f;

                    // The tab is inset 4 units on each side and loses the chips' width on the
                    // right; it is 16 high and sits 2 units into the 20-unit tab line.
                    const float tabX = cx + 4.0f, tabY = top + 2.0f, tabW = cw - 8.0f - chipsWidth, tabH = 16.0f;
                    // A column without its own colour index takes its position as the index.
                    const int colour = column.colourIndex >= 0 ? column.colourIndex : i;
                    // The tab also gets an uncoloured cell, so a component can be placed on it and
                    // place sets no arc colour for it.
                    addCell (r, column.name, tabX, tabY, tabW, tabH, RowKind::controls, ControlKind::tagLabel, -1);
                    r.columnHeaders.push_back ({ column.name, column.title, tabX, tabY, tabW, tabH, colour, column.roundTab });

                    float chipX = tabX + tabW + 2.0f;
                    for (auto& chip : column.chips)
                    {
                        const float size = (float) chip.size;
                        // Chips are square and centred vertically in the tab line, with 2 units
                        // between them.
                        addCell (r, chip.id, chipX, top + (tabLine - size) / 2.0f, size, size,
                                 RowKind::controls, ControlKind::textButton, -1);
                        chipX += size + 2.0f;
                    }

                    float rowY = top + tabLine;
                    for (auto& g : column.groups)
                    {
                        placeGroup (r, g, cx, rowY + rowExtra / 2.0f, cw, true, colour);
                        rowY += rowHeight (g.rowKind, true) + rowExtra;
                    }
                }
            }

            // Title line, filled from the right edge leftwards.
            float xr = x + w - margin;
            juce::String diceCell;
            if (s.dice)
            {
                diceCell = s.name + "$dice";
                // The dice button is an 18-unit square at the right edge of the title line, 3
                // units below the section top.
                addCell (r, diceCell, xr - 18.0f, y + 3.0f, 18.0f, 18.0f, RowKind::controls, ControlKind::textButton, -1);
                xr -= 18.0f + 4.0f;
            }

            if (s.headerChoice.has_value())
            {
                float cw = 0.0f;
                for (auto& choice : s.headerChoice->choices)
                    cw += std::max (chipTextWidth (choice) + 24.0f, 16.0f);
                addCell (r, s.headerChoice->id, xr - cw, y + 3.0f, cw, 20.0f, RowKind::controls, ControlKind::choiceChips, -1);
                xr -= cw + 3.0f;
            }

            // Walking the chips backwards while filling from the right leaves them in their
            // declared order from left to right.
            for (auto chip = s.headerChips.rbegin(); chip != s.headerChips.rend(); ++chip)
            {
                const float cw = chipTextWidth (chip->text) + 14.0f;
                addCell (r, chip->id, xr - cw, y + 3.0f, cw, 20.0f, RowKind::controls,
                         chip->choice ? ControlKind::choiceChips : ControlKind::textButton, -1);
                xr -= cw + 3.0f;
            }

            auto& record = r.sections[sectionIndex];
            record.diceCell = diceCell;
            // The dice cell is kept out of cellIds and recorded on its own.
            for (size_t c = firstCell; c < r.cells.size(); ++c)
                if (diceCell.isEmpty() || r.cells[c].id != diceCell)
                    record.cellIds.add (r.cells[c].id);
        }
    }

    float chipTextWidth (const juce::String& text)
    {
        return makeFont (bodyTypeface(), 10.5f).getStringWidthFloat (text);
    }

    float rowHeight (int rowKind, bool inColumn)
    {
        switch (rowKind)
        {
            case RowKind::large:  return 104.0f;
            case RowKind::medium: return 90.0f;
            // Small rows are shorter inside columns than in plain sections.
            case RowKind::small:  return inColumn ? 60.0f : 76.0f;
            default:              return 40.0f;
        }
    }

    float unitWidth (int widthKind)
    {
        switch (widthKind)
        {
            case WidthKind::wide:   return 112.0f;
            case WidthKind::narrow: return 64.0f;
            default:                return 84.0f;
        }
    }

    void measure (Node& node)
    {
        // Children are measured first, because a row or column sums their sizes: a row of sections
        // 300 and 400 wide measures 300 + 400 + 8 = 708.
        for (auto& child : node.children)
            measure (child);

        const auto count = (float) node.children.size();
        if (node.kind == NodeKind::row)
        {
            node.width = 0.0f;
            node.height = 0.0f;
            for (auto& child : node.children)
            {
                node.width += child.width;
                node.height = std::max (node.height, child.height);
            }
            if (count > 0.0f)
                node.width += gap * (count - 1.0f);
        }
        else if (node.kind == NodeKind::column)
        {
            node.width = 0.0f;
            node.height = 0.0f;
            for (auto& child : node.children)
            {
                node.width = std::max (node.width, child.width);
                node.height += child.height;
            }
            if (count > 0.0f)
                node.height += gap * (count - 1.0f);
        }
        else if (node.kind == NodeKind::section)
        {
            measureSection (node);
        }
    }

    bool hasGrow (const Node& node)
    {
        // A node counts as growing when it or any descendant has grow set.
        if (node.grow)
            return true;
        return std::any_of (node.children.begin(), node.children.end(),
                            [] (const Node& c) { return hasGrow (c); });
    }

    void solveNode (Result& result, const Node& node, float x, float y, float w, float h)
    {
        // Nodes of any other kind add nothing to the result.
        if (node.kind == NodeKind::row)
            solveRow (result, node, x, y, w, h);
        else if (node.kind == NodeKind::column)
            solveColumn (result, node, x, y, w, h);
        else if (node.kind == NodeKind::section)
            solveSection (result, node, x, y, w, h);
    }

    void placeGroup (Result& result, const Group& group, float x, float y, float width,
                     bool inColumn, int colourIndex)
    {
        int units = 0;
        for (auto& item : group.items)
            units += item.span;
        const float uw = unitWidth (group.widthKind);
        // spare is the row width minus the items' natural width; in a 400-wide row with four units
        // of 84 it is 64.
        const float spare = width - uw * (float) units;
        const bool controls = group.rowKind == RowKind::controls;

        // Rows other than controls rows are centred, so the 64 spare units above move the items 32
        // units right.
        if (! controls)
            x += spare / 2.0f;

        const float rh = rowHeight (group.rowKind, inColumn);
        // These are the knob size, the knob top and the caption line used for alignment; medium
        // rows keep the first set of values.
        float knobSize = 46.0f, knobTop = 4.0f, labelLine = 53.0f;
        if (group.rowKind == RowKind::large)      { knobSize = 60.0f; knobTop = 4.0f; labelLine = 67.0f; }
        else if (group.rowKind == RowKind::small) { knobSize = 34.0f; knobTop = 3.0f; labelLine = 40.0f; }

        for (size_t i = 0; i < group.items.size(); ++i)
        {
            const auto& item = group.items[i];

            // A controls row widens its items by span to fill the row; without units the
            // last item takes the spare width.
            float extra = 0.0f;
            if (controls)
            {
                if (units != 0)
                    extra = (float) item.span * spare / (float) units;
                else if (i + 1 == group.items.size())
                    extra = spare;
            }
            const float iw = (float) item.span * uw + extra;

            const bool fullCell = item.controlKind == ControlKind::knob || item.controlKind == ControlKind::fullCellView;
            // Knobs and full-cell views fill the row height; other controls are 24 high (26 for
            // combo boxes), inset 4 units on each side and centred vertically.
            const float ch = fullCell ? rh : (item.controlKind == ControlKind::comboBox ? 26.0f : 24.0f);
            float cx = x, cy = y, cw = iw;
            if (! fullCell)
            {
                cx = x + 4.0f;
                cy = y + (rh - ch) / 2.0f;
                cw = iw - 8.0f;
            }

            const bool aligned = item.knobAligned && item.controlKind != ControlKind::knob;
            // An aligned item is centred on the knob's centre: a 24-high item in a medium row gets
            // y + 4 + 23 - 12 = y + 15.
            if (aligned)
                cy = y + knobTop + knobSize / 2.0f - ch / 2.0f;

            if (item.label.isNotEmpty())
            {
                // A labelled item that is not aligned sits at the bottom of the row with its
                // caption in the 14 units above it.
                if (! aligned)
                    cy = y + rh - ch;
                float captionY = cy - 14.0f;
                // A caption that would rise above the row moves to the label line instead: in a
                // small row an aligned 24-high item gets y + 8, its caption would be at y - 6, and
                // so it goes to y + 40.
                if (item.knobAligned && captionY < y)
                    captionY = y + labelLine;
                // The caption spans the whole item width from the item's left edge, without the
                // 4-unit inset of the control.
                result.captions.push_back ({ item.label, x, captionY, iw, 14.0f });
            }

            result.cells.push_back ({ item.id, cx, cy, cw, ch, group.rowKind, item.controlKind, colourIndex });
            x += iw;
        }
    }

    Result solve (Spec spec)
    {
        Result r;

        if (! spec.sourceItems.empty())
        {
            // The strip needs its 16-unit inset, 4 units between items, and each item's fixed
            // width or, for flexible items, its minWidth; the list is not empty here, so size() -
            // 1 cannot wrap.
            float needed = 16.0f + 4.0f * (float) (spec.sourceItems.size() - 1);
            for (auto& item : spec.sourceItems)
                needed += item.width > 0.0f ? item.width : (float) item.minWidth;
            spec.sourceWidth = (int) std::ceil (needed);
        }

        float widestBand = 0.0f, bandHeights = 0.0f;
        for (auto& band : spec.bands)
        {
            measure (band);
            widestBand = std::max (widestBand, band.width);
            bandHeights += band.height;

            // Only the direct children of row bands are checked for balance.
            if (band.kind == NodeKind::row)
                for (auto& child : band.children)
                    if (band.height - child.height > unbalancedLimit)
                        r.warnings.add ("Unbalanced band: " + child.name + " " + juce::String ((double) child.height, 0)
                                        + " of " + juce::String ((double) band.height, 0));
        }

        const float needWidth = std::max ({ headerWidth (spec), (float) spec.sourceWidth + 2.0f * margin,
                                            widestBand + 2.0f * margin });
        // The width is the largest of the header, strip and band needs, rounded up to a multiple
        // of 8: a need of 803.5 gives 808.
        r.width = 8 * (int) std::ceil (needWidth / 8.0f);

        // The source strip adds 48, its 40-unit height plus one gap, and a workspace adds its
        // height plus one gap.
        const float h0 = gap * (float) std::max ((int) spec.bands.size() - 1, 0) + bandHeights + 86.0f
                         + (spec.sourceWidth != 0 ? 48.0f : 0.0f)
                         + (spec.workspaceHeight != 0 ? (float) spec.workspaceHeight + gap : 0.0f);
        r.height = 8 * (int) std::ceil (h0 / 8.0f);
        // Rounding up leaves a slack between 0 and 8 units, which goes to the workspace when there
        // is one and to the first band otherwise.
        const float slack = (float) r.height - h0;

        float y = headerLine;
        if (spec.sourceWidth != 0)
        {
            solveSourceStrip (r, spec);
            // Without a source strip, the first region starts directly at the header line.
            y = headerLine + sourceHeight + gap;
        }

        if (spec.workspaceHeight != 0)
            y = solveWorkspace (r, spec, y, slack);

        for (size_t i = 0; i < spec.bands.size(); ++i)
        {
            const auto& band = spec.bands[i];
            const float extra = (i == 0 && spec.workspaceHeight == 0) ? slack : 0.0f;
            const float bh = band.height + extra;
            // Each band spans the window width inside the margins; its height is the measured
            // height, plus the slack for the first band when there is no workspace.
            solveNode (r, band, margin, y, (float) r.width - 2.0f * margin, bh);
            y += bh + gap;
        }

        return r;
    }
}
