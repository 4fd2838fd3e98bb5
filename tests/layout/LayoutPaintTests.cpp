#include "LayoutTestHelpers.h"
#include "editor/EditorLayout.h"
#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "support/TestImages.h"

using namespace layouttest;
using namespace testsupport;

namespace
{
    const juce::Colour titleColour { 0xffcbb89f };

    juce::Image paintLayout (const L::Result& r, float scale, const L::Result::ColumnPredicate& active = {})
    {
        return paintImage (juce::roundToInt ((float) r.width * scale), juce::roundToInt ((float) r.height * scale),
                           [&] (juce::Graphics& g) { r.paint (g, scale, active); });
    }

    juce::Rectangle<int> scaledRect (float x, float y, float w, float h, float s)
    {
        return juce::Rectangle<float> (x * s, y * s, w * s, h * s).getSmallestIntegerContainer();
    }

    // Pixels of a region where two images differ.
    juce::Rectangle<int> differingBounds (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> region)
    {
        juce::Rectangle<int> found;
        bool any = false;
        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
                if (channelDistance (pixelAt (a, x, y), pixelAt (b, x, y)) > 1)
                {
                    const juce::Rectangle<int> p (x, y, 1, 1);
                    found = any ? found.getUnion (p) : p;
                    any = true;
                }
        return found;
    }

    bool isTitleInk (juce::Colour c) { return c.getAlpha() > 200 && coloursNear (c.withAlpha ((juce::uint8) 255), titleColour, 60) && c.getRed() > 120; }

    // A section of two columns of knobs solved at the origin: the left column one knob wide
    // with a chip beside its tab, the right three knobs wide.
    L::Result twoColumnSection (int leftSpan)
    {
        auto s = L::section ("cols", "Cols", {});
        s.columns = {
            { "c0", "Left", { { L::RowKind::medium, { knob ("a", leftSpan) }, L::WidthKind::narrow } }, -1,
              { { "chip", "", false, 40 } }, false },
            { "c1", "Right", { { L::RowKind::medium, { knob ("b", 3) }, L::WidthKind::narrow } }, -1, {}, false },
        };
        L::measure (s);   // 408 x 146
        L::Result r;
        r.width = 408;
        r.height = 146;
        L::solveNode (r, s, 0.0f, 0.0f, s.width, s.height);
        return r;
    }

    // Where separators were drawn: the layout against itself without column headers, below
    // the tab line.
    juce::Rectangle<int> separatorPixels (const L::Result& r, float scale)
    {
        auto bare = r;
        bare.columnHeaders.clear();
        const int top = juce::roundToInt (56.0f * scale);   // tab bottom + 14
        return differingBounds (paintLayout (r, scale), paintLayout (bare, scale),
                                { 0, top, juce::roundToInt ((float) r.width * scale), juce::roundToInt ((float) r.height * scale) - top });
    }
}

TEST (LayoutPaint, WellsCoverEverySectionAtScalesOneAndTwo)
{
    const auto r = lorvex::buildInstrumentLayout();
    for (float s : { 1.0f, 2.0f })
    {
        const auto image = paintLayout (r, s);
        saveForLook (image, "layout-instrument-" + juce::String (s, 0));
        for (auto& sec : r.sections)
        {
            // The well body: dark and nearly opaque, below the title line.
            const auto body = averageColour (image, scaledRect (sec.x + 14, sec.y + 30, sec.w - 28, 20, s));
            EXPECT_GT (body.getAlpha(), 0xd0) << sec.name << " at " << s;
            EXPECT_LT (body.getBrightness(), 0.2f) << sec.name;
        }
        // Nothing over the workspace, where the views paint themselves.
        EXPECT_EQ (averageColour (image, scaledRect (100, 150, 400, 150, s)).getAlpha(), 0);
    }
}

