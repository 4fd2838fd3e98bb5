#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <functional>
#include <optional>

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

    // A play head that reports a tempo (or none) and nothing else of a transport.
    struct TempoPlayHead : juce::AudioPlayHead
    {
        std::optional<double> bpm;
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            if (bpm.has_value())
                info.setBpm (*bpm);
            return info;
        }
    };

    // Signal fixtures.
    juce::AudioBuffer<float> makeSilence (int channels, int samples);
    juce::AudioBuffer<float> makeSine (int channels, int samples, double rate, double hz, float amp = 0.5f);
    // A click track: short decaying noise bursts of `clickMs` at every beat from `firstSample`.
    juce::AudioBuffer<float> makeClicks (int channels, int samples, double rate, double bpm,
                                         juce::int64 firstSample = 0, double clickMs = 5.0,
                                         float amp = 0.9f, unsigned seed = 1);

    // Stereo (or any channel count) white noise in [-amp, amp], a different sequence per channel.
    juce::AudioBuffer<float> makeNoise (int channels, int samples, unsigned seed = 3, float amp = 0.5f);

    // Measurements.
    float peak (const juce::AudioBuffer<float>& b);
    // Largest magnitude of any channel over [start, start + length).
    float peakIn (const juce::AudioBuffer<float>& b, int start, int length);
    // Normalised cross-correlation of channel `channel` of a over [aStart, aStart + length)
    // with b from bStart on, reading every `bStep`-th sample of b (2: b played twice as fast).
    double correlation (const juce::AudioBuffer<float>& a, int aStart, const juce::AudioBuffer<float>& b,
                        juce::int64 bStart, int length, int channel = 0, int bStep = 1);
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
    // Reads a whole WAV file; an empty buffer when it cannot be read.
    juce::AudioBuffer<float> readWav (const juce::File& f);
}
