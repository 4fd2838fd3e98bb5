/*
 * Accumulates peak, RMS and counts of bad samples over any number of blocks. add folds in the
 * first numSamples values of every channel, result derives RMS from the running sum of squares,
 * and measure does both over one whole buffer.
 */
#include "LevelMeter.h"
#include <cmath>

namespace quondahost
{
    void LevelMeter::add (const juce::AudioBuffer<float>& audio, int numSamples)
    {
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            const auto* data = audio.getReadPointer (ch);

            for (int i = 0; i < numSamples; ++i)
            {
                // A NaN or infinite sample is only counted, which keeps peak and the sum of
                // squares finite.
                if (! std::isfinite (data[i]))
                {
                    ++level.nonFinite;
                    continue;
                }

                // A subnormal sample is counted and still takes part in peak and RMS.
                if (std::fpclassify (data[i]) == FP_SUBNORMAL)
                    ++level.subnormal;

                level.peak = juce::jmax (level.peak, std::abs (data[i]));
                // All channels share one sum and count: two channels of 512 samples add 1024 to
                // count.
                sumOfSquares += (double) data[i] * data[i];
                ++count;
            }
        }
    }

    Level LevelMeter::result() const
    {
        auto l = level;
        // With nothing counted, RMS is reported as 0 rather than divided by zero.
        l.rms = count > 0 ? std::sqrt (sumOfSquares / (double) count) : 0.0;
        return l;
    }

    Level measure (const juce::AudioBuffer<float>& audio)
    {
        LevelMeter meter;
        meter.add (audio, audio.getNumSamples());
        return meter.result();
    }
}
