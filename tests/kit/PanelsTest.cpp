/*
 * Renders the panel painters into images and checks their output pixel by pixel: the well's body
 * gradient, shadow and amber top line; the reach of the well's shadow layers; caption shrinking
 * and ellipsis; column-tab tinting; the downward-offset soft glow; and survival at zero and very
 * large sizes. Each test paints through testsupport::paintImage and reads results back with
 * pixelAt, paintedBounds, averageColour or channelDistance. Some images are also written out with
 * saveForLook.
 */
#include "kit/Branding.h"
#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "kit/Panels.h"

#include "support/TestImages.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
    const juce::Colour backdrop = tq::colours::background;

    // Composites top over under, as a painter's translucent fill ends up when drawn over the
    // opaque backdrop.
    juce::Colour over (juce::Colour top, juce::Colour under) { return under.overlaidWith (top); }
}

TEST (Well, BodyShadowAndTopLineLieWhereTheyBelong)
{
    const juce::Rectangle<float> area (40, 40, 200, 120);
    // R is the corner radius the well is expected to use; the top-line probes below stay on the
    // straight edge between the two corners.
    const float R = 9;
    const auto image = paintImage (300, 220, [&] (juce::Graphics& g) { tq::drawWell (g, area, {}, 1); }, 1.0f, backdrop);
    saveForLook (image, "well");

    // Body: the gradient 0xe01d1c1f -> 0xf0151417 over the backdrop, half-way at mid-height.
    const auto mid = pixelAt (image, 140, 100);
    // The pixel at y 100 sits half-way down the 40..160 well, so the expected colour is the
    // gradient's midpoint composited over the backdrop, with a tolerance of 3 per channel.
    const auto expected = over (juce::Colour (0xe01d1c1f).interpolatedWith (juce::Colour (0xf0151417), 0.5f), backdrop);
    EXPECT_LE (channelDistance (mid, expected), 3) << mid.toString();

    // Shadow: below the well the backdrop is darkened, beyond the last layer it is untouched.
    const auto below = pixelAt (image, 140, (int) area.getBottom() + 3);
    EXPECT_LT (below.getBrightness(), backdrop.getBrightness());
    // Eleven units below the bottom edge the shadow must have faded out completely, and 6 units
    // left of the well nothing was painted.
    EXPECT_EQ (pixelAt (image, 140, (int) area.getBottom() + 11), backdrop);
    EXPECT_EQ (pixelAt (image, (int) area.getX() - 6, 100), backdrop);

    // Top line: amber strongest around 30 % of its length, none at its ends.
    const auto lineAt = [&] (float f) { return pixelAt (image, (int) (area.getX() + R + f * (area.getWidth() - 2 * R)), (int) area.getY()); };
    const auto underLine = pixelAt (image, 140, (int) area.getY() + 3);
    // Amber shows as red well above blue. The line must exceed the body just beneath it by more
    // than 20 in that difference.
    EXPECT_GT (lineAt (0.3f).getRed() - lineAt (0.3f).getBlue(), underLine.getRed() - underLine.getBlue() + 20);
    EXPECT_GT (lineAt (0.3f).getRed(), lineAt (0.7f).getRed());
    EXPECT_LT (lineAt (0.01f).getRed() - lineAt (0.01f).getBlue(), 12);
}

TEST (Well, PaintsOnlyWithinItsShadowLayers)
{
    for (float scale : { 1.0f, 2.0f })
    {
        const juce::Rectangle<float> area (30, 30, 100, 60);
        const auto image = paintImage (200, 150, [&] (juce::Graphics& g) { tq::drawWell (g, area, "Filter", scale); });
        const auto painted = paintedBounds (image, juce::Colours::transparentBlack, 0);
        // The four shadow layers reach 4 scale left, right and (offset down) 9.1 scale below.
        const juce::Rectangle<float> reach (area.getX() - 4 * scale, area.getY(), area.getWidth() + 8 * scale, area.getHeight() + 9.1f * scale);
        // The one-unit expansion absorbs antialiased edge pixels.
        EXPECT_TRUE (reach.expanded (1).toNearestIntEdges().contains (painted)) << painted.toString() << " scale " << scale;
    }
}

TEST (WellCaption, ShrinksOnlyDownToTheNineUnitFontThenEllipsises)
{
    // Scale 4 makes letter heights large enough that the height ratios below can be checked within
    // 0.06.
    const float scale = 4;   // large, so that letter heights measure precisely
    const juce::String caption ("Level limit");   // flat letters only: no overshoot of round ones
    // Measured on the upper-case text, the width the caption needs at its natural 11.5-unit size.
    const float naturalWidth = tq::headerTitleFont (11.5f * scale).getStringWidthFloat ("LEVEL LIMIT");

    // Paints the caption into an area of the given width and returns the painted height, which
    // follows the font size used. It can also hand back the painted bounds for the right-edge
    // check.
    const auto capHeight = [&] (float areaWidth, juce::Rectangle<int>* painted = nullptr) {
        const juce::Rectangle<float> area (10, 10, areaWidth, 24 * scale);
        const auto image = paintImage ((int) areaWidth + 40, 140, [&] (juce::Graphics& g) {
            tq::drawWellCaption (g, area, caption, scale, juce::Justification::centredLeft, 0);
        });
        const auto b = paintedBounds (image, juce::Colours::transparentBlack, 40);
        if (painted != nullptr)
            *painted = b;
        return (float) b.getHeight();
    };

    // Twice the needed width leaves the font at its natural size, giving the reference height.
    const float full = capHeight (naturalWidth * 2);
    juce::Rectangle<int> painted;
    const float slightly = capHeight (naturalWidth * 0.9f, &painted);
    EXPECT_NEAR (slightly / full, 0.9f, 0.06f);
    // The shrunken text must still end within the area's right edge, with one pixel of tolerance.
    EXPECT_LE (painted.getRight(), 10 + (int) (naturalWidth * 0.9f) + 1);

    // Needing half the size, it stops at 9 / 11.5 and cuts the text instead.
    const float squeezed = capHeight (naturalWidth * 0.5f, &painted);
    EXPECT_NEAR (squeezed / full, 9.0f / 11.5f, 0.06f);
    EXPECT_LE (painted.getRight(), 10 + (int) (naturalWidth * 0.5f) + 1);
}

