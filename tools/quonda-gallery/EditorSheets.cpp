/*
 * Paints three sheets in the editor's own look: the recessed panel at several UI scales and
 * widths, a board of text buttons and a combo box built as real components at two look scales, and
 * the window backdrop. The backdrop is composed from its scaled image, a darkening gradient, a
 * frame and the header. Each paint function builds what it needs locally and draws it at a fixed
 * origin.
 */
#include "Sheets.h"

#include "editor/LorvexLookAndFeel.h"
#include "editor/Panel.h"
#include "editor/ScaledImageCache.h"
#include "kit/Branding.h"
#include "kit/Colours.h"
#include "kit/Fonts.h"

namespace gallery
{
    namespace
    {
        // Notes get an 800 px wide, 12 px tall box.
        void note (juce::Graphics& g, float x, float y, const juce::String& text)
        {
            g.setColour (tq::colours::dim);
            g.setFont (tq::bodyFont (10.5f));
            g.drawText (text, juce::Rectangle<float> (x, y, 800.0f, 12.0f), juce::Justification::centredLeft);
        }

        // The recessed panel at the sizes the views use and at three UI scales, down to a
        // panel too narrow for its side shades and one of no width.
        void paintPanels (juce::Graphics& g)
        {
            // For each scale, widths are scaled by at most 1.5 and heights are capped at 110. For
            // example, at scale 2 a 300 px panel becomes 450 by 110, and at 0.6 it becomes 180 by
            // 36. Each panel is followed by a 40 px gap.
            g.fillAll (tq::colours::background);
            struct Row { float scale; float y; };
            for (auto row : { Row { 0.6f, 24.0f }, Row { 1.0f, 120.0f }, Row { 2.0f, 250.0f } })
            {
                note (g, 20.0f, row.y - 16.0f, "UI scale " + juce::String (row.scale));
                float x = 20.0f;
                for (float w : { 300.0f, 140.0f, 40.0f, 0.0f })
                {
                    const float h = juce::jmin (60.0f * row.scale, 110.0f);
                    lorvex::drawPanel (g, { x, row.y, w * juce::jmin (row.scale, 1.5f), h }, row.scale);
                    x += w * juce::jmin (row.scale, 1.5f) + 40.0f;
                }
            }

            // Behind a tempo readout, as the tempo fields use it.
            lorvex::drawPanel (g, { 20.0f, 390.0f, 108.0f, 24.0f }, 1.0f);
            g.setColour (tq::colours::text);
            g.setFont (tq::monoFont (13.0f, true));
            g.drawText ("94.00", juce::Rectangle<float> (20.0f, 390.0f, 108.0f, 24.0f), juce::Justification::centred);
            note (g, 140.0f, 396.0f, "a tempo field's panel");
        }

        // Text buttons and combo boxes in the product look, at look scale 1 and 2: resting,
        // toggled, disabled as the kit dims it, disabled but readable, and too long.
        struct ButtonBoard : juce::Component
        {
            // The look-and-feel is declared before the owned controls, so the controls are
            // destroyed first. The destructor also clears it from the board.
            lorvex::LorvexLookAndFeel lnf;
            juce::OwnedArray<juce::Component> controls;

