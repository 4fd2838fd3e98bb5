/*
 * Tests the kit's look-and-feel, built with an amber accent, through its colour table and scheme,
 * font lookup and font sizes, button text, chevrons and title-casing, button shapes, faces and
 * text colours, and the look of buttons and labels on the dark band. It also covers combo boxes,
 * linear and rotary sliders, slider text boxes and toggles. Most tests call the draw methods on
 * lnf directly into images, so the components need no look-and-feel of their own. The few tests
 * that attach lnf detach it again before reading a default layout or before the test ends. The
 * dark band is marked by a "tqDarkTop" property on a parent component.
 */
#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "kit/LookAndFeel.h"

#include "support/TestImages.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
    struct KitLookAndFeel : ::testing::Test
    {
        // GoogleTest builds a new fixture for each test, so each test starts from a fresh
        // look-and-feel, and the components declared in a test body are destroyed before it.
        tq::LookAndFeel lnf { tq::colours::amber };

        template <typename C>
        void use (C& c) { c.setLookAndFeel (&lnf); }

        // Only the text (or chevron) of a button, on a transparent image.
        juce::Image buttonText (juce::TextButton& b, bool down = false)
        {
            // Nothing is painted behind the text, so every opaque pixel comes from the text or the
            // chevron.
            return paintImage (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g) { lnf.drawButtonText (g, b, false, down); });
        }

        juce::Image buttonBackground (juce::Button& b, bool highlighted = false, bool down = false)
        {
            return paintImage (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g) {
                // Passes the button's own button colour, so a colour set on the button reaches the
                // painted face.
                lnf.drawButtonBackground (g, b, b.findColour (juce::TextButton::buttonColourId), highlighted, down);
            });
        }

        // The brightest pixel of an image, the best stand-in for "the text colour".
        static juce::Colour brightest (const juce::Image& image)
        {
            juce::Colour best = juce::Colours::transparentBlack;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto c = image.getPixelAt (x, y);
                    if (c.getAlpha() > best.getAlpha() || (c.getAlpha() == best.getAlpha() && c.getBrightness() > best.getBrightness()))
                        best = c;
                }
            return best;
        }
    };

    // Returns the raw typeface pointer, so two fonts are judged to share a face only if they point
    // to the same typeface object.
    const juce::Typeface* faceOf (const juce::Font& f) { return f.getTypefacePtr().get(); }
}

