/*
 * Lays out the chop commands in a centred grid of two rows and three columns: two 72-wide button
 * columns and an 84-wide knob column, with every size multiplied by the UI scale and the
 * sensitivity knob spanning both rows.
 */
#include "editor/ChopView.h"

namespace lorvex
{
    void ChopView::resized()
    {
        // Any one control still unset leaves the view unplaced, so a resize that arrives before
        // the top bar fills in the pointers is harmless.
        if (autoChopButton == nullptr || snapButton == nullptr || confirmAllButton == nullptr
            || clearButton == nullptr || sensitivityKnob == nullptr)
            return;

        using Track = juce::Grid::TrackInfo;
        using Px = juce::Grid::Px;
        using Fr = juce::Grid::Fr;
        const float s = scale;

        juce::Grid grid;
        // At scale 1 the block is 72 + 72 + 84 plus two 8 px gaps, 244 px wide, and the grid
        // centres it within the local bounds.
        grid.templateColumns = { Track (Px (72.0f * s)), Track (Px (72.0f * s)), Track (Px (84.0f * s)) };
        grid.templateRows = { Track (Fr (1)), Track (Fr (1)) };
        grid.columnGap = grid.rowGap = Px (8.0f * s);
        grid.justifyItems = juce::Grid::JustifyItems::center;
        grid.alignItems = juce::Grid::AlignItems::center;
        grid.justifyContent = juce::Grid::JustifyContent::center;

        auto button = [s] (juce::Component* c, int row, int column)
        {
            // Rows and columns count from 1. Every button gets the same 72 by 24 size, so it fills
            // its column's width.
            return juce::GridItem (c).withArea (row, column).withSize (72.0f * s, 24.0f * s);
        };
        grid.items = {
            button (autoChopButton, 1, 1),
            button (snapButton, 1, 2),
            button (confirmAllButton, 2, 1),
            button (clearButton, 2, 2),
            // Rows 1 to 2 (line 1 to line 3) of the third column.
            juce::GridItem (sensitivityKnob).withArea (1, 3, 3, 4).withSize (84.0f * s, 70.0f * s),
        };

        grid.performLayout (getLocalBounds());
    }
}
