/*
 * Paints three branding sheets straight onto a graphics context, without components. They show the
 * product header at several widths and in its compact form, recessed wells with and without
 * captions, and column tabs with a soft glow and the logo and maker marks.
 */
#include "Sheets.h"

#include "kit/Branding.h"
#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "kit/Panels.h"

namespace gallery
{
    namespace
    {
        // The product header at the widths where its subtitle and wordmark come and go.
        void paintHeaders (juce::Graphics& g)
        {
            g.fillAll (tq::colours::background);
            // Each row pairs a header width with the compact amount, passed as 0 or 1. The note
            // records what the width is expected to show.
            const struct { float width; float compact; const char* note; } rows[] {
                { 1000.0f, 0.0f, "1000: name, subtitle, wordmark" },
                { 899.0f, 0.0f, "899: name, wordmark" },
                { 679.0f, 0.0f, "679: name, logo mark" },
                { 1000.0f, 1.0f, "compact: name only" },
            };
            // Each row takes 62 px: a 36 px header, the note 38 px below its top and 14 px tall,
            // then a gap.
            float y = 10.0f;
            for (const auto& row : rows)
            {
                tq::drawProductHeader (g, { 0.0f, y, row.width, 36.0f }, 1.0f, row.compact);
                g.setColour (tq::colours::dim);
                g.setFont (tq::bodyFont (11.0f));
                g.drawText (row.note, juce::Rectangle<float> (0.0f, y + 38.0f, 400.0f, 14.0f), juce::Justification::centredLeft);
                y += 62.0f;
            }
        }

        void paintWells (juce::Graphics& g)
        {
            g.fillAll (tq::colours::background);
            tq::drawWell (g, { 20.0f, 20.0f, 300.0f, 160.0f }, "Envelope", 1.0f);
            // A caption longer than its 120 px well shows how the well handles overflow.
            tq::drawWell (g, { 350.0f, 20.0f, 120.0f, 160.0f }, "A caption too long to fit this well", 1.0f);
            tq::drawWell (g, { 500.0f, 20.0f, 200.0f, 40.0f }, {}, 1.0f);
            // The two caption calls differ in width and in their last argument, 1 against 0.
            tq::drawWellCaption (g, { 500.0f, 80.0f, 200.0f, 24.0f }, "Section title", 1.0f, juce::Justification::centredLeft, 1);
            tq::drawWellCaption (g, { 500.0f, 110.0f, 70.0f, 24.0f }, "Shrunk caption", 1.0f, juce::Justification::centredLeft, 0);
        }

        void paintTabsAndGlow (juce::Graphics& g)
        {
            g.fillAll (tq::colours::background);
            const char* titles[] { "Pitch", "Amp", "Tone", "Env", "Play", "Vary" };
            // Each of the six titles gets its palette colour and a pair of tabs 110 px apart. The
            // upper row passes true and 8, the lower row false and 5.
            for (int i = 0; i < 6; ++i)
            {
                const float x = 20.0f + (float) i * 110.0f;
                tq::drawColumnTab (g, { x, 20.0f, 100.0f, 26.0f }, 8.0f, tq::paletteColour (i), true, titles[i], tq::headerTitleFont (12.0f), 1.0f);
                tq::drawColumnTab (g, { x, 60.0f, 100.0f, 26.0f }, 5.0f, tq::paletteColour (i), false, titles[i], tq::headerTitleFont (12.0f), 1.0f);
            }

            const juce::Rectangle<float> pad (40.0f, 120.0f, 90.0f, 70.0f);
            // The glow is drawn before the pad is filled, so the raised fill covers its inner part
            // and only the outer halo stays visible.
            tq::drawSoftGlow (g, pad, 8.0f, 10.0f, 1.0f);
            g.setColour (tq::colours::raised);
            g.fillRoundedRectangle (pad, 8.0f);

            tq::drawMakerWordmark (g, { 200.0f, 140.0f, 300.0f, 14.0f }, tq::colours::ink, juce::Justification::centredLeft);
            // The logo mark is drawn into a wide box and then a square one.
            tq::drawLogoMark (g, { 520.0f, 120.0f, 92.0f, 40.0f }, tq::colours::logo);
            tq::drawLogoMark (g, { 630.0f, 120.0f, 40.0f, 40.0f }, tq::colours::logo);
        }
    }

    // Each sheet is registered with its id, pixel size and paint function.
    void addBrandingSheets (std::vector<Sheet>& sheets)
    {
        sheets.push_back ({ "header", 1000, 250, paintHeaders });
        sheets.push_back ({ "wells", 720, 200, paintWells });
        sheets.push_back ({ "tabs-glow", 700, 220, paintTabsAndGlow });
    }
}