TEST_F (KitLookAndFeel, EveryColourIdOfTheTable)
{
    // Each colour id paired with the ARGB value lnf must give for it, checked exactly.
    const std::pair<int, juce::uint32> table[] {
        { juce::ResizableWindow::backgroundColourId, 0xff0c0d10 }, { juce::DocumentWindow::textColourId, 0xffefe5d8 },
        { juce::Label::textColourId, 0xffd0bfa6 }, { juce::Label::backgroundWhenEditingColourId, 0xff24252b },
        { juce::Label::textWhenEditingColourId, 0xffefe5d8 }, { juce::Label::outlineWhenEditingColourId, 0xffc9783f },
        { juce::Slider::rotarySliderFillColourId, 0xffc9783f }, { juce::Slider::rotarySliderOutlineColourId, 0xff2a2b31 },
        { juce::Slider::trackColourId, 0xffc9783f }, { juce::Slider::backgroundColourId, 0xff0f1013 },
        { juce::Slider::thumbColourId, 0xff24252b }, { juce::Slider::textBoxTextColourId, 0xffd0bfa6 },
        { juce::Slider::textBoxOutlineColourId, 0x00000000 }, { juce::Slider::textBoxBackgroundColourId, 0x00000000 },
        { juce::Slider::textBoxHighlightColourId, 0x59c9783f }, { juce::TextButton::buttonColourId, 0xff24252b },
        { juce::TextButton::buttonOnColourId, 0xffc9783f }, { juce::TextButton::textColourOffId, 0xfff3e7d8 },
        { juce::TextButton::textColourOnId, 0xfff3e7d8 }, { juce::ToggleButton::textColourId, 0xffd0bfa6 },
        { juce::ToggleButton::tickColourId, 0xffc9783f }, { juce::ToggleButton::tickDisabledColourId, 0xff6d665e },
        { juce::ComboBox::backgroundColourId, 0x00000000 }, { juce::ComboBox::outlineColourId, 0x00000000 },
        { juce::ComboBox::textColourId, 0xfff3e7d8 }, { juce::ComboBox::arrowColourId, 0xffd0bfa6 },
        { juce::ComboBox::buttonColourId, 0xff24252b }, { juce::PopupMenu::backgroundColourId, 0xff18191d },
        { juce::PopupMenu::textColourId, 0xfff3e7d8 }, { juce::PopupMenu::headerTextColourId, 0xffa09689 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xffc9783f }, { juce::PopupMenu::highlightedTextColourId, 0xfff3e7d8 },
        { juce::TextEditor::backgroundColourId, 0xff24252b }, { juce::TextEditor::textColourId, 0xffefe5d8 },
        { juce::TextEditor::outlineColourId, 0xff2d2e33 }, { juce::TextEditor::focusedOutlineColourId, 0xffc9783f },
        { juce::TextEditor::highlightColourId, 0x4cc9783f }, { juce::CaretComponent::caretColourId, 0xffefe5d8 },
        { juce::AlertWindow::backgroundColourId, 0xff17181c }, { juce::AlertWindow::textColourId, 0xffefe5d8 },
        { juce::AlertWindow::outlineColourId, 0xff2d2e33 }, { juce::TooltipWindow::backgroundColourId, 0xff131418 },
        { juce::TooltipWindow::textColourId, 0xfff3e7d8 }, { juce::TooltipWindow::outlineColourId, 0xff0b0c0f },
        { juce::ScrollBar::thumbColourId, 0x996a5d50 }, { juce::ListBox::backgroundColourId, 0xff17181c },
        { juce::ListBox::outlineColourId, 0x00000000 }, { juce::TabbedButtonBar::tabTextColourId, 0xffa09689 },
        { juce::TabbedButtonBar::frontTextColourId, 0xffefe5d8 }, { juce::TabbedComponent::outlineColourId, 0xff2d2e33 },
        { juce::GroupComponent::outlineColourId, 0xff2d2e33 }, { juce::GroupComponent::textColourId, 0xffa09689 },
    };
    for (auto [id, argb] : table)
        EXPECT_EQ (lnf.findColour (id).getARGB(), argb) << "colour id 0x" << juce::String::toHexString (id);

    using UI = juce::LookAndFeel_V4::ColourScheme::UIColour;
    // The look-and-feel's colour scheme is checked separately from the per-id colours.
    const std::pair<UI, juce::uint32> scheme[] {
        { UI::windowBackground, 0xff0c0d10 }, { UI::widgetBackground, 0xff17181c }, { UI::menuBackground, 0xff24252b },
        { UI::outline, 0xff2e2f35 }, { UI::defaultText, 0xffefe5d8 }, { UI::defaultFill, 0xffc9783f },
        { UI::highlightedText, 0xffefe5d8 }, { UI::highlightedFill, 0xff1d1e23 }, { UI::menuText, 0xffefe5d8 },
    };
    for (auto [ui, argb] : scheme)
        EXPECT_EQ (lnf.getCurrentColourScheme().getUIColour (ui).getARGB(), argb);

    EXPECT_EQ (lnf.accentColour, tq::colours::amber);
    EXPECT_EQ (lnf.theme.textDim.getARGB(), 0xff9b8f81u);
}

