/*
 * Paints one gallery sheet of rotary knobs. Each of the three knob roles gets a row, and each
 * column describes one case. For every role and column, a throwaway slider is given that case's
 * range, value, enabled state and optional vary or arc-colour properties. It is then painted
 * through the kit look-and-feel at its slot, with a caption beneath. addKnobSheets registers this
 * painter as a sheet 1010 by 350 logical pixels.
 */
#include "Sheets.h"

#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "kit/KnobMetrics.h"
#include "kit/LookAndFeel.h"

namespace gallery
{
    namespace
    {
        // Rows: the three roles; columns: values, bipolar, vary, disabled, palette arc.
        void paintKnobs (juce::Graphics& g)
        {
            g.fillAll (tq::colours::background);
            // Each slider below is attached to this stack look-and-feel and detached again before
            // the slider is destroyed at the end of its iteration.
            tq::LookAndFeel lookAndFeel (tq::colours::amber);

            // vary and live become properties only when vary is above zero, and an arcPalette of
            // -1 means no arc colour property is set.
            struct Column { const char* title; double min, max, value, vary, live; bool enabled; int arcPalette; };
            const Column columns[] {
                { "0", 0, 1, 0.0, 0, 0, true, -1 },
                { "0.35", 0, 1, 0.35, 0, 0, true, -1 },
                { "1", 0, 1, 1.0, 0, 0, true, -1 },
                { "bipolar 0", -1, 1, 0.0, 0, 0, true, -1 },
                { "bipolar -0.5", -1, 1, -0.5, 0, 0, true, -1 },
                { "vary 0.2", 0, 1, 0.5, 0.2, 0.6, true, -1 },
                { "vary at end", 0, 1, 0.9, 0.3, -0.8, true, -1 },
                { "disabled", 0, 1, 0.6, 0.15, 0.3, false, -1 },
                { "arc colour", 0, 1, 0.7, 0, 0, true, 1 },
            };

            for (int role = 0; role < 3; ++role)
            {
                const auto m = tq::knobMetrics (role);
                // Rows start at y 20 and are 110 pixels apart, so role 2 sits at y 240.
                const float rowY = 20.0f + (float) role * 110.0f;
                for (int i = 0; i < (int) std::size (columns); ++i)
                {
                    const auto& c = columns[i];
                    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
                    knob.setLookAndFeel (&lookAndFeel);
                    knob.setRange (c.min, c.max);
                    knob.setValue (c.value, juce::dontSendNotification);
                    // Double-click returns a knob to the middle of its range: 0 for the bipolar -1
                    // to 1 columns, 0.5 for the 0 to 1 ones.
                    knob.setDoubleClickReturnValue (true, c.min < 0 ? 0.0 : 0.5);
                    knob.setEnabled (c.enabled);
                    knob.getProperties().set ("tqKnobRole", role);
                    if (c.vary > 0)
                    {
                        knob.getProperties().set ("tqVaryRange", c.vary);
                        knob.getProperties().set ("tqVaryLive", c.live);
                    }
                    if (c.arcPalette >= 0)
                        knob.getProperties().set ("arcColour", (int) tq::paletteColour (c.arcPalette).getARGB());
                    knob.setSize ((int) m.knobSize, (int) m.knobSize);

                    // Columns are 90-pixel slots at a 110-pixel pitch; nine columns end at 20 + 8
                    // * 110 + 90 = 990, leaving a 20-pixel margin inside the 1010-wide sheet.
                    const float x = 20.0f + (float) i * 110.0f;
                    {
                        // The saved state confines the origin shift to the knob, so the caption
                        // below is drawn in unshifted sheet coordinates.
                        juce::Graphics::ScopedSaveState state (g);
                        // The knob is centred in its 90-pixel slot: a knob size of 60 is offset by
                        // (90 - 60) / 2 = 15 pixels.
                        g.setOrigin (juce::Point<float> (x + (90.0f - m.knobSize) / 2.0f, rowY).toInt());
                        knob.paintEntireComponent (g, true);
                    }
                    g.setColour (tq::colours::muted);
                    g.setFont (tq::bodyFont (11.0f));
                    // The caption sits 8 pixels below the knob, in a 14-pixel-high strip as wide
                    // as the slot.
                    g.drawText (c.title, juce::Rectangle<float> (x, rowY + m.knobSize + 8.0f, 90.0f, 14.0f), juce::Justification::centred);
                    knob.setLookAndFeel (nullptr);
                }
            }
        }
    }

    void addKnobSheets (std::vector<Sheet>& sheets)
    {
        sheets.push_back ({ "knobs", 1010, 350, paintKnobs });
    }
}
