/*
 * Paints the editor's panel decorations: soft drop glows, column header tabs, recessed wells and
 * upper-case captions, with most sizes taken from a caller's scale. The panel painters work in
 * layers (shadow, body fill, edge, then highlights), so later layers sit on top. Highlights that
 * must stay inside rounded corners are clipped within a ScopedSaveState, which drops the clip when
 * its block ends. drawWell draws its optional caption through drawWellCaption in mode 0.
 */
#include "kit/Panels.h"

#include "kit/Colours.h"
#include "kit/Fonts.h"

namespace tq
{
    namespace
    {
        // A vertical gradient fill of r, skipped when r has no height (a gradient needs two
        // distinct points).
        void fillVertical (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, float topY,
                           juce::Colour bottom, float bottomY)
        {
            if (r.isEmpty() || ! (bottomY > topY))
                return;
            g.setGradientFill (juce::ColourGradient (top, 0.0f, topY, bottom, 0.0f, bottomY, false));
            g.fillRect (r);
        }
    }

    void drawSoftGlow (juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius, float spread, float strength)
    {
        const float baseAlphas[] { 0.05f, 0.035f, 0.02f };

        for (int i = 0; i < 3; ++i)
        {
            // Layers grow outward and shift down more than they grow; at spread 10 the first grows
            // 4.5 and moves 8 down, so its top sits 3.5 below r's.
            const float grow = 0.45f * (float) (i + 1) * spread;
            // At strength 1 the alphas are 0.16, 0.112 and 0.064; the clamp keeps large strengths
            // within range.
            g.setColour (juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, baseAlphas[i] * 3.2f * strength)));
            g.fillRoundedRectangle (r.getX() - grow, r.getY() - grow + (0.8f + 0.7f * (float) i) * spread,
                                    juce::jmax (0.0f, r.getWidth() + 2.0f * grow),
                                    juce::jmax (0.0f, r.getHeight() + 2.0f * grow),
                                    cornerRadius + grow);
        }
    }

    void drawColumnTab (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerRadius, juce::Colour colour,
                        bool active, const juce::String& title, const juce::Font& font, float scale)
    {
        const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
        const float radius = cornerRadius;

        // Shadow: the tab shape moved down by one scaled pixel.
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 89));
        g.fillRoundedRectangle (x, y + scale, w, h, radius);

        // The body gradient fades from a at the top to 40 percent of a at the bottom; it is
        // skipped for zero height, since both gradient points would coincide.
        const float a = active ? 0.3f : 0.06f;
        if (h > 0.0f)
        {
            g.setGradientFill (juce::ColourGradient (colour.withAlpha (a), 0.0f, y, colour.withAlpha (0.4f * a), 0.0f, y + h, false));
            g.fillRoundedRectangle (bounds, radius);
        }

        g.setColour (colour.withAlpha (active ? 0.8f : 0.24f));
        // Inset by half a pixel so the stroke lies inside the bounds; the width never drops below
        // 1.
        g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f),
                                radius, juce::jmax (0.9f * scale, 1.0f));

        auto titleColour = colours::dim;

        if (active)
        {
            g.setColour (lightened (colour, 5.0f / 7.0f).withAlpha ((juce::uint8) 217));
            // A highlight line along the top edge, inset by the corner radius at each end so it
            // stays on the straight part.
            g.fillRect (juce::Rectangle<float> (x + radius, y + 0.5f, juce::jmax (w - 2.0f * radius, 0.0f), juce::jmax (scale, 1.0f)));

            // The clip set below lasts only to the end of this block, so the title is drawn
            // unclipped.
            juce::Graphics::ScopedSaveState state (g);
            juce::Path clip;
            clip.addRoundedRectangle (bounds, radius);
            g.reduceClipRegion (clip);
            fillVertical (g, { x, y, w, juce::jmax (h / 2.0f, 0.0f) },
                          juce::Colours::white.withAlpha ((juce::uint8) 26), y,
                          juce::Colours::white.withAlpha ((juce::uint8) 0), y + h / 2.0f);

            titleColour = lightened (colour, 20.0f / 27.0f);
        }

        g.setColour (titleColour);
        g.setFont (font);
        g.drawText (title, bounds, juce::Justification::centred, false);
    }

    void drawWell (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& caption, float scale)
    {
        const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        const float R = 9.0f * scale;

        // Four shadow rings, each one scaled pixel larger and pushed lower, with alphas 0.3,
        // 0.235, 0.17 and 0.105.
        for (int i = 0; i < 4; ++i)
        {
            const float o = (float) (i + 1) * scale;
            g.setColour (juce::Colours::black.withAlpha (0.3f - 0.065f * (float) i));
            g.fillRoundedRectangle (x - o, y - o + (1.5f + 1.2f * (float) i) * scale,
                                    juce::jmax (w + 2.0f * o, 0.0f), juce::jmax (h + 2.0f * o, 0.0f), R + o);
        }

        if (h > 0.0f)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xe01d1c1f), 0.0f, y, juce::Colour (0xf0151417), 0.0f, y + h, false));
            g.fillRoundedRectangle (area, R);
        }

        {
            juce::Graphics::ScopedSaveState state (g);
            juce::Path clip;
            clip.addRoundedRectangle (area, R);
            g.reduceClipRegion (clip);
            // A sheen over the top 26 scaled units, clipped to the rounded shape.
            fillVertical (g, { x, y, w, juce::jmax (26.0f * scale, 0.0f) },
                          juce::Colours::white.withAlpha ((juce::uint8) 11), y,
                          juce::Colours::white.withAlpha ((juce::uint8) 0), y + 26.0f * scale);
        }

        const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
        // Border width is 0.75 scaled units but at least one physical pixel; it is drawn inset by
        // half its width.
        const float lw = juce::jmax (0.75f * scale, 1.0f / juce::jmax (pixelScale, 1.0f));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 17));
        g.drawRoundedRectangle (x + lw / 2.0f, y + lw / 2.0f, juce::jmax (w - lw, 0.0f), juce::jmax (h - lw, 0.0f), R, lw);

        // The amber top line runs between the corners, transparent at both ends and strongest at
        // 30 percent; it is skipped when the corners leave no straight edge.
        if (w - 2.0f * R > 0.0f)
        {
            juce::ColourGradient topLine (colours::amber.withAlpha ((juce::uint8) 0), x + R, 0.0f,
                                          colours::amber.withAlpha ((juce::uint8) 0), x + w - R, 0.0f, false);
            topLine.addColour (0.3, colours::amber.withAlpha ((juce::uint8) 51));
            topLine.addColour (0.7, colours::amber.withAlpha ((juce::uint8) 20));
            g.setGradientFill (topLine);
            g.fillRect (juce::Rectangle<float> (x + R, y, w - 2.0f * R, lw));
        }

        // The caption band sits 10 scaled units in from each side, is 24 high and starts 2 below
        // the top.
        if (caption.isNotEmpty())
            drawWellCaption (g, { x + 10.0f * scale, y + 2.0f * scale, juce::jmax (w - 20.0f * scale, 0.0f), juce::jmax (24.0f * scale, 0.0f) },
                             caption, scale, juce::Justification::centredLeft, 0);
    }

    void drawWellCaption (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, float scale,
                          juce::Justification justification, int mode)
    {
        // Any mode other than 1 uses the muted colour.
        g.setColour (mode == 1 ? juce::Colour (0xffcbb89f) : colours::muted);

        const float base = 11.5f * scale;
        auto font = headerTitleFont (base);
        const auto upper = text.toUpperCase();
        const float tw = font.getStringWidthFloat (upper);

        // Shrinks in proportion to fit: base 11.5, text 115 wide and an area 92 wide give 9.2; an
        // area 80 wide would give 8, held at 9.
        if (tw > area.getWidth() && area.getWidth() > 0.0f)
            font = headerTitleFont (juce::jmax (area.getWidth() * base / tw, 9.0f * scale));

        g.setFont (font);
        // In mode 0, text still too wide after the size floor ends in an ellipsis; mode 1 draws it
        // without one.
        g.drawText (upper, area, justification, mode != 1);
    }
}
