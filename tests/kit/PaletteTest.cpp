/*
 * Checks the colour and label helpers from the kit: palette indexing, channel-wise lightening and
 * darkening, title-casing of labels, the dark-band lookup through ancestor components, and the
 * hairline width returned for several scales. Each test pins exact outputs, so a change to any
 * helper's rounding or wrap rule shows up here first.
 */
#include "kit/Colours.h"
#include "kit/PaintContext.h"
#include "kit/TitleCase.h"

#include "support/TestImages.h"

#include <gtest/gtest.h>

TEST (Palette, IndicesWrapInBothDirections)
{
    // Six ARGB values, one for each palette slot; indices outside 0..5 are expected to wrap onto
    // this table.
    const juce::uint32 entries[] { 0xffa596d6, 0xff79a8b8, 0xff8fb88d, 0xffeaa964, 0xffdc8a88, 0xffd2c08a };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (tq::paletteColour (i).getARGB(), entries[i]) << i;

    // Wrapping is modular both ways: -1 and -7 both land on slot 5 (-7 = -2 * 6 + 5), -6 on slot
    // 0, and 13 on slot 1 (13 = 2 * 6 + 1).
    EXPECT_EQ (tq::paletteColour (6).getARGB(), entries[0]);
    EXPECT_EQ (tq::paletteColour (-1).getARGB(), entries[5]);
    EXPECT_EQ (tq::paletteColour (-7).getARGB(), entries[5]);
    EXPECT_EQ (tq::paletteColour (-6).getARGB(), entries[0]);
    EXPECT_EQ (tq::paletteColour (13).getARGB(), entries[1]);
}

TEST (Palette, LighteningAndDarkeningTruncateEachChannelAndKeepAlpha)
{
    // Alpha 0x80 is half-transparent, so the test can check that the alpha channel passes through
    // unchanged.
    const juce::Colour c (0x80c9783f);
    const auto light = tq::lightened (c, 5.0f / 7.0f);
    // Lightening moves each channel toward 255 and truncates: red 0xc9 = 201 gives 255 - 54 * 5 /
    // 7 = 216.43, expected 216.
    EXPECT_EQ (light.getRed(), (int) (255 - (255 - 0xc9) * 5.0 / 7.0));
    EXPECT_EQ (light.getGreen(), (int) (255 - (255 - 0x78) * 5.0 / 7.0));
    EXPECT_EQ (light.getBlue(), (int) (255 - (255 - 0x3f) * 5.0 / 7.0));
    EXPECT_EQ (light.getAlpha(), 0x80);

    const auto dark = tq::darkened (c, 20.0f / 23.0f);
    // Darkening scales each channel toward 0 and truncates: 201 * 20 / 23 = 174.78, expected 174.
    EXPECT_EQ (dark.getRed(), (int) (0xc9 * 20.0 / 23.0));
    EXPECT_EQ (dark.getBlue(), (int) (0x3f * 20.0 / 23.0));
    EXPECT_EQ (dark.getAlpha(), 0x80);
}

TEST (TitleCase, RewritesOnlyAllUpperCaseLabels)
{
    // The expected outputs show that only all-upper-case input is rewritten. Some words such as
    // "LFO" or "ADSR" stay whole, while others keep only their first letter upper case. Text
    // joined by '/' counts as one word, and a leading '(' takes the capital, so "(HZ)" comes out
    // all lower case.
    const std::pair<const char*, const char*> cases[] {
        { "", "" },
        { "Gain", "Gain" },
        { "LFO RATE", "LFO Rate" },
        { "HP FREQ", "HP Freq" },
        { "8 BARS", "8 Bars" },
        { "(HZ)", "(hz)" },
        { "DAW SYNC", "DAW Sync" },
        { "HP/LP", "Hp/lp" },
        { "-12 DB", "-12 Db" },
        { "ATTACK  TIME", "Attack  Time" },   // the empty word between two blanks is kept
        { "ADSR", "ADSR" },
        { "BPM", "BPM" },
        { "FXS", "Fxs" },
        { "mixed Case", "mixed Case" },
    };
    for (auto [in, out] : cases)
        EXPECT_EQ (tq::toTitleCase (in), juce::String (out)) << in;
}

TEST (OnDark, TheDarkBandOfAnAncestorCoversChildrenEndingAtMostOnePixelBelowIt)
{
    juce::Component window, bar, child;
    window.setBounds (0, 0, 400, 300);
    // The window marks its top 40 units as dark. Descendants are measured in the window's
    // coordinates and may reach one unit past that line.
    window.getProperties().set ("tqDarkTop", 40);
    bar.setBounds (0, 10, 400, 60);
    window.addAndMakeVisible (bar);
    bar.addAndMakeVisible (child);

    // Bar at y 10 plus child at y 11 plus height 20 puts the child's bottom at 41, within the 40 +
    // 1 allowance.
    child.setBounds (0, 11, 20, 20);          // bottom at 41 in the window
    EXPECT_TRUE (tq::isOnDark (&child));
    child.setBounds (0, 12, 20, 20);          // bottom at 42
    EXPECT_FALSE (tq::isOnDark (&child));

    bar.setBounds (0, 0, 400, 41);            // a direct child of the window
    EXPECT_TRUE (tq::isOnDark (&bar));
    bar.setBounds (0, 0, 400, 42);
    EXPECT_FALSE (tq::isOnDark (&bar));

    // The component's own property is never consulted; the nearest ancestor with one decides.
    window.getProperties().remove ("tqDarkTop");
    child.getProperties().set ("tqDarkTop", 1000);
    EXPECT_FALSE (tq::isOnDark (&child));
    // Once the bar holds the property, the child is measured inside the bar: 11 + 20 = 31, within
    // 31 + 1. With 29, 31 exceeds 30 and the child is not on dark.
    bar.getProperties().set ("tqDarkTop", 31);
    child.setBounds (0, 11, 20, 20);
    EXPECT_TRUE (tq::isOnDark (&child));
    bar.getProperties().set ("tqDarkTop", 29);
    EXPECT_FALSE (tq::isOnDark (&child));

    EXPECT_FALSE (tq::isOnDark (nullptr));
    // The window has no ancestor, so its own property cannot make it count as on dark.
    EXPECT_FALSE (tq::isOnDark (&window));
}

TEST (Hairline, NeverThinnerThanOnePhysicalPixel)
{
    struct Case { float scale, x, expected; };
    const Case cases[] {
        { 1.0f, 0.3f, 1.0f }, { 1.0f, 2.7f, 2.0f },
        { 2.0f, 0.3f, 0.5f }, { 2.0f, 1.6f, 1.0f },
        { 0.5f, 0.2f, 1.0f },
    };
    for (const auto& c : cases)
    {
        // A -1 start value makes the check fail if the paint callback never ran.
        float width = -1.0f;
        testsupport::paintImage (4, 4, [&] (juce::Graphics& g) { width = tq::hairlineWidth (g, c.x); }, c.scale);
        // At scale 2, 0.5 logical units is exactly one physical pixel, the lower bound this case
        // expects.
        EXPECT_FLOAT_EQ (width, c.expected) << "scale " << c.scale << " x " << c.x;
    }
}
