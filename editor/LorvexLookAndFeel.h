#pragma once

#include "kit/LookAndFeel.h"

namespace lorvex
{
    // The instrument window's look: the kit's look with the product's amber accent, button
    // and combo-box fonts that grow with the window, and disabled buttons that can keep
    // their text readable (the button property "readableWhenDisabled").
    class LorvexLookAndFeel : public tq::LookAndFeel
    {
    public:
        LorvexLookAndFeel();

        // The window's current UI scale (window width / layout width); the window sets it
        // on every resize.
        float scale = 1.0f;

        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    };
}
