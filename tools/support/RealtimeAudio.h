#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <functional>
#include <thread>

namespace quondasupport
{
    // The pace of a sound card: the block that ends `samples` samples after the start is
    // due when that much real time has passed. A host thread that processes a block and then
    // waits for it plays in real time.
    class RealtimePace
    {
    public:
        explicit RealtimePace (double sampleRate);

        // Starts counting from now.
        void restart();

        // Waits until `samples` samples' worth of real time has passed since the start, or
        // `stop` (when given) turns true.
        void waitUntilPlayed (juce::int64 samples, const std::atomic<bool>* stop = nullptr) const;

    private:
        const double sampleRate;
        double startMs = 0.0;
    };

    // A sound card's audio callback for a plug-in, hosted or made in this process: from
    // construction to destruction an audio thread of its own calls processBlock with blocks
    // of `blockSize` at the pace of real time, as a DAW's engine does while its windows come
    // and go. The plug-in is prepared first and released at the end.
    class RealtimeAudio
    {
    public:
        // Fills a block's MIDI (cleared before) for the block that starts at `position`
        // samples; called on the audio thread.
        using MidiSource = std::function<void (juce::int64 position, juce::MidiBuffer&)>;
        // Receives each processed block and its position; called on the audio thread.
        using Sink = std::function<void (const juce::AudioBuffer<float>&, juce::int64 position)>;

        RealtimeAudio (juce::AudioProcessor& plugin, double sampleRate, int blockSize,
                       MidiSource midi = {}, Sink sink = {});
        ~RealtimeAudio();

        // Samples processed so far.
        juce::int64 position() const noexcept { return processed.load(); }

    private:
        void run();

        juce::AudioProcessor& plugin;
        const double sampleRate;
        const int blockSize;
        const MidiSource midiSource;
        const Sink sink;
        std::atomic<bool> stopping { false };
        std::atomic<juce::int64> processed { 0 };
        std::thread thread;

        JUCE_DECLARE_NON_COPYABLE (RealtimeAudio)
    };
}
