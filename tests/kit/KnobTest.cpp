/*
 * Covers the knob's size table, the embedded and procedural body artwork, the size-clamping body
 * image cache and its reset, the choice between the small and large artwork sources, and the knob
 * painter's arc, vary ring, disabled look, focus ring and default dot. It also covers how a
 * KnobState is read from a slider. The drawing tests paint a 60 x 60 knob at physical scale 4 and
 * sample colours at polar positions worked out from the same start and end angles the knob state
 * is given, so a proportion of the sweep maps to a fixed pixel.
 */
#include "kit/Colours.h"
#include "kit/KnobBodyImage.h"
#include "kit/KnobDrawing.h"
#include "kit/KnobMetrics.h"

#include "BinaryData.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
    // Angles run clockwise from straight up. The sweep covers 1.6 pi, from lower left through the
    // top to lower right, so proportion 0.5 points straight up and proportions above 1 fall in the
    // open gap at the bottom.
    constexpr float startAngle = 1.2f * juce::MathConstants<float>::pi;
    constexpr float endAngle = 2.8f * juce::MathConstants<float>::pi;
    const juce::Colour sage (0xff8fb88d);

    // Builds a state at the given proportion with its default at the middle. Every other field
    // keeps KnobState's own initial value.
    tq::KnobState knobAt (float pos)
    {
        tq::KnobState s;
        s.sliderPos = pos;
        s.startAngle = startAngle;
        s.endAngle = endAngle;
        s.defaultPos = 0.5f;
        return s;
    }

    // A 60 x 60 knob (d = 1) painted at physical scale 4 on the window background.
    constexpr float scale = 4.0f;
    // Role 0 is the largest knob in the metrics table. Passing a transparent background lets a
    // test read the knob's own alpha.
    juce::Image paintKnob (const tq::KnobState& s, int role = 0, juce::Colour background = tq::colours::background)
    {
        return paintImage (60, 60, [&] (juce::Graphics& g) { tq::drawKnobBody (g, { 0, 0, 60, 60 }, s, role); }, scale, background);
    }

    // The colour around radius r (in d) at proportion p of the sweep: a 3 x 3 physical average.
    juce::Colour sample (const juce::Image& image, float r, float p)
    {
        const float a = startAngle + p * (endAngle - startAngle);
        const int x = juce::roundToInt ((30.0f + r * std::sin (a)) * scale);
        const int y = juce::roundToInt ((30.0f - r * std::cos (a)) * scale);
        return averageColour (image, { x - 1, y - 1, 3, 3 });
    }

    // True for the warm arc and dot colours: red must exceed blue by more than 50.
    bool warm (juce::Colour c) { return c.getRed() > c.getBlue() + 50; }
    // Green must lead both red and blue by more than 15, which separates the vary band from the
    // warm arc and the grey track.
    bool sageLike (juce::Colour c) { return c.getGreen() > c.getRed() + 15 && c.getGreen() > c.getBlue() + 15; }
}

TEST (KnobMetrics, TheThreeRolesAndAnyOtherValue)
{
    struct Row { int role; tq::KnobMetrics m; };
    // Each row's braces list the metrics in KnobMetrics's member order, and the checks below
    // compare them by name. Roles -1 and 7 are expected to get role 0's values.
    const Row rows[] {
        { 0, { 60, 112, 104, 4, 67, 14, 84, 17 } },
        { 1, { 46, 84, 90, 4, 53, 14, 70, 17 } },
        { 2, { 34, 64, 76, 3, 40, 14, 58, 16 } },
        { -1, { 60, 112, 104, 4, 67, 14, 84, 17 } },
        { 7, { 60, 112, 104, 4, 67, 14, 84, 17 } },
    };
    for (const auto& row : rows)
    {
        const auto m = tq::knobMetrics (row.role);
        SCOPED_TRACE (row.role);
        EXPECT_EQ (m.knobSize, row.m.knobSize);
        EXPECT_EQ (m.width, row.m.width);
        EXPECT_EQ (m.height, row.m.height);
        EXPECT_EQ (m.knobTop, row.m.knobTop);
        EXPECT_EQ (m.labelTop, row.m.labelTop);
        EXPECT_EQ (m.labelHeight, row.m.labelHeight);
        EXPECT_EQ (m.valueTop, row.m.valueTop);
        EXPECT_EQ (m.valueHeight, row.m.valueHeight);
    }
}

