#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lorvex
{
    // A tempo read-out of the top bar: a label on a recessed panel. Disabled (no sample
    // loaded) it keeps its own text colour instead of the look-and-feel's dimming, so the
    // tempo a project will play at stays readable.
    class TempoField : public juce::Label
    {
    public:
        TempoField();

        void paint (juce::Graphics&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoField)
    };
}