TEST (LayoutPaint, TitlesAreUpperCasedLeftAlignedAndClearOfTheDice)
{
    const auto r = lorvex::buildInstrumentLayout();
    const auto image = paintLayout (r, 2.0f);
    const auto* global = findSection (r, "global");
    const auto titleBox = scaledRect (global->x + 12, global->y, global->w - 24 - 22, 24, 2.0f);
    const auto ink = countPixels (image, titleBox, isTitleInk);
    EXPECT_GT (ink, 40);

    // "GLOBAL" starts at the left of the box and ends well before the dice.
    int minX = titleBox.getRight(), maxX = 0;
    for (int y = titleBox.getY(); y < titleBox.getBottom(); ++y)
        for (int x = titleBox.getX(); x < titleBox.getRight(); ++x)
            if (isTitleInk (pixelAt (image, x, y)))
            {
                minX = std::min (minX, x);
                maxX = std::max (maxX, x);
            }
    EXPECT_LT (minX, titleBox.getX() + 6);
    // The measured width carries the extra kerning after the last letter too.
    const float expected = tq::headerTitleFont (23.0f).getStringWidthFloat ("GLOBAL");
    EXPECT_LE ((float) (maxX - minX), expected);
    EXPECT_GT ((float) (maxX - minX), expected - 12.0f);
}

TEST (LayoutPaint, LongTitlesShrinkButNotBelowTheMinimumFont)
{
    auto solveTitle = [] (const juce::String& title)
    {
        auto s = oneGroupSection ("s", L::RowKind::controls, L::WidthKind::medium, { button ("a") });
        s.title = title;
        s.dice = false;
        L::measure (s);   // 108 wide: the title box is 84
        L::Result r;
        r.width = 108;
        r.height = 76;
        L::solveNode (r, s, 0.0f, 0.0f, s.width, s.height);
        return r;
    };
    const float s = 2.0f;
    const juce::Rectangle<int> box (24, 0, 168, 48);
    auto inkBounds = [&] (const juce::Image& img)
    {
        juce::Rectangle<int> b;
        bool any = false;
        for (int y = 0; y < img.getHeight() && y < 48; ++y)
            for (int x = 0; x < img.getWidth(); ++x)
                if (isTitleInk (pixelAt (img, x, y)))
                {
                    b = any ? b.getUnion ({ x, y, 1, 1 }) : juce::Rectangle<int> (x, y, 1, 1);
                    any = true;
                }
        return b;
    };

    // Slightly too wide: shrunk to fit the box (its ink ends a kerning step short of it).
    const float natural = tq::headerTitleFont (11.5f * s).getStringWidthFloat ("MODULATIONS");
    ASSERT_GT (natural, (float) box.getWidth());
    ASSERT_LT (natural, (float) box.getWidth() * 11.5f / 9.0f);
    const auto fits = inkBounds (paintLayout (solveTitle ("Modulations"), s));
    EXPECT_LE (fits.getRight(), box.getRight() + 1);
    EXPECT_GT (fits.getRight(), box.getRight() - 10);

    // Far too wide: the font stops at 9 x scale and the text is cut at the box's right edge.
    const auto cut = inkBounds (paintLayout (solveTitle ("Extraordinarily long section title HHHH"), s));
    EXPECT_LE (cut.getRight(), box.getRight() + 1);
    EXPECT_GT (cut.getRight(), box.getRight() - 6);
    const auto reference = paintImage (108 * 2, 48, [&] (juce::Graphics& g)
    {
        g.setColour (titleColour);
        g.setFont (tq::headerTitleFont (9.0f * s));
        g.drawText ("EXTRAORDINARILY", juce::Rectangle<float> (24, 0, 400, 48), juce::Justification::centredLeft, false);
    });
    EXPECT_NEAR (cut.getHeight(), inkBounds (reference).getHeight(), 1);
    EXPECT_EQ (cut.getX(), inkBounds (reference).getX());
}

TEST (LayoutPaint, SeparatorFallsInTheGapOrBetweenTouchingColumnsTabs)
{
    const float s = 2.0f;
    // Left column one knob (76..140) under a tab ending at 158; right column from 204:
    // the separator falls in the middle of that gap, at 181.
    const auto gap = separatorPixels (twoColumnSection (1), s);
    ASSERT_FALSE (gap.isEmpty());
    EXPECT_GE (gap.getX(), 361 - 1);
    EXPECT_LE (gap.getRight(), 365 + 1);
    EXPECT_NEAR (gap.getY(), 112, 1);            // (tab bottom + 14) x scale
    EXPECT_NEAR (gap.getBottom(), 248, 1);       // (section bottom - 22) x scale

    // Touching columns: midway between the two tabs (158 and 208), at 183.
    const auto touching = separatorPixels (twoColumnSection (3), s);
    ASSERT_FALSE (touching.isEmpty());
    EXPECT_GE (touching.getX(), 365 - 1);
    EXPECT_LE (touching.getRight(), 369 + 1);
}

