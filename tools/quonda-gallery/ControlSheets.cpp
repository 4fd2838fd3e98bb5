/*
 * Paints two sheets of stock JUCE controls dressed by the kit's look-and-feel. Buttons are drawn
 * by calling the look-and-feel's drawing methods directly, so states that need a mouse, such as
 * hover and press, can be forced. Other controls are sized, given the look-and-feel, painted in
 * place and detached again. Every component is local to the paint call, so nothing persists
 * between renders.
 */
#include "Sheets.h"

#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "kit/LookAndFeel.h"

namespace gallery
{
    namespace
    {
        // Captions use a fixed 130 by 12 px box, so longer titles are cut to that width.
        void caption (juce::Graphics& g, float x, float y, const char* text)
        {
            g.setColour (tq::colours::dim);
            g.setFont (tq::bodyFont (10.5f));
            g.drawText (text, juce::Rectangle<float> (x, y, 130.0f, 12.0f), juce::Justification::centredLeft);
        }

        // The saved state restores the origin when the function returns, so later drawing keeps
        // the sheet's coordinates.
        void paintAt (juce::Graphics& g, juce::Component& c, float x, float y)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (juce::Point<float> (x, y).toInt());
            c.paintEntireComponent (g, true);
        }

        // A button drawn through the look-and-feel in a chosen state (hover and press are
        // not reachable without a mouse).
        void paintButton (juce::Graphics& g, tq::LookAndFeel& lnf, juce::TextButton& b, float x, float y,
                          bool highlighted, bool down)
        {
            // Painting through the look-and-feel instead of the component lets the caller pass
            // highlighted and down freely. The background colour follows the toggle state,
            // matching the colour id a text button uses for on and off.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (juce::Point<float> (x, y).toInt());
            lnf.drawButtonBackground (g, b, b.findColour (b.getToggleState() ? juce::TextButton::buttonOnColourId
                                                                              : juce::TextButton::buttonColourId),
                                      highlighted, down);
            lnf.drawButtonText (g, b, highlighted, down);
        }

        void paintButtons (juce::Graphics& g)
        {
            g.fillAll (tq::colours::background);
            tq::LookAndFeel lnf (tq::colours::amber);

            // An explicitColour of 0 means the look-and-feel's own colour is kept.
            struct Look { const char* title; const char* text; bool toggled, enabled, highlighted, down; juce::uint32 explicitColour; };
            const Look looks[] {
                { "resting", "Load", false, true, false, false, 0 },
                { "hover", "Load", false, true, true, false, 0 },
                { "down", "Load", false, true, false, true, 0 },
                { "disabled", "Load", false, false, false, false, 0 },
                { "on", "Warp", true, true, false, false, 0 },
                { "on hover", "Warp", true, true, true, false, 0 },
                { "on disabled", "Warp", true, false, false, false, 0 },
                { "explicit colour", "Export", false, true, false, false, 0xff3f6f8c },
                { "title case", "LFO RATE", false, true, false, false, 0 },
                { "chevron", ">", false, true, false, false, 0 },
                { "chevron", "<", false, true, false, false, 0 },
                { "shrinks to fit", "Transients and chords", false, true, false, false, 0 },
            };

            // Six looks per row, 140 px apart and 56 px between rows. For example, index 7 falls
            // at x 160 and y 80, and its caption is drawn 14 px above.
            for (int i = 0; i < (int) std::size (looks); ++i)
            {
                const auto& l = looks[i];
                const float x = 20.0f + (float) (i % 6) * 140.0f, y = 24.0f + (float) (i / 6) * 56.0f;
                juce::TextButton b (l.text);
                b.setLookAndFeel (&lnf);
                // A text starting with a chevron character gets a 28 px square-ish button; all
                // others are 110 px wide.
                b.setSize (l.text[0] == '<' || l.text[0] == '>' ? 28 : 110, 26);
                b.setToggleState (l.toggled, juce::dontSendNotification);
                b.setEnabled (l.enabled);
                if (l.explicitColour != 0)
                    b.setColour (juce::TextButton::buttonColourId, juce::Colour (l.explicitColour));
                paintButton (g, lnf, b, x, y, l.highlighted, l.down);
                caption (g, x, y - 14.0f, l.title);
                b.setLookAndFeel (nullptr);
            }

            // A connected row, the middle segment on, and the same row disabled.
            for (int row = 0; row < 2; ++row)
            {
                const float y = 150.0f + (float) row * 46.0f;
                caption (g, 20.0f, y - 14.0f, row == 0 ? "connected row" : "connected row, disabled");
                const char* names[] { "1/4", "1/8", "1/16", "1/32" };
                for (int i = 0; i < 4; ++i)
                {
                    juce::TextButton b (names[i]);
                    b.setLookAndFeel (&lnf);
                    b.setSize (56, 24);
                    // Inner segments join on both sides, while the first joins only on its right
                    // and the last only on its left.
                    b.setConnectedEdges ((i > 0 ? juce::Button::ConnectedOnLeft : 0) | (i < 3 ? juce::Button::ConnectedOnRight : 0));
                    b.setToggleState (i == 1, juce::dontSendNotification);
                    b.setEnabled (row == 0);
                    // Only these segmented buttons carry the tqCompactChoice property; the single
                    // buttons above do not.
                    b.getProperties().set ("tqCompactChoice", true);
                    paintButton (g, lnf, b, 20.0f + (float) i * 56.0f, y, false, false);
                    b.setLookAndFeel (nullptr);
                }
            }

            // On the dark band of a window.
            {
                // A bare component paints nothing itself. It hosts the controls so they have a
                // parent with the tqDarkTop property, set to its full 40 px height.
                juce::Component window;
                window.getProperties().set ("tqDarkTop", 40);
                window.setSize (440, 40);
                juce::TextButton plain ("Browse"), on ("Sync");
                juce::ComboBox combo;
                for (auto* c : std::initializer_list<juce::Component*> { &plain, &on, &combo })
                {
                    c->setLookAndFeel (&lnf);
                    window.addAndMakeVisible (c);
                }
                plain.setBounds (10, 8, 90, 24);
                on.setBounds (110, 8, 90, 24);
                on.setToggleState (true, juce::dontSendNotification);
                combo.addItem ("8 bars", 1);
                combo.setSelectedId (1, juce::dontSendNotification);
                combo.setBounds (210, 8, 110, 24);
                // The dark band is filled by hand at the same rectangle where the window is
                // painted next, since the window adds no fill of its own.
                g.setColour (juce::Colour (0xff060709));
                g.fillRect (320.0f, 150.0f, 440.0f, 40.0f);
                caption (g, 320.0f, 136.0f, "on the dark band");
                paintAt (g, window, 320.0f, 150.0f);
                // Each control is detached from the local look-and-feel before it goes out of
                // scope.
                for (auto* c : std::initializer_list<juce::Component*> { &plain, &on, &combo })
                    c->setLookAndFeel (nullptr);
            }
        }

