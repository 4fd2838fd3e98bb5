/*
 * Lays out a rotary slider with a caption and value text, and paints the texts itself. The label
 * is never made visible and only holds the caption text. setRole picks the metrics, and every size
 * is those metrics times a scale taken from the component's width. When the height fits the value
 * row, paint shows both the caption and the value pill. Otherwise it shows the caption, swapped
 * for a compact value while the slider is hovered. Slider and mouse callbacks only repaint,
 * because the texts depend on the value, hover and press.
 */
#include "kit/KnobWithLabel.h"

#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "kit/KnobValueText.h"

namespace tq
{
    namespace
    {
        const juce::Colour numberBright { 0xffebd9c3 };
        const juce::Colour numberPressed { 0xffb0602c };
    }

    KnobWithLabel::KnobWithLabel (const juce::String& name, int role)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // There is no text box, because this component paints the value.
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

        slider.setName (name);
        label.setText (name, juce::dontSendNotification);
        // The label passes clicks through to what lies below.
        label.setInterceptsMouseClicks (false, false);

        addAndMakeVisible (slider);
        addChildComponent (label);

        slider.addListener (this);
        // This listener sees the slider's enter, exit and up events, so the texts repaint with
        // hover and press.
        slider.addMouseListener (this, false);

        setRole (role);
    }

    KnobWithLabel::~KnobWithLabel()
    {
        slider.removeListener (this);
        slider.removeMouseListener (this);
    }

    void KnobWithLabel::setRole (int role)
    {
        metrics = knobMetrics (role);
        // Stores the role on the slider, then re-lays out and repaints with the new metrics.
        slider.getProperties().set ("tqKnobRole", role);
        slider.setWantsKeyboardFocus (true);
        // Keyboard focus can reach the slider, but a click does not take it.
        slider.setMouseClickGrabsKeyboardFocus (false);
        slider.setRepaintsOnMouseActivity (true);
        slider.repaint();
        resized();
        repaint();
    }

    float KnobWithLabel::layoutScale() const noexcept
    {
        // For example, the large role's width is 112, so a 224 px wide component has scale 2. Zero
        // metrics width gives scale 0.
        return metrics.width > 0.0f ? (float) getWidth() / metrics.width : 0.0f;
    }

    bool KnobWithLabel::isFullMode() const noexcept
    {
        const float s = layoutScale();
        const int h = getHeight();
        // With the large role at s = 1, the value row ends at 84 + 17 = 101, so a height of 101 px
        // is full mode. A height of zero or less also counts as full.
        return metrics.valueHeight > 0.0f
            && (h <= 0 || (float) h >= s * (metrics.valueTop + metrics.valueHeight) - 0.5f);
    }

    bool KnobWithLabel::showsVaryBadge() const
    {
        // The badge stays up for the whole vary drag. Otherwise it needs hover, a bound slider, a
        // range above zero and Alt held.
        if (slider.varyDragging)
            return true;
        return slider.isMouseOverOrDragging()
            && slider.isBound()
            && slider.getRange() > 0.0f
            && juce::ModifierKeys::currentModifiers.isAltDown();
    }

    juce::String KnobWithLabel::displayText()
    {
        if (showsVaryBadge())
        {
            const float range = slider.isBound() ? slider.getRange() : 0.0f;
            // The range is shown as a rounded percentage, so 0.25 gives 25.
            return juce::String::fromUTF8 ("Vary \xc2\xb1") + juce::String (juce::roundToInt (range * 100.0f)) + " %";
        }
        return slider.getTextFromValue (slider.getValue());
    }

    void KnobWithLabel::resized()
    {
        const float s = layoutScale();
        const float w = (float) getWidth();
        const int side = juce::roundToInt (s * metrics.knobSize);
        // The slider is a square centred horizontally. For the large role at s = 1 and width 112,
        // it is 60 px at x 26, y 4.
        slider.setBounds (juce::roundToInt ((w - s * metrics.knobSize) / 2.0f), juce::roundToInt (s * metrics.knobTop), side, side);
        label.setBounds (0, juce::roundToInt (s * metrics.labelTop), getWidth(), juce::roundToInt (s * metrics.labelHeight));
    }

    juce::Rectangle<float> KnobWithLabel::captionRow (float fontHeight, float s) const
    {
        // The row is at least 1.2 times the font height and is centred on the label slot, so it
        // can spill past a short slot.
        const float rowH = juce::jmax (1.2f * fontHeight, s * metrics.labelHeight);
        return { 0.0f, s * metrics.labelTop + (s * metrics.labelHeight - rowH) / 2.0f, (float) getWidth(), rowH };
    }

    void KnobWithLabel::paintCaption (juce::Graphics& g, float fontHeight, juce::Colour colour, float s) const
    {
        g.setColour (colour);
        g.setFont (makeFont (bodyTypeface(), fontHeight));
        g.drawText (label.getText(), captionRow (fontHeight, s), juce::Justification::centred, false);
    }

    void KnobWithLabel::paintCompactValue (juce::Graphics& g, const juce::String& text, float s)
    {
        const float f = juce::jmax (11.0f * s, 10.3f);
        const ValueTextLine line (text, monoFont (f, true), makeFont (bodyTypeface(), juce::jmax (11.0f * s, 10.0f)),
                                  juce::jmax (2.0f * s, 1.5f));
        const auto row = captionRow (f, s);

        // At the bottom of the range the muted number wins even while pressed.
        const bool atBottom = slider.valueToProportionOfLength (slider.getValue()) < 0.002;
        line.draw (g, (float) getWidth() / 2.0f - line.width() / 2.0f, row.getY(), row.getHeight(),
                   atBottom ? colours::muted : slider.isMouseButtonDown() ? numberPressed : numberBright,
                   colours::muted);
    }

    void KnobWithLabel::paint (juce::Graphics& g)
    {
        const float s = layoutScale();
        const auto text = displayText();
        const bool enabled = slider.isEnabled();

        if (isFullMode())
        {
            paintCaption (g, juce::jmax (12.0f * s, 10.3f), enabled ? colours::label : colours::dim, s);
            drawKnobValueText (g, { 0.0f, s * metrics.valueTop, (float) getWidth(), s * metrics.valueHeight }, s, slider, text);
            return;
        }

        // In compact mode, hover replaces the caption with the value.
        if (slider.isMouseOverOrDragging())
            paintCompactValue (g, text, s);
        else
            paintCaption (g, juce::jmax (11.0f * s, 10.3f), enabled ? colours::label.withAlpha ((juce::uint8) 0xcc) : colours::dim, s);
    }

    // Each of these only repaints, because every text is recomputed in paint.
    void KnobWithLabel::mouseEnter (const juce::MouseEvent&) { repaint(); }
    void KnobWithLabel::mouseExit (const juce::MouseEvent&) { repaint(); }
    void KnobWithLabel::mouseUp (const juce::MouseEvent&) { repaint(); }
    void KnobWithLabel::sliderValueChanged (juce::Slider*) { repaint(); }
    void KnobWithLabel::sliderDragStarted (juce::Slider*) { repaint(); }
    void KnobWithLabel::sliderDragEnded (juce::Slider*) { repaint(); }
}
