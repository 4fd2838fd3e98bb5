/*
 * Paints the editor's header band and the maker's branding with JUCE Graphics. drawProductHeader
 * fills the band and draws the product name, then, depending on compact and the width in layout
 * units, the subtitle and either the full wordmark or only the logo mark. drawMakerWordmark places
 * the logo mark before the maker's name with the requested justification, and drawLogoMark builds
 * the mark from nine stroked cubic paths. Sizes are given in layout units and multiplied by scale.
 */
#include "kit/Branding.h"

#include "kit/Colours.h"
#include "kit/Fonts.h"

namespace tq
{
    namespace
    {
        const juce::String makerName { "VELMORA AUDIO" };

        // Takes the font by value and returns the changed copy, leaving the caller's font alone.
        juce::Font kerned (juce::Font font, float kerning)
        {
            font.setExtraKerningFactor (kerning);
            return font;
        }
    }

    float drawProductHeader (juce::Graphics& g, juce::Rectangle<float> area, float scale, float compact)
    {
        const float s = scale;
        const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
        // Line thickness is never below one pixel: scale 1 gives 1, scale 2 gives 1.5.
        const float t = juce::jmax (0.75f * s, 1.0f);
        const float centreY = area.getCentreY();

        // An empty area skips the fills but the name is still drawn and a position returned.
        if (! area.isEmpty())
        {
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha ((juce::uint8) 168), 0.0f, y,
                                                     juce::Colours::black.withAlpha ((juce::uint8) 117), 0.0f, y + h, false));
            g.fillRect (area);