        void paintControls (juce::Graphics& g)
        {
            g.fillAll (tq::colours::background);
            tq::LookAndFeel lnf (tq::colours::amber);

            // The third toggle has no text, to show the tick alone.
            juce::ToggleButton offToggle ("Reverse"), onToggle ("Reverse"), bare;
            onToggle.setToggleState (true, juce::dontSendNotification);
            juce::ComboBox wide, narrow;
            // Both combo boxes hold the same selected item and differ only in width; the narrow
            // one is 56 px.
            for (auto* box : { &wide, &narrow })
            {
                box->addItem ("One shot", 1);
                box->setSelectedId (1, juce::dontSendNotification);
            }
            juce::Slider unipolar (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
            juce::Slider bipolar (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
            juce::Slider barSlider (juce::Slider::LinearBar, juce::Slider::TextBoxLeft);
            juce::Slider withBox (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
            // The sliders differ in style and range: a 0 to 1 range, a range centred on zero, an
            // integer bar from 0 to 100, and a rotary knob with a text box.
            unipolar.setRange (0, 1);
            unipolar.setValue (0.3);
            bipolar.setRange (-1, 1);
            bipolar.setValue (0.4);
            barSlider.setRange (0, 100, 1);
            barSlider.setValue (62);
            withBox.setRange (0, 1, 0.01);
            withBox.setValue (0.42);

            struct Item { juce::Component* c; const char* title; int x, y, w, h; };
            const Item items[] {
                { &offToggle, "toggle off", 20, 24, 120, 22 },
                { &onToggle, "toggle on", 160, 24, 120, 22 },
                { &bare, "toggle without text", 300, 24, 40, 22 },
                { &wide, "combo box", 20, 80, 140, 26 },
                { &narrow, "narrow: no arrow", 180, 80, 56, 26 },
                { &unipolar, "linear 0..1", 20, 136, 200, 20 },
                { &bipolar, "linear -1..1", 240, 136, 200, 20 },
                { &barSlider, "bar slider", 20, 186, 200, 22 },
                { &withBox, "knob with text box", 300, 186, 80, 90 },
            };
            // Each control gets the look-and-feel and its bounds before painting, so it is drawn
            // at its final size. Its caption goes 14 px above it.
            for (const auto& item : items)
            {
                item.c->setLookAndFeel (&lnf);
                item.c->setBounds (item.x, item.y, item.w, item.h);
                caption (g, (float) item.x, (float) item.y - 14.0f, item.title);
                paintAt (g, *item.c, (float) item.x, (float) item.y);
            }
            // All controls are detached only after every one has been painted.
            for (const auto& item : items)
                item.c->setLookAndFeel (nullptr);
        }
    }

    // The button sheet is 860 by 220 px, enough for two rows of six plus the connected rows and
    // the dark band.
    void addControlSheets (std::vector<Sheet>& sheets)
    {
        sheets.push_back ({ "buttons", 860, 220, paintButtons });
        sheets.push_back ({ "controls", 460, 290, paintControls });
    }
}
