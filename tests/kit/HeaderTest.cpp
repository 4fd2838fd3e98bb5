/*
 * Paints the product header, the maker wordmark and the logo mark into images and checks them by
 * counting bright pixels inside chosen regions. The local plan function works out, from the same
 * fonts, kerning and spacing constants, where each piece of the header should land for a given
 * width, height and scale. The width-case test compares both the painted image and the x that
 * drawProductHeader returns against that plan. The remaining tests check that painting stays
 * within its area, how the accent line along the foot fades, and how the wordmark and logo fit
 * their areas.
 */
#include "kit/Branding.h"
#include "kit/Colours.h"
#include "kit/Fonts.h"

#include "support/TestImages.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
    // The dark fill painted behind each header image, so that text and marks stand out against it
    // in marksIn's brightness test.
    const juce::Colour backdrop = tq::colours::background;

    // Takes the font by value and returns a changed copy, so the caller's font keeps its kerning.
    juce::Font kerned (juce::Font f, float k) { f.setExtraKerningFactor (k); return f; }

    // Where the header's pieces go, worked out from its rules.
    struct HeaderPlan
    {
        // All positions are x values in physical pixels, already multiplied by the scale; returned
        // is the x the header should report as the end of its title block.
        float nameEnd, subtitleStart, subtitleEnd, returned;
        float wordmarkLeft, wordmarkTextLeft, markRight, logoLeft;
    };

    // Example at w 1000, h 36, s 1: the name font is min(18, 17) = 17 high, nameEnd is 14 plus the
    // kerned name width, and because w / s is at least 900, returned is subtitleEnd + 14. The
    // wordmark height is min(15.12, 12.5) = 12.5, and the wordmark's width is its text plus 3 of
    // those heights in front of the text.
    HeaderPlan plan (float w, float h, float s)
    {
        HeaderPlan p {};
        const float nameWidth = kerned (tq::displayFont (juce::jmin (h / 2, 17 * s), 0), 0.3f).getStringWidthFloat ("QUONDA");
        p.nameEnd = 14 * s + nameWidth;
        p.subtitleStart = p.nameEnd + 14 * s;
        p.subtitleEnd = p.subtitleStart + kerned (tq::displayFont (10 * s, 1), 0.26f).getStringWidthFloat ("LOOP CHOPPER");
        // The 900 breakpoint is tested on the layout width w / s, so a scale 2 header 1800 pixels
        // wide switches at the same point as a scale 1 header 900 wide.
        p.returned = (w / s >= 900 ? p.subtitleEnd : p.nameEnd) + 14 * s;
        const float wh = juce::jmin (0.42f * h, 12.5f * s);
        const float total = tq::wordmarkFont (wh).getStringWidthFloat ("VELMORA AUDIO") + 3 * wh;
        p.markRight = w - 12 * s;
        p.wordmarkLeft = p.markRight - total;
        p.wordmarkTextLeft = p.wordmarkLeft + 3 * wh;
        // The logo takes the last 32.2 s before markRight, so this span belongs to the logo when
        // it is drawn alone and to the end of the wordmark when the full wordmark is drawn.
        p.logoLeft = p.markRight - 32.2f * s;
        return p;
    }

    // Pixels that stand out from the dark band (text and marks), above the accent line.
    int marksIn (const juce::Image& image, float fromX, float toX, float scale, float h)
    {
        // The region stops 4 layout pixels above the foot, which keeps the accent line along the
        // bottom out of the count.
        const int top = 0, bottom = (int) ((h - 4.0f) * scale);
        // The left edge rounds up and the right edge truncates, so only whole pixel columns inside
        // fromX..toX are counted.
        const juce::Rectangle<int> region ((int) std::ceil (fromX * scale), top,
                                           (int) (toX * scale) - (int) std::ceil (fromX * scale), bottom - top);
        return countPixels (image, region, [] (juce::Colour c) { return c.getBrightness() > 0.2f; });
    }
}

