/*
 * Checks the number formats of the tools' JSON writer, and that objects it writes stay strict
 * JSON, keep insertion order and parse back with juce::JSON.
 */
#include "tools/common/Json.h"
#include <gtest/gtest.h>
#include <limits>

using namespace quondatools;

// Every number format writes NaN and infinity as null, so the text stays strict JSON, and
// keeps its documented decimals.
TEST (ToolJson, NumbersKeepTheirFormatAndNonFiniteIsNull)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    struct Row { juce::var value; const char* text; };
    const Row rows[] = {
        { json::fixed (120.0, 3), "120.000" },
        { json::fixed (0.12345, 4), "0.1235" },
        { json::fixed (nan, 3), "null" },
        { json::wholeOrFixed (44100.0, 3), "44100" },
        { json::wholeOrFixed (44100.5, 3), "44100.500" },
        { json::wholeOrFixed (-inf, 3), "null" },
        { json::compact (2.0), "2" },
        { json::compact (1.25), "1.25" },
        { json::compact (1.0 / 3.0), "0.333333" },
        { json::compact (1e-9), "0" },
        { json::compact (inf), "null" },
        { juce::var (nan), "null" },       // a plain double too, as juce::JSON writes it
    };

    // Each value is written on its own and compared as whole text, so the number alone must give
    // exactly the expected string.
    for (const auto& row : rows)
        EXPECT_EQ (json::toText (row.value, true), juce::String (row.text));
}

TEST (ToolJson, ObjectsKeepTheirKeyOrderAndParseBack)
{
    // The var made from the object takes ownership of it by reference counting, so it is not
    // deleted here.
    auto* object = new juce::DynamicObject();
    object->setProperty ("file", "a \"b\".wav");
    object->setProperty ("bpm", json::fixed (std::numeric_limits<double>::infinity(), 3));
    object->setProperty ("rate", json::wholeOrFixed (48000.0, 3));
    object->setProperty ("chops", juce::Array<juce::var> { juce::Array<juce::var> { 0, 10 } });
    const auto text = json::toText (juce::var (object));

    // The check ignores case so that no spelling of NaN or infinity can reach the text.
    EXPECT_FALSE (text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf")) << text;
    EXPECT_LT (text.indexOf ("\"file\""), text.indexOf ("\"bpm\""));
    EXPECT_LT (text.indexOf ("\"bpm\""), text.indexOf ("\"rate\""));

    juce::var parsed;
    ASSERT_TRUE (juce::JSON::parse (text, parsed).wasOk()) << text;
    EXPECT_EQ (parsed["file"].toString(), "a \"b\".wav");
    // The infinite bpm was written as null, which parses back as void.
    EXPECT_TRUE (parsed["bpm"].isVoid());
    EXPECT_EQ ((int) parsed["rate"], 48000);
    EXPECT_EQ ((int) parsed["chops"][0][1], 10);
}
