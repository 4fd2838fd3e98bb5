/*
 * Runs the built quonda-analyse executable as a child process and checks what it prints and how it
 * exits. The first test checks the JSON report of a generated drum loop, with and without a grid
 * chop, and that a second run prints the same text. The second test checks exit codes for an
 * unreadable file and for malformed arguments. The third test checks that non-finite float samples
 * still yield valid JSON. Each test skips when the executable is absent.
 */
#include "AnalysisFixtures.h"
#include "DecodingFixtures.h"
#include <support/TestSignals.h>
#include <gtest/gtest.h>

using namespace analysisfixtures;

namespace
{
    // build/bin/quonda-analyse; the sanitizer build has no tools.
    juce::File analyseTool()
    {
        // When QUONDA_BUILD_DIR is set, the tool is taken from its bin folder; otherwise it is
        // looked for beside the running test executable.
        const auto dir = juce::SystemStats::getEnvironmentVariable ("QUONDA_BUILD_DIR", {});
        const auto exe = dir.isNotEmpty() ? juce::File (dir).getChildFile ("bin/quonda-analyse")
                                          : juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("quonda-analyse");
        return exe;
    }

    // exitCode stays -1 when the process cannot start or does not finish within 60 seconds, so
    // those outcomes fail the exit-code checks.
    struct Run
    {
        int exitCode = -1;
        juce::String output;
    };

    Run run (juce::StringArray args)
    {
        juce::ChildProcess process;
        Run r;
        // The executable's path goes first, as the command itself, and the caller's arguments
        // follow it.
        args.insert (0, analyseTool().getFullPathName());
        if (! process.start (args))
            return r;
        // The output is read before waiting for the process. The default stream flags of
        // ChildProcess::start capture both stdout and stderr, so error and usage text land in
        // `output` too.
        r.output = process.readAllProcessOutput();
        if (process.waitForProcessToFinish (60000))
            r.exitCode = (int) process.getExitCode();
        return r;
    }
}

