/*
 * Runs a plug-in from its own thread at real-time pace: the constructor prepares the plug-in and
 * then starts run, which per block clears the buffer and MIDI, fills MIDI from the source, calls
 * processBlock, hands the result to the sink, records the position and sleeps until the block's
 * real-time end. The destructor sets stopping and joins before releasing, so releaseResources
 * never overlaps processBlock.
 */
#include "tools/support/RealtimeAudio.h"
#include <chrono>

namespace quondasupport
{
    RealtimePace::RealtimePace (double rate) : sampleRate (rate) { restart(); }

    void RealtimePace::restart() { startMs = juce::Time::getMillisecondCounterHiRes(); }

    void RealtimePace::waitUntilPlayed (juce::int64 samples, const std::atomic<bool>* stop) const
    {
        // Example: 44100 samples at 44100 Hz are due 1000 ms after startMs.
        const auto due = startMs + (double) samples * 1000.0 / sampleRate;

        while ((stop == nullptr || ! stop->load()) && juce::Time::getMillisecondCounterHiRes() < due)
            std::this_thread::sleep_for (std::chrono::microseconds (500));
    }

    RealtimeAudio::RealtimeAudio (juce::AudioProcessor& p, double rate, int block, MidiSource midi, Sink sinkIn)
        : plugin (p), sampleRate (rate), blockSize (block), midiSource (std::move (midi)), sink (std::move (sinkIn))
    {
        plugin.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    RealtimeAudio::~RealtimeAudio()
    {
        stopping = true;
        thread.join();
        plugin.releaseResources();
    }

    void RealtimeAudio::run()
    {
        // At least one channel, sized for the larger of input and output counts, since
        // processBlock works in place.
        const auto channels = juce::jmax (1, plugin.getTotalNumOutputChannels(), plugin.getTotalNumInputChannels());
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        const RealtimePace pace (sampleRate);

        for (juce::int64 pos = 0; ! stopping; pos += blockSize)
        {
            buffer.clear();
            midi.clear();

            if (midiSource)
                midiSource (pos, midi);

            plugin.processBlock (buffer, midi);

            if (sink)
                sink (buffer, pos);

            // Set before the wait, so position() counts a block as soon as it is processed, ahead
            // of real time.
            processed = pos + blockSize;
            pace.waitUntilPlayed (pos + blockSize, &stopping);
        }
    }
}
