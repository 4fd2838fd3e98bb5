#include "kit/layout/LayoutTag.h"

#include <gtest/gtest.h>

TEST (LayoutTag, RecordsParameterAndCell)
{
    juce::Component c;
    tq::layout::tag (c, "gain", "out-cell");
    EXPECT_EQ (c.getProperties()["tqParameterID"].toString(), "gain");
    EXPECT_EQ (c.getProperties()["tqLayoutCell"].toString(), "out-cell");

    // An empty cell id records the parameter id as the cell; tagging again replaces both.
    tq::layout::tag (c, "pitch", {});
    EXPECT_EQ (c.getProperties()["tqParameterID"].toString(), "pitch");
    EXPECT_EQ (c.getProperties()["tqLayoutCell"].toString(), "pitch");
}
