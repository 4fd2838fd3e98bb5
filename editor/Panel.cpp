/*
 * Draws the recessed panel in layers: a dark rounded base, then a top shadow with an amber
 * hairline, then side shades and a faint top sheen. Each of those shadow and sheen layers is
 * clipped to the rounded shape inside its own saved state. Last come a dark outer edge, an amber
 * inner edge and a lip below. Sizes scale with s, and stroke widths never fall under one physical
 * pixel.
 */
#include "editor/Panel.h"

namespace lorvex
{
    namespace
    {
        void fillVertical (juce::Graphics& g, float y0, float y1, juce::Colour c0, juce::Colour c1,
                           juce::Rectangle<float> area)
        {
            // The gradient spans y0 to y1 whatever the area, and beyond that span it holds its end
            // colours.
            g.setGradientFill (juce::ColourGradient (c0, 0.0f, y0, c1, 0.0f, y1, false));
            g.fillRect (area);
        }

        void fillHorizontal (juce::Graphics& g, float x0, float x1, juce::Colour c0, juce::Colour c1,
                             juce::Rectangle<float> area)
        {
            g.setGradientFill (juce::ColourGradient (c0, x0, 0.0f, c1, x1, 0.0f, false));
            g.fillRect (area);
        }

        void clipToRounded (juce::Graphics& g, juce::Rectangle<float> r, float corner)
        {
            juce::Path p;
            p.addRoundedRectangle (r, corner);
            // The clip stays reduced until the enclosing saved state ends, which is why each
            // layered block opens its own.
            g.reduceClipRegion (p);
        }
    }

    void drawPanel (juce::Graphics& g, juce::Rectangle<float> r, float s)
    {
        const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
        const float corner = 8.0f * s;
        const auto black = juce::Colours::black, white = juce::Colours::white;
        const juce::Colour amber (0xffe6a56e);

        // Every fill below sets its own colour or gradient: the caller's colour and clip
        // are restored on the way out.
        juce::Graphics::ScopedSaveState callersState (g);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0d1013), 0.0f, y,
                                                 juce::Colour (0xff101215), 0.0f, y + h, false));
        g.fillRoundedRectangle (r, corner);

        {
            juce::Graphics::ScopedSaveState state (g);
            clipToRounded (g, r, corner);
            fillVertical (g, y, y + 10.0f * s, black.withAlpha ((juce::uint8) 166), black.withAlpha ((juce::uint8) 0),
                          { x, y, w, juce::jmax (0.0f, 10.0f * s) });
            g.setColour (amber.withAlpha ((juce::uint8) 33));
            // The amber hairline is inset 8 units from each side and kept at least 1 unit tall.
            g.fillRect (juce::Rectangle<float> (x + 8.0f * s, y + 3.0f * s, w - 16.0f * s, juce::jmax (1.0f, 0.75f * s)));
        }
        {
            juce::Graphics::ScopedSaveState state (g);
            clipToRounded (g, r, corner);
            // The side shades never take more than a fifth of the width, so a narrow panel
            // keeps a lit middle.
            const float m = juce::jmin (0.2f * w, 18.0f * s);
            const auto shade = black.withAlpha ((juce::uint8) 115), clear = black.withAlpha ((juce::uint8) 0);
            fillHorizontal (g, x, x + m, shade, clear, { x, y, juce::jmax (0.0f, m), h });
            // The right shade runs from the right edge inwards. For w 60 at s 1, each side shade
            // is min (12, 18) = 12 wide.
            fillHorizontal (g, x + w, x + w - m, shade, clear, { x + w - m, y, juce::jmax (0.0f, m), h });
            fillVertical (g, y, y + 0.34f * h, white.withAlpha ((juce::uint8) 9), white.withAlpha ((juce::uint8) 0),
                          { x, y, w, juce::jmax (0.0f, 0.34f * h) });
        }

        const float pixelScale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
        // t keeps strokes visible. At s 0.5 on a 1x display, t = max (0.375, 1) = 1; at s 1 on a
        // 2x display, t = max (0.75, 0.5) = 0.75.
        const float t = juce::jmax (0.75f * s, 1.0f / pixelScale);
        const float half = t / 2.0f;

        g.setColour (black.withAlpha ((juce::uint8) 204));
        // The dark edge straddles the outside by half a stroke and is 1.5 t wide. The amber edge
        // sits half a stroke inside.
        g.drawRoundedRectangle ({ x - half, y - half, juce::jmax (0.0f, w + t), juce::jmax (0.0f, h + t) },
                                corner + half, 1.5f * t);
        g.setColour (amber.withAlpha ((juce::uint8) 31));
        g.drawRoundedRectangle ({ x + half, y + half, juce::jmax (0.0f, w - t), juce::jmax (0.0f, h - t) }, corner, t);
        // The lip runs between the two lower corners; a panel no wider than its corners has
        // none, rather than a lip drawn backwards past both its sides.
        if (w > 2.0f * corner)
        {
            g.setColour (white.withAlpha ((juce::uint8) 18));
            // The lip is drawn 1.5 t below the panel's bottom edge.
            g.drawLine (x + corner, y + h + 1.5f * t, x + w - corner, y + h + 1.5f * t, t);
        }
    }
}
