/*
 * Paints a solved layout's non-component parts in scaled pixels, in layers. All section wells and
 * titles go first. Each section's vertical separators follow, between neighbouring column tabs.
 * The palette-coloured column tabs come next, and the captions last. A tab or cell belongs to a
 * section when its centre lies inside it. A separator sits in the gap between the extents of two
 * adjacent columns; an extent is a tab joined with every cell of its colour.
 */
#include "kit/layout/LayoutResult.h"

#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "kit/Panels.h"

#include <algorithm>
#include <cmath>

namespace tq::layout
{
    namespace
    {
        const juce::Colour titleColour { 0xffcbb89f };

        template <typename Box>
        juce::Rectangle<float> rectOf (const Box& b) { return { b.x, b.y, b.w, b.h }; }

        juce::Rectangle<float> scaled (juce::Rectangle<float> r, float s)
        {
            return { r.getX() * s, r.getY() * s, r.getWidth() * s, r.getHeight() * s };
        }

        // Left and top edges inclusive, right and bottom exclusive.
        bool centreInside (juce::Rectangle<float> r, const Section& s)
        {
            const auto c = r.getCentre();
            return c.x >= s.x && c.x < s.x + s.w && c.y >= s.y && c.y < s.y + s.h;
        }

        void paintSectionTitle (juce::Graphics& g, const Section& s, float scale)
        {
            const auto text = s.title.toUpperCase();
            // The title may use the section width less 12 units on each side, and 22 units less
            // again when a dice button sits at the right of the title line; it is never negative.
            float tw = std::max (s.w - 24.0f, 0.0f);
            if (s.diceCell.isNotEmpty())
                tw = std::max (tw - 22.0f, 0.0f);
            tw *= scale;

            auto font = headerTitleFont (11.5f * scale);
            const float textWidth = font.getStringWidthFloat (text);
            // A title that is too wide shrinks in proportion, down to 9 units: 125 px of text in
            // 100 px at scale 1 gives 11.5 * 100 / 125 = 9.2, and 200 px gives 5.75, which is
            // raised to 9. With no room left the font is not shrunk.
            if (textWidth > tw && tw > 0.0f)
                font = headerTitleFont (std::max (tw * 11.5f * scale / textWidth, 9.0f * scale));

            g.setColour (titleColour);
            g.setFont (font);
            g.drawText (text, juce::Rectangle<float> ((s.x + 12.0f) * scale, s.y * scale, tw, 24.0f * scale),
                        juce::Justification::centredLeft, false);
        }

        // The tab and every cell of its colour inside the section.
        juce::Rectangle<float> columnExtent (const Result& r, const Section& s, const ColumnHeader& tab)
        {
            auto extent = rectOf (tab);
            // A tab with a negative colour index spans only itself, so it never joins cells that
            // carry the default index of -1.
            if (tab.colourIndex < 0)
                return extent;
            for (auto& c : r.cells)
                if (c.colourIndex == tab.colourIndex && centreInside (rectOf (c), s))
                    extent = extent.getUnion (rectOf (c));
            return extent;
        }

        void paintSeparators (juce::Graphics& g, const Result& r, const Section& s, float scale)
        {
            std::vector<const ColumnHeader*> tabs;
            for (auto& h : r.columnHeaders)
                if (centreInside (rectOf (h), s))
                    tabs.push_back (&h);
            // Sorting by x makes neighbours in the list neighbours on screen; the stable sort
            // keeps tabs with equal x in their declared order.
            std::stable_sort (tabs.begin(), tabs.end(), [] (auto* a, auto* b) { return a->x < b->x; });

            const float thickness = std::max (0.75f * scale, 1.0f);
            for (size_t i = 1; i < tabs.size(); ++i)
            {
                const auto& a = *tabs[i - 1];
                const auto& b = *tabs[i];
                // Only neighbours on the same tab line, within one unit in y, get a separator
                // between them.
                if (std::abs (a.y - b.y) > 1.0f)
                    continue;

                const auto left = columnExtent (r, s, a);
                const auto right = columnExtent (r, s, b);
                // The line goes midway across the gap between the two extents: a left extent
                // ending at 200 and a right one starting at 216 give 208. When the extents touch
                // or overlap, it goes midway between the right edge of the first tab and the left
                // edge of the second.
                const float layoutX = left.getRight() < right.getX() ? (left.getRight() + right.getX()) / 2.0f
                                                                     : (a.x + a.w + b.x) / 2.0f;

                // Rounding puts the line on a whole pixel column.
                const float sx = std::round (layoutX * scale);
                // The line runs from 14 units below the tab's bottom to 22 units above the
                // section's bottom.
                const float top = (b.y + b.h + 14.0f) * scale;
                const float bottom = (s.y + s.h - 22.0f) * scale;

                g.setColour (colours::outline.withAlpha ((juce::uint8) 0x80));
                // A half-transparent outline-coloured strip and a faint white strip one scaled
                // unit to its right make up each separator.
                g.fillRect (sx - 0.5f * scale, top, thickness, bottom - top);
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0f));
                g.fillRect (sx + 0.5f * scale, top, thickness, bottom - top);
            }
        }
    }

    void Result::paint (juce::Graphics& g, float scale, const ColumnPredicate& isColumnActive) const
    {
        for (auto& s : sections)
        {
            // All wells are drawn before any separator, so no section's well paints over lines or
            // tabs that lie near it.
            drawWell (g, scaled (rectOf (s), scale), {}, scale);
            paintSectionTitle (g, s, scale);
        }

        for (auto& s : sections)
            paintSeparators (g, *this, s, scale);

        const auto tabFont = makeFont (bodyMediumTypeface(), 12.0f * scale);
        for (auto& h : columnHeaders)
        {
            const bool active = ! isColumnActive || isColumnActive (h);
            // Tabs with roundTab get an 8-unit corner radius, the others 5 units, both scaled.
            const float radius = (h.roundTab ? 8.0f : 5.0f) * scale;
            drawColumnTab (g, scaled (rectOf (h), scale), radius, paletteColour (h.colourIndex),
                           active, h.title, tabFont, scale);
        }

        g.setFont (makeFont (bodyTypeface(), 12.0f * scale));
        g.setColour (colours::label);
        for (auto& c : captions)
            g.drawText (c.text, scaled (rectOf (c), scale), juce::Justification::centred, false);
    }
}