TEST_F (KitLookAndFeel, DefaultSansSerifResolvesToArchivoByStyle)
{
    // JUCE 7 asks only the default look-and-feel, so the override is called directly.
    const auto sans = juce::Font::getDefaultSansSerifFontName();
    // Plain maps to the body face, bold to the medium face, and italic to the italic face, which
    // also wins when bold and italic are combined.
    EXPECT_EQ (lnf.getTypefaceForFont (juce::Font (sans, 12.0f, juce::Font::plain)), tq::bodyTypeface());
    EXPECT_EQ (lnf.getTypefaceForFont (juce::Font (sans, 12.0f, juce::Font::bold)), tq::bodyMediumTypeface());
    EXPECT_EQ (lnf.getTypefaceForFont (juce::Font (sans, 12.0f, juce::Font::italic)), tq::bodyItalicTypeface());
    EXPECT_EQ (lnf.getTypefaceForFont (juce::Font (sans, 12.0f, juce::Font::bold | juce::Font::italic)), tq::bodyItalicTypeface());

    // A font naming a different family must not be mapped to any of the three body faces.
    const auto other = lnf.getTypefaceForFont (juce::Font ("DejaVu Sans", 12.0f, juce::Font::plain));
    EXPECT_NE (other, tq::bodyTypeface());
    EXPECT_NE (other, tq::bodyMediumTypeface());
    EXPECT_NE (other, tq::bodyItalicTypeface());
}

TEST_F (KitLookAndFeel, FontsOfTheOverrides)
{
    juce::TextButton button ("Go");
    button.setSize (200, 24);
    // The button font is 0.52 of the height clamped to 9..13: 24 gives 12.48, 40 gives 20.8 cut to
    // 13, and 10 gives 5.2 raised to 9.
    EXPECT_NEAR (lnf.getTextButtonFont (button, 24).getHeight(), 12.48f, 1e-4f);
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 40).getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 10).getHeight(), 9.0f);
    EXPECT_EQ (faceOf (lnf.getTextButtonFont (button, 24)), tq::bodyTypeface().get());

    juce::ComboBox box;
    box.setSize (120, 30);
    // The combo box font also uses 0.52 of its height with a cap of 13: 30 gives 15.6 cut to 13,
    // and 20 gives 10.4.
    EXPECT_FLOAT_EQ (lnf.getComboBoxFont (box).getHeight(), 13.0f);
    box.setSize (120, 20);
    EXPECT_NEAR (lnf.getComboBoxFont (box).getHeight(), 10.4f, 1e-4f);

    EXPECT_FLOAT_EQ (lnf.getPopupMenuFont().getHeight(), 13.5f);
    EXPECT_FLOAT_EQ (lnf.getAlertWindowTitleFont().getHeight(), 15.0f);
    EXPECT_EQ (faceOf (lnf.getAlertWindowTitleFont()), tq::bodyMediumTypeface().get());
    EXPECT_FLOAT_EQ (lnf.getAlertWindowMessageFont().getHeight(), 12.5f);
    EXPECT_FLOAT_EQ (lnf.getAlertWindowFont().getHeight(), 12.5f);

    juce::Label label;
    // The label keeps the size set on it, but its face is replaced by the body face.
    label.setFont (juce::Font (17.0f));
    EXPECT_FLOAT_EQ (lnf.getLabelFont (label).getHeight(), 17.0f);
    EXPECT_EQ (faceOf (lnf.getLabelFont (label)), tq::bodyTypeface().get());

    juce::ToggleButton toggle ("Reverse");
    toggle.setBounds (5, 6, 10, 22);
    lnf.changeToggleButtonWidthToFitText (toggle);
    // The new width is the text width at 12.5 in the body face, rounded, plus 36. The position and
    // the height stay as they were.
    EXPECT_EQ (toggle.getWidth(), juce::roundToInt (tq::bodyFont (12.5f).getStringWidthFloat ("Reverse")) + 36);
    EXPECT_EQ (toggle.getBounds().withWidth (10), juce::Rectangle<int> (5, 6, 10, 22));
}

