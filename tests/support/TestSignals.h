#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <functional>

namespace testsupport
{
    // Delivers everything queued for the message thread (change broadcasts, async calls).
    void pumpMessages (int rounds = 4);

    // Pumps the message loop until the predicate holds or the time limit passes.
    bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 5000);

    // Counts change broadcasts from one broadcaster.
    struct ChangeCounter : juce::ChangeListener
    {
        explicit ChangeCounter (juce::ChangeBroadcaster& b);
        ~ChangeCounter() override;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int take() { pumpMessages(); auto c = count; count = 0; return c; }
        juce::ChangeBroadcaster& source;
        int count = 0;
    };

    // Signal fixtures.
    juce::AudioBuffer<float> makeSilence (int channels, int samples);
    juce::AudioBuffer<float> makeSine (int channels, int samples, double rate, double hz, float amp = 0.5f);
    // A click track: short decaying noise bursts of `clickMs` at every beat from `firstSample`.
    juce::AudioBuffer<float> makeClicks (int channels, int samples, double rate, double bpm,
                                         juce::int64 firstSample = 0, double clickMs = 5.0,
                                         float amp = 0.9f, unsigned seed = 1);

    // Measurements.
    float peak (const juce::AudioBuffer<float>& b);
    double rms (const juce::AudioBuffer<float>& b);
    // Index of the first sample whose magnitude exceeds `threshold`, or -1.
    juce::int64 firstAbove (const juce::AudioBuffer<float>& b, float threshold);
    // Dominant frequency by zero crossings of channel 0 over [start, start+length).
    double zeroCrossingFrequency (const juce::AudioBuffer<float>& b, double rate, int start = 0, int length = -1);
    // Frequency of channel 0 over [start, start+length) from the whole periods between the first
    // and the last rising zero crossing, each placed by linear interpolation: for a steady
    // tone it is precise to a fraction of a cent.
    double periodFrequency (const juce::AudioBuffer<float>& b, double rate, int start, int length);
    // Samples of channel 0 from the first to the last whose magnitude exceeds `threshold`, or 0.
    int soundingLength (const juce::AudioBuffer<float>& b, float threshold = 1.0e-3f);

    // Writes a buffer as a WAV file (24-bit or 32-bit float) for decoding tests.
    bool writeWav (const juce::File& f, const juce::AudioBuffer<float>& b, double rate, int bits = 24);
}
