#include "editor/LorvexLookAndFeel.h"

#include "kit/Colours.h"
#include "kit/Fonts.h"

namespace lorvex
{
    LorvexLookAndFeel::LorvexLookAndFeel()
        : tq::LookAndFeel (tq::colours::amber)
    {
    }

    // The window's buttons all share one text size that follows the window, rather than the
    // kit's size taken from each button's own height, so a row of differently sized buttons
    // reads as one.
    juce::Font LorvexLookAndFeel::getTextButtonFont (juce::TextButton&, int)
    {
        return tq::makeFont (tq::bodyTypeface(), 11.5f * scale);
    }

    juce::Font LorvexLookAndFeel::getComboBoxFont (juce::ComboBox&)
    {
        return tq::makeFont (tq::bodyTypeface(), 12.0f * scale);
    }

    void LorvexLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
    {
        const bool readable = (bool) button.getProperties().getWithDefault ("readableWhenDisabled", false);
        if (button.isEnabled() || ! readable)
        {
            tq::LookAndFeel::drawButtonText (g, button, highlighted, down);
            return;
        }

        // A command that is unavailable for now still says what it does: its text as
        // written, in full-strength muted ink.
        g.setColour (tq::colours::muted);
        g.setFont (getTextButtonFont (button, button.getHeight()));
        g.drawText (button.getButtonText(),
                    juce::Rectangle<int> (3, 0, juce::jmax (button.getWidth() - 6, 0), juce::jmax (button.getHeight(), 0)),
                    juce::Justification::centred, true);
    }
}