            explicit ButtonBoard (float scale)
            {
                // The scale is set before any child is added, so every control is laid out and
                // drawn at that scale.
                lnf.scale = scale;
                setLookAndFeel (&lnf);
                // Sizes derive from scale; at scale 2 a button is 160 by 48 with a 24 px gap.
                const int w = juce::roundToInt (80 * scale), h = juce::roundToInt (24 * scale), gap = juce::roundToInt (12 * scale);

                struct Look { const char* text; bool toggled, enabled, readable; };
                const Look looks[] {
                    { "Detect", false, true, false },
                    { "Snap 1/16", true, true, false },
                    { "Auto chop", false, false, false },
                    { "AUTO CHOP", false, false, true },
                    { "Confirm all", false, false, true },
                    { "Confirm all suggestions", false, false, true },
                    { "SYNC DAW", false, true, false },
                };
                int x = 0;
                for (const auto& l : looks)
                {
                    auto* b = controls.add (new juce::TextButton (l.text));
                    // The cast is valid because the element just added was created as a text
                    // button.
                    auto* button = static_cast<juce::TextButton*> (b);
                    button->setToggleState (l.toggled, juce::dontSendNotification);
                    button->setEnabled (l.enabled);
                    // The readable flag is set on every button, enabled or not; only disabled
                    // buttons carry a true value.
                    button->getProperties().set ("readableWhenDisabled", l.readable);
                    addAndMakeVisible (b);
                    b->setBounds (x, 0, w, h);
                    x += w + gap;
                }

                auto* box = new juce::ComboBox();
                for (int i = 0; i < 4; ++i)
                    box->addItem (juce::String (1 << i) + " bars", i + 1);
                box->setSelectedId (3, juce::dontSendNotification);
                controls.add (box);
                addAndMakeVisible (box);
                box->setBounds (0, h + gap, juce::roundToInt (120 * scale), juce::roundToInt (26 * scale));
                // The width is the running x, which includes one trailing gap. At scale 1 that is
                // 7 × 92 = 644 px, and the height is 24 + 12 + 26 = 62 px.
                setSize (x, h + gap + juce::roundToInt (26 * scale));
            }

            ~ButtonBoard() override { setLookAndFeel (nullptr); }
        };

        void paintButtons (juce::Graphics& g)
        {
            g.fillAll (tq::colours::background);
            note (g, 20.0f, 8.0f, "scale 1: detect, snap on, disabled, readable caps, readable, readable too long, caps enabled");
            note (g, 20.0f, 98.0f, "scale 2");
            // Boards start at y 24 and 114. The scale 2 board is 124 px tall, which ends at 238,
            // inside the 250 px sheet.
            float y = 24.0f;
            for (float scale : { 1.0f, 2.0f })
            {
                ButtonBoard board (scale);
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin ({ 20, (int) y });
                board.paintEntireComponent (g, true);
                y += 90.0f;
            }
        }

        // The window's backdrop as the window paints it: the scaled picture, the darkening,
        // the frame and the header.
        void paintBackdrop (juce::Graphics& g)
        {
            const float w = 448.0f, h = 348.0f, s = 0.5f;
            g.fillAll (tq::colours::background);
            // The image is requested at device pixels, never below the logical size, and then
            // stretched into the logical rectangle. This keeps it sharp on high-density displays.
            const float f = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
            const auto image = lorvex::getScaledResourceImage ("backdrop_jpg", juce::roundToInt (w * f), juce::roundToInt (h * f));
            // When the resource image is missing or invalid, only the darkening, frame and header
            // are drawn over the plain background.
            if (image.isValid())
            {
                g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
                g.setOpacity (1.0f);
                g.drawImage (image, { 0.0f, 0.0f, w, h }, juce::RectanglePlacement::stretchToFit);
            }
            const juce::Colour dark (0xff0c0d10);
            // Darkness rises down the window: alpha 0.18 at the top, 0.38 at 28 %, 0.62 at 55 %
            // and 0.9 at the bottom.
            juce::ColourGradient darkening (dark.withAlpha (0.18f), 0.0f, 0.0f, dark.withAlpha (0.9f), 0.0f, h, false);
            darkening.addColour (0.28, dark.withAlpha (0.38f));
            darkening.addColour (0.55, dark.withAlpha (0.62f));
            g.setGradientFill (darkening);
            g.fillRect (0.0f, 0.0f, w, h);
            g.setGradientFill (juce::ColourGradient (tq::colours::amber.withAlpha (0.22f), 0.0f, 0.0f,
                                                     tq::colours::amber.withAlpha (0.04f), 0.0f, h, false));
            // At scale 0.5 the frame's width would be 0.375, so it is held at 1 px.
            g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), juce::jmax (1.0f, 0.75f * s));
            tq::drawProductHeader (g, { 0.0f, 0.0f, w, 36.0f * s }, s, 0.0f);
        }
    }

    // The backdrop sheet's 448 by 348 size matches the rectangle it paints.
    void addEditorSheets (std::vector<Sheet>& sheets)
    {
        sheets.push_back ({ "editor-panels", 900, 430, paintPanels });
        sheets.push_back ({ "editor-buttons", 1300, 250, paintButtons });
        sheets.push_back ({ "editor-backdrop", 448, 348, paintBackdrop });
    }
}
