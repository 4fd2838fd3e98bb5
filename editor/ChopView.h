#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lorvex
{
    // The cell of the chop commands: "Auto chop" and "Snap 1/16" above "Confirm all" and
    // "Clear", with the sensitivity knob beside them across both rows, the block centred.
    // The top bar owns the controls, sets the pointers and makes them children of this view.
    class ChopView : public juce::Component
    {
    public:
        ChopView() = default;

        juce::Component* autoChopButton = nullptr;
        juce::Component* snapButton = nullptr;
        juce::Component* confirmAllButton = nullptr;
        juce::Component* clearButton = nullptr;
        juce::Component* sensitivityKnob = nullptr;
        // The editor's UI scale, set by the top bar before each layout.
        float scale = 1.0f;

        // Lays nothing out until the top bar has set the controls.
        void resized() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChopView)
    };
}