TEST (KnobBodyArtwork, EmbeddedImagesHaveTransparentCornersAndAnOpaqueDisc)
{
    // Each image is paired with the side it must have: the two embedded PNGs and a procedural body
    // rendered at 256.
    const std::pair<juce::Image, int> images[] {
        { juce::ImageFileFormat::loadFrom (BinaryData::knobbody_png, (size_t) BinaryData::knobbody_pngSize), 256 },
        { juce::ImageFileFormat::loadFrom (BinaryData::knobbodysmall_png, (size_t) BinaryData::knobbodysmall_pngSize), 512 },
        { tq::renderKnobBody (256), 256 },
    };
    for (const auto& [image, side] : images)
    {
        SCOPED_TRACE (side);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), side);
        EXPECT_EQ (image.getHeight(), side);

        const int last = side - 1;
        // All four corner pixels must be fully transparent.
        for (auto [x, y] : { std::pair { 0, 0 }, { last, 0 }, { 0, last }, { last, last } })
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0);

        // Opaque all over the disc of radius 0.375 of the side, centre to rim.
        const float c = side / 2.0f;
        // Eight directions 45 degrees apart at four radii, from the centre to just inside 0.375 of
        // the side, must all be fully opaque.
        for (float r : { 0.0f, 0.2f, 0.34f, 0.365f })
            for (int k = 0; k < 8; ++k)
            {
                const float a = (float) k * juce::MathConstants<float>::pi / 4;
                const auto p = image.getPixelAt ((int) (c + r * side * std::sin (a)), (int) (c - r * side * std::cos (a)));
                EXPECT_EQ (p.getAlpha(), 255) << "radius " << r << " angle " << k;
            }
        // Nothing beyond the shadow, which has faded out by 0.42 of the side.
        EXPECT_EQ (image.getPixelAt ((int) (c + 0.43f * side), (int) c).getAlpha(), 0);
    }

    // The artwork's face is near black, about grey 33 at the centre, and its rim is lit from
    // the upper left.
    const auto art = juce::ImageFileFormat::loadFrom (BinaryData::knobbodysmall_png, (size_t) BinaryData::knobbodysmall_pngSize);
    EXPECT_NEAR (art.getPixelAt (256, 256).getGreen(), 33, 6);
    // The rim radius in pixels is 0.362 * 512, about 185.
    const float rim = 0.362f * 512;
    const auto rimAt = [&] (float a) { return art.getPixelAt ((int) (256 + rim * std::sin (a)), (int) (256 - rim * std::cos (a))); };
    // An angle of -pi / 6 is 30 degrees anticlockwise from the top.
    EXPECT_GT (rimAt (-juce::MathConstants<float>::pi / 6).getBrightness(), 0.85f);   // eleven o'clock
    // An angle of 1.15 pi is about 207 degrees clockwise from the top, on the lower left, where
    // the rim is in shadow.
    EXPECT_LT (rimAt (1.15f * juce::MathConstants<float>::pi).getBrightness(), 0.35f); // lower left
}

TEST (KnobBodyImage, SizesAreClampedAndServedFromTheCache)
{
    // Pairs of requested and delivered size: 2000 is clamped down to 1024 and 3 up to 8, and sizes
    // in between come back exactly as asked.
    const std::pair<int, int> sizes[] { { 2000, 1024 }, { 3, 8 }, { 60, 60 }, { 96, 96 }, { 97, 97 }, { 120, 120 } };
    for (auto [asked, got] : sizes)
    {
        const auto image = tq::knobBodyImage (asked);
        EXPECT_EQ (image.getWidth(), got) << asked;
        EXPECT_EQ (image.getHeight(), got) << asked;
    }
    // A hit hands out the cached pixels.
    EXPECT_EQ (tq::knobBodyImage (60).getPixelData(), tq::knobBodyImage (60).getPixelData());
}

// The cache grows by one entry for each new size. A miss that finds 49 entries empties the cache
// before adding the new size, so its size drops to 1.
TEST (KnobBodyImage, AMissWhileTheCacheHoldsFortyNineSizesEmptiesItFirst)
{
    bool sawReset = false;
    // 120 sizes from 130 to 249 all lie outside the sizes the previous test cached, and that is
    // more than 49, so at least one reset must happen during the loop.
    for (int n = 130; n < 250; ++n)
    {
        const int before = tq::knobBodyCacheSize();
        tq::knobBodyImage (n);
        const int after = tq::knobBodyCacheSize();
        EXPECT_LE (after, 49);
        // An unchanged size means the request was a hit. Skipping it keeps hits from being
        // mistaken for growth or resets.
        if (after == before)
            continue;   // a size cached by an earlier test
        // before can only be 49 here, the most the cache holds. For example, if sizes 130 to 178
        // fill it, asking for 179 leaves exactly one entry.
        if (before > 48)
        {
            EXPECT_EQ (after, 1) << n;
            sawReset = true;
        }
        else
        {
            EXPECT_EQ (after, before + 1) << n;
        }
    }
    EXPECT_TRUE (sawReset);
}