TEST_F (KitLookAndFeel, ButtonTextShrinksToFitButNotBelowEight)
{
    juce::TextButton button ("Transients and chords");
    button.setSize (120, 24);
    // At 120 wide the text is too long for the plain 12.48 size, so it is shrunk until it fills
    // 0.86 of the width, about 103.2 pixels.
    const auto font = lnf.getTextButtonFont (button, 24);
    EXPECT_LT (font.getHeight(), 12.48f);
    EXPECT_GT (font.getHeight(), 8.0f);
    EXPECT_NEAR (font.getStringWidthFloat (button.getButtonText()), 0.86f * 120, 0.5f);

    // Only 20 wide: the shrinking stops at the floor of 8.
    button.setSize (20, 24);
    EXPECT_FLOAT_EQ (lnf.getTextButtonFont (button, 24).getHeight(), 8.0f);

    button.setSize (0, 24);   // no width yet: the plain size
    EXPECT_NEAR (lnf.getTextButtonFont (button, 24).getHeight(), 12.48f, 1e-4f);
}

TEST_F (KitLookAndFeel, SingleAngleBracketsBecomeChevrons)
{
    // Paints the text on a 60 x 40 button and returns its painted bounds, ignoring faint pixels.
    // When asked, it also reports the chevron's point on the middle row, which is the leftmost
    // opaque pixel for a left-pointing bracket and the rightmost for any other text.
    auto paintedWidthOf = [&] (const char* text, int* midRowX = nullptr) {
        juce::TextButton b (text);
        b.setSize (60, 40);
        const auto image = buttonText (b);
        const auto bounds = paintedBounds (image, juce::Colours::transparentBlack, 60);
        if (midRowX != nullptr)   // where the chevron's point lies on its middle row
        {
            int x = -1;
            for (int i = 0; i < image.getWidth(); ++i)
                if (image.getPixelAt (i, 20).getAlpha() > 128)
                    x = (text[0] == '<' || juce::String (text).trim() == "<") ? (x < 0 ? i : x) : i;
            *midRowX = x;
        }
        return bounds;
    };

    int right = 0, left = 0;
    // The spaces around the bracket are expected to be trimmed, so this still counts as a single
    // bracket.
    const auto rightChevron = paintedWidthOf (" > ", &right);
    const auto leftChevron = paintedWidthOf ("<", &left);
    // D = 0.16 * 40 = 6.4: the chevron spans D horizontally and 2 D vertically, plus its stroke.
    EXPECT_LE (rightChevron.getWidth(), 10);
    EXPECT_GE (rightChevron.getHeight(), 12);
    EXPECT_GT (right, 30);   // ">" points right of the centre
    EXPECT_LT (left, 30);    // "<" points left of it
    EXPECT_LE (leftChevron.getWidth(), 10);

    // Two brackets are text.
    const auto text = paintedWidthOf (">>");
    // Two brackets are drawn as glyphs, which come out shorter than a chevron's 2 D of about 12.8
    // pixels.
    EXPECT_LT (text.getHeight(), 12);
}

TEST_F (KitLookAndFeel, AllCapsButtonTextIsTitleCased)
{
    // Each shown text must paint exactly like its expected text: the same average colour and the
    // same painted bounds. Mixed-case text is left unchanged.
    const std::pair<const char*, const char*> cases[] { { "LFO RATE", "LFO Rate" }, { "Gain", "Gain" }, { "8 BARS", "8 Bars" } };
    for (auto [shown, expected] : cases)
    {
        juce::TextButton a (shown), b (expected);
        a.setSize (160, 26);
        b.setSize (160, 26);
        const auto ia = buttonText (a), ib = buttonText (b);
        EXPECT_EQ (channelDistance (averageColour (ia, ia.getBounds()), averageColour (ib, ib.getBounds())), 0) << shown;
        EXPECT_EQ (paintedBounds (ia), paintedBounds (ib)) << shown;
    }
}

