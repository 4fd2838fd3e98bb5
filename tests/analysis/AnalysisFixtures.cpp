/*
 * Generates the inputs of the analysis tests. It provides a temporary folder that removes itself,
 * files written in six formats, and synthetic click, chord and drum buffers. Four formats go
 * through JUCE writers. MP3 and Opus are made by writing a temporary 16-bit WAV and running an
 * external encoder on it. giveSample hands a buffer to a SampleSession with a known empty marker
 * state, without analysing it.
 */
#include "AnalysisFixtures.h"
#include "tools/common/AudioFileWriter.h"
#include <support/TestSignals.h>
#include <cmath>

namespace analysisfixtures
{
ScratchDir::ScratchDir()
{
    // The folder name joins the current time in milliseconds with a random number, so test
    // processes running at the same moment do not share a folder.
    dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
              .getChildFile ("quonda-analysis-" + juce::String (juce::Time::currentTimeMillis())
                             + "-" + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30)));
    dir.createDirectory();
}

// The folder is removed recursively, so files the tests leave inside go with it.
ScratchDir::~ScratchDir() { dir.deleteRecursively(); }

const char* extensionOf (FileKind kind)
{
    switch (kind)
    {
        case FileKind::wav:  return ".wav";
        case FileKind::aiff: return ".aiff";
        case FileKind::flac: return ".flac";
        case FileKind::ogg:  return ".ogg";
        case FileKind::mp3:  return ".mp3";
        case FileKind::opus: return ".opus";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

namespace
{
    bool runEncoder (const juce::StringArray& command)
    {
        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdErr))
            return false;
        process.readAllProcessOutput();   // drains the pipe so the encoder never blocks on it
        // A timeout counts as failure just like a nonzero exit code.
        return process.waitForProcessToFinish (60000) && process.getExitCode() == 0;
    }
}

bool writeAudio (const juce::File& file, FileKind kind, const juce::AudioBuffer<float>& audio, double rate, int bits)
{
    switch (kind)
    {
        // The WAV, AIFF and FLAC writers receive `bits`. The Ogg writer ignores it and is given 0
        // and 8 instead.
        case FileKind::wav:  { juce::WavAudioFormat f;       return quondatools::writeAudioFile (f, file, audio, rate, bits).wasOk(); }
        case FileKind::aiff: { juce::AiffAudioFormat f;      return quondatools::writeAudioFile (f, file, audio, rate, bits).wasOk(); }
        case FileKind::flac: { juce::FlacAudioFormat f;      return quondatools::writeAudioFile (f, file, audio, rate, bits).wasOk(); }
        case FileKind::ogg:  { juce::OggVorbisAudioFormat f; return quondatools::writeAudioFile (f, file, audio, rate, 0, 8).wasOk(); }
        case FileKind::mp3:
        case FileKind::opus:
        {
            // The encoder reads a sibling named "<name>-source.wav", which is deleted afterwards
            // whether or not the encoding succeeded.
            const auto wav = file.getSiblingFile (file.getFileNameWithoutExtension() + "-source.wav");
            if (! testsupport::writeWav (wav, audio, rate, 16))
                return false;
            // Deleting the target first stops a file left over from an earlier run from making a
            // failed encode look successful.
            file.deleteFile();
            const auto ok = kind == FileKind::mp3
                ? runEncoder ({ "lame", "--quiet", "-b", "192", wav.getFullPathName(), file.getFullPathName() })
                : runEncoder ({ "opusenc", "--quiet", "--bitrate", "128", wav.getFullPathName(), file.getFullPathName() });
            wav.deleteFile();
            return ok && file.existsAsFile();
        }
    }
    return false;
}

juce::AudioBuffer<float> makeClicksAt (int samples, const std::vector<juce::int64>& positions, float amplitude, unsigned seed)
{
    auto b = testsupport::makeSilence (1, samples);
    juce::Random rng ((juce::int64) seed);
    constexpr int length = 132;   // 3 ms at 44.1 kHz
    // setSample overwrites rather than adds, so overlapping clicks replace one another. Each click
    // lasts 132 samples, is cut at the buffer's end, and decays as exp(-4 i / 132), ending near 2%
    // of its amplitude.
    for (auto p : positions)
        for (int i = 0; i < length && p + i < samples; ++i)
            b.setSample (0, (int) p + i, amplitude * std::exp (-4.0f * (float) i / length) * (rng.nextFloat() * 2.0f - 1.0f));
    return b;
}

