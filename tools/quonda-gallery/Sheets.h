#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

namespace gallery
{
    // One picture of the gallery: its file name, its size in logical pixels and what it paints.
    struct Sheet
    {
        juce::String name;
        int width = 0, height = 0;
        std::function<void (juce::Graphics&)> paint;
    };

    void addBrandingSheets (std::vector<Sheet>& sheets);
    void addLayoutSheets (std::vector<Sheet>& sheets);
    void addKnobSheets (std::vector<Sheet>& sheets);
    void addControlSheets (std::vector<Sheet>& sheets);
    void addIconAndHelpSheets (std::vector<Sheet>& sheets);
    void addBoundControlSheets (std::vector<Sheet>& sheets);
    void addTopBarSheets (std::vector<Sheet>& sheets);
    void addEditorSheets (std::vector<Sheet>& sheets);
}