TEST_F (KitLookAndFeel, ConnectedEdgesAreSquareAndFreeCornersRounded)
{
    const int W = 60, H = 24;   // corner size min(0.3 H, 6) = 6 on a row, 12 for a lone pill
    // A pixel counts as filled when it is more than half opaque.
    auto cornerFilled = [] (const juce::Image& img, int x, int y) { return img.getPixelAt (x, y).getAlpha() > 128; };

    struct Case { int flags; bool topLeft, topRight, bottomLeft, bottomRight; };
    // The edges each flag connects lose their rounding. A button connected on both sides is square
    // at all four corners, and one connected only at the bottom keeps its top corners round.
    const Case cases[] {
        { juce::Button::ConnectedOnRight, false, true, false, true },
        { juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, true, true, true, true },
        { juce::Button::ConnectedOnLeft, true, false, true, false },
        { juce::Button::ConnectedOnBottom, false, false, true, true },
    };
    for (const auto& c : cases)
        for (bool toggled : { false, true })
        {
            juce::TextButton b ("x");
            b.setSize (W, H);
            b.setConnectedEdges (c.flags);
            b.setToggleState (toggled, juce::dontSendNotification);
            const auto img = buttonBackground (b);
            SCOPED_TRACE (juce::String (c.flags) + (toggled ? " toggled" : ""));
            EXPECT_EQ (cornerFilled (img, 1, 1), c.topLeft);
            EXPECT_EQ (cornerFilled (img, W - 2, 1), c.topRight);
            EXPECT_EQ (cornerFilled (img, 1, H - 2), c.bottomLeft);
            EXPECT_EQ (cornerFilled (img, W - 2, H - 2), c.bottomRight);
            // A corner of radius 6, not of a pill: filled 4 px in from a rounded corner.
            EXPECT_TRUE (cornerFilled (img, 4, 4) || ! c.topLeft);
            // A pixel 5 in from any corner is filled whatever the corner's shape.
            EXPECT_TRUE (cornerFilled (img, 5, 5));
        }

    // The lone pill is rounded by half its height: 5 px in from the corner is still outside.
    juce::TextButton pill ("x");
    pill.setSize (W, H);
    // An unconnected button is a pill whose corner radius is half its height, 12.
    const auto img = buttonBackground (pill);
    EXPECT_FALSE (cornerFilled (img, 2, 2));
    EXPECT_TRUE (cornerFilled (img, W / 2, 2));
}

TEST_F (KitLookAndFeel, ButtonFacesByLook)
{
    juce::TextButton b ("x");
    b.setSize (80, 26);
    // Averages a 20 x 4 strip in the middle of an 80 x 26 face, away from edges and corners.
    const auto centreOf = [] (const juce::Image& img) { return averageColour (img, { 30, 14, 20, 4 }); };

    const auto resting = centreOf (buttonBackground (b));
    EXPECT_LT (resting.getBrightness(), 0.2f);                  // the dark pill

    b.setToggleState (true, juce::dontSendNotification);
    const auto on = centreOf (buttonBackground (b));
    EXPECT_GT (on.getRed(), on.getBlue() + 60);                 // the warm accent face

    b.setEnabled (false);
    const auto onDisabled = centreOf (buttonBackground (b));
    // A toggled but disabled face is the sunken colour moved 10 % towards the accent.
    EXPECT_LE (channelDistance (onDisabled, tq::colours::sunken.interpolatedWith (tq::colours::accent, 0.1f)), 3);

    b.setEnabled (true);
    b.setToggleState (false, juce::dontSendNotification);
    // A button colour set on the button is painted as its face, within 3 per channel.
    b.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff3f6f8c));
    EXPECT_LE (channelDistance (centreOf (buttonBackground (b)), juce::Colour (0xff3f6f8c)), 3);
}

TEST_F (KitLookAndFeel, ButtonTextColours)
{
    juce::TextButton b ("Warp");
    b.setSize (100, 26);
    // Unless stated, a channel distance of 12 allows for the antialiasing around text.
    EXPECT_LE (channelDistance (brightest (buttonText (b)), tq::colours::ink), 12);

    // Toggled off dark: dark text on the accent face.
    b.setToggleState (true, juce::dontSendNotification);
    const auto onText = brightest (buttonText (b));
    EXPECT_LE (channelDistance (onText, juce::Colour (0xff1c130c)), 12) << onText.toString();

    // Toggled and disabled off dark: muted at full alpha.
    b.setEnabled (false);
    const auto mutedText = brightest (buttonText (b));
    EXPECT_LE (channelDistance (mutedText, tq::colours::muted), 12) << mutedText.toString();

    // Other disabled buttons: half alpha.
    b.setToggleState (false, juce::dontSendNotification);
    // A button that is neither toggled nor enabled keeps its colour but at about half alpha, with
    // 6 of slack.
    EXPECT_NEAR (brightest (buttonText (b)).getAlpha(), 128, 6);

    // An explicit light "on" colour asks for near-black text.
    b.setEnabled (true);
    b.setToggleState (true, juce::dontSendNotification);
    b.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffe0e0e0));
    // A light "on" colour set on the button switches its text to near black for contrast.
    EXPECT_LE (channelDistance (brightest (buttonText (b)), juce::Colour (0xff111215)), 12);
}

