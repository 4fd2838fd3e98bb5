#pragma once

#include "kit/layout/LayoutResult.h"
#include "kit/layout/LayoutSpec.h"

namespace tq::layout
{
    // Turns a description into its solved layout. Pure: nothing fails, problems of the
    // description come back as texts in Result::warnings.
    Result solve (Spec spec);

    // Internal steps, exposed for the tests and for owners that lay out a single node.
    void measure (Node& node);                 // writes width and height, children first
    bool hasGrow (const Node& node);           // the node or any descendant grows
    void solveNode (Result& result, const Node& node, float x, float y, float w, float h);
    void placeGroup (Result& result, const Group& group, float x, float y, float width,
                     bool inColumn, int colourIndex);

    // Row height of a row kind, inside a section column or not, and width of a span unit.
    float rowHeight (int rowKind, bool inColumn);
    float unitWidth (int widthKind);

    // Width of a chip or header-choice text on one line in the 10.5-unit body font.
    float chipTextWidth (const juce::String& text);
}
