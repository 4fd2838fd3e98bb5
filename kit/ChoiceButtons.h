#pragma once

#include "kit/layout/ParameterView.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <memory>
#include <vector>

namespace tq
{
    /** A segmented row of equal text buttons, one per choice, drawn by the kit look-and-feel
        as one strip with connected edges ("tqCompactChoice").

        In choice mode exactly one button is on and the row may be attached to a choice
        parameter: a click sends the parameter one complete gesture (none when the value does
        not change), and a change from the host moves the selection without calling onChange.
        In toggle mode every button is an independent switch and the row keeps no selection.
    */
    class ChoiceButtons : public juce::Component,
                          public layout::ParameterView
    {
    public:
        ChoiceButtons (const juce::StringArray& choices, bool toggleMode);
        ~ChoiceButtons() override;

        // After every click: the button's index and its toggle state after the click.
        std::function<void (int index, bool toggleState)> onChange;

        // Lights the button of index and no other (none for an index outside the row), without
        // notification and without touching the parameter.
        void setSelectedIndex (int index);
        int getSelectedIndex() const noexcept { return selectedIndex; }
        bool isToggleMode() const noexcept { return toggles; }

        int getNumButtons() const noexcept { return (int) buttons.size(); }
        juce::TextButton& getButton (int index) { return *buttons[(size_t) index]; }

        // Tags the row with the parameter's id and cell, binds it to the parameter and shows
        // the parameter's current choice at once.
        void attach (juce::RangedAudioParameter& parameter, const juce::String& cellId);

        void resized() override;

        // The selected index while attached to a parameter; the id is not compared.
        std::optional<double> valueOf (const juce::String& parameterId) const override;

    private:
        void buttonClicked (int index);

        const bool toggles;
        int selectedIndex = 0;
        std::vector<std::unique_ptr<juce::TextButton>> buttons;
        std::unique_ptr<juce::ParameterAttachment> attachment;   // released before the buttons

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceButtons)
    };
}
