#pragma once

#include "engine/LorvexProcessor.h"
#include "session/AudioLoading.h"
#include "support/TestSignals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>
#include <vector>

// The real processor behind the pad views, prepared for playback at 48 kHz, with helpers to
// give its session a sample cut into equal slices, to play blocks and to read the notes the
// pad grid queued in the keyboard state.
namespace padtest
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    struct Rig
    {
        Rig()
        {
            processor.setRateAndBufferSizeDetails (rate, blockSize);
            processor.prepareToPlay (rate, blockSize);
        }

        ~Rig() { processor.releaseResources(); }

        // Makes `audio` the loaded sample, the whole of it the loop region, cut into `slices`
        // equal slices; in "Vinyl" the playback data is published at once.
        void load (const juce::AudioBuffer<float>& audio, int slices, bool vinyl = true)
        {
            source = audio;
            auto& s = processor.session;
            const int n = audio.getNumSamples();
            s.adoptSample ({}, std::make_shared<juce::AudioBuffer<float>> (audio), rate, lorvex::mixToMono (audio, n));
            s.setLoopRegion (0, n);
            s.gridChop (slices);
            if (vinyl)
            {
                auto* mode = processor.parameters.getParameter ("mode");
                mode->setValueNotifyingHost (mode->convertTo0to1 (1.0f));
                processor.rebuild();
                ASSERT_NE (processor.getPlaybackSnapshot(), nullptr);
            }
            testsupport::pumpMessages();
        }

        // Plays `length` samples in blocks, with no host MIDI: only the queued pad notes.
        juce::AudioBuffer<float> render (int length)
        {
            const int channels = processor.getTotalNumOutputChannels();
            juce::AudioBuffer<float> out (channels, length), block (channels, blockSize);
            juce::MidiBuffer midi;
            for (int start = 0; start < length; start += blockSize)
            {
                const int n = juce::jmin (blockSize, length - start);
                block.setSize (channels, n, false, false, true);
                midi.clear();
                processor.processBlock (block, midi);
                for (int c = 0; c < channels; ++c)
                    out.copyFrom (c, start, block, c, 0, n);
            }
            return out;
        }

        // Takes the notes queued in the keyboard state since the last call (or block).
        std::vector<juce::MidiMessage> takeQueuedNotes()
        {
            juce::MidiBuffer queued;
            processor.keyboardState.processNextMidiBuffer (queued, 0, blockSize, true);
            std::vector<juce::MidiMessage> notes;
            for (const auto event : queued)
                notes.push_back (event.getMessage());
            return notes;
        }

        // The slice of pad `pad`, relative to the loop start (which is 0 here).
        lorvex::Chop chop (int pad) const
        {
            const auto chops = processor.session.getChops();
            EXPECT_LT (pad, (int) chops.size());
            return pad < (int) chops.size() ? chops[(size_t) pad] : lorvex::Chop {};
        }

        LorvexProcessor processor;
        juce::AudioBuffer<float> source;
    };

    // Records what a component asks to repaint, in place of painting a cached image. The
    // component must be visible; installing the log repaints it once.
    struct RepaintLog : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++whole; return true; }
        bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return true; }
        void releaseResources() override {}

        int whole = 0;
        std::vector<juce::Rectangle<int>> areas;
    };

    // A constant signal: no zero crossings, so a grid chop cuts it exactly.
    inline juce::AudioBuffer<float> makeLevel (int samples, float value = 0.25f)
    {
        juce::AudioBuffer<float> b (2, samples);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), value, samples);
        return b;
    }
}
