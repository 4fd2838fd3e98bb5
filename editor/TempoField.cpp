/*
 * Draws a label on the recessed panel. When enabled, the look-and-feel draws the label as usual.
 * When disabled, the text is drawn directly in the label's own colour and font, inset 4 pixels
 * each side.
 */
#include "editor/TempoField.h"

#include "editor/Panel.h"

namespace lorvex
{
    TempoField::TempoField()
        : juce::Label ({}, {})
    {
    }

    void TempoField::paint (juce::Graphics& g)
    {
        // The panel is drawn for a field 24 units high.
        drawPanel (g, getLocalBounds().toFloat(), (float) getHeight() / 24.0f);

        if (isEnabled())
        {
            getLookAndFeel().drawLabel (g, *this);
            return;
        }

        g.setColour (findColour (juce::Label::textColourId));
        g.setFont (getFont());
        g.drawText (getText(), juce::Rectangle<int> (4, 0, juce::jmax (getWidth() - 8, 0), juce::jmax (getHeight(), 0)),
                    getJustificationType(), true);
    }
}
