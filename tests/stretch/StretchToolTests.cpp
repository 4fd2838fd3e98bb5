/*
 * Runs the stretch tool as a child process on WAV files written to a fresh temporary directory,
 * then checks its exit code, the JSON it prints and the file it writes. SetUp skips every test
 * when the build directory variable is unset or the binary is absent, so the tool is never started
 * without a file to run. runTool gathers stdout and stderr into one string and only afterwards
 * reads the exit code, so a failing run can show its own messages. Argument errors end with exit
 * code 2 and unreadable input with 1.
 */
#include "SignalMeasures.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
// The tool is built only with the full build; the sanitizer build has no tools.
juce::File toolBinary()
{
    // An unset variable gives the default File, which is not an existing file, so SetUp skips.
    const auto dir = juce::SystemStats::getEnvironmentVariable ("QUONDA_BUILD_DIR", {});
    return dir.isEmpty() ? juce::File() : juce::File (dir).getChildFile ("bin/quonda-stretch");
}

struct ToolRun
{
    // Stays -1 when the process cannot start, so any expected exit code of 0, 1 or 2 fails.
    int exitCode = -1;
    juce::String output;
};

ToolRun runTool (const juce::StringArray& args)
{
    juce::ChildProcess process;
    juce::StringArray command { toolBinary().getFullPathName() };
    command.addArray (args);
    ToolRun r;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return r;
    // Reads until the child closes its output, then waits at most 60 seconds for it to exit.
    r.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    r.exitCode = (int) process.getExitCode();
    return r;
}

class StretchTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! toolBinary().existsAsFile())
            GTEST_SKIP() << "quonda-stretch is not built in this configuration";
        // createTempFile gives an unused path without creating anything; createDirectory makes it
        // a directory.
        dir = juce::File::createTempFile ("quonda-stretch-test");
        ASSERT_TRUE (dir.createDirectory());
    }
    void TearDown() override
    {
        // A skipped SetUp never assigns dir, so nothing is deleted.
        if (dir != juce::File())
            dir.deleteRecursively();
    }
    juce::File dir;
};

TEST_F (StretchTool, StretchesAFileAndReportsItAsJson)
{
    const double rate = 48000.0;
    const auto tone = testsupport::makeSine (2, (int) (2.0 * rate), rate, 440.0, 0.5f);
    const auto in = dir.getChildFile ("tone.wav");
    const auto out = dir.getChildFile ("stretched.wav");
    ASSERT_TRUE (testsupport::writeWav (in, tone, rate, 24));

    const auto run = runTool ({ in.getFullPathName(), out.getFullPathName(), "--ratio", "1.5", "--semitones", "-5" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto json = juce::JSON::parse (run.output);
    ASSERT_TRUE (json.isObject()) << run.output;
    EXPECT_EQ ((int) json["input"]["samples"], tone.getNumSamples());
    EXPECT_EQ ((int) json["input"]["sampleRate"], 48000);
    // Two seconds at 48000 Hz is 96000 samples, and a ratio of 1.5 gives 144000.
    EXPECT_EQ ((int) json["output"]["samples"], 144000);
    // -5 semitones at 100 cents each is -500 cents.
    EXPECT_EQ ((int) json["pitchCents"], -500);
    EXPECT_EQ (json["method"].toString(), "stretched");
    EXPECT_GE ((double) json["processingMs"], 0.0);

    // The written file holds the render: decoded and measured.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (out.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    // The input was written as 24-bit, but the render comes back as 32-bit.
    EXPECT_EQ (reader->bitsPerSample, 32u);
    juce::AudioBuffer<float> decoded (2, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&decoded, 0, decoded.getNumSamples(), 0, true, true));
    ASSERT_EQ (decoded.getNumSamples(), 144000);
    // Half a second at each end is left out, so the middle 96000 samples of the right channel are
    // measured.
    const int skip = 24000;
    const double hz = stretchtest::toneFrequency (decoded.getReadPointer (1) + skip, decoded.getNumSamples() - 2 * skip, rate);
    // 440 × 2^(-5/12) is about 329.6 Hz and must be matched within 3 cents.
    EXPECT_NEAR (stretchtest::cents (hz, 440.0 * std::pow (2.0, -5.0 / 12.0)), 0.0, 3.0);
}

TEST_F (StretchTool, RefusesBadArgumentsAndUnreadableFiles)
{
    const auto in = dir.getChildFile ("tone.wav");
    ASSERT_TRUE (testsupport::writeWav (in, testsupport::makeSine (1, 4410, 44100.0, 440.0), 44100.0));
    const auto out = dir.getChildFile ("out.wav").getFullPathName();
    EXPECT_EQ (runTool ({ in.getFullPathName(), out }).exitCode, 2);                          // no ratio
    EXPECT_EQ (runTool ({ in.getFullPathName(), out, "--ratio", "fast" }).exitCode, 2);
    EXPECT_EQ (runTool ({ in.getFullPathName(), out, "--ratio", "0" }).exitCode, 2);
    EXPECT_EQ (runTool ({ in.getFullPathName(), out, "--ratio", "2", "--semitones", "61" }).exitCode, 2);
    EXPECT_EQ (runTool ({ in.getFullPathName(), out, "--ratio", "2", "--speed", "3" }).exitCode, 2);

    const auto junk = dir.getChildFile ("junk.wav");
    ASSERT_TRUE (junk.replaceWithText ("not audio"));
    const auto refused = runTool ({ junk.getFullPathName(), out, "--ratio", "2" });
    EXPECT_EQ (refused.exitCode, 1);
    // A refused input must not leave a partial output file behind.
    EXPECT_FALSE (juce::File (out).exists());
    EXPECT_EQ (runTool ({ dir.getChildFile ("missing.wav").getFullPathName(), out, "--ratio", "2" }).exitCode, 1);
}
}
