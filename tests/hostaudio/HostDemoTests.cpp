// The demo's road: the project's own drum loop, analysed by the project's code, cut on a
// 16-step grid and played back through the bundle.

#include "HostAudioRig.h"

using namespace hostaudio;

namespace
{
    // Runs the built make-demo-loop tool with args and returns its standard output parsed as JSON.
    // The checks are non-fatal: on a failed parse the var stays empty, and the caller's later
    // checks fail instead.
    juce::var runTool (const juce::StringArray& args)
    {
        juce::ChildProcess process;
        juce::StringArray command { hosttest::buildDir().getChildFile ("bin/make-demo-loop").getFullPathName() };
        command.addArray (args);
        EXPECT_TRUE (process.start (command));
        const auto output = process.readAllProcessOutput();
        EXPECT_TRUE (process.waitForProcessToFinish (30000));
        // getExitCode returns an unsigned value, hence 0u.
        EXPECT_EQ (process.getExitCode(), 0u) << output;
        juce::var json;
        EXPECT_TRUE (juce::JSON::parse (output, json).wasOk()) << output;
        return json;
    }
}

TEST (HostDemo, TheDrumLoopIsAnalysedAtItsTempoAndItsSlicesPlayBackInOrder)
{
    hosttest::ScratchDir scratch;
    const auto loop = scratch.file ("loop.wav");
    const auto made = runTool ({ loop.getFullPathName(), "--rate", "48000" });
    EXPECT_EQ ((double) made["bpm"], 100.0);
    EXPECT_EQ ((int) made["bars"], 2);
    const auto source = readWav (loop);
    // 230400 samples is 4.8 s at 48 kHz, which is eight beats of 0.6 s at 100 BPM.
    ASSERT_EQ (source.getNumSamples(), 230400);   // two bars at 100 BPM

    // One note per slice, each as long as its slice: the loop plays as it was.
    juce::StringArray notes;
    // Each of the 16 steps is 14400 samples, or 0.3 s. Pad k plays note 36 + k at k × 0.3 s for
    // one step, so every note ends where the next one begins.
    const double step = 230400.0 / 16.0 / rate;
    for (int pad = 0; pad < 16; ++pad)
        notes.add (juce::String (pad * step, 9) + ":" + juce::String (36 + pad) + ":127:" + juce::String (step, 9));

    const auto out = scratch.file ("demo.wav");
    // Renders offline with the host tempo equal to the loop's 100 BPM and a 16-step grid, so each
    // slice is played once at the host's tempo.
    const auto run = hosttest::runHost ({ "render", hosttest::bundle().getFullPathName(), "--sample", loop.getFullPathName(),
                                          "--grid", "16", "--host-bpm", "100", "--notes", notes.joinIntoString (","),
                                          "--seconds", "5", "--offline", "--out", out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    juce::var json;
    ASSERT_TRUE (juce::JSON::parse (run.output, json).wasOk());

    const auto& session = json["session"];
    EXPECT_EQ ((double) session["bpm"], 100.0);
    EXPECT_EQ ((int) session["bars"], 2);
    EXPECT_EQ ((int) session["slices"], 16);
    EXPECT_EQ ((juce::int64) session["loopStart"], 0);
    EXPECT_EQ ((juce::int64) session["loopEnd"], 230400);
    EXPECT_EQ ((int) json["nonFinite"], 0);
    EXPECT_GT ((double) json["peak"], 0.5);

    // From each note on, past its attack and the 4 ms choke of the note before, the output is the loop
    // from its slice's start (the grid snaps slice starts to zero crossings).
    const auto audio = readWav (out);
    for (int pad = 0; pad < 16; ++pad)
    {
        const auto start = (int) (juce::int64) session["chops"][pad][0];
        const auto end = (int) (juce::int64) session["chops"][pad][1];
        // The note's output sample: pad 3 starts at 3 × 0.3 s × 48000 = 43200.
        const auto noteAt = (int) std::llround (pad * step * rate);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_GT (correlation (audio, noteAt + 300, source, start + 300, end - start - 600, ch), 0.9999) << pad;
    }
}

// Each argument list must give exit code 2 and the usage text: no arguments, a tempo of 20, a
// fractional bar count, --rate with no value, a second path and an unknown flag.
TEST (HostDemo, TheLoopGeneratorRefusesBadArguments)
{
    for (const auto& args : { juce::StringArray {}, juce::StringArray { "a.wav", "--bpm", "20" },
                              juce::StringArray { "a.wav", "--bars", "1.5" }, juce::StringArray { "a.wav", "--rate" },
                              juce::StringArray { "a.wav", "b.wav" }, juce::StringArray { "a.wav", "--loud" } })
    {
        juce::ChildProcess process;
        juce::StringArray command { hosttest::buildDir().getChildFile ("bin/make-demo-loop").getFullPathName() };
        command.addArray (args);
        // Only standard error is captured, so the usage line has to be printed there.
        ASSERT_TRUE (process.start (command, juce::ChildProcess::wantStdErr));
        const auto output = process.readAllProcessOutput();
        ASSERT_TRUE (process.waitForProcessToFinish (30000));
        EXPECT_EQ (process.getExitCode(), 2u) << args.joinIntoString (" ");
        EXPECT_TRUE (output.contains ("usage: make-demo-loop")) << output;
    }
}

TEST (HostDemo, TheLoopGeneratorExitsWithOneWhenItCannotWrite)
{
    hosttest::ScratchDir scratch;
    juce::ChildProcess process;
    // The path lies in a folder that was never created, so the write fails. Exit code 1 tells this
    // apart from argument errors (2), and no partial file may be left behind.
    const auto out = scratch.file ("no-such-folder").getChildFile ("loop.wav");
    ASSERT_TRUE (process.start (juce::StringArray { hosttest::buildDir().getChildFile ("bin/make-demo-loop").getFullPathName(), out.getFullPathName() },
                                juce::ChildProcess::wantStdErr));
    const auto output = process.readAllProcessOutput();
    ASSERT_TRUE (process.waitForProcessToFinish (30000));
    EXPECT_EQ (process.getExitCode(), 1u) << output;
    EXPECT_TRUE (output.contains ("make-demo-loop: cannot write")) << output;
    EXPECT_FALSE (out.exists());
}
