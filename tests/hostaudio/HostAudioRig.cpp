#include "HostAudioRig.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>

namespace hostaudio
{
void writeMidiFile (const juce::File& file, const std::vector<TimedMidi>& events)
{
    constexpr int ticksPerQuarter = 960;
    constexpr double ticksPerSecond = ticksPerQuarter * 2.0;   // 120 BPM

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    for (const auto& e : events)
        track.addEvent (e.message, std::round (e.seconds * ticksPerSecond));
    track.updateMatchedPairs();

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (track);

    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (midi.writeTo (out));
}

juce::String timeOf (int sample)
{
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
    const int n = (int) (rate * seconds);
    source.setSize (2, n);
    juce::Random rng ((juce::int64) seed);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            source.setSample (c, i, 0.5f * (rng.nextFloat() * 2.0f - 1.0f));

    sampleFile = scratch.file ("noise.wav");
    EXPECT_TRUE (testsupport::writeWav (sampleFile, source, rate, 32));
}

Render Rig::render (const juce::StringArray& extra, int timeoutMs)
{
    const auto out = scratch.file (("out" + juce::String (++renders) + ".wav").toRawUTF8());
    juce::StringArray args { "render", hosttest::bundle().getFullPathName(), "--out", out.getFullPathName(),
                             "--sample", sampleFile.getFullPathName(), "--settle", "0.3" };
    args.addArray (extra);

    Render r;
    const auto run = hosttest::runHost (args, false, timeoutMs);
    EXPECT_TRUE (run.finished) << args.joinIntoString (" ");
    EXPECT_EQ (run.exitCode, 0) << args.joinIntoString (" ") << "\n" << run.output;
    EXPECT_TRUE (juce::JSON::parse (run.output, r.json).wasOk()) << run.output;
    r.audio = readWav (out);
    return r;
}

//==============================================================================
double correlation (const juce::AudioBuffer<float>& a, int aStart, const juce::AudioBuffer<float>& b,
                    juce::int64 bStart, int length, int channel, int bStep)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double x = a.getSample (channel, aStart + i);
        const double y = b.getSample (channel, (int) (bStart + (juce::int64) i * bStep));
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt (aa * bb) : 0.0;
}

float peakIn (const juce::AudioBuffer<float>& b, int start, int length)
{
    float m = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        m = juce::jmax (m, b.getMagnitude (c, start, length));
    return m;
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    juce::AudioBuffer<float> audio;
    EXPECT_NE (reader, nullptr) << file.getFullPathName();
    if (reader == nullptr)
        return audio;
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return audio;
}
}
