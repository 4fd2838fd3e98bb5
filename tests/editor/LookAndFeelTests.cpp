/*
 * Compares the product look-and-feel with the kit's look by painting into images. Text buttons and
 * combo boxes get one body-face size from the product scale, whatever their own size. Toggles and
 * labels must paint exactly as the kit paints them. A disabled button marked readableWhenDisabled
 * keeps its text as written, in opaque muted ink, centred and cut with an ellipsis inside its
 * margins. The fixture holds one instance of each look, and its helpers paint a button's text and
 * find its ink.
 */
#include "editor/LorvexLookAndFeel.h"
#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "kit/TitleCase.h"

#include "support/TestImages.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
    struct ProductLook : ::testing::Test
    {
        lorvex::LorvexLookAndFeel lnf;
        // The kit look, built with the amber colour, is the reference that toggles and labels must
        // match.
        tq::LookAndFeel kit { tq::colours::amber };

        juce::Image buttonText (juce::TextButton& b)
        {
            return paintImage (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g) { lnf.drawButtonText (g, b, false, false); });
        }

        static bool isArchivoRegular (const juce::Font& f) { return f.getTypefacePtr() == tq::bodyTypeface(); }

        // The most opaque pixel, the best stand-in for the colour text is drawn in.
        static juce::Colour mostOpaque (const juce::Image& image)
        {
            // The strict comparison keeps the first pixel found at the highest alpha; an image
            // with no ink returns transparent black.
            juce::Colour best = juce::Colours::transparentBlack;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                        best = image.getPixelAt (x, y);
            return best;
        }
    };
}

TEST_F (ProductLook, ButtonAndComboFontsFollowTheScaleWhateverTheSize)
{
    EXPECT_EQ (lnf.accentColour, juce::Colour (0xffe6a56e));
    EXPECT_FLOAT_EQ (lnf.scale, 1.0f);

    struct Case { float scale; float buttonHeight, comboHeight; };
    // Expected heights are 11.5 and 12 times the scale, so 0.6 gives 6.9 and 7.2.
    for (auto c : { Case { 1.0f, 11.5f, 12.0f }, Case { 2.0f, 23.0f, 24.0f }, Case { 0.6f, 6.9f, 7.2f } })
    {
        lnf.scale = c.scale;
        // The kit would size these from their heights and shrink a long text into a narrow
        // button; the product look gives them all one size.
        struct Size { const char* text; int w, h; };
        // Heights from 12 to 60, and a text far wider than its 30-pixel button, must all give the
        // same font height.
        for (auto s : { Size { "Load", 64, 12 }, Size { "Detect", 66, 24 }, Size { "Auto chop", 72, 60 },
                        Size { "A text far too long for the button", 30, 24 } })
        {
            juce::TextButton b (s.text);
            b.setSize (s.w, s.h);
            const auto font = lnf.getTextButtonFont (b, s.h);
            EXPECT_TRUE (isArchivoRegular (font)) << s.text;
            EXPECT_FLOAT_EQ (font.getHeight(), c.buttonHeight) << s.text << " at " << c.scale;
        }
        for (int h : { 12, 24, 50 })
        {
            juce::ComboBox box;
            box.setSize (100, h);
            const auto font = lnf.getComboBoxFont (box);
            EXPECT_TRUE (isArchivoRegular (font));
            EXPECT_FLOAT_EQ (font.getHeight(), c.comboHeight) << h << " at " << c.scale;
        }
    }
}

TEST_F (ProductLook, TogglesAndLabelsKeepTheKitsSizes)
{
    lnf.scale = 2.0f;
    for (int h : { 16, 24, 40 })
    {
        juce::ToggleButton toggle ("Trim");
        toggle.setToggleState (true, juce::dontSendNotification);
        toggle.setSize (90, h);
        juce::Label label ({}, "120.00");
        label.setSize (90, h);

        // Each painting sets its look and clears it afterwards, so the two paints of one component
        // differ only in the look used.
        auto paintWith = [] (juce::LookAndFeel& look, juce::Component& c) {
            c.setLookAndFeel (&look);
            auto image = paintComponent (c, 2.0f);
            c.setLookAndFeel (nullptr);
            return image;
        };
        // Both are painted at scale 2 while the product scale is also 2, so any scaling the
        // product look applied to these would show as a difference.
        EXPECT_TRUE (sameImage (paintWith (lnf, toggle), paintWith (kit, toggle))) << h;
        EXPECT_TRUE (sameImage (paintWith (lnf, label), paintWith (kit, label))) << h;
        EXPECT_FLOAT_EQ (lnf.getLabelFont (label).getHeight(), kit.getLabelFont (label).getHeight()) << h;
    }
}

