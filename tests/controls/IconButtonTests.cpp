/*
 * Paints icon buttons into images and checks their pixels: each glyph draws a distinct shape
 * inside its box, the round pill behind it appears only on large enough buttons whose parent has
 * no dark band, the glyph colour follows background and state, and pressing shifts the glyph and
 * darkens the pill. DarkParent puts the button under a component whose tqDarkTop property marks a
 * dark band, which switches the button to its on-dark look; removing that parent switches it back.
 * The helpers compare images pixel by pixel and locate ink by alpha.
 */
#include "kit/IconButton.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

using namespace testsupport;
using tq::IconButton;

namespace
{
    struct Painted
    {
        juce::Image image;
        juce::Rectangle<int> ink;
    };

    // The button painted on its own (off dark) or under a parent whose dark band covers it.
    juce::Image paintButton (IconButton& b, bool highlighted = false, bool down = false)
    {
        // Calls paintButton directly, so the image holds only the button's own drawing.
        return paintImage (b.getWidth(), b.getHeight(), [&] (juce::Graphics& g) { b.paintButton (g, highlighted, down); });
    }

    struct DarkParent
    {
        juce::Component band;
        explicit DarkParent (IconButton& b)
        {
            band.setBounds (0, 0, 200, 200);
            // The band reaches 100 px down from the top, so a button at the origin no taller than
            // that lies wholly inside it.
            band.getProperties().set ("tqDarkTop", 100);
            band.addAndMakeVisible (b);
        }
    };

    int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        // Both images must be the same size, since b is read at a's coordinates; a pixel counts
        // once its channel distance exceeds 24.
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (channelDistance (pixelAt (a, x, y), pixelAt (b, x, y)) > 24)
                    ++n;
        return n;
    }

    // Vertical centre of the ink, weighted by alpha.
    double inkCentreY (const juce::Image& img)
    {
        double sum = 0, weight = 0;
        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
            {
                const double a = pixelAt (img, x, y).getFloatAlpha();
                // y + 0.5 is the pixel's centre, so a single opaque row at y = 3 gives 3.5.
                sum += a * (y + 0.5);
                weight += a;
            }
        // A fully transparent image returns 0 instead of dividing by zero.
        return weight > 0 ? sum / weight : 0;
    }
}

TEST (IconButton, EveryGlyphPaintsItsOwnShapeInsideTheGlyphBox)
{
    std::vector<juce::Image> images;
    for (int g = 0; g <= 12; ++g)
    {
        IconButton b ("icon", (IconButton::Glyph) g);
        b.setBounds (0, 0, 40, 40);
        DarkParent dark (b);    // no pill: only the glyph is drawn
        const auto img = paintButton (b);
        saveForLook (img, "icon-" + juce::String (g));
        const auto ink = paintedBounds (img);
        EXPECT_FALSE (ink.isEmpty()) << g;
        // Glyph box: 22 % inset (8.8 .. 31.2) plus half a stroke of 3.
        EXPECT_TRUE (juce::Rectangle<int> (6, 6, 28, 28).contains (ink)) << g << " " << ink.toString();
        images.push_back (img);
    }
    // All pairs of the 13 images, 78 in all, must differ in more than ten pixels, so no two glyphs
    // share a shape.
    for (size_t i = 0; i < images.size(); ++i)
        for (size_t j = i + 1; j < images.size(); ++j)
            EXPECT_GT (differingPixels (images[i], images[j]), 10) << i << " vs " << j;
}

TEST (IconButton, PillOnlyAboveTwentyPointFivePixelsAndOffDark)
{
    auto pillTop = [] (int size, bool onDark)
    {
        IconButton b ("icon", IconButton::plus);
        b.setBounds (0, 0, size, size);
        std::unique_ptr<DarkParent> dark;
        if (onDark)
            dark = std::make_unique<DarkParent> (b);
        // At y = 3 on the centre column the point is inside a pill filling the smaller side but
        // above the glyph box, so its alpha tells whether the pill was drawn.
        return pixelAt (paintButton (b), size / 2, 3);   // inside the circle, above the glyph
    };

    const auto at21 = pillTop (21, false);
    EXPECT_EQ (at21.getAlpha(), 255);
    EXPECT_TRUE (coloursNear (at21, juce::Colour (0xff2a2b31), 10)) << at21.toDisplayString (true);
    // A 21 px button gets the pill and a 20 px one does not; a dark band drops it even at 40 px.
    EXPECT_EQ (pillTop (20, false).getAlpha(), 0);
    EXPECT_EQ (pillTop (40, true).getAlpha(), 0);
    EXPECT_EQ (pillTop (40, false).getAlpha(), 255);

    // A wide button centres the pill on its smaller side.
    IconButton wide ("icon", IconButton::plus);
    wide.setBounds (0, 0, 80, 30);
    const auto img = paintButton (wide);
    // For 80 × 30 the pill is 30 across, centred at x = 40; (20, 15) is 20 px from that centre,
    // beyond the 15 px radius, so it stays clear.
    EXPECT_EQ (pixelAt (img, 40, 3).getAlpha(), 255);
    EXPECT_EQ (pixelAt (img, 20, 15).getAlpha(), 0);
    EXPECT_NEAR (paintedBounds (img).getCentreX(), 40, 1);
}

