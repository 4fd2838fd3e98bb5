/*
 * Checks the tools' shared command-line parsing against one fixed set of rules: which options take
 * values, which may repeat, which are flags, how many plain arguments are allowed and the words
 * used when one is missing. Each refusal is compared by its exact message, so any change of
 * wording in the parser needs the matching row here changed too. The last test pins the exit codes
 * that runTool gives.
 */
#include "tools/common/Arguments.h"
#include "tools/common/ToolRun.h"
#include <gtest/gtest.h>

using namespace quondatools;

namespace
{
    // Going by the rows below: ratio, set and grid take values, only set may repeat, fast is a
    // flag, one or two plain arguments are allowed, and "IN is" begins the message when none is
    // given.
    const ArgumentRules rules { { "ratio", "set", "grid" }, { "set" }, { "fast" }, 1, 2, "IN is" };

    // The reason a command line is refused, or empty when it is read.
    juce::String refusal (const juce::StringArray& args)
    {
        try
        {
            Arguments parsed (args, rules);
            parsed.number ("ratio", 1.0, 0.01, 100.0);
            parsed.wholeNumber ("grid", 16, 1, 32);
            return {};
        }
        catch (const UsageError& e)
        {
            return e.message;
        }
    }
}

TEST (ToolArguments, RefusesWhatTheRulesDoNotAllowWithTheReason)
{
    struct Row { juce::StringArray args; const char* reason; };
    const Row rows[] = {
        { { "in.wav" },                                  "" },
        { { "in.wav", "out.wav", "--fast", "--ratio", "2", "--set", "a=1", "--set", "b=2" }, "" },
        { {},                                            "IN is needed" },
        { { "a", "b", "c" },                             "unexpected argument \"c\"" },
        { { "in.wav", "--speed", "3" },                  "unknown option \"--speed\"" },
        { { "in.wav", "--ratio" },                       "--ratio needs a value" },
        { { "in.wav", "--ratio", "2", "--ratio", "3" },  "--ratio given twice" },
        { { "in.wav", "--fast", "--fast" },              "--fast given twice" },
        { { "in.wav", "--ratio", "fast" },               "--ratio must be a number from 0.01 to 100, not \"fast\"" },
        { { "in.wav", "--ratio", "nan" },                "--ratio must be a number from 0.01 to 100, not \"nan\"" },
        { { "in.wav", "--ratio", "1e9" },                "--ratio must be a number from 0.01 to 100, not \"1e9\"" },
        { { "in.wav", "--ratio", "" },                   "--ratio must be a number from 0.01 to 100, not \"\"" },
        { { "in.wav", "--grid", "33" },                  "--grid must be a number from 1 to 32, not \"33\"" },
        { { "in.wav", "--grid", "2.5" },                 "--grid must be a whole number from 1 to 32, not \"2.5\"" },
    };

    // The arguments are printed with each failure so that a failing row can be told apart from the
    // others.
    for (const auto& row : rows)
        EXPECT_EQ (refusal (row.args), juce::String (row.reason)) << row.args.joinIntoString (" ");
}

TEST (ToolArguments, KeepsPlainArgumentsRepeatsAndValuesInOrder)
{
    // Options come before, between and after the plain arguments, and a ratio value padded with
    // spaces still reads as 1.5.
    const Arguments parsed ({ "--set", "pitch=7", "in.wav", "--ratio", " 1.5 ", "--set", "Mode=Vinyl", "out.wav", "--fast" }, rules);
    EXPECT_EQ (parsed.plain(), juce::StringArray ({ "in.wav", "out.wav" }));
    EXPECT_EQ (parsed.all ("set"), juce::StringArray ({ "pitch=7", "Mode=Vinyl" }));
    EXPECT_EQ (parsed.number ("ratio", 1.0, 0.01, 100.0), 1.5);
    EXPECT_EQ (parsed.wholeNumber ("grid", 16, 1, 32), 16);   // not given: the fallback, unchecked
    EXPECT_TRUE (parsed.isSet ("fast"));
    EXPECT_FALSE (parsed.has ("grid"));
}

// 0 done, 1 failed work, 2 a wrong command line; --help prints the usage and succeeds.
TEST (ToolArguments, OneExitRuleForEveryTool)
{
    const auto run = [] (const juce::StringArray& args, std::function<int()> work)
    {
        return runTool ("tool", "usage: tool\n", args, work);
    };
    EXPECT_EQ (run ({}, [] { return (int) exitSuccess; }), 0);
    // A failed juce::Result thrown from the work counts as failed work, exit 1.
    EXPECT_EQ (run ({}, []() -> int { throw juce::Result::fail ("cannot read x"); }), 1);
    EXPECT_EQ (run ({}, []() -> int { throw UsageError { "unknown option \"--x\"" }; }), 2);
    // --help is handled before the work runs: had the work run, its UsageError would give 2.
    EXPECT_EQ (run ({ "--help" }, []() -> int { throw UsageError { "not reached" }; }), 0);
}
