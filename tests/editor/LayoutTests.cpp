#include "editor/EditorLayout.h"

#include <gtest/gtest.h>

namespace
{
    template <typename T>
    juce::String rect (const T& r)
    {
        return "(" + juce::String (r.x) + ", " + juce::String (r.y) + ", " + juce::String (r.w) + ", " + juce::String (r.h) + ")";
    }
}

TEST (EditorLayout, SolvesTheDescriptionAndAppliesTheFixedMovesOnce)
{
    const auto r = lorvex::buildInstrumentLayout();
    EXPECT_EQ (r.width, 896);
    EXPECT_EQ (r.height, 696);
    EXPECT_TRUE (r.warnings.isEmpty()) << r.warnings.joinIntoString ("|");

    // The fixed moves ran once: the tempo fields side by side on the tempo section's centre.
    const auto* bpm = r.findCell ("bpm");
    const auto* effective = r.findCell ("effective");
    ASSERT_TRUE (bpm != nullptr && effective != nullptr);
    EXPECT_EQ (rect (*bpm), "(560, 386, 108, 24)");
    EXPECT_EQ (rect (*effective), "(676, 386, 140, 24)");
}