TEST (IconButton, GlyphColourFollowsBackgroundAndState)
{
    struct Case { bool onDark, enabled, toggled, highlighted; juce::Colour expected; };
    const Case cases[] = {
        { true, true, false, false, juce::Colour (0xfff3e7d8) },
        { true, true, true, false, juce::Colour (0xffffffff) },
        { true, true, false, true, juce::Colour (0xffffffff) },
        { true, false, false, false, juce::Colour (0xffa29684).withAlpha ((juce::uint8) 0x66) },
        { false, true, false, false, juce::Colour (0xffd0bfa6) },
        { false, true, true, false, juce::Colour (0xfff3e7d8) },
        { false, true, false, true, juce::Colour (0xfff3e7d8) },
    };
    for (auto& c : cases)
    {
        IconButton b ("icon", IconButton::plus);
        b.setBounds (0, 0, 40, 40);
        std::unique_ptr<DarkParent> dark;
        if (c.onDark)
            dark = std::make_unique<DarkParent> (b);
        b.setEnabled (c.enabled);
        b.setToggleState (c.toggled, juce::dontSendNotification);
        // The centre pixel lies where the plus's bars cross, so it shows the glyph colour, not the
        // pill.
        const auto centre = pixelAt (paintButton (b, c.highlighted), 20, 20);
        EXPECT_TRUE (coloursNear (centre, c.expected, 6)) << centre.toDisplayString (true) << " vs "
                                                          << c.expected.toDisplayString (true);
    }

    // Disabled through a parent, off dark: the dim colour at half alpha over the pill body.
    juce::Component parent;
    IconButton b ("icon", IconButton::plus);
    b.setBounds (0, 0, 40, 40);
    parent.addAndMakeVisible (b);
    parent.setEnabled (false);
    const auto dimmed = pixelAt (paintButton (b), 20, 20);
    const auto body = pixelAt (paintButton (b), 20, 8);
    const auto expected = body.overlaidWith (juce::Colour (0xff6d665e).withAlpha ((juce::uint8) 0x80));
    EXPECT_TRUE (coloursNear (dimmed, expected, 8)) << dimmed.toDisplayString (true);
}

TEST (IconButton, UnknownGlyphDrawsOnlyThePill)
{
    IconButton none ("icon", (IconButton::Glyph) 13), other ("icon", (IconButton::Glyph) -1), dice ("icon", IconButton::dice);
    for (auto* b : { &none, &other, &dice })
        b->setBounds (0, 0, 30, 30);
    // Values above and below the glyph range paint identically.
    EXPECT_EQ (differingPixels (paintButton (none), paintButton (other)), 0);
    EXPECT_GT (differingPixels (paintButton (none), paintButton (dice)), 10);
    EXPECT_FALSE (paintedBounds (paintButton (none)).isEmpty());   // the pill

    DarkParent dark (none);
    // Under the dark band the pill is dropped as well, leaving nothing painted.
    EXPECT_TRUE (paintedBounds (paintButton (none)).isEmpty());
}

TEST (IconButton, DownMovesTheGlyphHalfAPixelAndInvertsThePill)
{
    IconButton b ("icon", IconButton::chevronUp);
    b.setBounds (0, 0, 40, 40);
    {
        DarkParent dark (b);
        // Measured under the dark band, where only the glyph is drawn, so the pill cannot shift
        // the ink centre.
        const double shift = inkCentreY (paintButton (b, false, true)) - inkCentreY (paintButton (b));
        EXPECT_NEAR (shift, 0.5, 0.15);
    }
    ASSERT_EQ (b.getParentComponent(), nullptr);   // the band is gone: off dark again
    // Off dark the pill is drawn; (20, 4) lies in it above the chevron, so only the pill colour is
    // compared.
    const auto up = pixelAt (paintButton (b), 20, 4), down = pixelAt (paintButton (b, false, true), 20, 4);
    EXPECT_GT (up.getBrightness(), down.getBrightness() + 0.02f);   // 0xff2a2b31 on top, 0xff141519 when down
}

TEST (IconButton, StrokeNeverThinnerThanOnePointTwoPixels)
{
    IconButton b ("icon", IconButton::plus);
    b.setBounds (0, 0, 10, 10);
    // On dark, so no pill adds alpha to the measured column.
    DarkParent dark (b);
    const auto img = paintButton (b);
    // A column through the horizontal bar, clear of the vertical one: its coverage is the
    // stroke thickness, max (0.075 x 10, 1.2) = 1.2.
    double coverage = 0;
    for (int y = 0; y < 10; ++y)
        coverage += pixelAt (img, 6, y).getFloatAlpha();
    EXPECT_NEAR (coverage, 1.2, 0.2);
}