TEST (ColumnTab, ActiveTabsAreTintedAndInactiveOnesFaintWithADimTitle)
{
    const juce::Rectangle<float> bounds (10, 10, 120, 28);
    const auto colour = tq::paletteColour (1);
    const auto paintTab = [&] (bool active) {
        return paintImage (140, 50, [&] (juce::Graphics& g) {
            tq::drawColumnTab (g, bounds, 8, colour, active, "PITCH", tq::headerTitleFont (12), 1);
        }, 1.0f, backdrop);
    };
    const auto active = paintTab (true), inactive = paintTab (false);
    saveForLook (active, "tab-active");
    saveForLook (inactive, "tab-inactive");

    // The face near the bottom-left corner, clear of the title.
    const auto faceOf = [&] (const juce::Image& img) { return averageColour (img, { 22, 30, 8, 4 }); };
    // The active face must differ from the backdrop by at least 5 more than the inactive face
    // does.
    EXPECT_GT (channelDistance (faceOf (active), backdrop), channelDistance (faceOf (inactive), backdrop) + 5);

    // The brightest title pixel takes the lightened tab colour when active, dim when not.
    const auto brightest = [&] (const juce::Image& img) {
        juce::Colour best;
        for (int y = 14; y < 34; ++y)
            for (int x = 40; x < 100; ++x)
                if (pixelAt (img, x, y).getBrightness() > best.getBrightness())
                    best = pixelAt (img, x, y);
        return best;
    };
    EXPECT_LE (channelDistance (brightest (active), tq::lightened (colour, 20.0f / 27.0f)), 24);
    EXPECT_LE (channelDistance (brightest (inactive), tq::colours::dim), 24);

    // Only the shadow, one scale lower, passes the tab's own bounds.
    const auto transparentTab = paintImage (140, 50, [&] (juce::Graphics& g) {
        tq::drawColumnTab (g, bounds, 8, colour, true, "PITCH", tq::headerTitleFont (12), 1);
    });
    // At scale 1 the shadow sits one unit lower, so only one extra row below the bounds may be
    // painted.
    EXPECT_TRUE (bounds.withHeight (bounds.getHeight() + 1).toNearestIntEdges().contains (paintedBounds (transparentTab, juce::Colours::transparentBlack, 0)));
}

TEST (SoftGlow, SitsLowerThanTheRectangleLikeACastShadow)
{
    const juce::Rectangle<float> r (60, 60, 80, 60);
    const auto image = paintImage (200, 220, [&] (juce::Graphics& g) { tq::drawSoftGlow (g, r, 8, 10, 1); });
    const auto painted = paintedBounds (image, juce::Colours::transparentBlack, 0);
    const float above = r.getY() - (float) painted.getY();
    const float below = (float) painted.getBottom() - r.getBottom();
    // The glow must reach more than 10 units further below the rectangle than above it, while
    // staying horizontally centred.
    EXPECT_GT (below, above + 10);
    EXPECT_NEAR (painted.getCentreX(), r.getCentreX(), 1.0f);
    // (100, 90) is the rectangle's centre.
    EXPECT_GT (pixelAt (image, 100, 90).getAlpha(), 0);   // darkest under the rectangle itself
}

TEST (Painters, DegenerateAndHugeSizesDoNotCrash)
{
    // Every combination of zero, one and 2000 for width and height, crossed with scales 0, 1 and
    // 2, runs through every painter in both of its variants.
    const float sizes[] { 0.0f, 1.0f, 2000.0f };
    for (float w : sizes)
        for (float h : sizes)
            for (float scale : { 0.0f, 1.0f, 2.0f })
            {
                const juce::Rectangle<float> r (5, 5, w, h);
                paintImage (64, 64, [&] (juce::Graphics& g) {
                    tq::drawProductHeader (g, r, scale, 0);
                    tq::drawProductHeader (g, r, scale, 1);
                    tq::drawMakerWordmark (g, r, tq::colours::ink, juce::Justification::centredRight);
                    tq::drawLogoMark (g, r, tq::colours::logo);
                    tq::drawSoftGlow (g, r, 4, scale * 10, 1);
                    tq::drawColumnTab (g, r, 8 * scale, tq::paletteColour (2), true, "Tab", tq::headerTitleFont (12), scale);
                    tq::drawColumnTab (g, r, 5 * scale, tq::paletteColour (2), false, "Tab", tq::headerTitleFont (12), scale);
                    tq::drawWell (g, r, "Caption", scale);
                    tq::drawWellCaption (g, r, "Caption", scale, juce::Justification::centred, 1);
                });
            }
    // The test passes as long as none of the painting above crashed or asserted.
    SUCCEED();
}
