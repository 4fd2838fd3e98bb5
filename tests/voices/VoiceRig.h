#pragma once

#include "engine/PlaybackSnapshot.h"
#include "engine/VoiceEngine.h"
#include "support/TestSignals.h"
#include <functional>
#include <vector>

namespace voicetest
{
    constexpr double rate = 48000.0;
    // Channel 0 of the position fixture holds sample index x rampStep, channel 1 holds 1.0,
    // so (left / right) / rampStep is the read position and right alone is gain x envelope.
    constexpr float rampStep = 1.0f / 65536.0f;

    juce::AudioBuffer<float> makeRampAndDc (int samples);
    juce::AudioBuffer<float> makeDc (int channels, int samples, float value = 1.0f);
    juce::AudioBuffer<float> makeNoise (int channels, int samples, unsigned seed = 7);
    lorvex::SharedAudioBuffer share (juce::AudioBuffer<float> b);

    // A pad table where every pad carries `pad`, and a list of equal slices.
    std::vector<lorvex::Chop> equalChops (juce::int64 regionLength, int count);

    struct SnapshotSpec
    {
        lorvex::SharedAudioBuffer region;
        std::vector<lorvex::Chop> chops;
        std::array<lorvex::PadSettings, lorvex::maxPads> pads {};
        lorvex::RenderMap renders;
        double renderRatio = 1.0;
        bool vinyl = true;
        double sampleRate = rate;
        double bpm = 120.0;
    };
    std::shared_ptr<lorvex::PlaybackSnapshot> build (const SnapshotSpec& spec);

    // Drives the engine as the audio callback does: events at sample offsets, voices
    // rendered between them into one long stereo (or mono) output.
    struct Rig
    {
        explicit Rig (std::shared_ptr<lorvex::PlaybackSnapshot> s, int outChannels = 2);

        struct Event
        {
            int sample;
            std::function<void()> action;
        };
        // Renders `length` samples; events must be in ascending sample order.
        juce::AudioBuffer<float>& run (int length, const std::vector<Event>& events = {});

        Event noteOn (int sample, int pad, float velocity = 1.0f);
        Event noteOff (int sample, int pad);

        std::shared_ptr<lorvex::PlaybackSnapshot> snapshot;
        lorvex::VoiceEngine engine;
        lorvex::RenderSettings settings;
        juce::AudioBuffer<float> out;
        int outChannels;
    };

    // Read position at output sample i of the ramp-and-DC fixture (centred pan), or -1.
    double positionAt (const juce::AudioBuffer<float>& out, int i);
    // Number of samples of one output channel above a small threshold, and
    // the last such index.
    int soundingLength (const juce::AudioBuffer<float>& out, int channel = 1);
    int lastSounding (const juce::AudioBuffer<float>& out, int channel = 1);
    double levelDb (const juce::AudioBuffer<float>& out, int channel, int start, int length);
}