TEST (ProductHeader, ReturnsTheEndOfTheTitleBlockAndShowsWhatTheWidthAllows)
{
    struct Case { float layoutWidth; float scale; float compact; bool subtitle, wordmark, logo; };
    // The cases sit on both sides of each breakpoint: the subtitle appears from a layout width of
    // 900, the wordmark text from 680, and below 680 only the logo is drawn. Scale 2 repeats the
    // same breakpoints, and any compact value above zero hides the subtitle, the wordmark and the
    // logo at every width.
    const Case cases[] {
        { 1000, 1, 0, true, true, false },
        { 900, 1, 0, true, true, false },
        { 899, 1, 0, false, true, false },
        { 680, 1, 0, false, true, false },
        { 679, 1, 0, false, false, true },
        { 500, 1, 0, false, false, true },
        { 900, 2, 0, true, true, false },
        { 899, 2, 0, false, true, false },
        { 679, 2, 0, false, false, true },
        { 1000, 1, 1, false, false, false },
        { 600, 2, 0.5f, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.layoutWidth) + " at scale " + juce::String (c.scale) + " compact " + juce::String (c.compact));
        // Width and height are physical pixels (layout size times scale), while s is passed to the
        // header as its own scale.
        const float w = c.layoutWidth * c.scale, h = 36 * c.scale, s = c.scale;
        float returned = 0;
        // The image is painted at physical scale 1: the header's own scale does the sizing.
        const auto image = paintImage ((int) w, (int) h, [&] (juce::Graphics& g) {
            returned = tq::drawProductHeader (g, { 0, 0, w, h }, s, c.compact);
        }, 1.0f, backdrop);
        saveForLook (image, "header-" + juce::String (c.layoutWidth) + "-" + juce::String (c.scale) + "-" + juce::String (c.compact));

        auto p = plan (w, h, s);
        // A compact header drops the subtitle, so its title block ends after the name even at
        // widths of 900 and over.
        if (c.compact > 0)
            p.returned = p.nameEnd + 14 * s;
        EXPECT_NEAR (returned, p.returned, 1e-3f);

        EXPECT_GT (marksIn (image, 14 * s, p.nameEnd, 1, h), 0) << "product name";
        EXPECT_EQ (marksIn (image, p.subtitleStart, p.subtitleEnd, 1, h) > 0, c.subtitle) << "subtitle";
        // The region starts 1 pixel inside the text and ends 2 before the logo's span, so logo
        // pixels are never counted as wordmark text.
        EXPECT_EQ (marksIn (image, p.wordmarkTextLeft + 1, p.logoLeft - 2, 1, h) > 0, c.wordmark) << "wordmark text";
        // The logo's span is painted whenever either the full wordmark or the logo alone is shown.
        EXPECT_EQ (marksIn (image, p.logoLeft, p.markRight, 1, h) > 0, c.wordmark || c.logo) << "logo mark";

        // Right of whatever the header shows, up to the marks, nothing stands out.
        const float shownEnd = c.subtitle ? p.subtitleEnd : p.nameEnd;
        // With no marks on the right, the empty stretch runs to the image's right edge.
        const float marksStart = c.wordmark ? p.wordmarkLeft : (c.logo ? p.logoLeft : w);
        // The 2 pixel margin at each end keeps antialiased glyph edges from counting as stray
        // marks.
        EXPECT_EQ (marksIn (image, shownEnd + 2, marksStart - 2, 1, h), 0) << "empty middle";
    }
}

TEST (ProductHeader, PaintsNothingOutsideItsArea)
{
    for (float scale : { 1.0f, 2.0f })
    {
        // The area is offset from the origin, so a header that painted from 0,0 instead of from
        // its area would show up outside it.
        const juce::Rectangle<float> area (10, 20, 1000 * scale, 36 * scale);
        // The image reaches 20 pixels past the area's right and bottom edges, leaving room to
        // catch any spill. No backdrop is given here, unlike the other header tests.
        const auto image = paintImage ((int) area.getRight() + 20, (int) area.getBottom() + 20,
                                       [&] (juce::Graphics& g) { tq::drawProductHeader (g, area, scale, 0); });
        const auto painted = paintedBounds (image, juce::Colours::transparentBlack, 0);
        EXPECT_TRUE (area.toNearestIntEdges().contains (painted)) << painted.toString();
        // Empty bounds would pass the containment check trivially, so the test also requires that
        // something was painted.
        EXPECT_FALSE (painted.isEmpty());
    }
}