TEST_F (KitLookAndFeel, OnDarkButtonsAreFlatAndLight)
{
    juce::Component window;
    window.setSize (200, 60);
    // The dark top is set only on the parent, and the button sits from 6 to 30, inside the first
    // 36 pixels.
    window.getProperties().set ("tqDarkTop", 36);
    juce::TextButton b ("Sync");
    window.addAndMakeVisible (b);
    b.setBounds (10, 6, 80, 24);
    b.setToggleState (true, juce::dontSendNotification);

    // A uniform strip sampled across the face shows that no gradient is drawn on the dark band.
    const auto face = averageColour (buttonBackground (b), { 20, 10, 40, 4 });
    EXPECT_LE (channelDistance (face, tq::colours::accent), 3);   // flat accent, no gradient
    EXPECT_LE (channelDistance (brightest (buttonText (b)), tq::colours::ink), 12);
}

TEST_F (KitLookAndFeel, NarrowComboBoxesHaveNoArrowAndReserveNoSpaceForIt)
{
    // The cut-off is 2.4 times the height, 57.6 for 24: a width of 57 has no arrow and 58 has one.
    for (int width : { 57, 58, 120 })   // 2.4 x 24 = 57.6
    {
        juce::ComboBox box;
        box.setSize (width, 24);
        const auto image = paintImage (width, 24, [&] (juce::Graphics& g) { lnf.drawComboBox (g, width, 24, false, 0, 0, width, 24, box); });
        // The arrow's size is min(7.2, 8) = 7.2, so for width 120 it sits at x 106, and the test
        // looks for bright pixels in a 9 x 8 box around that point.
        const float a = juce::jmin (0.3f * 24, 8.0f);
        const int arrowX = (int) (width - a - 6);
        const int arrowPixels = countPixels (image, { arrowX - 4, 8, 9, 8 }, [] (juce::Colour c) { return c.getBrightness() > 0.45f; });
        const bool arrow = width >= 57.6f;
        EXPECT_EQ (arrowPixels > 0, arrow) << width;

        juce::Label label;
        lnf.positionComboBoxText (box, label);
        // The margin uses integer division capped at 8: 57 and 58 give 5, and 120 gives 8. A box
        // of width 120 therefore puts the label at x 8, 84 wide, with 20 taken off for the arrow.
        const int m = juce::jmin (width / 10, 8);
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (m, 0, width - 2 * m - (arrow ? 20 : 0), 24)) << width;
        EXPECT_EQ (label.getBorderSize(), juce::BorderSize<int> (0));
        EXPECT_EQ (label.findColour (juce::Label::textColourId), tq::colours::ink);
    }
}

