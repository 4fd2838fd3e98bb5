#pragma once

#include "host/HostFixture.h"
#include "support/TestSignals.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

// Renders through the built bundle with quonda-host, as a person does from the command line:
// a sample written as a file, loaded and analysed by quonda-host and handed to the plug-in
// as its stored state, MIDI given as notes or as a MIDI file, the output read back.
namespace hostaudio
{
    constexpr double rate = 48000.0;

    struct TimedMidi
    {
        double seconds;
        juce::MidiMessage message;
    };

    // A standard MIDI file at 120 BPM, 960 ticks per quarter note (one tick is 25 samples
    // at 48 kHz), every event in one track.
    void writeMidiFile (const juce::File& file, const std::vector<TimedMidi>& events);

    // Seconds of the sample position `sample` at 48 kHz, written so that quonda-host
    // rounds it back to exactly that sample.
    juce::String timeOf (int sample);

    struct Render
    {
        juce::var json;
        juce::AudioBuffer<float> audio;

        // The loaded sample's loop start and slices as the analysis cut them.
        juce::int64 loopStart() const;
        juce::int64 chopStart (int pad) const;
        juce::int64 chopEnd (int pad) const;
        int slices() const;
    };

    // A sample file of stereo noise in a scratch folder, and renders of it.
    struct Rig
    {
        explicit Rig (double seconds = 4.0, unsigned seed = 5);

        // quonda-host render with --sample (grid 16 unless `extra` says otherwise), after a
        // settle of 0.3 s unless `extra` gives its own or renders offline.
        Render render (const juce::StringArray& extra, int timeoutMs = 60000);

        hosttest::ScratchDir scratch;
        juce::AudioBuffer<float> source;
        juce::File sampleFile;
        int renders = 0;
    };

    using testsupport::correlation;
    using testsupport::peakIn;
    using testsupport::readWav;
}