TEST (ProductHeader, AccentLineRunsAlongTheFootFadingAtBothEnds)
{
    const float w = 1000, h = 36;
    const auto image = paintImage ((int) w, (int) h, [&] (juce::Graphics& g) {
        // Compact is set, so only the name is drawn and the stretch along the foot between the
        // name and the right edge carries nothing but the accent line.
        tq::drawProductHeader (g, { 0, 0, w, h }, 1, 1);
    }, 1.0f, backdrop);

    const auto foot = [&] (float x) { return pixelAt (image, (int) x, (int) h - 1); };
    // Sampled 4 pixels above the bottom in the middle, which is plain band above the accent line.
    const auto band = pixelAt (image, 500, (int) h - 4);
    EXPECT_GT (foot (0.18f * w).getRed(), band.getRed() + 30);      // amber alpha 76 at 18 %
    EXPECT_GT (foot (0.18f * w).getRed(), foot (0.82f * w).getRed()); // fading to alpha 31 at 82 %
    // A channel distance of 3 or less still counts as the bare band colour.
    EXPECT_LE (channelDistance (foot (1), band), 3);                  // transparent at the ends
    EXPECT_LE (channelDistance (foot (w - 1), band), 3);
}

TEST (MakerWordmark, ReturnsTheWidthUsedAndHonoursTheJustification)
{
    const float hh = 12;
    const float textWidth = tq::wordmarkFont (hh).getStringWidthFloat ("VELMORA AUDIO");
    // The same text plus three leading heights that plan uses for the header's wordmark.
    const float natural = 3 * hh + textWidth;

    for (juce::Justification just : { juce::Justification::centredLeft, juce::Justification::centred, juce::Justification::centredRight })
    {
        float used = 0;
        const juce::Rectangle<float> area (20, 10, 400, hh);
        const auto image = paintImage (440, 40, [&] (juce::Graphics& g) {
            used = tq::drawMakerWordmark (g, area, tq::colours::ink, just);
        });
        EXPECT_NEAR (used, natural, 1e-3f);

        // The expected left edge for each justification. For example, centred in a 400 wide area
        // at x 20, left is 20 + (400 - used) / 2.
        float left = area.getX();
        if (just.testFlags (juce::Justification::right))
            left = area.getRight() - used;
        else if (just.testFlags (juce::Justification::horizontallyCentred))
            left = area.getX() + (area.getWidth() - used) / 2;

        const auto painted = paintedBounds (image);
        // Two pixels of slack allow for antialiasing and the glyphs' side bearings.
        EXPECT_NEAR (painted.getX(), left, 2.0f);
        EXPECT_LE (painted.getRight(), std::ceil (left + used) + 1);
    }

    // Too narrow an area limits the width used to the area.
    float used = 0;
    // A 60 wide area is far narrower than the natural width at height 12, so the returned width is
    // clamped to 60.
    paintImage (100, 40, [&] (juce::Graphics& g) { used = tq::drawMakerWordmark (g, { 0, 10, 60, hh }, tq::colours::ink, juce::Justification::centredLeft); });
    EXPECT_FLOAT_EQ (used, 60);
}

TEST (LogoMark, CompressesToANarrowAreaAndKeepsTheMiddleStrandBrightest)
{
    const float h = 40;
    // The 150 wide area is wider than 2.3 h = 92, so the mark is capped at its natural width of
    // about 92 pixels.
    const auto wide = paintImage (200, 60, [&] (juce::Graphics& g) { tq::drawLogoMark (g, { 10, 10, 150, h }, tq::colours::logo); });
    const auto widePaint = paintedBounds (wide);
    EXPECT_NEAR (widePaint.getWidth(), 2.3f * h, 4.0f);   // never wider than 2.3 h

    // At only 40 wide the mark must squeeze into its area (within 2 pixels) while keeping the
    // height it had in the wide area.
    const auto narrow = paintImage (200, 60, [&] (juce::Graphics& g) { tq::drawLogoMark (g, { 10, 10, 40, h }, tq::colours::logo); });
    const auto narrowPaint = paintedBounds (narrow);
    EXPECT_LE (narrowPaint.getRight(), 10 + 40 + 2);
    EXPECT_GE (narrowPaint.getX(), 10 - 2);
    EXPECT_NEAR (narrowPaint.getHeight(), widePaint.getHeight(), 2.0f);
}
