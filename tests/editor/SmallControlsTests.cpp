/*
 * Paints small editor controls offscreen and checks their pixels and layout against fixed
 * expectations. A tempo field is painted enabled and disabled inside a parent and compared with a
 * plain disabled label drawn by the same look and with a bare panel. The sensitivity knob is
 * compared pixel by pixel before and after disabling. The chop view's layout is checked with and
 * without its control pointers set.
 */
#include "editor/ChopView.h"
#include "editor/Panel.h"
#include "editor/ReadableSensitivity.h"
#include "editor/TempoField.h"
#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "kit/LookAndFeel.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
    // The columns of the pixels drawn in `colour` (to within the tolerance), or empty.
    juce::Range<int> columnsIn (const juce::Image& image, juce::Colour colour, int tolerance)
    {
        // lo starts past the right edge and hi below zero, so when nothing matches hi stays -1 and
        // the result is empty; otherwise the range is half-open, so matches in columns 4 and 55
        // give 4..56.
        int lo = image.getWidth(), hi = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (coloursNear (pixelAt (image, x, y), colour, tolerance))
                {
                    lo = juce::jmin (lo, x);
                    hi = juce::jmax (hi, x);
                }
        return hi < 0 ? juce::Range<int>() : juce::Range<int> (lo, hi + 1);
    }

    struct TempoFieldInParent
    {
        // Declared before parent and field, so it is built first and destroyed last; the
        // destructor clears the parent's look before any member goes.
        tq::LookAndFeel look { tq::colours::amber };
        juce::Component parent;
        lorvex::TempoField field;

        TempoFieldInParent (int width, const juce::String& text)
        {
            parent.setLookAndFeel (&look);
            parent.setSize (width, 24);
            parent.addAndMakeVisible (field);
            field.setBounds (0, 0, width, 24);
            field.setFont (tq::monoFont (16.0f, true));
            field.setJustificationType (juce::Justification::centred);
            field.setColour (juce::Label::textColourId, tq::colours::ink);
            field.setText (text, juce::dontSendNotification);
        }
        ~TempoFieldInParent() { parent.setLookAndFeel (nullptr); }
    };
}

TEST (TempoField, DisabledItKeepsItsTextColourOnThePanelAndShortensWithAnEllipsis)
{
    TempoFieldInParent f (108, "93.50");
    EXPECT_TRUE (f.field.getName().isEmpty());

    const auto enabled = paintComponent (f.field);
    // Only the parent is disabled, so the field must take its disabled state from the parent.
    f.parent.setEnabled (false);   // disabled through its parent, as the top bar's window does
    const auto disabled = paintComponent (f.field);

    // The text in the field's own colour, where the look alone would have faded it.
    const auto isInk = [] (juce::Colour c) { return coloursNear (c, tq::colours::ink, 24); };
    EXPECT_GT (countPixels (enabled, enabled.getBounds(), isInk), 10);
    EXPECT_GT (countPixels (disabled, disabled.getBounds(), isInk), 10);
    {
        // A plain disabled label with the same look, font, colour and text, drawn with drawLabel
        // on an opaque background, must show no ink pixels; the field's ink in the disabled image
        // therefore comes from the field itself.
        juce::Label plain;
        plain.setLookAndFeel (&f.look);
        plain.setBounds (0, 0, 108, 24);
        plain.setFont (f.field.getFont());
        plain.setColour (juce::Label::textColourId, tq::colours::ink);
        plain.setText ("93.50", juce::dontSendNotification);
        plain.setEnabled (false);
        const auto faded = paintImage (108, 24, [&] (juce::Graphics& g) { f.look.drawLabel (g, plain); },
                                       1.0f, juce::Colour (0xff0f1013));
        EXPECT_EQ (countPixels (faded, faded.getBounds(), isInk), 0);
        plain.setLookAndFeel (nullptr);
    }

    // Beside the text box (4 px each side) only the panel shows.
    const auto panel = paintImage (108, 24, [] (juce::Graphics& g) { lorvex::drawPanel (g, { 0.0f, 0.0f, 108.0f, 24.0f }, 1.0f); });
    // Columns 0..3 and 104..107 must equal the bare panel in every row, so the disabled field
    // draws nothing outside its text box.
    for (int y = 0; y < 24; ++y)
        for (int x : { 0, 1, 2, 3, 104, 105, 106, 107 })
            ASSERT_EQ (disabled.getPixelAt (x, y), panel.getPixelAt (x, y)) << x << ", " << y;

    // Too long for 60 - 8 px: cut short inside the text box.
    TempoFieldInParent narrow (60, "123.45 Local and more");
    narrow.parent.setEnabled (false);
    // A 60-px field with a 4-px inset each side leaves 52 px; the shortened text must fall within
    // columns 4..56.
    const auto cut = columnsIn (paintComponent (narrow.field), tq::colours::ink, 60);
    ASSERT_FALSE (cut.isEmpty());
    EXPECT_GE (cut.getStart(), 4);
    EXPECT_LE (cut.getEnd(), 56);
}