TEST (LayoutPaint, SeparatorsOnlyBetweenLevelTabsOfOneSection)
{
    auto r = twoColumnSection (1);
    // One unit lower still pairs; more than one does not.
    r.columnHeaders[1].y += 1.0f;
    EXPECT_FALSE (separatorPixels (r, 1.0f).isEmpty());
    r.columnHeaders[1].y += 0.5f;
    EXPECT_TRUE (separatorPixels (r, 1.0f).isEmpty());

    // Two sections side by side, one column each, tabs at the same height: no separator.
    L::Spec spec;
    spec.workspaceHeight = 8;
    auto one = [] (const char* name)
    {
        auto sec = L::section (name, name, {});
        sec.columns = { { juce::String (name) + "tab", "T", { { L::RowKind::medium, { knob (juce::String (name) + "k", 2) },
                                                                L::WidthKind::narrow } }, -1, {}, false } };
        return sec;
    };
    spec.bands = { L::row ({ one ("a"), one ("b") }) };
    const auto pair = L::solve (spec);
    ASSERT_EQ (pair.columnHeaders.size(), 2u);
    EXPECT_FLOAT_EQ (pair.columnHeaders[0].y, pair.columnHeaders[1].y);
    auto bare = pair;
    bare.columnHeaders.clear();
    const auto diff = differingBounds (paintLayout (pair, 1.0f), paintLayout (bare, 1.0f),
                                       { 0, 0, pair.width, pair.height });
    // Only the tabs themselves differ.
    EXPECT_LE (diff.getBottom(), juce::roundToInt (pair.columnHeaders[0].y + 16 + 2));
}

TEST (LayoutPaint, TabsFollowTheActivePredicate)
{
    const auto r = twoColumnSection (3);
    const auto all = paintLayout (r, 2.0f);
    const auto same = paintLayout (r, 2.0f, [] (const L::ColumnHeader&) { return true; });
    const auto rightOff = paintLayout (r, 2.0f, [] (const L::ColumnHeader& h) { return h.name != "c1"; });

    auto tab = [] (const L::ColumnHeader& h) { return scaledRect (h.x, h.y, h.w, h.h, 2.0f).reduced (2); };
    const auto left = tab (r.columnHeaders[0]), right = tab (r.columnHeaders[1]);
    EXPECT_TRUE (differingBounds (all, same, all.getBounds()).isEmpty());
    EXPECT_TRUE (differingBounds (all, rightOff, left).isEmpty());
    // The inactive tab is fainter than the same tab drawn active.
    EXPECT_LT (averageColour (rightOff, right).getBrightness() + 0.03f, averageColour (all, right).getBrightness());
    // Tabs are tinted with their palette colour: the second column (index 1) is bluer than red.
    const auto tint = averageColour (all, right);
    EXPECT_GT (tint.getBlue(), tint.getRed());
}

TEST (LayoutPaint, CaptionsAreCentredInTheirBoxes)
{
    const auto r = lorvex::buildInstrumentLayout();
    for (float s : { 1.0f, 2.0f })
    {
        const auto image = paintLayout (r, s);
        for (auto& c : r.captions)
        {
            const auto box = scaledRect (c.x, c.y, c.w, c.h, s);
            juce::Rectangle<int> ink;
            bool any = false;
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                {
                    const auto p = pixelAt (image, x, y);
                    if (p.getAlpha() > 200 && p.getBrightness() > 0.55f)
                    {
                        ink = any ? ink.getUnion ({ x, y, 1, 1 }) : juce::Rectangle<int> (x, y, 1, 1);
                        any = true;
                    }
                }
            ASSERT_TRUE (any) << c.text << " at " << s;
            EXPECT_NEAR (ink.getCentreX(), box.getCentreX(), 2.0f * s) << c.text;
            const float expected = tq::makeFont (tq::bodyTypeface(), 12.0f * s).getStringWidthFloat (c.text);
            EXPECT_NEAR ((float) ink.getWidth(), expected, 3.0f * s) << c.text;
        }
    }
}
