#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{
    // Whether c sits on the dark header band of an ancestor: the nearest ancestor with the
    // int property "tqDarkTop" (the band's height) decides; c's bottom edge may lie at most
    // 1 px below the band. False for null or when no ancestor has the property.
    bool isOnDark (const juce::Component* c);

    // A stroke width of floor(x), but never thinner than one physical pixel of g.
    float hairlineWidth (juce::Graphics& g, float x);
}
