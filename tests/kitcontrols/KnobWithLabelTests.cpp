/*
 * Headless tests of the labelled knob: how its role and width set the knob and caption bounds,
 * when its height leaves room for the value row, how value text splits into number and unit, what
 * its paint puts on which rows, and the vary badge it shows during an alt-drag bound to the vary
 * model. Layout and mode are checked straight after setSize, with no message loop running. The
 * paint tests render the component to an image and count pixels by colour band over fixed rows and
 * columns.
 */
#include "ControlsFixture.h"

#include "kit/Colours.h"
#include "kit/KnobValueText.h"
#include "kit/KnobWithLabel.h"
#include "kit/LookAndFeel.h"
#include "kit/VaryBinding.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

using namespace controlstest;
using namespace testsupport;

TEST (KnobWithLabel, PlacesKnobAndCaptionFromItsRoleAndWidth)
{
    struct Case { int role; int width; juce::Rectangle<int> knob; juce::Rectangle<int> caption; };
    // Each knob square is centred in the width with the caption 3 px under it at scale 1: role 0
    // at 112 gives (112 - 60) / 2 = 26 and 4 + 60 + 3 = 67. Doubling the width doubles every
    // figure, so the role's base width sets the scale. Role 9 lays out exactly as role 0.
    const Case cases[] {
        { 0, 112, { 26, 4, 60, 60 }, { 0, 67, 112, 14 } },
        { 1, 84, { 19, 4, 46, 46 }, { 0, 53, 84, 14 } },
        { 2, 64, { 15, 3, 34, 34 }, { 0, 40, 64, 14 } },
        { 9, 112, { 26, 4, 60, 60 }, { 0, 67, 112, 14 } },
        { 0, 224, { 52, 8, 120, 120 }, { 0, 134, 224, 28 } },
        { 1, 168, { 38, 8, 92, 92 }, { 0, 106, 168, 28 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("role " + juce::String (c.role) + " width " + juce::String (c.width));
        tq::KnobWithLabel knob ("Gain", c.role);
        knob.setSize (c.width, 200);
        EXPECT_EQ (knob.slider.getBounds(), c.knob);
        EXPECT_EQ (knob.label.getBounds(), c.caption);
        // The role property keeps the number as given, so role 9 still reads 9 here even though it
        // laid out as role 0.
        EXPECT_EQ ((int) knob.slider.getProperties()["tqKnobRole"], c.role);
    }
}

// Role 1 is used so the metrics check at the end tells its 46 px knob apart from role 0's 60.
TEST (KnobWithLabel, ConstructionSetsUpSliderAndHiddenCaption)
{
    tq::KnobWithLabel knob ("Pitch", 1);
    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (knob.slider.getName(), "Pitch");
    EXPECT_EQ (knob.label.getText(), "Pitch");
    EXPECT_TRUE (knob.slider.isVisible());
    EXPECT_FALSE (knob.label.isVisible());
    EXPECT_EQ (knob.label.getParentComponent(), &knob);
    EXPECT_TRUE (knob.slider.getWantsKeyboardFocus());
    EXPECT_FALSE (knob.slider.getMouseClickGrabsKeyboardFocus());
    // Both flags start true, so the checks below pass only if getInterceptsMouseClicks writes
    // false into each.
    bool clicks = true, childClicks = true;
    knob.label.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    // The metrics are those of the role passed to the constructor.
    EXPECT_EQ (knob.metrics.knobSize, 46.0f);
}

TEST (KnobWithLabel, ReplacedMetricsTakeEffectAtTheNextLayout)
{
    // Built as role 0; setRole swaps in role 1's metrics, and the width written into them
    // afterwards is read at the next setSize: a width of 64 against a metrics width of 64 is scale
    // 1, so the 46 px knob sits at (64 - 46) / 2 = 9.
    tq::KnobWithLabel knob ({}, 0);
    knob.setRole (1);
    knob.metrics.width = 64.0f;
    knob.setSize (64, 90);
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (9, 4, 46, 46));
    EXPECT_EQ ((int) knob.slider.getProperties()["tqKnobRole"], 1);
}

TEST (KnobWithLabel, FullModeNeedsRoomForTheValueRow)
{
    // Role 0 at width 112 needs 84 + 17 - 0.5 = 100.5 px; at width 224 it needs 201.5.
    struct Case { int role; int width; int height; bool full; };
    // Role 1 at 84 turns full between heights 86 and 87 and role 2 at 64 between 73 and 74; a
    // height of 0 is treated as full.
    const Case cases[] {
        { 0, 112, 104, true }, { 0, 112, 101, true }, { 0, 112, 100, false }, { 0, 112, 70, false },
        { 0, 112, 0, true }, { 0, 224, 202, true }, { 0, 224, 201, false },
        { 1, 84, 87, true }, { 1, 84, 86, false }, { 2, 64, 74, true }, { 2, 64, 73, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("role " + juce::String (c.role) + " " + juce::String (c.width) + " x " + juce::String (c.height));
        tq::KnobWithLabel knob ("Gain", c.role);
        knob.setSize (c.width, c.height);
        EXPECT_EQ (knob.isFullMode(), c.full);
    }

    tq::KnobWithLabel noValueRow ("Gain", 0);
    // With no value row height, a height above the threshold still leaves the knob compact.
    noValueRow.metrics.valueHeight = 0.0f;
    noValueRow.setSize (112, 104);
    EXPECT_FALSE (noValueRow.isFullMode());
}

TEST (KnobValueText, SplitsAtTheLastSpace)
{
    struct Case { const char* text; const char* number; const char* unit; };
    // A space at the first character does not split: " dB" stays whole as the number with no unit,
    // and "1 2 ms" keeps its earlier space in the number.
    const Case cases[] {
        { "-12.0 dB", "-12.0", "dB" },
        { "440 Hz", "440", "Hz" },
        { "3", "3", "" },
        { " dB", " dB", "" },
        { "1 2 ms", "1 2", "ms" },
        { "", "", "" },
    };
    for (const auto& c : cases)
    {
        const auto parts = tq::splitValueText (c.text);
        EXPECT_EQ (parts.number, c.number) << c.text;
        EXPECT_EQ (parts.unit, c.unit) << c.text;
    }
}

namespace
{
    // A full-mode gain knob of 112 x 104 under the kit look-and-feel at -12.0 dB.
    struct GainKnob
    {
        tq::LookAndFeel lookAndFeel { tq::colours::amber };
        tq::KnobWithLabel knob { "Gain", 0 };

        GainKnob()
        {
            knob.setLookAndFeel (&lookAndFeel);
            // Qualified so the call reaches juce::Slider's value range rather than a same-named
            // member of the slider type.
            knob.slider.juce::Slider::setRange (-36.0, 12.0, 0.1);
            knob.slider.setTextValueSuffix (" dB");
            knob.slider.setNumDecimalPlacesToDisplay (1);
            knob.slider.setValue (-12.0, juce::dontSendNotification);
            // 104 is above the 100.5 px that role 0 needs at width 112, so the knob paints in full
            // mode.
            knob.setSize (112, 104);
        }
        // The knob drops its pointer to the look-and-feel before the members are destroyed.
        ~GainKnob() { knob.setLookAndFeel (nullptr); }
    };

    // Only mostly opaque pixels within a channel distance of 40 of the target count, which leaves
    // out anti-aliased edges blended into the background.
    bool near (juce::Colour c, juce::Colour target) { return c.getAlpha() > 200 && channelDistance (c, target) < 40; }
}

TEST (KnobWithLabel, TheValuePillDrawsNumberInInkAndUnitMutedBesideIt)
{
    GainKnob k;
    EXPECT_EQ (k.knob.displayText(), "-12.0 dB");

    // At scale 2 each logical row is two image rows, so the logical pill row 84..101 becomes rows
    // 168..202.
    const float scale = 2.0f;
    const auto image = paintComponent (k.knob, scale, tq::colours::background);
    saveForLook (image, "knob-with-label-gain");

    // The pill row (y 84..101 at scale 1): per column the brightest red channel. The number's
    // columns reach ink (0xf3), the unit's to their right only muted (0xa0).
    const int top = (int) (84 * scale), bottom = (int) (101 * scale);
    // One entry per image column: the highest red value found in the pill rows.
    std::vector<int> brightest;
    for (int x = 0; x < image.getWidth(); ++x)
    {
        int m = 0;
        for (int y = top; y < bottom; ++y)
            m = juce::jmax (m, (int) pixelAt (image, x, y).getRed());
        brightest.push_back (m);
    }
    // Columns above 225 count as number; lastNumberColumn marks where the number ends so the unit
    // search starts right of it.
    int numberColumns = 0, lastNumberColumn = -1;
    for (int x = 0; x < (int) brightest.size(); ++x)
        if (brightest[(size_t) x] > 225)
        {
            ++numberColumns;
            lastNumberColumn = x;
        }
    // Unit columns lie right of the number with red between 140 and 175, a band around the muted
    // 0xa0 = 160.
    int unitColumns = 0;
    for (int x = lastNumberColumn + 1; x < (int) brightest.size(); ++x)
        if (brightest[(size_t) x] > 140 && brightest[(size_t) x] < 175)
            ++unitColumns;
    EXPECT_GT (numberColumns, 20);
    EXPECT_GT (unitColumns, 8);

    // The caption in the label colour on the caption row.
    const juce::Rectangle<int> caption (0, (int) (67 * scale), (int) (112 * scale), (int) (14 * scale));
    // The caption rectangle is the logical (0, 67, 112, 14) scaled by 2.
    EXPECT_GT (countPixels (image, caption, [] (juce::Colour c) { return near (c, tq::colours::label); }), 10);
}

TEST (KnobWithLabel, CompactModeShowsTheCaptionAloneWhenNotHovered)
{
    GainKnob k;
    // 84 is below the 100.5 px needed at width 112, so the knob drops to compact mode.
    k.knob.setSize (112, 84);
    ASSERT_FALSE (k.knob.isFullMode());
    const auto image = paintComponent (k.knob, 1.0f, tq::colours::background);
    saveForLook (image, "knob-with-label-compact");

    // No pill below the caption row, the caption still there (at 0.8 alpha).
    EXPECT_TRUE (paintedBounds (image.getClippedImage ({ 0, 82, 112, 2 }), tq::colours::background, 4).isEmpty());
    // A plain red threshold instead of near(), since the caption drawn at 0.8 alpha may fall
    // outside its tolerance.
    EXPECT_GT (countPixels (image, { 0, 67, 112, 14 }, [] (juce::Colour c) { return c.getRed() > 130; }), 10);
}

TEST (KnobWithLabel, ADisabledKnobDrawsItsTextsDim)
{
    GainKnob k;
    k.knob.setEnabled (false);
    const auto image = paintComponent (k.knob, 2.0f, tq::colours::background);
    // At scale 2 this runs from the caption row's top at 134 to the image bottom at 208, so it
    // covers caption and pill together.
    const juce::Rectangle<int> lower (0, 134, 224, 74);
    EXPECT_EQ (countPixels (image, lower, [] (juce::Colour c) { return near (c, tq::colours::ink) || near (c, tq::colours::label); }), 0);
    EXPECT_GT (countPixels (image, lower, [] (juce::Colour c) { return near (c, tq::colours::dim); }), 20);
}

TEST (KnobWithLabel, TheVaryBadgeShowsWhileDraggingTheRange)
{
    VaryProcessor p;
    tq::KnobWithLabel knob ("Gain", 0);
    knob.setSize (112, 104);
    knob.slider.juce::Slider::setRange (-36.0, 12.0, 0.1);
    knob.slider.setTextValueSuffix (" dB");
    knob.slider.setValue (0.0, juce::dontSendNotification);
    // An empty gesture callback: this test reads only the display text.
    tq::vary::bind (knob.slider, p.model, "gain", {});

    // The expected badge text for a whole percentage.
    const auto badge = [] (int percent) { return juce::String::fromUTF8 ("Vary \xc2\xb1") + juce::String (percent) + " %"; };
    const auto valueText = knob.displayText();
    // Outside a vary drag the text is the slider's own text for its value.
    EXPECT_EQ (valueText, knob.slider.getTextFromValue (0.0));

    auto& s = knob.slider;
    const juce::Point<float> from { 30, 30 };
    // Alt with the button down starts a vary drag, and the badge shows 0 before any travel.
    s.mouseDown (mouseEvent (s, from, alt, from));
    EXPECT_EQ (knob.displayText(), badge (0));
    // 100 px of upward travel from the press point gives a range of 0.25, shown as 25.
    s.mouseDrag (mouseEvent (s, { 30, -70 }, alt, from, 1, true));
    EXPECT_EQ (knob.displayText(), badge (25));
    // Pins the lambda's format against a literal so a wrong expected string cannot pass on both
    // sides.
    EXPECT_EQ (badge (25), juce::String::fromUTF8 ("Vary \xc2\xb1" "25 %"));

    // Alt let go mid-drag: the badge stays until release.
    juce::ModifierKeys::currentModifiers = {};
    // Only the button is held now, yet the drag stays a vary drag; travel is still measured from
    // the press: 92 px gives 23.
    s.mouseDrag (mouseEvent (s, { 30, -62 }, button, from, 1, true));
    EXPECT_EQ (knob.displayText(), badge (23));
    s.mouseUp (mouseEvent (s, { 30, -62 }, {}, from, 1, true));
    EXPECT_EQ (knob.displayText(), valueText);

    // Alt held while the mouse is elsewhere shows the value.
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::altModifier);
    // A globally held alt alone does not bring up the badge.
    EXPECT_EQ (knob.displayText(), valueText);
    // Resets the global modifier state so it does not carry into later tests.
    juce::ModifierKeys::currentModifiers = {};
}
