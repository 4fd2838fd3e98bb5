/*
 * Builds one toggling TextButton per choice and lays them out side by side. In choice mode a click
 * runs buttonClicked, which forces the selection onto the clicked button and pushes the index
 * through the parameter attachment; the attachment's callback calls setSelectedIndex for host
 * changes. Toggle mode only forwards clicks to onChange.
 */
#include "kit/ChoiceButtons.h"

#include "kit/layout/LayoutTag.h"

namespace tq
{
    ChoiceButtons::ChoiceButtons (const juce::StringArray& choices, bool toggleMode)
        : toggles (toggleMode)
    {
        const int n = choices.size();
        for (int i = 0; i < n; ++i)
        {
            auto button = std::make_unique<juce::TextButton> (choices[i]);
            button->setClickingTogglesState (true);
            button->getProperties().set ("tqCompactChoice", true);

            // Only inner edges join: the first button connects on its right, the last on its left,
            // a lone button on neither.
            int edges = 0;
            if (i > 0)
                edges |= juce::Button::ConnectedOnLeft;
            if (i < n - 1)
                edges |= juce::Button::ConnectedOnRight;
            button->setConnectedEdges (edges);

            button->onClick = [this, i] { buttonClicked (i); };
            addAndMakeVisible (*button);
            buttons.push_back (std::move (button));
        }

        // Choice mode starts with the first button lit; toggle mode starts with every button off.
        if (! toggles && n > 0)
            setSelectedIndex (0);
    }

    ChoiceButtons::~ChoiceButtons()
    {
        attachment.reset();
    }

    void ChoiceButtons::setSelectedIndex (int index)
    {
        selectedIndex = index;
        for (size_t i = 0; i < buttons.size(); ++i)
            buttons[i]->setToggleState ((int) i == index, juce::dontSendNotification);
    }

    void ChoiceButtons::attach (juce::RangedAudioParameter& parameter, const juce::String& cellId)
    {
        layout::tag (*this, parameter.getParameterID(), cellId);
        attachment = std::make_unique<juce::ParameterAttachment> (
            parameter, [this] (float value) { setSelectedIndex (juce::roundToInt (value)); }, nullptr);
        attachment->sendInitialUpdate();
    }

    void ChoiceButtons::buttonClicked (int index)
    {
        if (! toggles)
        {
            // The button has just flipped; clicking the selected one turns it back on here.
            setSelectedIndex (index);
            // JUCE sends nothing when the value does not change.
            if (attachment != nullptr)
                attachment->setValueAsCompleteGesture ((float) index);
        }

        // Runs in both modes, after any parameter update, with the state the button now shows.
        if (onChange)
            onChange (index, buttons[(size_t) index]->getToggleState());
    }

    void ChoiceButtons::resized()
    {
        const int n = (int) buttons.size();
        const double w = getWidth();
        for (int i = 0; i < n; ++i)
        {
            // Edges are rounded from exact fractions, so the buttons fill the width exactly and
            // differ by at most a pixel: 100 pixels over 3 gives 33, 34, 33.
            const int x0 = juce::roundToInt ((double) i * w / n);
            const int x1 = juce::roundToInt ((double) (i + 1) * w / n);
            buttons[(size_t) i]->setBounds (x0, 0, x1 - x0, getHeight());
        }
    }

    std::optional<double> ChoiceButtons::valueOf (const juce::String&) const
    {
        // Without an attachment the row reports no value.
        if (attachment != nullptr)
            return (double) selectedIndex;
        return std::nullopt;
    }
}