TEST (KnobBodyImage, EachSourceStandsInForTheOtherBeforeTheProceduralBody)
{
    // Solid colour sources let the centre pixel of the result show which source was scaled.
    auto solid = [] (int side, juce::Colour c) {
        juce::Image image (juce::Image::ARGB, side, side, false);
        image.clear (image.getBounds(), c);
        return image;
    };
    const auto red256 = solid (256, juce::Colours::red), blue512 = solid (512, juce::Colours::blue);
    const juce::Image none;

    struct Case { int n; const juce::Image& small; const juce::Image& large; juce::Colour expected; };
    // Sizes up to 96 take the small source and 97 and above take the large one. An empty source
    // hands the job to the other one at any size, including 700 from the 256 source.
    const Case cases[] {
        { 50, red256, blue512, juce::Colours::red },
        { 96, red256, blue512, juce::Colours::red },
        { 97, red256, blue512, juce::Colours::blue },
        { 50, none, blue512, juce::Colours::blue },
        { 200, red256, none, juce::Colours::red },
        { 700, red256, none, juce::Colours::red },
    };
    for (const auto& c : cases)
    {
        // The result is always n wide, whichever source it was scaled from.
        const auto image = tq::knobBodyFrom (c.n, c.small, c.large);
        EXPECT_EQ (image.getWidth(), c.n);
        EXPECT_EQ (image.getPixelAt (c.n / 2, c.n / 2), c.expected) << c.n;
    }

    // With both sources empty, the body must match renderKnobBody's output at the centre and at an
    // off-centre pixel.
    const auto procedural = tq::knobBodyFrom (64, none, none);
    const auto reference = tq::renderKnobBody (64);
    EXPECT_EQ (procedural.getWidth(), 64);
    EXPECT_EQ (procedural.getPixelAt (32, 32), reference.getPixelAt (32, 32));
    EXPECT_EQ (procedural.getPixelAt (10, 40), reference.getPixelAt (10, 40));
}

TEST (KnobDrawing, ValueArcRunsFromTheStartOrTheBipolarOrigin)
{
    // Unipolar at 0.5: lit between the start and the value, plain track beyond.
    const auto half = paintKnob (knobAt (0.5f));
    // saveForLook is given a name for this image; the assertions below do not read anything back
    // from it.
    saveForLook (half, "knob-half");
    // The value arc lies at radius 25.2. At 0.5 the span 0 to 0.5 is lit, so 0.25 is warm and 0.75
    // is not.
    EXPECT_TRUE (warm (sample (half, 25.2f, 0.25f))) << sample (half, 25.2f, 0.25f).toString();
    EXPECT_FALSE (warm (sample (half, 25.2f, 0.75f))) << sample (half, 25.2f, 0.75f).toString();

    // Bipolar resting at its origin: no arc on either side.
    auto origin = knobAt (0.5f);
    // The origin equals the value, so the arc has zero length and no sample on either side of the
    // top may be warm.
    origin.bipolarOrigin = 0.5f;
    const auto atOrigin = paintKnob (origin);
    for (float p : { 0.3f, 0.45f, 0.55f, 0.7f })
        EXPECT_FALSE (warm (sample (atOrigin, 25.2f, p))) << p;

    // Bipolar above the origin: lit from the origin towards the value only.
    auto above = knobAt (0.8f);
    above.bipolarOrigin = 0.5f;
    const auto aboveImage = paintKnob (above);
    // Origin 0.5 and value 0.8: 0.65 lies between them and 0.35 lies on the far side of the
    // origin.
    EXPECT_TRUE (warm (sample (aboveImage, 25.2f, 0.65f)));
    EXPECT_FALSE (warm (sample (aboveImage, 25.2f, 0.35f)));

    // The cell's arc colour replaces the role's own.
    auto tinted = knobAt (0.5f);
    tinted.arcColour = tq::paletteColour (1);
    const auto tintedImage = paintKnob (tinted);
    const auto arc = sample (tintedImage, 25.2f, 0.2f);
    // The test asks only that the tinted arc has more blue than red, unlike the warm arc of the
    // role's own colour.
    EXPECT_GT (arc.getBlue(), arc.getRed()) << arc.toString();
}

