/*
 * Tests L::Result::place. It looks up a cell by id, scales it and rounds each edge into integer
 * bounds, converts editor coordinates into the component's parent, and passes a cell's palette
 * colour on as an "arcColour" property. Two local helpers build a 400 x 300 result from hand-made
 * cells, so each rule is checked without running the solver: edge rounding, first-match lookup,
 * which component receives the colour, and conversion through nested parents.
 */
#include "LayoutTestHelpers.h"
#include "tools/support/TestProcessor.h"
#include "kit/Colours.h"

using namespace layouttest;

namespace
{
    L::Result resultWith (std::vector<L::Cell> cells)
    {
        // Only the size and cells are set. Nothing is measured or solved, so the cells are exactly
        // the rectangles given.
        L::Result r;
        r.width = 400;
        r.height = 300;
        r.cells = std::move (cells);
        return r;
    }

    L::Cell cell (const char* id, float x, float y, float w, float h, int colour = -1)
    {
        // Colour -1 means the cell carries no palette colour. Row and control kinds are fixed,
        // because place does not depend on them here.
        return { id, x, y, w, h, L::RowKind::controls, L::ControlKind::knob, colour };
    }
}

TEST (LayoutPlace, RoundsEachEdgeAtAnyScale)
{
    const auto r = resultWith ({ cell ("a", 10.3f, 20.0f, 30.0f, 40.0f), cell ("b", 40.3f, 20.0f, 17.7f, 40.0f) });
    juce::Component c;
    r.place (c, "a", 1.5f);
    // Each edge is rounded on its own. Left 10.3 x 1.5 = 15.45 gives 15, and right 40.3 x 1.5 =
    // 60.45 gives 60. Rounding the width directly would give 30 x 1.5 = 45, which happens to agree
    // here but not in general.
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (15, 30, 45, 60));   // roundToInt (60.45) - 15

    // Touching cells stay touching at every scale.
    for (float s : { 0.6f, 1.0f, 1.37f, 2.0f, 2.5f })
    {
        // Cell b starts at 40.3, exactly where a ends (10.3 + 30). Both therefore round the same
        // shared edge and stay touching. B's right edge is 40.3 + 17.7 = 58.
        juce::Component a, b;
        r.place (a, "a", s);
        r.place (b, "b", s);
        EXPECT_EQ (a.getRight(), b.getX()) << s;
        EXPECT_EQ (a.getX(), juce::roundToInt (10.3f * s)) << s;
        EXPECT_EQ (b.getRight(), juce::roundToInt (58.0f * s)) << s;
    }

    // roundToInt rounds halves to even: 2.5 -> 2, 7.5 -> 8.
    const auto halves = resultWith ({ cell ("h", 1.0f, 3.0f, 2.0f, 2.0f) });
    // An unknown id sets empty bounds, overwriting whatever c had before.
    r.place (c, "missing", 1.0f);
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int>());
    // Scale 2.5 gives left 2.5, rounded to 2; top 7.5, rounded to 8; right 7.5, rounded to 8, so
    // width 6; bottom 12.5, rounded to 12, so height 4.
    halves.place (c, "h", 2.5f);
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (2, 8, 6, 4));
}

TEST (LayoutPlace, FirstCellOfAnIdWins)
{
    // Two cells share id "a". Lookup stops at the first, so the second cell's rectangle is never
    // used.
    const auto r = resultWith ({ cell ("a", 1, 2, 3, 4), cell ("a", 50, 60, 70, 80) });
    juce::Component c;
    r.place (c, "a", 1.0f);
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
}