TEST_F (KitLookAndFeel, LinearSlidersFillFromTheStartOrFromZero)
{
    struct Case { double min, max, value; float fillFrom, fillTo; };
    const Case cases[] {
        { 0.0, 1.0, 0.5, 0.0f, 0.5f },
        { -1.0, 1.0, 0.5, 0.5f, 0.75f },
        { -1.0, 1.0, -0.5, 0.25f, 0.5f },
    };
    for (const auto& c : cases)
    {
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        use (slider);
        slider.setRange (c.min, c.max);
        slider.setValue (c.value, juce::dontSendNotification);
        slider.setSize (220, 20);
        const auto image = paintComponent (slider, 1.0f, tq::colours::background);
        saveForLook (image, "linear-" + juce::String (c.min) + "-" + juce::String (c.value));
        // Detached so that getLookAndFeel below returns the default look-and-feel, whose layout
        // gives the track's position.
        slider.setLookAndFeel (nullptr);

        // Where JUCE puts the track: inset by the thumb radius.
        const int x0 = slider.getLookAndFeel().getSliderLayout (slider).sliderBounds.getX();
        const float trackWidth = (float) slider.getLookAndFeel().getSliderLayout (slider).sliderBounds.getWidth();
        ASSERT_GT (trackWidth, 100.0f);
        // A pixel counts as accent when its red leads its blue by more than 80.
        auto accentAt = [&] (float p) {
            const auto px = pixelAt (image, x0 + juce::roundToInt (p * trackWidth), 10);
            return px.getRed() > px.getBlue() + 80;
        };
        for (float p = 0.05f; p < 0.96f; p += 0.1f)
        {
            // Samples within 0.03 of either end of the fill are not checked either way, and
            // samples outside the fill within 0.06 of the value are skipped because the thumb
            // covers them.
            const bool inside = p > c.fillFrom + 0.03f && p < c.fillTo - 0.03f;
            const bool outside = p < c.fillFrom - 0.03f || p > c.fillTo + 0.03f;
            if (inside)
            {
                EXPECT_TRUE (accentAt (p)) << c.min << " " << c.value << " at " << p;
            }
            if (outside && std::abs (p - c.fillTo) > 0.06f)   // clear of the thumb
            {
                EXPECT_FALSE (accentAt (p)) << c.min << " " << c.value << " at " << p;
            }
        }
    }
}

TEST_F (KitLookAndFeel, SliderTextBoxesUseTheMonospacedFace)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    use (slider);
    slider.setSize (80, 90);
    std::unique_ptr<juce::Label> box (lnf.createSliderTextBox (slider));
    // The text box uses the monospaced face at 12.5, is transparent when idle, and takes the
    // accent as its outline while editing.
    EXPECT_EQ (faceOf (box->getFont()), tq::monoTypeface().get());
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 12.5f);
    EXPECT_TRUE (box->findColour (juce::Label::outlineColourId).isTransparent());
    EXPECT_TRUE (box->findColour (juce::Label::backgroundColourId).isTransparent());
    EXPECT_EQ (box->findColour (juce::Label::outlineWhenEditingColourId), tq::colours::accent);

    // Painted inside its slider, "iiii" and "mmmm" span nearly the same width (equal advances,
    // only the last glyph's ink differs); an ordinary label's differ by three advances.
    auto widthOf = [&] (juce::Component& parent, juce::Label& label, const char* text) {
        label.setText (text, juce::dontSendNotification);
        label.setBounds (0, 0, 80, 20);
        label.setJustificationType (juce::Justification::centredLeft);
        juce::ignoreUnused (parent);
        return paintedBounds (paintImage (80, 20, [&] (juce::Graphics& g) { lnf.drawLabel (g, label); })).getWidth();
    };
    // The box is a child of its slider while it is painted, as the mono width check needs, and it
    // is removed again before the test ends.
    slider.addAndMakeVisible (*box);
    EXPECT_LT (widthOf (slider, *box, "mmmm") - widthOf (slider, *box, "iiii"), 8);

    juce::Component plainParent;
    juce::Label ordinary;
    ordinary.setFont (juce::Font (12.5f));
    plainParent.addAndMakeVisible (ordinary);
    // In the ordinary face, four m's must be more than 20 pixels wider than four i's.
    EXPECT_GT (widthOf (plainParent, ordinary, "mmmm") - widthOf (plainParent, ordinary, "iiii"), 20);
    slider.removeChildComponent (box.get());
    slider.setLookAndFeel (nullptr);
}

