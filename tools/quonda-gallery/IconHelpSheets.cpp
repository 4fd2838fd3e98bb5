/*
 * Paints two sheets from kit components that are built, given parents and drawn one at a time
 * inside the paint call. The icon sheet draws every glyph on a dark band and in a grid of sizes
 * and states. The help sheet shows the help bar at two scales, both describing a hovered knob and
 * idle.
 */
#include "Sheets.h"

#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "kit/HelpBar.h"
#include "kit/IconButton.h"

namespace gallery
{
    namespace
    {
        // The clip keeps each component inside its own bounds. The saved state restores origin and
        // clip afterwards.
        void paintAt (juce::Graphics& g, juce::Component& c, float x, float y)
        {
            juce::Graphics::ScopedSaveState save (g);
            g.setOrigin (juce::Point<float> (x, y).toInt());
            g.reduceClipRegion (c.getLocalBounds());
            c.paintEntireComponent (g, false);
        }

        // Every glyph at 18, 24 and 40 px: on the dark header band (no pill) and off it,
        // normal, highlighted, toggled and disabled.
        void paintIconButtons (juce::Graphics& g)
        {
            g.fillAll (tq::colours::background);
            // These parents are never painted. They exist so the buttons inside have a parent, and
            // only the dark band carries the tqDarkTop property at its full height.
            juce::Component darkBand, panel;
            darkBand.setBounds (0, 0, 700, 48);
            darkBand.getProperties().set ("tqDarkTop", 48);
            panel.setBounds (0, 60, 700, 400);

            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.fillRect (darkBand.getBounds());

            // The loop counter is cast to the glyph enum for each of 13 glyphs, one column each,
            // 52 px apart.
            for (int glyph = 0; glyph < 13; ++glyph)
            {
                const float x = 12.0f + (float) glyph * 52.0f;
                tq::IconButton onDark ("icon", (tq::IconButton::Glyph) glyph);
                onDark.setBounds (0, 12, 24, 24);
                darkBand.addChildComponent (onDark);
                paintAt (g, onDark, x, 12.0f);

                // Each column stacks four states at each size, 6 px apart, plus 8 px between
                // sizes. That adds up to 104 + 128 + 192 = 424 px from y 70, ending at 494 inside
                // the 500 px sheet.
                float y = 70.0f;
                for (int size : { 18, 24, 40 })
                {
                    for (int state = 0; state < 4; ++state)
                    {
                        tq::IconButton b ("icon", (tq::IconButton::Glyph) glyph);
                        b.setBounds (0, 0, size, size);
                        panel.addChildComponent (b);
                        b.setToggleState (state == 2, juce::dontSendNotification);
                        b.setEnabled (state != 3);
                        juce::Graphics::ScopedSaveState save (g);
                        g.setOrigin (juce::Point<float> (x, y).toInt());
                        // The button's paint method is called directly. State 1 passes
                        // highlighted, state 2 is toggled and state 3 is disabled.
                        b.paintButton (g, state == 1, false);
                        y += (float) size + 6.0f;
                    }
                    y += 8.0f;
                }
            }
        }

        // The help bar describing a knob, and idle with its hint.
        void paintHelpBars (juce::Graphics& g)
        {
            g.fillAll (tq::colours::background);
            juce::Component editor;
            editor.setBounds (0, 0, 896, 200);
            juce::Component wrapper;
            juce::Slider knob;
            knob.setRange (-24.0, 24.0, 1.0);
            knob.setValue (7.0, juce::dontSendNotification);
            knob.setTextValueSuffix (" st");
            wrapper.addAndMakeVisible (knob);
            editor.addAndMakeVisible (wrapper);
            // The help text is set on the wrapper, not the knob, while the bar is handed the knob
            // as the hovered component.
            tq::setHelp (wrapper, "PITCH", {});

            float y = 10.0f;
            for (float s : { 1.0f, 1.5f })
            {
                for (bool idle : { false, true })
                {
                    tq::HelpBar bar;
                    editor.addAndMakeVisible (bar);
                    bar.scale = s;
                    bar.hint = "Drop a sample into the waveform or press Load";
                    bar.setBounds (0, 0, 896, juce::roundToInt (26.0f * s));
                    // The lambda captures the knob by reference; the knob outlives every bar built
                    // in this loop. An idle bar gets null, so it has no hovered component.
                    bar.hoveredComponent = [&knob, idle] { return idle ? nullptr : &knob; };
                    // The bar reads its hovered component only through this call, so it must run
                    // after the lambda and scale are set and before painting.
                    bar.update();
                    paintAt (g, bar, 0.0f, y);
                    // Bars are 26 or 39 px tall with 10 px gaps, so the last one ends exactly at
                    // the sheet's 170 px height.
                    y += 26.0f * s + 10.0f;
                }
            }
        }
    }

    void addIconAndHelpSheets (std::vector<Sheet>& sheets)
    {
        sheets.push_back ({ "icon-buttons", 700, 500, paintIconButtons });
        sheets.push_back ({ "help-bar", 896, 170, paintHelpBars });
    }
}
