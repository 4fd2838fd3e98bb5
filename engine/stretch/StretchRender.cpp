#include "StretchRender.h"

#include "TimeStretcher.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace lorvex
{
namespace
{
    constexpr double tonalityLimitHz = 8000.0;
    constexpr double marginSeconds = 0.25;
    constexpr int shortestStretchedRegion = 15;

    // Copies and moves run this many frames at a time between two looks at the stop check,
    // less work than one stretcher block.
    constexpr int framesPerStopCheck = 8192;

    // Asks the caller's stop check before every block of work and keeps its first yes, so
    // that a stop request ends the render within one block wherever it is.
    class StopPoll
    {
    public:
        explicit StopPoll (const std::function<bool()>& stopCheck) : check (stopCheck) {}

        bool operator()()
        {
            if (! stopped && check)
                stopped = check();
            return stopped;
        }

    private:
        const std::function<bool()>& check;
        bool stopped = false;
    };

    // Runs fn (from, to) over [0, total) in spans of framesPerStopCheck, polling before each;
    // false when the poll asked to stop.
    template <typename Fn>
    bool inSpans (int total, StopPoll& poll, Fn&& fn)
    {
        for (int from = 0; from < total; from += framesPerStopCheck)
        {
            if (poll())
                return false;
            fn (from, std::min (total, from + framesPerStopCheck));
        }
        return ! poll();
    }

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

    // A copy of the region; null when stopped.
    std::shared_ptr<juce::AudioBuffer<float>> copyRegion (const juce::AudioBuffer<float>& region, StopPoll& poll)
    {
        if (poll())
            return nullptr;
        auto copy = std::make_shared<juce::AudioBuffer<float>> (region.getNumChannels(), region.getNumSamples());
        if (region.hasBeenCleared())
        {
            copy->clear();
            return copy;
        }
        const bool done = inSpans (region.getNumSamples(), poll, [&] (int from, int to)
        {
            for (int c = 0; c < region.getNumChannels(); ++c)
                copy->copyFrom (c, from, region, c, from, to - from);
        });
        return done ? copy : nullptr;
    }

    // The region with `margin` samples of its own other end on each side, so that the
    // stretcher sees the loop's start and end in the context they loop into.
    // Non-finite samples would spread through every block they touch: they become 0.
    // Empty when stopped.
    std::optional<juce::AudioBuffer<float>> extendWithWrapAround (const juce::AudioBuffer<float>& region, int margin, StopPoll& poll)
    {
        const int n = region.getNumSamples();
        juce::AudioBuffer<float> extended (region.getNumChannels(), n + 2 * margin);
        // Extended sample i is region sample (i - margin) mod n.
        const bool done = inSpans (extended.getNumSamples(), poll, [&] (int from, int to)
        {
            for (int c = 0; c < region.getNumChannels(); ++c)
            {
                const float* src = region.getReadPointer (c);
                float* dst = extended.getWritePointer (c);
                for (int i = from; i < to;)
                {
                    const int source = i < margin ? i - margin + n : (i - margin) % n;
                    const int run = std::min (to - i, n - source);
                    std::copy (src + source, src + source + run, dst + i);
                    i += run;
                }
                for (int i = from; i < to; ++i)
                    if (! std::isfinite (dst[i]))
                        dst[i] = 0.0f;
            }
        });
        if (! done)
            return std::nullopt;
        return extended;
    }

    // Shared by the public nearest-sample copy and the render's fallback; null when stopped.
    std::shared_ptr<juce::AudioBuffer<float>> resampleNearest (const juce::AudioBuffer<float>& region, double ratio,
                                                               int outLength, StopPoll& poll)
    {
        if (poll())
            return nullptr;
        const int channels = region.getNumChannels();
        const int n = region.getNumSamples();
        auto result = std::make_shared<juce::AudioBuffer<float>> (channels, std::max (outLength, 1));
        if (n == 0 || outLength <= 0)
        {
            result->clear();
            return result;
        }
        const bool done = inSpans (outLength, poll, [&] (int from, int to)
        {
            for (int c = 0; c < channels; ++c)
            {
                const float* src = region.getReadPointer (c);
                float* dst = result->getWritePointer (c);
                for (int i = from; i < to; ++i)
                    dst[i] = src[(int) std::min<double> (std::trunc ((double) i / ratio), (double) (n - 1))];
            }
        });
        return done ? result : nullptr;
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
    const std::function<bool()> never;
    StopPoll poll (never);
    return resampleNearest (region, ratio, outLength, poll);
}

StretchRenderResult renderStretchedRegion (const juce::AudioBuffer<float>& region, double ratio, int pitchCents,
                                           double sampleRate, const std::function<bool()>& shouldStop)
{
    try
    {
        StopPoll poll (shouldStop);
        // Every step below ends with a look at the stop check; a null buffer means it said stop.
        const auto finish = [] (std::shared_ptr<juce::AudioBuffer<float>> buffer, StretchRenderPath path)
        {
            if (buffer == nullptr)
                return StretchRenderResult { nullptr, StretchRenderPath::cancelled };
            return StretchRenderResult { std::move (buffer), path };
        };

        const int channels = region.getNumChannels();
        const int n = region.getNumSamples();
        if (! std::isfinite (ratio) || ratio <= 0.0)
            return { nullptr, StretchRenderPath::failed };
        const double scaledLength = std::round ((double) n * ratio);
        if (scaledLength > (double) INT_MAX)
            return { nullptr, StretchRenderPath::failed };
        const auto outLength = (int) scaledLength;

        if (n <= shortestStretchedRegion || channels == 0 || (std::abs (ratio - 1.0) < 1e-6 && pitchCents == 0))
            return finish (copyRegion (region, poll), StretchRenderPath::copied);

        const bool rateUsable = std::isfinite (sampleRate) && sampleRate > 0.0;
        const int margin = rateUsable ? (int) std::min<double> (n / 2, std::trunc (sampleRate * marginSeconds)) : 0;
        const int64_t extendedIn = (int64_t) n + 2 * (int64_t) margin;
        const auto marginOut = (int64_t) std::round ((double) margin * ratio);
        const int64_t extendedOut = (int64_t) outLength + 2 * marginOut;
        if (extendedIn > INT_MAX || extendedOut > INT_MAX)
            return { nullptr, StretchRenderPath::failed };

        auto resampled = [&]
        {
            return finish (resampleNearest (region, ratio, outLength, poll), StretchRenderPath::resampled);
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

        const auto input = extendWithWrapAround (region, margin, poll);
        if (! input.has_value())
            return { nullptr, StretchRenderPath::cancelled };
        // The stretcher writes every output sample, so the output is not cleared first; a
        // stopped render leaves it part-written and throws it away.
        juce::AudioBuffer<float> output (channels, (int) std::max<int64_t> (extendedOut, 1));
        const auto in = readPointers (*input);
        const auto out = writePointers (output);
        stretcher.setStopCheck ([&poll] { return poll(); });

        const auto seek = (int) seekLength;
        const auto mainOutput = (int) std::clamp<double> (std::trunc ((double) extendedOut - (double) seek / rate), 0.0, (double) extendedOut);
        stretcher.primeOutput (in.data(), 0, seek);
        stretcher.process (in.data(), seek, (int) extendedIn - seek, out.data(), 0, mainOutput);
        stretcher.drainOutput (out.data(), mainOutput, (int) extendedOut - mainOutput, (float) rate);
        if (stretcher.wasStopped())
            return { nullptr, StretchRenderPath::cancelled };

        // Keep the middle: the margins on both sides go. Each span moves down by marginOut
        // and reads only samples that no earlier span has overwritten.
        const bool moved = inSpans (outLength, poll, [&] (int from, int to)
        {
            for (int c = 0; c < channels; ++c)
            {
                float* samples = output.getWritePointer (c);
                std::memmove (samples + from, samples + from + marginOut, sizeof (float) * (size_t) (to - from));
            }
        });
        if (! moved)
            return { nullptr, StretchRenderPath::cancelled };
        output.setSize (channels, std::max (outLength, 1), true, true, true);
        if (outLength == 0)
            output.clear();
        return finish (std::make_shared<juce::AudioBuffer<float>> (std::move (output)), StretchRenderPath::stretched);
    }
    catch (const std::exception&)
    {
        return { nullptr, StretchRenderPath::failed };
    }
}
}