TEST (AnalyseTool, PrintsTheLoadAsJson)
{
    if (! analyseTool().existsAsFile())
        GTEST_SKIP() << "quonda-analyse is not built here";

    ScratchDir scratch;
    const auto file = scratch.file ("loop 120.wav");
    // At 44.1 kHz and 120 BPM a sixteenth is 5512.5 samples, so 4 bars of 64 sixteenths give
    // 352800 frames. That number is the length and loopEnd expected below.
    ASSERT_TRUE (writeAudio (file, FileKind::wav, makeDrumLoop (44100.0, 120.0, 4), 44100.0));

    const auto r = run ({ file.getFullPathName(), "--grid", "8", "--sensitivity", "0.7" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    const auto json = juce::JSON::parse (r.output);
    ASSERT_TRUE (json.isObject()) << r.output;

    EXPECT_EQ (json["file"].toString(), file.getFullPathName());
    EXPECT_EQ ((double) json["sampleRate"], 44100.0);
    EXPECT_EQ ((int) json["channels"], 2);
    EXPECT_EQ ((juce::int64) json["length"], 352800);
    EXPECT_EQ ((double) json["bpm"], 120.0);
    EXPECT_EQ ((double) json["detectedBpm"], 120.0);
    EXPECT_GT ((double) json["tempoConfidence"], 0.5);
    EXPECT_EQ ((int) json["bars"], 4);
    EXPECT_EQ ((juce::int64) json["downbeat"], 0);
    EXPECT_EQ ((juce::int64) json["loopStart"], 0);
    EXPECT_EQ ((juce::int64) json["loopEnd"], 352800);

    // The grid chop replaced the load's suggestions with 8 confirmed slices.
    const auto* markers = json["markers"].getArray();
    const auto* chops = json["chops"].getArray();
    ASSERT_NE (markers, nullptr);
    ASSERT_NE (chops, nullptr);
    ASSERT_EQ (markers->size(), 8);
    ASSERT_EQ (chops->size(), 8);
    for (const auto& m : *markers)
    {
        EXPECT_EQ (m["origin"].toString(), "grid");
        EXPECT_TRUE ((bool) m["confirmed"]);
        EXPECT_GT ((int) m["id"], 0);
        EXPECT_EQ ((double) m["score"], 1.0);
    }
    // The first slice starts at 0 and the last ends at the loop end, so the eight chops span the
    // whole loop.
    EXPECT_EQ ((juce::int64) (*chops)[0]["start"], 0);
    EXPECT_EQ ((juce::int64) (*chops)[7]["end"], 352800);

    // The same file gives the same text.
    EXPECT_EQ (run ({ file.getFullPathName(), "--grid", "8", "--sensitivity", "0.7" }).output, r.output);

    // Without --grid: the auto chop's unconfirmed suggestions and no slices.
    const auto suggestions = juce::JSON::parse (run ({ file.getFullPathName(), "--snap" }).output);
    // With --snap but no --grid, more than three suggestions are expected.
    ASSERT_GT (suggestions["markers"].size(), 3);
    EXPECT_EQ (suggestions["markers"][0]["origin"].toString(), "auto");
    EXPECT_FALSE ((bool) suggestions["markers"][0]["confirmed"]);
    EXPECT_EQ (suggestions["chops"].size(), 0);
}

// The tools' exit rule: 1 for a file that cannot be loaded (the plug-in's message alone on
// stderr), 2 for bad arguments.
TEST (AnalyseTool, UnreadableFileExitsWithOneBadArgumentsWithTwo)
{
    if (! analyseTool().existsAsFile())
        GTEST_SKIP() << "quonda-analyse is not built here";

    ScratchDir scratch;
    const auto file = scratch.file ("notes.wav");
    ASSERT_TRUE (file.replaceWithText ("hello"));
    const auto r = run ({ file.getFullPathName() });
    EXPECT_EQ (r.exitCode, 1);
    // The trimmed output holds only this message, which names the file rather than its full path.
    EXPECT_EQ (r.output.trim(), "Unsupported format: notes.wav");

    // Each argument list breaks the command line in a different way: a grid count of 40, a
    // fractional grid count, a negative sensitivity, a flag without its value, an unknown flag, a
    // second file, and no arguments at all.
    for (const auto& args : { juce::StringArray { file.getFullPathName(), "--grid", "40" },
                              juce::StringArray { file.getFullPathName(), "--grid", "2.5" },
                              juce::StringArray { file.getFullPathName(), "--sensitivity", "-0.1" },
                              juce::StringArray { file.getFullPathName(), "--sensitivity" },
                              juce::StringArray { file.getFullPathName(), "--loud" },
                              juce::StringArray { file.getFullPathName(), "other.wav" },
                              juce::StringArray {} })
    {
        const auto bad = run (args);
        EXPECT_EQ (bad.exitCode, 2) << args.joinIntoString (" ");
        EXPECT_TRUE (bad.output.contains ("usage: quonda-analyse")) << bad.output;
    }
}

// Not-a-number and infinite samples in a float file load as silence, so the analysis
// stays finite and the output stays JSON.
TEST (AnalyseTool, NonFiniteSamplesStillGiveJson)
{
    if (! analyseTool().existsAsFile())
        GTEST_SKIP() << "quonda-analyse is not built here";

    ScratchDir scratch;
    const auto file = scratch.file ("specials.wav");
    // Writes a mono 32-bit file of 2 bars, so each frame is one 4-byte sample.
    ASSERT_TRUE (testsupport::writeWav (file, makeDrumLoop (44100.0, 120.0, 2, 0, 1), 44100.0, 32));
    auto bytes = readBytes (file);
    const auto data = find (bytes, { 'd', 'a', 't', 'a' });
    ASSERT_GT (data, 0);
    // Quiet NaN, +infinity, -infinity, over and over, from the first hit on.
    const juce::uint32 patterns[] = { 0x7fc00000u, 0x7f800000u, 0xff800000u };
    for (size_t i = 0; i < 3000; ++i)
    {
        // The 8 skips the data tag and its size field. Write i lands on frame i * 53, so the last
        // write, i = 2999, hits frame 158947, still inside the 176400 frames.
        const auto at = (size_t) data + 8 + 4 * (i * 53);
        for (int b = 0; b < 4; ++b)
            bytes[at + (size_t) b] = (juce::uint8) (patterns[i % 3] >> (8 * b));
    }
    ASSERT_TRUE (writeBytes (file, bytes));

    const auto r = run ({ file.getFullPathName(), "--grid", "4" });
    ASSERT_EQ (r.exitCode, 0) << r.output;
    // JSON has no literal for these values, so neither word may appear anywhere in the text.
    EXPECT_FALSE (r.output.containsIgnoreCase ("nan") || r.output.containsIgnoreCase ("inf")) << r.output;
    const auto json = juce::JSON::parse (r.output);
    ASSERT_TRUE (json.isObject()) << r.output;
    // 2 bars at 120 BPM are 32 sixteenths of 5512.5 samples, which is 176400 frames.
    EXPECT_EQ ((juce::int64) json["length"], 176400);
    EXPECT_EQ (json["markers"].size(), 4);
}
