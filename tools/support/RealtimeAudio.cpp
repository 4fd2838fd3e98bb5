#include "RealtimeAudio.h"
#include <chrono>

namespace quondahost
{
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
        const auto channels = juce::jmax (1, plugin.getTotalNumOutputChannels(), plugin.getTotalNumInputChannels());
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        const auto blockMs = 1000.0 * blockSize / sampleRate;
        auto due = juce::Time::getMillisecondCounterHiRes();

        for (juce::int64 pos = 0; ! stopping; pos += blockSize)
        {
            buffer.clear();
            midi.clear();

            if (midiSource)
                midiSource (pos, midi);

            plugin.processBlock (buffer, midi);

            if (sink)
                sink (buffer, pos);

            processed = pos + blockSize;
            due += blockMs;

            while (! stopping && juce::Time::getMillisecondCounterHiRes() < due)
                std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    }
}
