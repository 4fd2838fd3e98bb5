#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{
    // A small square button drawing one of thirteen vector glyphs, on a raised circular pill
    // when it is large enough and not on the dark header band. Clicks, toggling and tooltips
    // are juce::Button's.
    class IconButton : public juce::Button
    {
    public:
        enum Glyph : int
        {
            undo = 0, redo, chevronUp, chevronDown, chevronLeft, chevronRight,
            save, dice, info, power, folder, plus, close
        };

        IconButton (const juce::String& name, Glyph g);

        Glyph glyph;

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };
}
