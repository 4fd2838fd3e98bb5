#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <vector>

// The editor's declarative layout: a window is described once as a Spec (header line,
// optional source strip, optional workspace strip and a stack of bands made of sections,
// rows and columns) and solved into named cells by tq::layout::solve. All sizes are layout
// units; one unit is one pixel at scale 1.
namespace tq::layout
{
    namespace NodeKind
    {
        constexpr int section = 0;
        constexpr int row = 1;
        constexpr int column = 2;
    }

    // Row heights: large 104, medium 90, small 76 (60 inside a section column), controls 40.
    namespace RowKind
    {
        constexpr int large = 0;
        constexpr int medium = 1;
        constexpr int small = 2;
        constexpr int controls = 3;
    }

    // Width of one span unit: wide 112, medium 84, narrow 64.
    namespace WidthKind
    {
        constexpr int wide = 0;
        constexpr int medium = 1;
        constexpr int narrow = 2;
    }

    namespace ControlKind
    {
        constexpr int knob = 0;
        constexpr int comboBox = 1;
        constexpr int toggle = 2;
        constexpr int textButton = 3;
        constexpr int valueArea = 4;
        constexpr int choiceButtons = 5;
        constexpr int toggleChoiceButtons = 6;
        constexpr int tagLabel = 7;
        constexpr int choiceChips = 9;
        constexpr int spacer = 11;
        constexpr int fullCellView = 12;
        constexpr int iconButton = 13;
    }

    struct SourceItem
    {
        juce::String id;
        juce::String text;
        int kind = ControlKind::valueArea;
        float width = 0.0f;     // above 0 a fixed width, otherwise flexible
        int minWidth = 0;       // what a flexible item counts with for the strip's needed width
        juce::StringArray choices;
        int colourIndex = -1;
    };

    struct WorkspaceItem
    {
        juce::String id;
        float width = 0.0f;     // above 0 fixed, otherwise flexible
        bool square = false;    // as wide as the workspace is high
        int subCells = 0;       // equal vertical sub-cells named id + "/" + j
    };

    struct Item
    {
        juce::String id;        // cell id, by convention the control's parameter id
        int span = 1;
        int controlKind = ControlKind::knob;
        juce::String label;     // caption text; empty for none
        bool knobAligned = false;
    };

    struct Group
    {
        int rowKind = RowKind::controls;
        std::vector<Item> items;
        int widthKind = WidthKind::medium;
    };

    struct Chip
    {
        juce::String id;
        juce::String text;
        bool choice = false;    // the cell gets control kind 9 instead of 3
        int size = 0;           // side of a column chip's square cell
    };

    struct Column
    {
        juce::String name;      // id of the tab cell
        juce::String title;     // tab text
        std::vector<Group> groups;
        int colourIndex = -1;   // palette index; negative means the column's position
        std::vector<Chip> chips;
        bool roundTab = false;
    };

    struct HeaderChoice
    {
        juce::String id;
        juce::StringArray choices;
    };

    struct Node
    {
        int kind = NodeKind::section;
        juce::String name;
        juce::String title;
        juce::String headerId;
        std::vector<Group> groups;
        std::vector<Column> columns;
        std::vector<Chip> headerChips;
        std::vector<Node> children;
        bool grow = false;
        bool dice = true;
        float width = 0.0f, height = 0.0f;     // written by the measure pass
        std::optional<HeaderChoice> headerChoice;
    };

    struct Spec
    {
        juce::String title;
        std::vector<Node> bands;
        bool wideLeft = false;
        bool wideRight = false;
        int sourceWidth = 0;
        int workspaceHeight = 0;
        std::vector<SourceItem> sourceItems;
        std::vector<WorkspaceItem> workspaceItems;
    };

    // A section node with dice on and grow off; the owner sets columns, chips, header
    // choice, dice and grow on the returned node directly.
    Node section (const juce::String& id, const juce::String& title,
                  std::vector<Group> groups, const juce::String& headerId = {});
    Node row (std::vector<Node> children);
    Node column (std::vector<Node> children);
}
