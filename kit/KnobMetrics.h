#pragma once

namespace tq
{
    // The geometry of a knob cell in layout units (at layout scale 1): the knob's diameter,
    // the cell of knob plus texts, and where the knob, its caption and its value text sit.
    struct KnobMetrics
    {
        float knobSize;
        float width;
        float height;
        float knobTop;
        float labelTop;
        float labelHeight;
        float valueTop;
        float valueHeight;
    };

    // Role 0 large, 1 medium, 2 small; any other value is large.
    KnobMetrics knobMetrics (int role);
}
