#pragma once

#include "session/SampleSession.h"
#include "support/TestSignals.h"
#include <gtest/gtest.h>

namespace sessiontest
{
    // Puts a sample into the session the way loading does (buffer, rate, mono mix,
    // peaks), without the analysis, and fits the loop region.
    inline void giveSample (lorvex::SampleSession& s, const juce::AudioBuffer<float>& audio, double rate)
    {
        s.buffer = std::make_shared<juce::AudioBuffer<float>> (audio);
        s.sampleRate = rate;
        const int n = audio.getNumSamples();
        s.mono.assign ((size_t) n, 0.0f);
        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = 0; i < n; ++i)
                s.mono[(size_t) i] += audio.getSample (c, i) / (float) audio.getNumChannels();
        s.rebuildPeaks();
        s.fitLoopToBars();
    }

    // A sine with zero crossings every half period, so snapping always finds one nearby.
    inline void giveSine (lorvex::SampleSession& s, int samples, double rate = 48000.0, double hz = 1000.0)
    {
        giveSample (s, testsupport::makeSine (2, samples, rate, hz), rate);
    }

    // Silence has no sign changes: snapping leaves every position where it is.
    inline void giveSilence (lorvex::SampleSession& s, int samples, double rate = 48000.0)
    {
        giveSample (s, testsupport::makeSilence (1, samples), rate);
    }

    struct SessionTest : ::testing::Test
    {
        lorvex::SampleSession session;
        testsupport::ChangeCounter changes { session };

        void SetUp() override { changes.take(); }
    };
}