TEST (KnobDrawing, VaryRingOnlyAboveTheThresholdAndCutAtTheEnds)
{
    auto plain = knobAt (0.5f);
    auto tiny = plain;
    // A range of 0.0005 is below the vary threshold, so the whole image must average exactly the
    // same as a knob with no vary range.
    tiny.varyRange = 0.0005f;
    const auto plainImage = paintKnob (plain), tinyImage = paintKnob (tiny);
    EXPECT_EQ (averageColour (tinyImage, tinyImage.getBounds()), averageColour (plainImage, plainImage.getBounds()));
    EXPECT_FALSE (sageLike (sample (plainImage, 29.2f, 0.55f)));

    auto varied = plain;
    // The band at radius 29.2 spans 0.5 plus or minus 0.2, that is 0.3 to 0.7, so 0.35 and 0.65
    // are inside it and 0.2 is outside.
    varied.varyRange = 0.2f;
    const auto variedImage = paintKnob (varied);
    saveForLook (variedImage, "knob-vary");
    EXPECT_TRUE (sageLike (sample (variedImage, 29.2f, 0.35f)));
    EXPECT_TRUE (sageLike (sample (variedImage, 29.2f, 0.65f)));
    EXPECT_FALSE (sageLike (sample (variedImage, 29.2f, 0.2f)));

    // Reaching past the end: the band stops at proportion 1, in the open bottom of the sweep.
    auto nearEnd = knobAt (0.9f);
    // 0.9 plus or minus 0.3 would run to 1.2. It is cut at 1, so 0.98 is inside the band and 1.06,
    // in the bottom gap, is outside.
    nearEnd.varyRange = 0.3f;
    const auto nearEndImage = paintKnob (nearEnd);
    EXPECT_TRUE (sageLike (sample (nearEndImage, 29.2f, 0.98f)));
    EXPECT_FALSE (sageLike (sample (nearEndImage, 29.2f, 1.06f)));
}

TEST (KnobDrawing, DisabledKnobIsDrawnAtReducedOpacityWithADimPointer)
{
    auto on = knobAt (0.5f);
    auto off = on;
    off.enabled = false;
    const auto onImage = paintKnob (on, 0, juce::Colours::transparentBlack);
    const auto offImage = paintKnob (off, 0, juce::Colours::transparentBlack);
    saveForLook (offImage, "knob-disabled");

    // The body is opaque when enabled and at 45 % when disabled.
    const auto bodyOn = pixelAt (onImage, (int) (30 * scale) - 40, (int) (30 * scale) + 20);
    const auto bodyOff = pixelAt (offImage, (int) (30 * scale) - 40, (int) (30 * scale) + 20);
    EXPECT_EQ (bodyOn.getAlpha(), 255);
    // 45 % of 255 is about 115, with 3 of slack for rounding.
    EXPECT_NEAR (bodyOff.getAlpha(), 0.45 * 255, 3);

    // The pointer (straight up at 0.5) turns from warm cream to dim grey.
    const auto pointerOn = averageColour (onImage, { (int) (30 * scale) - 1, (int) (18 * scale), 3, 8 });
    const auto pointerOff = averageColour (offImage, { (int) (30 * scale) - 1, (int) (18 * scale), 3, 8 });
    EXPECT_LE (channelDistance (pointerOn.withAlpha (1.0f), juce::Colour (0xffeccfa6)), 30) << pointerOn.toString();
    EXPECT_LE (channelDistance (pointerOff.withAlpha (1.0f), tq::colours::dim), 30) << pointerOff.toString();
}