juce::AudioBuffer<float> makeChordProgression (int samples, double rate, const std::vector<int>& changes)
{
    // MIDI notes of four triads, each voiced with its root an octave below.
    static const int chords[4][4] = { { 48, 60, 64, 67 }, { 53, 65, 69, 72 }, { 55, 67, 71, 74 }, { 57, 69, 72, 76 } };
    // At 44.1 kHz the fade is 1323 samples, and 661 of them lie on each side of a boundary.
    const int fade = (int) (rate * 0.03);
    juce::AudioBuffer<float> b (1, samples);
    b.clear();

    // The boundaries are 0, then each change, then the buffer length. With changes { a, b }, the
    // segments are 0..a, a..b and b..samples, playing chords 0, 1 and 2.
    std::vector<int> bounds { 0 };
    bounds.insert (bounds.end(), changes.begin(), changes.end());
    bounds.push_back (samples);

    for (size_t segment = 0; segment + 1 < bounds.size(); ++segment)
    {
        const int begin = bounds[segment], end = bounds[segment + 1];
        const auto& chord = chords[segment % 4];
        // Each segment reaches half a fade past both of its ends, clamped to the buffer.
        // Neighbouring segments therefore overlap for one fade, and addSample sums them there.
        for (int i = std::max (0, begin - fade / 2); i < std::min (samples, end + fade / 2); ++i)
        {
            // Equal-power crossfade around each boundary, so the level never jumps.
            float gain = 1.0f;
            // The first segment gets no fade-in and the last no fade-out. A fade-in and the
            // previous segment's fade-out run over the same samples, with sin² + cos² = 1.
            if (segment > 0 && i < begin + fade / 2)
                gain = std::sin (juce::MathConstants<float>::halfPi * (float) (i - (begin - fade / 2)) / (float) fade);
            else if (segment + 2 < bounds.size() && i >= end - fade / 2)
                gain = std::cos (juce::MathConstants<float>::halfPi * (float) (i - (end - fade / 2)) / (float) fade);

            float v = 0.0f;
            for (auto note : chord)
            {
                // Equal temperament around note 69 at 440 Hz: note 48 gives 440 * 2^(-21/12),
                // about 130.8 Hz.
                const double hz = 440.0 * std::pow (2.0, (note - 69) / 12.0);
                v += (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate);
            }
            // Four sines sum to a magnitude below 4, so scaling by 0.15 keeps each chord under
            // 0.6.
            b.addSample (0, i, 0.15f * gain * v);
        }
    }
    return b;
}

juce::AudioBuffer<float> makeDrumLoop (double rate, double bpm, int bars, int firstHit, int channels, unsigned seed)
{
    // At 44.1 kHz and 120 BPM a sixteenth is 5512.5 samples. Each step's position is rounded on
    // its own from step * sixteenth, so rounding errors never accumulate across the loop.
    const double sixteenth = rate * 60.0 / bpm / 4.0;
    const int length = firstHit + (int) std::llround (sixteenth * 16 * bars);
    auto b = testsupport::makeSilence (channels, length);
    juce::Random rng ((juce::int64) seed);

    const auto addHit = [&] (int start, int kind)
    {
        // Kicks ring for 0.35 s, snares for 0.2 s and hats for 0.05 s. Each tail is cut at the
        // buffer's end, so late hits never lengthen the loop.
        const int hitLength = (int) (rate * (kind == 0 ? 0.35 : kind == 1 ? 0.2 : 0.05));
        double phase = 0.0;
        float hatState = 0.0f;
        for (int i = 0; i < hitLength && start + i < length; ++i)
        {
            const double t = i / rate;
            float v = 0.0f;
            if (kind == 0)          // kick: a falling sine with a quick decay
            {
                // The phase is accumulated because the frequency glides from 160 Hz down to 50 Hz.
                phase += juce::MathConstants<double>::twoPi * (50.0 + 110.0 * std::exp (-t * 30.0)) / rate;
                v = 0.9f * (float) (std::sin (phase) * std::exp (-t * 9.0));
            }
            else if (kind == 1)     // snare: noise over a 190 Hz body
            {
                v = (float) ((0.5 * (rng.nextFloat() * 2.0f - 1.0f) + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 190.0 * t))
                             * std::exp (-t * 22.0));
            }
            else                    // hat: high-passed noise, very short
            {
                const float noise = rng.nextFloat() * 2.0f - 1.0f;
                // Subtracting the previous noise value is a first-difference high-pass. hatState
                // starts at 0 for every hit.
                v = 0.25f * (noise - hatState) * (float) std::exp (-t * 70.0);
                hatState = noise;
            }
            // Every channel gets the same value, so the channels are identical.
            for (int c = 0; c < channels; ++c)
                b.addSample (c, start + i, v);
        }
    };

    // In each bar of 16 steps, kicks fall on steps 0, 8 and 10, snares on steps 4 and 12, and hats
    // on every even step.
    for (int step = 0; step < 16 * bars; ++step)
    {
        const int pos = firstHit + (int) std::llround (step * sixteenth);
        const int inBar = step % 16;
        if (inBar == 0 || inBar == 8 || inBar == 10)
            addHit (pos, 0);
        if (inBar == 4 || inBar == 12)
            addHit (pos, 1);
        if (inBar % 2 == 0)
            addHit (pos, 2);
    }
    return b;
}
}

#include <session/AudioLoading.h>
#include <session/SampleSession.h>

namespace analysisfixtures
{
void giveSample (lorvex::SampleSession& session, const juce::AudioBuffer<float>& audio, double rate)
{
    // The session receives a shared copy of the buffer together with its mono mix. The fixed path
    // is only a label; no file is read from it.
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (audio);
    auto mono = lorvex::mixToMono (audio, audio.getNumSamples());
    session.adoptSample ("/tmp/fixture.wav", std::move (buffer), rate, std::move (mono));
    // Clearing the markers and setting the loop to the whole sample gives each test the same
    // starting state, whatever adoptSample itself sets.
    session.markers.clear();
    session.loopStart = 0;
    session.loopEnd = audio.getNumSamples();
}
}
