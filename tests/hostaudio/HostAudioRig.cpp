/*
 * Helpers for the host-audio tests: they write a MIDI file from timed messages, turn a sample
 * index into a time string, read session fields out of a render's JSON, and run quonda-host on a
 * noise sample. A Rig writes its noise to a scratch WAV once, in its constructor. Each render call
 * then builds the command line, runs the host, parses its standard output as JSON and reads the
 * WAV the host wrote back into the Render.
 */
#include "HostAudioRig.h"
#include <cmath>

namespace hostaudio
{
void writeMidiFile (const juce::File& file, const std::vector<TimedMidi>& events)
{
    constexpr int ticksPerQuarter = 960;
    // A tempo of 500000 µs per quarter is 120 BPM, or two quarters a second, so ticks are seconds
    // times 1920. An event at 0.5 s lands on tick 960, and one tick is 25 samples at 48 kHz.
    constexpr double ticksPerSecond = ticksPerQuarter * 2.0;   // 120 BPM

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    for (const auto& e : events)
        track.addEvent (e.message, std::round (e.seconds * ticksPerSecond));
    // Links each note-on with its note-off before the sequence is written out.
    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (track);

    // JUCE's FileOutputStream appends to a file that already exists, so an old file is removed
    // first to avoid a stale tail.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // ASSERT_TRUE only returns from this void helper, so the caller carries on; the test is still
    // marked failed.
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (midi.writeTo (out));
}

juce::String timeOf (int sample)
{
    // Nine decimals keep the sample exact: 511 gives 0.010645833, and 0.010645833 × 48000 =
    // 510.999984 rounds back to 511.
    return juce::String ((double) sample / rate, 9);
}

//==============================================================================
juce::int64 Render::loopStart() const
{
    return (juce::int64) json["session"]["loopStart"];
}

juce::int64 Render::chopStart (int pad) const
{
    return (juce::int64) json["session"]["chops"][pad][0];
}

juce::int64 Render::chopEnd (int pad) const
{
    return (juce::int64) json["session"]["chops"][pad][1];
}

int Render::slices() const
{
    return (int) json["session"]["slices"];
}

//==============================================================================
Rig::Rig (double seconds, unsigned seed)
{
    source = testsupport::makeNoise (2, (int) (rate * seconds), seed);

    sampleFile = scratch.file ("noise.wav");
    EXPECT_TRUE (testsupport::writeWav (sampleFile, source, rate, 32));
}

Render Rig::render (const juce::StringArray& extra, int timeoutMs)
{
    // The pre-increment names the outputs out1.wav, out2.wav and so on, so earlier renders in the
    // same scratch folder are kept.
    const auto out = scratch.file (("out" + juce::String (++renders) + ".wav").toRawUTF8());
    juce::StringArray args { "render", hosttest::bundle().getFullPathName(), "--out", out.getFullPathName(),
                             "--sample", sampleFile.getFullPathName() };
    // The default settle is added before extra is appended, so the caller's flags always come
    // after the defaults.
    if (! extra.contains ("--settle") && ! extra.contains ("--offline"))
        args.addArray ({ "--settle", "0.3" });
    args.addArray (extra);

    Render r;
    const auto run = hosttest::runHost (args, false, timeoutMs);
    EXPECT_TRUE (run.finished) << args.joinIntoString (" ");
    EXPECT_EQ (run.exitCode, 0) << args.joinIntoString (" ") << "\n" << run.output;
    // The host's standard output must be a single JSON document; the Render accessors read its
    // session object.
    EXPECT_TRUE (juce::JSON::parse (run.output, r.json).wasOk()) << run.output;
    r.audio = readWav (out);
    return r;
}
}