TEST_F (KitLookAndFeel, LabelsOnDarkUseInkUnlessGivenAColour)
{
    juce::Component window;
    window.setSize (200, 60);
    // The parent marks its first 36 pixels as dark, and the label's bounds from 6 to 30 lie within
    // them.
    window.getProperties().set ("tqDarkTop", 36);
    juce::Label label ({}, "Tempo");
    window.addAndMakeVisible (label);
    label.setBounds (10, 6, 100, 24);
    auto text = [&] { return brightest (paintImage (100, 24, [&] (juce::Graphics& g) { lnf.drawLabel (g, label); })); };

    EXPECT_LE (channelDistance (text(), tq::colours::ink), 12);
    // A text colour set on the label is painted as given, even on the band.
    label.setColour (juce::Label::textColourId, juce::Colour (0xff79a8b8));
    EXPECT_LE (channelDistance (text(), juce::Colour (0xff79a8b8)), 12);

    // Off the band, the look-and-feel's label colour.
    label.removeColour (juce::Label::textColourId);
    // At y 30 the label reaches 54, well past the band's bottom at 36.
    label.setBounds (10, 30, 100, 24);
    // Attaching lnf makes the label's default colour come from lnf's table rather than from the
    // default look-and-feel.
    label.setLookAndFeel (&lnf);
    EXPECT_LE (channelDistance (text(), tq::colours::label), 12);
    label.setLookAndFeel (nullptr);
}

TEST_F (KitLookAndFeel, RotarySlidersWithoutARoleNeedEightPixels)
{
    // Counts every pixel with any alpha after painting a knob at 0.5 into a w x h area, with the
    // "tqKnobRole" property set only when role is 0 or more.
    auto paintedPixels = [&] (int w, int h, int role) {
        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        if (role >= 0)
            knob.getProperties().set ("tqKnobRole", role);
        const auto image = paintImage (w, h, [&] (juce::Graphics& g) {
            lnf.drawRotarySlider (g, 0, 0, w, h, 0.5f, 1.2f * juce::MathConstants<float>::pi, 2.8f * juce::MathConstants<float>::pi, knob);
        });
        return countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 0; });
    };
    // Without a role, an area whose shorter side is 7 paints nothing and one of 8 paints.
    EXPECT_EQ (paintedPixels (7, 40, -1), 0);
    EXPECT_GT (paintedPixels (8, 40, -1), 0);
    EXPECT_GT (paintedPixels (6, 6, 2), 0);   // with a role: any size with d above 0.05

    // Without a role the knob is a centred square of the shorter side.
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    // In a 120 x 60 area the roleless knob is a 60 pixel square centred at x 60, so its painted
    // width is at most 62.
    const auto image = paintImage (120, 60, [&] (juce::Graphics& g) {
        lnf.drawRotarySlider (g, 0, 0, 120, 60, 0.5f, 1.2f * juce::MathConstants<float>::pi, 2.8f * juce::MathConstants<float>::pi, knob);
    });
    const auto painted = paintedBounds (image, juce::Colours::transparentBlack, 0);
    EXPECT_NEAR (painted.getCentreX(), 60, 2);
    EXPECT_LE (painted.getWidth(), 62);
}

TEST_F (KitLookAndFeel, TogglesShowOnAndOff)
{
    juce::ToggleButton toggle ("Reverse");
    toggle.setSize (120, 22);
    auto track = [&] {
        const auto image = paintImage (120, 22, [&] (juce::Graphics& g) { lnf.drawToggleButton (g, toggle, false, false); });
        // Left end of the track (under the thumb when off) and its right end (under it when on).
        return std::pair { averageColour (image, { 3, 10, 2, 2 }), averageColour (image, { 22, 10, 2, 2 }) };
    };
    auto [offLeft, offRight] = track();
    // The off track is grey: its red is less than 20 above its blue.
    EXPECT_LT (offRight.getRed(), offRight.getBlue() + 20);   // grey track
    toggle.setToggleState (true, juce::dontSendNotification);
    auto [onLeft, onRight] = track();
    // Switched on, the left end of the track shows the warm accent.
    EXPECT_GT (onLeft.getRed(), onLeft.getBlue() + 60);       // accent track
    juce::ignoreUnused (offLeft, onRight);
}
