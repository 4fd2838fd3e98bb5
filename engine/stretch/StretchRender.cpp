#include "StretchRender.h"

#include "TimeStretcher.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace lorvex
{
namespace
{
    constexpr double tonalityLimitHz = 8000.0;
    constexpr double marginSeconds = 0.25;
    constexpr int shortestStretchedRegion = 15;

    std::vector<const float*> readPointers (const juce::AudioBuffer<float>& b)
    {
        std::vector<const float*> p ((size_t) b.getNumChannels());
        for (int c = 0; c < b.getNumChannels(); ++c)
            p[(size_t) c] = b.getReadPointer (c);
        return p;
    }

    std::vector<float*> writePointers (juce::AudioBuffer<float>& b)
    {
        std::vector<float*> p ((size_t) b.getNumChannels());
        for (int c = 0; c < b.getNumChannels(); ++c)
            p[(size_t) c] = b.getWritePointer (c);
        return p;
    }

    // The region with `margin` samples of its own other end on each side, so that the
    // stretcher sees the loop's start and end in the context they loop into.
    // Non-finite samples would spread through every block they touch: they become 0.
    juce::AudioBuffer<float> extendWithWrapAround (const juce::AudioBuffer<float>& region, int margin)
    {
        const int n = region.getNumSamples();
        juce::AudioBuffer<float> extended (region.getNumChannels(), n + 2 * margin);
        for (int c = 0; c < region.getNumChannels(); ++c)
        {
            const float* src = region.getReadPointer (c);
            float* dst = extended.getWritePointer (c);
            std::copy (src + n - margin, src + n, dst);
            std::copy (src, src + n, dst + margin);
            std::copy (src, src + margin, dst + margin + n);
            for (int i = 0; i < extended.getNumSamples(); ++i)
                if (! std::isfinite (dst[i]))
                    dst[i] = 0.0f;
        }
        return extended;
    }
}

const char* toString (StretchRenderPath path) noexcept
{
    switch (path)
    {
        case StretchRenderPath::copied:    return "copied";
        case StretchRenderPath::stretched: return "stretched";
        case StretchRenderPath::resampled: return "resampled";
        case StretchRenderPath::cancelled: return "cancelled";
        case StretchRenderPath::failed:    break;
    }
    return "failed";
}

std::shared_ptr<juce::AudioBuffer<float>> resampleNearest (const juce::AudioBuffer<float>& region, double ratio, int outLength)
{
    const int channels = region.getNumChannels();
    const int n = region.getNumSamples();
    auto result = std::make_shared<juce::AudioBuffer<float>> (channels, std::max (outLength, 1));
    result->clear();
    if (n == 0)
        return result;
    for (int c = 0; c < channels; ++c)
    {
        const float* src = region.getReadPointer (c);
        float* dst = result->getWritePointer (c);
        for (int i = 0; i < outLength; ++i)
            dst[i] = src[(int) std::min<double> (std::trunc ((double) i / ratio), (double) (n - 1))];
    }
    return result;
}

StretchRenderResult renderStretchedRegion (const juce::AudioBuffer<float>& region, double ratio, int pitchCents,
                                           double sampleRate, const std::function<bool()>& shouldStop)
{
    try
    {
        const int channels = region.getNumChannels();
        const int n = region.getNumSamples();
        if (! std::isfinite (ratio) || ratio <= 0.0)
            return { nullptr, StretchRenderPath::failed };
        const double scaledLength = std::round ((double) n * ratio);
        if (scaledLength > (double) INT_MAX)
            return { nullptr, StretchRenderPath::failed };
        const auto outLength = (int) scaledLength;

        if (n <= shortestStretchedRegion || channels == 0 || (std::abs (ratio - 1.0) < 1e-6 && pitchCents == 0))
            return { std::make_shared<juce::AudioBuffer<float>> (region), StretchRenderPath::copied };

        const bool rateUsable = std::isfinite (sampleRate) && sampleRate > 0.0;
        const int margin = rateUsable ? (int) std::min<double> (n / 2, std::trunc (sampleRate * marginSeconds)) : 0;
        const int64_t extendedIn = (int64_t) n + 2 * (int64_t) margin;
        const auto marginOut = (int64_t) std::round ((double) margin * ratio);
        const int64_t extendedOut = (int64_t) outLength + 2 * marginOut;
        if (extendedIn > INT_MAX || extendedOut > INT_MAX)
            return { nullptr, StretchRenderPath::failed };

        auto resampled = [&]
        {
            return StretchRenderResult { resampleNearest (region, ratio, outLength), StretchRenderPath::resampled };
        };

        TimeStretcher stretcher;
        if (! rateUsable || ! stretcher.setupForSampleRate (channels, (float) sampleRate)
            || ! stretcher.setTranspose ((float) pitchCents / 100.0f, (float) (tonalityLimitHz / sampleRate)))
            return resampled();

        // Seek length: the input the stretcher needs before its first output sample.
        // Positions are worked out in double so that they stay exact on long regions.
        const double rate = (double) extendedIn / (double) extendedOut;
        const auto seekLength = (int64_t) ((double) stretcher.outputLatency() * rate + (double) stretcher.inputLatency());
        if (extendedIn < seekLength)
            return resampled();

        const auto input = extendWithWrapAround (region, margin);
        juce::AudioBuffer<float> output (channels, (int) std::max<int64_t> (extendedOut, 1));
        output.clear();
        const auto in = readPointers (input);
        const auto out = writePointers (output);
        if (shouldStop)
            stretcher.setStopCheck (shouldStop);

        const auto seek = (int) seekLength;
        const auto mainOutput = (int) std::clamp<double> (std::trunc ((double) extendedOut - (double) seek / rate), 0.0, (double) extendedOut);
        stretcher.primeOutput (in.data(), 0, seek);
        stretcher.process (in.data(), seek, (int) extendedIn - seek, out.data(), 0, mainOutput);
        stretcher.drainOutput (out.data(), mainOutput, (int) extendedOut - mainOutput, (float) rate);
        if (stretcher.wasStopped())
            return { nullptr, StretchRenderPath::cancelled };

        // Keep the middle: the margins on both sides go.
        for (int c = 0; c < channels; ++c)
        {
            float* samples = output.getWritePointer (c);
            std::memmove (samples, samples + marginOut, sizeof (float) * (size_t) outLength);
        }
        output.setSize (channels, std::max (outLength, 1), true, true, true);
        if (outLength == 0)
            output.clear();
        return { std::make_shared<juce::AudioBuffer<float>> (std::move (output)), StretchRenderPath::stretched };
    }
    catch (const std::exception&)
    {
        return { nullptr, StretchRenderPath::failed };
    }
}
}
