#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <vector>

// The solved layout: the editor size and its named cells, plus what the painter needs.
// Solved once; the owner scales everything by window width / Result::width.
namespace tq::layout
{
    struct Cell
    {
        juce::String id;
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
        int rowKind = 3;
        int controlKind = 4;
        int colourIndex = -1;
    };

    struct Section
    {
        juce::String name;
        juce::String title;
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
        juce::StringArray cellIds;   // every cell made inside the section but its dice cell
        juce::String diceCell;       // empty when the section has no dice
    };

    struct ColumnHeader
    {
        juce::String name;
        juce::String title;
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;   // the tab rectangle
        int colourIndex = 0;
        bool roundTab = false;
    };

    struct Caption
    {
        juce::String text;
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 14.0f;
    };

    struct Result
    {
        using ColumnPredicate = std::function<bool (const ColumnHeader&)>;

        int width = 0;
        int height = 0;
        std::vector<Section> sections;
        std::vector<Cell> cells;
        juce::StringArray warnings;
        std::vector<ColumnHeader> columnHeaders;
        std::vector<Caption> captions;

        // The first cell with this id (ids need not be unique), or null.
        const Cell* findCell (const juce::String& id) const;

        // The cell's bounds at a scale, rounded edge by edge so that touching cells stay
        // touching; an unknown id gives an empty rectangle.
        juce::Rectangle<int> scaledBounds (const juce::String& id, float scale) const;

        // Puts a component into a cell (coordinates relative to the enclosing editor) and
        // hands a coloured cell's palette colour to its knob as "arcColour".
        void place (juce::Component& component, const juce::String& id, float scale) const;

        // Paints what is not a component: section wells and titles, column separators,
        // column tabs and captions. An empty predicate draws every tab active.
        void paint (juce::Graphics& g, float scale, const ColumnPredicate& isColumnActive) const;
    };
}
