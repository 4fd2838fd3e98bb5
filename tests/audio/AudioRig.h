#pragma once

#include "engine/LorvexProcessor.h"
#include "support/TestSignals.h"
#include <gtest/gtest.h>
#include <optional>
#include <vector>

// Drives the real LorvexProcessor as a host does: a session loaded with generated audio
// and chopped on a grid, then blocks of audio with MIDI at chosen samples.
namespace audiotest
{
    constexpr double rate = 48000.0;

    using testsupport::TempoPlayHead;

    using testsupport::correlation;
    using testsupport::peakIn;

    // Stereo white noise, a different sequence on each channel.
    inline juce::AudioBuffer<float> makeNoise (int samples, unsigned seed = 3, float amp = 0.5f)
    {
        return testsupport::makeNoise (2, samples, seed, amp);
    }

    struct TimedMidi
    {
        int sample;                 // from the start of the render
        juce::MidiMessage message;
    };

    TimedMidi noteOn (int sample, int note, int velocity = 127, int channel = 1);
    TimedMidi noteOff (int sample, int note, int channel = 1);
    TimedMidi controller (int sample, int number, int value = 0, int channel = 1);

    struct Rig
    {
        explicit Rig (int outputChannels = 2, double outputRate = rate, int blockSize = 512);
        ~Rig();

        // Makes `audio` the loaded sample (the whole file is the loop region, at `bpm`), cuts
        // it into `grid` equal slices and lets the processor rebuild.
        void load (const juce::AudioBuffer<float>& audio, double sourceRate = rate, double bpm = 120.0, int grid = 16);
        void clearSample();

        // Renders `length` samples in blocks, the events placed at their samples.
        juce::AudioBuffer<float> render (int length, const std::vector<TimedMidi>& events = {});
        // One block of `length` samples, appended to nothing; the events are block-relative.
        void processBlock (juce::AudioBuffer<float>& block, const std::vector<TimedMidi>& events = {});

        void setParameter (const char* id, float plainValue);

        // From now on the rebuild debounce reads a clock that only tick() moves: the real
        // timer's ticks see a frozen time, and a test steps time instead of waiting for it.
        void stepClock();
        // Moves that clock on by one timer interval and runs one timer tick (sweep and
        // debounce), then delivers what is queued for the message thread, `count` times;
        // returns how often the snapshot pointer changed meanwhile.
        int tick (int count = 1);
        std::shared_ptr<lorvex::PlaybackSnapshot> snapshot() const { return processor.getPlaybackSnapshot(); }
        // Slice `pad` of the loaded sample, as the current snapshot cuts it.
        lorvex::Chop chop (int pad) const;

        LorvexProcessor processor;
        TempoPlayHead playHead;
        juce::AudioBuffer<float> source;
        int channels;
        int blockSize;
        juce::MidiBuffer midi;
        juce::uint32 clockMs = 1000;
    };

    // Counts samples that are NaN, infinite or subnormal.
    int countNonFinite (const juce::AudioBuffer<float>& b);
    int countSubnormal (const juce::AudioBuffer<float>& b);

    // Pumps the message loop until the processor's snapshot pointer changes; false when
    // the hang guard runs out first.
    bool waitForNewSnapshot (Rig& rig, int hangGuardMs = 10000);
}

namespace audiotest
{
    // Every pad at random across its whole range, broadcast as the pad editor does.
    void randomisePads (lorvex::SampleSession& session, juce::Random& rng);
    // A random event of the kinds a host sends: notes on and off around the pad range on
    // any channel, the all-off controllers, other controllers, pitch bend and system exclusive.
    juce::MidiMessage randomMidi (juce::Random& rng);
}