            // The accent line is transparent at both ends, strongest at 18% across and fading to a
            // fainter stop at 82%.
            juce::ColourGradient accentLine (colours::amber.withAlpha ((juce::uint8) 0), x, 0.0f,
                                             colours::amber.withAlpha ((juce::uint8) 0), x + w, 0.0f, false);
            accentLine.addColour (0.18, colours::amber.withAlpha ((juce::uint8) 76));
            accentLine.addColour (0.82, colours::amber.withAlpha ((juce::uint8) 31));
            g.setGradientFill (accentLine);
            g.fillRect (juce::Rectangle<float> (x, y + h - t, w, t));
        }

        // Name height is half the band, capped at 17 layout units.
        const auto nameFont = kerned (displayFont (juce::jmin (h / 2.0f, 17.0f * s), 0), 0.3f);
        const auto name = juce::String ("Quonda").toUpperCase();
        const float nameWidth = nameFont.getStringWidthFloat (name);
        g.setColour (colours::ink);
        g.setFont (nameFont);
        // The box is the measured width plus 4 pixels, and drawText is told not to shorten the
        // text with an ellipsis.
        g.drawText (name, juce::Rectangle<float> (x + 14.0f * s, y, nameWidth + 4.0f, h), juce::Justification::centredLeft, false);
        float end = x + 14.0f * s + nameWidth;

        // Width in layout units, so the thresholds below compare against the unscaled design: at
        // scale 1.5 a 1200-pixel band is 800 units, which shows the wordmark but not the subtitle;
        // jmax guards against a zero scale.
        const float layoutWidth = w / juce::jmax (s, 0.01f);

        if (compact <= 0.0f && layoutWidth >= 900.0f)
        {
            const float p = end + 14.0f * s;
            g.setColour (colours::amber.withAlpha ((juce::uint8) 64));
            // A thin divider sits 7 units left of the subtitle, halfway into the 14-unit gap after
            // the name.
            g.fillRect (juce::Rectangle<float> (p - 7.0f * s, centreY - 6.0f * s, t, 12.0f * s));

            const auto subtitleFont = kerned (displayFont (10.0f * s, 1), 0.26f);
            const auto subtitle = juce::String ("Loop chopper").toUpperCase();
            const float subtitleWidth = subtitleFont.getStringWidthFloat (subtitle);
            g.setColour (colours::subtitle);
            g.setFont (subtitleFont);
            g.drawText (subtitle, juce::Rectangle<float> (p, y, subtitleWidth + 4.0f, h), juce::Justification::centredLeft, false);
            // The returned position then follows the subtitle rather than the name.
            end = p + subtitleWidth;
        }

        if (compact <= 0.0f)
        {
            if (layoutWidth >= 680.0f)
            {
                // Wordmark height is 42% of the band, capped at 12.5 units; its width adds 3
                // heights (2.3 for the logo, 0.7 for the gap) to the text width, matching
                // drawMakerWordmark.
                const float wh = juce::jmin (0.42f * h, 12.5f * s);
                const float total = wordmarkFont (wh).getStringWidthFloat (makerName) + 3.0f * wh;
                drawMakerWordmark (g, { x + w - 12.0f * s - total, centreY - wh / 2.0f, total, wh },
                                   colours::ink.withAlpha ((juce::uint8) 209), juce::Justification::centredRight);
            }
            else
            {
                // Narrow layouts show only the mark, 32.2 by 14 units (2.3 times its height), 12
                // units from the right edge.
                drawLogoMark (g, { x + w - 12.0f * s - 32.2f * s, centreY - 7.0f * s, 32.2f * s, 14.0f * s }, colours::logo);
            }
        }

        return end + 14.0f * s;
    }

    float drawMakerWordmark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour textColour,
                             juce::Justification justification)
    {
        const float hh = area.getHeight();
        const auto font = wordmarkFont (hh);
        const float logoWidth = 2.3f * hh;
        const float gap = 0.7f * hh;
        // The used width is capped at the area's width; the text box receives whatever remains
        // after logo and gap.
        const float used = juce::jmin (logoWidth + gap + font.getStringWidthFloat (makerName), area.getWidth());

        float left = area.getX();
        // Right justification takes precedence over horizontal centring; anything else starts at
        // the left edge.
        if (justification.testFlags (juce::Justification::right))
            left = area.getRight() - used;
        else if (justification.testFlags (juce::Justification::horizontallyCentred))
            left = area.getX() + (area.getWidth() - used) / 2.0f;

        // The mark's box starts 0.1 heights above the area and is 1.1 heights tall.
        drawLogoMark (g, { left, area.getY() - 0.1f * hh, logoWidth, 1.1f * hh }, colours::logo);

        g.setColour (textColour);
        g.setFont (font);
        g.drawText (makerName, juce::Rectangle<float> (left + logoWidth + gap, area.getY(), used - logoWidth - gap, hh),
                    juce::Justification::centredLeft, false);
        return used;
    }

    void drawLogoMark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
    {
        const float h = area.getHeight();
        const float W = juce::jmin (area.getWidth(), 2.3f * h);
        const float x0 = area.getX(), y0 = area.getY();
        // Base stroke width is 4.5% of the height, at least 0.7 pixels.
        const float base = juce::jmax (0.045f * h, 0.7f);

        if (W <= 0.0f || h <= 0.0f)
            return;

        const auto light = lightened (colour, 0.625f);

        // k runs 0..8, giving t from -0.5 to 0.5; u spreads each strand vertically in proportion
        // to t, and r falls from 1 at the centre strand to 0.3 at the outer ones.
        for (int k = 0; k <= 8; ++k)
        {
            const float t = (float) k / 8.0f - 0.5f;
            const float u = 0.34f * h * t;
            const float r = 1.0f - 1.4f * std::abs (t);

            auto px = [&] (float fx) { return x0 + fx * W; };
            // fy places a point within the height and fu weights this strand's spread u, so
            // strands meet wherever fu is 0.
            auto py = [&] (float fy, float fu) { return y0 + fy * h + fu * u; };

            juce::Path strand;
            strand.startNewSubPath (px (0.0f), py (0.7f, 0.2f));
            strand.cubicTo (px (0.10f), py (0.42f, 0.8f), px (0.18f), py (0.10f, 1.0f), px (0.30f), py (0.14f, 0.6f));
            strand.cubicTo (px (0.42f), py (0.18f, -0.4f), px (0.44f), py (0.86f, -1.0f), px (0.56f), py (0.80f, -0.6f));
            strand.cubicTo (px (0.66f), py (0.76f, 0.4f), px (0.72f), py (0.12f, 1.0f), px (0.84f), py (0.20f, 0.6f));
            strand.cubicTo (px (0.92f), py (0.26f, 0.0f), px (0.96f), py (0.52f, -0.4f), px (1.0f), py (0.62f, -0.2f));

            // Edge alpha runs from 0.65 on the centre strand to 0.3 on the outer ones; the middle
            // alpha from 1.0 to 0.545.
            const auto edge = colour.withAlpha (0.5f * r + 0.15f);
            const auto middle = light.withAlpha (0.65f * r + 0.35f);
            // Edge colour at both ends, lightened colour held from 25% to 80% across.
            juce::ColourGradient fill (edge, area.getX(), 0.0f, edge, x0 + W, 0.0f, false);
            fill.addColour (0.25, middle);
            fill.addColour (0.8, middle);
            g.setGradientFill (fill);
            // Stroke width is (0.6 r + 0.6) times base: 1.2 base on the centre strand, 0.78 base
            // on the outer ones.
            g.strokePath (strand, juce::PathStrokeType ((0.6f * r + 0.6f) * base, juce::PathStrokeType::curved,
                                                        juce::PathStrokeType::rounded));
        }
    }
}
