#pragma once

#include "engine/LorvexProcessor.h"
#include "support/TestSignals.h"
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

// Drives a real LorvexProcessor as a host does, with a session holding generated audio
// cut into equal slices, and waits for its background renders on the message thread.
namespace warptest
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    using testsupport::TempoPlayHead;

    struct Rig
    {
        Rig();
        ~Rig();

        // Makes `audio` the loaded sample, the whole of it the loop region at `bpm`, cut into
        // `grid` slices whose pads play "Next" (one shot to the slice end). Rebuilds at once.
        void load (const juce::AudioBuffer<float>& audio, double bpm = 120.0, int grid = 4, double sourceRate = rate);
        // Sets a parameter and runs the rebuild its change asks for.
        void setParameter (const char* id, float plainValue);
        // Pumps the message loop until no render is pending.
        bool waitForRenders (int timeoutMs = 20000);
        // `length` samples of output with one note-on of `note` at sample 0.
        juce::AudioBuffer<float> play (int note, int length);

        std::shared_ptr<lorvex::PlaybackSnapshot> snapshot() const { return processor->getPlaybackSnapshot(); }
        std::vector<juce::int32> variantKeys() const;

        std::unique_ptr<LorvexProcessor> processor = std::make_unique<LorvexProcessor>();
        TempoPlayHead playHead;
    };

    using testsupport::soundingLength;
    // Frequency of channel 0 over the middle half of the sounding part.
    double soundingFrequency (const juce::AudioBuffer<float>& b);
    double centsBetween (double hz, double reference);
}
