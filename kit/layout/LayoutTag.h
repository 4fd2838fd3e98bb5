#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq::layout
{
    // Announces a control's parameter id and layout cell to the section dice. An empty
    // cell id records the parameter id as the cell.
    void tag (juce::Component& component, const juce::String& parameterId, const juce::String& cellId);
}