TEST_F (ProductLook, ReadableDisabledButtonKeepsItsTextInMutedInk)
{
    for (float scale : { 1.0f, 2.0f })
    {
        lnf.scale = scale;
        const juce::String text ("AUTO CHOP");
        juce::TextButton b (text);
        b.setSize (juce::roundToInt (120 * scale), juce::roundToInt (26 * scale));
        b.getProperties().set ("readableWhenDisabled", true);
        const auto font = tq::bodyFont (11.5f * scale);
        const float asWritten = font.getStringWidthFloat (text);
        const float titleCased = font.getStringWidthFloat (tq::toTitleCase (text));
        // Upper case is wider than title case here; a gap above 6 times the scale keeps the two
        // apart under the tolerance of 3 times the scale used below.
        ASSERT_GT (asWritten - titleCased, 6.0f * scale);   // the two are told apart by width

        b.setEnabled (false);
        const auto readable = buttonText (b);
        const auto bounds = paintedBounds (readable);
        EXPECT_NEAR ((float) bounds.getWidth(), asWritten, 3.0f * scale) << "the text as written, not title-cased";
        EXPECT_NEAR (bounds.getCentreX(), b.getWidth() / 2, 2 * scale);
        EXPECT_NEAR (bounds.getCentreY(), b.getHeight() / 2, 2 * scale);
        const auto ink = mostOpaque (readable);
        EXPECT_EQ (ink.getAlpha(), 255) << "full opacity";
        EXPECT_TRUE (coloursNear (ink, tq::colours::muted, 2)) << ink.toDisplayString (true);
        // Any pixel with alpha above 40 whose colour, made opaque, lies more than 6 from muted
        // counts as a second colour; faint pixels at or below 40 alpha are ignored.
        EXPECT_EQ (countPixels (readable, readable.getBounds(), [] (juce::Colour c) {
                       return c.getAlpha() > 40 && ! coloursNear (c.withAlpha ((juce::uint8) 255), tq::colours::muted, 6);
                   }), 0) << "one colour throughout";

        // Enabled, the kit draws it: title-cased in its bright ink.
        b.setEnabled (true);
        const auto enabled = buttonText (b);
        EXPECT_NEAR ((float) paintedBounds (enabled).getWidth(), titleCased, 3.0f * scale);
        EXPECT_GT (mostOpaque (enabled).getBrightness(), tq::colours::muted.getBrightness() + 0.15f);

        // Disabled without the property, the kit's dimmed text.
        b.setEnabled (false);
        b.getProperties().remove ("readableWhenDisabled");
        const auto dimmed = buttonText (b);
        EXPECT_NEAR ((float) paintedBounds (dimmed).getWidth(), titleCased, 3.0f * scale);
        EXPECT_LT (mostOpaque (dimmed).getAlpha(), 160);
    }
}

TEST_F (ProductLook, ReadableTextStaysInsideItsMarginsWithAnEllipsis)
{
    juce::TextButton b ("CONFIRM ALL SUGGESTIONS");
    b.setSize (60, 24);
    b.getProperties().set ("readableWhenDisabled", true);
    b.setEnabled (false);
    const auto image = buttonText (b);
    const auto bounds = paintedBounds (image);
    ASSERT_FALSE (bounds.isEmpty());
    // The 60-pixel button keeps 3 pixels of margin on each side, so ink lies between columns 3 and
    // 57.
    EXPECT_GE (bounds.getX(), 3);
    EXPECT_LE (bounds.getRight(), 57);
    EXPECT_LT ((float) bounds.getWidth(), tq::bodyFont (11.5f).getStringWidthFloat (b.getButtonText()) / 2);
    // Cut short with an ellipsis: the last inked columns hold only the low dots, not the
    // full height of a clipped letter.
    const auto lastColumn = paintedBounds (image.getClippedImage (bounds.withTrimmedLeft (bounds.getWidth() - 2)));
    // The clip holds the rightmost 2 inked columns, and its bounds are measured from the top of
    // the whole text's bounds, so a top below half that height means only low dots.
    EXPECT_LE (lastColumn.getHeight(), 3);
    EXPECT_GT (lastColumn.getY(), bounds.getHeight() / 2);

    // A button of no size draws nothing and does not fail.
    b.setSize (0, 0);
    // A cleared 4 by 4 image stays empty when nothing is drawn into it.
    juce::Image empty (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (empty);
    lnf.drawButtonText (g, b, false, false);
    EXPECT_TRUE (paintedBounds (empty).isEmpty());
}
