#include "editor/Panel.h"

#include "support/TestImages.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace testsupport;

namespace
{
    constexpr float panelX = 16.0f, panelY = 12.0f, panelHeight = 60.0f;

    juce::Image paintPanel (float width, float scale, float pixelScale)
    {
        return paintImage ((int) width + 32, (int) panelHeight + 30, [&] (juce::Graphics& g) {
            lorvex::drawPanel (g, { panelX, panelY, width, panelHeight }, scale);
        }, pixelScale);
    }

    int luminance (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }
}

TEST (Panel, OutlinesShadesAndLipFollowTheScaleAndThePixelScale)
{
    // The outline is 0.75 s thick but never thinner than one physical pixel; the side
    // shades are 18 s wide but never more than a fifth of the panel.
    struct Case { float width, scale, pixelScale, thickness, shade; };
    const Case cases[] {
        { 200.0f, 1.0f, 2.0f, 0.75f, 18.0f },
        { 200.0f, 0.6f, 1.0f, 1.0f, 10.8f },
        { 200.0f, 1.0f, 1.0f, 1.0f, 18.0f },
        { 200.0f, 2.0f, 1.0f, 1.5f, 36.0f },
        { 40.0f, 1.0f, 1.0f, 1.0f, 8.0f },
        { 40.0f, 1.0f, 2.0f, 0.75f, 8.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::formatted ("width %g, scale %g, pixel scale %g", c.width, c.scale, c.pixelScale).toStdString());
        const auto image = paintPanel (c.width, c.scale, c.pixelScale);
        const float ps = c.pixelScale, t = c.thickness;
        const int middleRow = (int) ((panelY + panelHeight / 2) * ps);
        const int centre = (int) ((panelX + c.width / 2) * ps);

        // Outside the left edge only the outer outline shows: black at 204, 1.5 t wide and
        // centred half a thickness out, so it covers 1.25 t outside the panel.
        double coverage = 0.0;
        for (int x = 0; x < (int) (panelX * ps); ++x)
            coverage += pixelAt (image, x, middleRow).getAlpha() / 204.0;
        EXPECT_NEAR (coverage / (1.25 * ps), t, 0.08) << "outline thickness";

        // Each side shade darkens the panel up to its width; the middle is left as it is.
        const auto lit = pixelAt (image, centre, middleRow);
        int lastShadedLeft = -1, firstShadedRight = image.getWidth();
        for (int x = (int) ((panelX + 2 * t) * ps); x < centre; ++x)
            if (pixelAt (image, x, middleRow) != lit)
                lastShadedLeft = x;
        for (int x = (int) ((panelX + c.width - 2 * t) * ps); x > centre; --x)
            if (pixelAt (image, x, middleRow) != lit)
                firstShadedRight = x;
        // The shade fades out linearly, so its last faint columns round away.
        const float fade = 1.0f + 0.1f * c.shade * ps;
        EXPECT_LT (lastShadedLeft, (panelX + c.shade) * ps);
        EXPECT_GT (lastShadedLeft, (panelX + c.shade) * ps - fade);
        EXPECT_GE (firstShadedRight, (panelX + c.width - c.shade) * ps - 1);
        EXPECT_LT (firstShadedRight, (panelX + c.width - c.shade) * ps + fade);
        EXPECT_LT (luminance (pixelAt (image, (int) ((panelX + 0.25f * c.shade) * ps), middleRow)), luminance (lit) - 6)
            << "the shade is darker than the lit middle";

        // The top shade, just inside the outline and above the accent line, is darker than
        // the panel's middle. (Below scale 1 the accent line reaches that first row.)
        if (c.scale >= 1.0f)
        {
            EXPECT_LT (luminance (pixelAt (image, centre, (int) std::ceil ((panelY + t) * ps))), luminance (lit) - 4);
        }

        // The lip: a white line t thick centred 1.5 t below the panel, from 8 s in on each
        // side. Probe a physical row that holds only the lip (below the outer outline).
        const int lipRow = (int) std::ceil ((panelY + panelHeight + 1.25f * t) * ps);
        if (lipRow + 1 <= (panelY + panelHeight + 2.0f * t) * ps)
        {
            const auto lip = pixelAt (image, centre, lipRow);
            EXPECT_NEAR (lip.getAlpha(), 18, 3);
            EXPECT_GT (lip.getRed(), 240);
            EXPECT_EQ (pixelAt (image, (int) ((panelX + 8 * c.scale - 1.5f) * ps), lipRow).getAlpha(), 0) << "lip starts 8 s in";
            EXPECT_NEAR (pixelAt (image, (int) ((panelX + 8 * c.scale + 1.5f) * ps), lipRow).getAlpha(), 18, 3);
        }
        EXPECT_EQ (pixelAt (image, centre, (int) std::ceil ((panelY + panelHeight + 2.0f * t) * ps) + 1).getAlpha(), 0)
            << "nothing below the lip";
    }
}

TEST (Panel, ZeroWidthPanelFillsNothingInsideItsOutline)
{
    for (float pixelScale : { 1.0f, 2.0f })
    {
        const auto image = paintPanel (0.0f, 1.0f, pixelScale);
        const auto bounds = paintedBounds (image, juce::Colours::transparentBlack, 0);
        // Only the two outlines, a stroke of a couple of pixels at panelX: no fill, no shade,
        // no accent line and no lip reaching out to the sides.
        EXPECT_TRUE (juce::Rectangle<float> (panelX - 2, panelY - 2, 4, panelHeight + 4)
                         .contains (bounds.toFloat() / pixelScale)) << bounds.toString();
    }
}

TEST (Panel, LeavesTheCallersClipAndColour)
{
    const auto image = paintImage (240, 100, [] (juce::Graphics& g) {
        g.reduceClipRegion (4, 4, 230, 90);
        g.setColour (juce::Colours::red);
        const auto clip = g.getClipBounds();
        lorvex::drawPanel (g, { panelX, panelY, 200.0f, panelHeight }, 1.0f);
        EXPECT_EQ (g.getClipBounds(), clip);
        g.fillRect (0, 0, 240, 100);   // in the caller's colour, inside the caller's clip
    });
    EXPECT_EQ (pixelAt (image, 120, 40), juce::Colours::red);
    EXPECT_EQ (pixelAt (image, 5, 5), juce::Colours::red);
    EXPECT_EQ (pixelAt (image, 2, 2).getAlpha(), 0);
}