TEST (ReadableSensitivity, DisabledItShowsTheKnobFadedInItsOwnColoursAndTheCaptionWithoutThePill)
{
    lorvex::ReadableSensitivity knob;
    EXPECT_EQ (knob.label.getText(), "Sensitivity");
    EXPECT_EQ ((int) knob.slider.getProperties()["tqKnobRole"], 1);
    // The slider's look and feel is the knob's own disabledLook from construction on.
    EXPECT_EQ (&knob.slider.getLookAndFeel(), &knob.disabledLook);

    // The base class's setRange is named explicitly, so that version is the one called.
    knob.slider.juce::Slider::setRange (0.0, 1.0, 0.01);
    knob.slider.setValue (0.6, juce::dontSendNotification);
    knob.setSize (84, 90);
    const auto knobArea = knob.slider.getBounds();
    const juce::Rectangle<int> captionRow (0, 53, 84, 14), pillRow (0, 70, 84, 17);

    const auto enabled = paintComponent (knob);
    knob.setEnabled (false);
    const auto disabled = paintComponent (knob);

    // Every opaque pixel of the knob comes back at 80 % in the same colour.
    int opaque = 0;
    for (int y = knobArea.getY(); y < knobArea.getBottom(); ++y)
        for (int x = knobArea.getX(); x < knobArea.getRight(); ++x)
        {
            const auto e = pixelAt (enabled, x, y);
            // Only pixels fully opaque when enabled are compared; partly covered edge pixels are
            // skipped.
            if (e.getAlpha() != 255)
                continue;
            ++opaque;
            const auto d = pixelAt (disabled, x, y);
            // 204 is 80 % of 255; the colour is compared after forcing the alpha back to 255.
            ASSERT_NEAR (d.getAlpha(), 204, 2) << x << ", " << y;
            ASSERT_TRUE (coloursNear (d.withAlpha ((juce::uint8) 255), e, 4)) << x << ", " << y;
        }
    EXPECT_GT (opaque, 500);

    // The caption at 0xcc of the label colour; no value pill.
    int captionPixels = 0, maxAlpha = 0;
    for (int y = captionRow.getY(); y < captionRow.getBottom(); ++y)
        for (int x = 0; x < 84; ++x)
        {
            const auto c = pixelAt (disabled, x, y);
            maxAlpha = juce::jmax (maxAlpha, (int) c.getAlpha());
            if (c.getAlpha() >= 0xc0 && coloursNear (c.withAlpha ((juce::uint8) 255), tq::colours::label, 6))
                ++captionPixels;
        }
    EXPECT_GT (captionPixels, 5);
    // No pixel in the caption row goes above 0xcc (plus one for rounding), so the whole caption is
    // faded, not just part of it.
    EXPECT_LE (maxAlpha, 0xcc + 1);
    EXPECT_TRUE (paintedBounds (disabled.getClippedImage (pillRow)).isEmpty());
    EXPECT_FALSE (paintedBounds (enabled.getClippedImage (pillRow)).isEmpty());
    // Fully opaque caption pixels in the enabled image show the fade happens only when disabled.
    EXPECT_GT (countPixels (enabled, captionRow, [] (juce::Colour c) { return c.getAlpha() == 255; }), 0);

    knob.setEnabled (true);
    // Re-enabling must give a pixel-identical image, so disabling leaves no lasting change.
    EXPECT_TRUE (sameImage (paintComponent (knob), enabled));
}

TEST (ChopView, LaysOutNothingUntilItsControlsAreSet)
{
    lorvex::ChopView view;
    juce::Component a, b, c, d, knob;
    for (auto* child : { &a, &b, &c, &d, &knob })
    {
        child->setBounds (1, 2, 3, 4);
        view.addAndMakeVisible (child);
    }
    // With no control pointers set, resized must leave every child at the bounds it was given.
    view.setSize (252, 90);
    view.resized();
    for (auto* child : { &a, &b, &c, &d, &knob })
        EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
}

TEST (ChopView, PlacesTheButtonsAndTheKnobOnACentredGrid)
{
    struct Case { int width, height; float scale; juce::Rectangle<int> autoChop, snap, confirm, clear, knob; };
    const Case cases[] {
        // 24-px-high buttons centred in 41-px rows land on y 8.5 and 57.5: JUCE 7's grid gives
        // each item the whole pixels that contain it.
        { 252, 90, 1.0f, { 4, 8, 72, 25 }, { 84, 8, 72, 25 }, { 4, 57, 72, 25 }, { 84, 57, 72, 25 }, { 164, 10, 84, 70 } },
        { 300, 90, 1.0f, { 28, 8, 72, 25 }, { 108, 8, 72, 25 }, { 28, 57, 72, 25 }, { 108, 57, 72, 25 }, { 188, 10, 84, 70 } },
        { 504, 180, 2.0f, { 8, 17, 144, 48 }, { 168, 17, 144, 48 }, { 8, 115, 144, 48 }, { 168, 115, 144, 48 }, { 328, 20, 168, 140 } },
    };

    lorvex::ChopView view;
    juce::Component autoChop, snap, confirm, clear, knob;
    view.autoChopButton = &autoChop;
    view.snapButton = &snap;
    view.confirmAllButton = &confirm;
    view.clearButton = &clear;
    view.sensitivityKnob = &knob;
    for (auto* child : { &autoChop, &snap, &confirm, &clear, &knob })
        view.addAndMakeVisible (child);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " at " + juce::String (c.scale));
        // One view serves every case. resized is called after setSize because setSize triggers it
        // only when the size changes, and a new scale alone would not.
        view.scale = c.scale;
        view.setSize (c.width, c.height);
        view.resized();
        EXPECT_EQ (autoChop.getBounds(), c.autoChop);
        EXPECT_EQ (snap.getBounds(), c.snap);
        EXPECT_EQ (confirm.getBounds(), c.confirm);
        EXPECT_EQ (clear.getBounds(), c.clear);
        EXPECT_EQ (knob.getBounds(), c.knob);
    }
}
