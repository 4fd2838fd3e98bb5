#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <vector>

namespace testsupport
{
    // The loudest sample of each block an audio thread played, by block index: written on
    // the audio thread, read on the test's, without locks or allocation while it plays.
    class BlockPeaks
    {
    public:
        BlockPeaks (double seconds, double sampleRate, int blockSizeIn)
            : blockSize (blockSizeIn), peaks ((size_t) (seconds * sampleRate / blockSizeIn))
        {
        }

        // The block at `position` samples; blocks past the end are not kept.
        void record (const juce::AudioBuffer<float>& b, juce::int64 position)
        {
            const auto k = (size_t) (position / blockSize);
            if (k < peaks.size())
                peaks[k].store (b.getMagnitude (0, b.getNumSamples()));
        }

        // The loudest of the blocks that start in [from, to).
        float loudestBetween (juce::int64 from, juce::int64 to) const
        {
            float loudest = 0.0f;
            for (auto k = (size_t) ((from + blockSize - 1) / blockSize); k < peaks.size() && (juce::int64) k * blockSize < to; ++k)
                loudest = juce::jmax (loudest, peaks[k].load());
            return loudest;
        }

    private:
        int blockSize;
        std::vector<std::atomic<float>> peaks;
    };
}