TEST (LayoutPlace, ArcColourGoesToTheComponentOrItsFirstDirectSlider)
{
    // "dup" appears twice: the first copy has no colour, the second has colour 4. This is used
    // below to split where the bounds and the colour come from.
    const auto r = resultWith ({ cell ("col", 0, 0, 50, 50, 2), cell ("plain", 0, 0, 50, 50), cell ("dup", 0, 0, 9, 9),
                                 cell ("dup", 0, 0, 9, 9, 4) });
    // The palette colour is stored as its ARGB value cast to int, which is what the property reads
    // back.
    const int colour2 = (int) tq::paletteColour (2).getARGB();

    juce::Slider knob;
    r.place (knob, "col", 1.0f);
    EXPECT_EQ ((int) knob.getProperties()["arcColour"], colour2);

    // A wrapper: the first direct child that is a slider gets it; nested sliders keep theirs.
    juce::Component wrapper, inner;
    juce::Label label;
    juce::Slider first, second, nested;
    // The children are added in this order: label, inner (which holds nested), first, second. So
    // first is the first direct Slider child even though it is the third child.
    wrapper.addChildComponent (label);
    wrapper.addChildComponent (inner);
    inner.addChildComponent (nested);
    wrapper.addChildComponent (first);
    wrapper.addChildComponent (second);
    r.place (wrapper, "col", 1.0f);
    EXPECT_EQ ((int) first.getProperties()["arcColour"], colour2);
    EXPECT_FALSE (second.getProperties().contains ("arcColour"));
    EXPECT_FALSE (nested.getProperties().contains ("arcColour"));
    // When the component is a wrapper, only its first direct slider is marked; the wrapper itself
    // gets no property.
    EXPECT_FALSE (wrapper.getProperties().contains ("arcColour"));

    // Only a wrapper around a nested knob: nothing is coloured.
    juce::Component outer, middle;
    juce::Slider deep;
    outer.addChildComponent (middle);
    middle.addChildComponent (deep);
    // The preset 123 must survive, which shows that place neither searches grandchildren nor
    // clears their property.
    deep.getProperties().set ("arcColour", 123);
    r.place (outer, "col", 1.0f);
    EXPECT_EQ ((int) deep.getProperties()["arcColour"], 123);

    juce::Slider uncoloured, missing;
    r.place (uncoloured, "plain", 1.0f);
    r.place (missing, "nowhere", 1.0f);
    EXPECT_FALSE (uncoloured.getProperties().contains ("arcColour"));
    EXPECT_FALSE (missing.getProperties().contains ("arcColour"));

    // The colour comes from the first cell of the id that has one, the bounds from the first.
    juce::Slider dup;
    r.place (dup, "dup", 1.0f);
    EXPECT_EQ ((int) dup.getProperties()["arcColour"], (int) tq::paletteColour (4).getARGB());
    EXPECT_EQ (dup.getBounds(), juce::Rectangle<int> (0, 0, 9, 9));
}

TEST (LayoutPlace, CellsAreEditorCoordinatesConvertedIntoTheParent)
{
    // The editor is the root that cell coordinates are measured from. Each placed component is
    // converted from it into its own parent.
    fixtures::TestProcessor processor;
    fixtures::PlainEditor editor (processor);
    juce::Component panel, inset;
    panel.setBounds (100, 50, 200, 200);
    inset.setBounds (10, 20, 100, 100);
    editor.addChildComponent (panel);
    panel.addChildComponent (inset);

    const auto r = resultWith ({ cell ("c", 150, 90, 20, 10) });
    juce::Component direct, inPanel, inInset;
    editor.addChildComponent (direct);
    panel.addChildComponent (inPanel);
    inset.addChildComponent (inInset);

    r.place (direct, "c", 1.0f);
    EXPECT_EQ (direct.getBounds(), juce::Rectangle<int> (150, 90, 20, 10));
    r.place (inPanel, "c", 1.0f);
    // The panel sits at (100, 50), so the editor rectangle (150, 90) becomes (50, 40) inside it.
    EXPECT_EQ (inPanel.getBounds(), juce::Rectangle<int> (50, 40, 20, 10));
    r.place (inInset, "c", 2.0f);
    // At scale 2 the cell is (300, 180, 40, 20). Subtracting the panel (100, 50) and the inset
    // (10, 20) gives (190, 110).
    EXPECT_EQ (inInset.getBounds(), juce::Rectangle<int> (190, 110, 40, 20));
    r.place (inPanel, "missing", 1.0f);
    // A missing id yields an empty rectangle at the editor origin. Converted into the panel, that
    // origin becomes (-100, -50).
    EXPECT_EQ (inPanel.getBounds(), juce::Rectangle<int> (-100, -50, 0, 0));

    // Without an editor above it the rectangle is taken as it is.
    juce::Component loose, child;
    loose.setBounds (30, 30, 100, 100);
    loose.addChildComponent (child);
    // With no editor ancestor there is no conversion. Loose's offset of (30, 30) is ignored.
    r.place (child, "c", 1.0f);
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (150, 90, 20, 10));
}
