#pragma once

#include "engine/PlaybackSnapshot.h"
#include "engine/RenderSettings.h"
#include "engine/Voice.h"
#include <array>
#include <atomic>

namespace lorvex
{
    // The instrument's 17 voices: 0..15 play pads, 16 is the waveform preview. Everything
    // but startPreview / stopPreview (message thread) and prepare (while the host is not
    // processing) runs on the audio thread and never allocates, locks or frees.
    class VoiceEngine
    {
    public:
        static constexpr int numPadVoices = 16;
        static constexpr int numVoices = numPadVoices + 1;
        static constexpr int previewVoiceIndex = numPadVoices;

        VoiceEngine();

        void prepare (double newSampleRate);
        void reset() noexcept;

        // Message thread: asks the audio thread to start (or stop) the preview voice on a
        // range of the region, in region-relative samples.
        void startPreview (juce::int64 start, juce::int64 end) noexcept;
        void stopPreview() noexcept;

        // Audio thread, once per block: takes a pending preview request and serves it with
        // the block's snapshot. A start taken while there is no snapshot is dropped; a stop
        // is served with or without one.
        void servePreviewRequest (const PlaybackSnapshot* snapshot, const RenderSettings& settings) noexcept;

        void noteOn (juce::int32 pad, juce::int32 note, float velocity,
                     const PlaybackSnapshot& snapshot, const RenderSettings& settings) noexcept;
        void noteOff (juce::int32 note) noexcept;
        // All sound off / all notes off: every voice, the preview included, fades out in 4 ms.
        void fadeOutAll (double rate) noexcept;

        void startVoice (Voice& voice, juce::int32 pad, const PadSettings& settings,
                         juce::int64 rangeStart, juce::int64 rangeEnd, float velocity,
                         const PlaybackSnapshot& snapshot, const RenderSettings& renderSettings) noexcept;
        Voice& findFreeVoice() noexcept;

        // Adds one voice into output samples [first, first + count).
        void renderVoice (Voice& voice, juce::AudioBuffer<float>& output, int first, int count) noexcept;
        // Adds every active voice into output samples [first, first + count).
        void renderActiveVoices (juce::AudioBuffer<float>& output, int first, int count) noexcept;

        // Publishes the play positions and pad activity for the editor (relaxed stores).
        void publishState() noexcept;

        // The settings the preview voice plays with: one shot, 2 ms attack, 25 ms release.
        static PadSettings previewPadSettings() noexcept;
        static constexpr float previewVelocity = 0.85f;

        std::array<std::atomic<double>, numVoices> voicePositions;  // region-relative, -1 idle
        std::array<std::atomic<float>, maxPads> padLevels;          // 1 while a voice plays the pad
        std::array<Voice, numVoices> voices;
        double sampleRate = 44100.0;
        juce::uint64 startCounter = 0;
        std::atomic<int> previewRequest { 0 };      // 0 none, 1 start, 2 stop
        std::atomic<juce::int64> previewStart { 0 };
        std::atomic<juce::int64> previewEnd { 0 };

    private:
        template <bool reversed, bool looped>
        void renderSamples (Voice& voice, juce::AudioBuffer<float>& output, int first, int count) noexcept;

        JUCE_DECLARE_NON_COPYABLE (VoiceEngine)
    };
}