TEST (KnobDrawing, FocusRingAndDefaultDot)
{
    auto focused = knobAt (0.5f);
    focused.focused = true;
    // Proportion 1.1 lies in the bottom gap, clear of the arc and ticks, so at radius 29.5 only
    // the focus ring can colour it.
    const auto ring = sample (paintKnob (focused), 29.5f, 1.1f);
    EXPECT_LE (channelDistance (ring, tq::colours::background.overlaidWith (tq::colours::accent.withAlpha (0.85f))), 40) << ring.toString();
    // The same spot on an unfocused knob must differ clearly from the ring colour.
    EXPECT_GT (channelDistance (sample (paintKnob (knobAt (0.5f)), 29.5f, 1.1f), ring), 60);

    // The default dot sits at the default position; away from it, the end ticks are grey.
    auto atStart = knobAt (0.5f);
    // Moving the default to the start puts the warm dot there at radius 27.6. The end tick at
    // proportion 1 stays grey but still stands out above the background.
    atStart.defaultPos = 0.0f;
    const auto image = paintKnob (atStart);
    EXPECT_TRUE (warm (sample (image, 27.6f, 0.0f))) << sample (image, 27.6f, 0.0f).toString();
    const auto endTick = sample (image, 27.5f, 1.0f);
    EXPECT_FALSE (warm (endTick));
    EXPECT_GT (endTick.getBrightness(), tq::colours::background.getBrightness() + 0.1f);
}

TEST (KnobDrawing, TinyAndHugeKnobsDoNotCrash)
{
    // Sizes 0, 2, 3.5 and 1000 with every option switched on and role 2 exercise the painter's
    // degenerate and oversized paths. Only the absence of a crash is checked.
    for (float side : { 0.0f, 2.0f, 3.5f, 1000.0f })
        for (bool enabled : { true, false })
        {
            auto s = knobAt (0.3f);
            s.enabled = enabled;
            s.varyRange = 0.5f;
            s.focused = true;
            paintImage (64, 64, [&] (juce::Graphics& g) { tq::drawKnobBody (g, { 0, 0, side, side }, s, 2); });
        }
    SUCCEED();
}

TEST (KnobState, ReadFromTheSliderAndItsProperties)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setRange (-12.0, 12.0, 0.1);
    slider.setValue (6.0, juce::dontSendNotification);
    slider.setDoubleClickReturnValue (true, 0.0);
    // sliderPos is copied from the argument (0.75) rather than worked out from the value. The
    // range -12 to 12 spans zero, which sits at proportion 0.5 and so becomes the bipolar origin,
    // and the double-click value 0 likewise gives a default of 0.5.
    auto s = tq::knobStateFor (slider, 0.75f, startAngle, endAngle);
    EXPECT_FLOAT_EQ (s.sliderPos, 0.75f);
    EXPECT_FLOAT_EQ (s.bipolarOrigin, 0.5f);
    EXPECT_FLOAT_EQ (s.defaultPos, 0.5f);
    EXPECT_FALSE (s.atDefault);
    EXPECT_TRUE (s.enabled);
    EXPECT_FALSE (s.hover || s.pressed || s.focused);
    EXPECT_EQ (s.varyRange, 0.0f);
    EXPECT_FALSE (s.arcColour.has_value());

    // Within half an interval plus a thousandth of the range counts as at the default.
    slider.setValue (0.0, juce::dontSendNotification);
    EXPECT_TRUE (tq::knobStateFor (slider, 0.5f, startAngle, endAngle).atDefault);

    // The vary range, live vary offset and arc colour are read from these named slider properties.
    // The colour is stored as an int holding the ARGB value and comes back unchanged.
    slider.getProperties().set ("tqVaryRange", 0.25);
    slider.getProperties().set ("tqVaryLive", -0.5);
    slider.getProperties().set ("arcColour", (int) 0xff79a8b8);
    slider.setEnabled (false);
    s = tq::knobStateFor (slider, 0.5f, startAngle, endAngle);
    EXPECT_FLOAT_EQ (s.varyRange, 0.25f);
    EXPECT_FLOAT_EQ (s.varyLive, -0.5f);
    ASSERT_TRUE (s.arcColour.has_value());
    EXPECT_EQ (s.arcColour->getARGB(), 0xff79a8b8u);
    EXPECT_FALSE (s.enabled);

    // Not bipolar: the origin is the start; a default outside the range is clamped.
    juce::Slider unipolar;
    // A range of 20 to 200 does not contain zero, so the origin is the start. The double-click
    // value 500 lies beyond 200 and is clamped to proportion 1.
    unipolar.setRange (20.0, 200.0);
    unipolar.setDoubleClickReturnValue (true, 500.0);
    s = tq::knobStateFor (unipolar, 0.0f, startAngle, endAngle);
    EXPECT_EQ (s.bipolarOrigin, 0.0f);
    EXPECT_FLOAT_EQ (s.defaultPos, 1.0f);
}
