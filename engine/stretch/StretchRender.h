#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>

namespace lorvex
{
/** How a render produced its buffer. */
enum class StretchRenderPath
{
    copied,     // a plain copy of the region: ratio 1 and no transposition, or a region of 15 samples or fewer
    stretched,  // time-stretched and transposed by the TimeStretcher, with wrap-around margins
    resampled,  // nearest-sample copy, time-scaled but not transposed: the region is too short for
                // the stretcher, or the stretcher refused the sample rate, size or transposition
    cancelled,  // the stop check asked to stop; no buffer
    failed      // an unusable ratio or output length, or memory ran out; no buffer
};

struct StretchRenderResult
{
    std::shared_ptr<juce::AudioBuffer<float>> buffer; // null when cancelled or failed
    StretchRenderPath path = StretchRenderPath::failed;
};

/** Renders a loop region `ratio` times as long (output length / input length) and
    transposed by `pitchCents`, as the background render does for one pitch key.

    The output holds exactly round(n x ratio) samples (halves away from zero) per
    channel. The region is extended at both ends with a quarter of a second (at most
    half the region) taken from its other end, so that the loop's start and end are
    stretched with the loop's own other end as context; the margins are dropped again.
    Non-finite samples of the region are read as silence.

    Runs on the calling thread. `shouldStop`, when given, is polled before every block of
    work, whether the render is copying, stretching (every 30 ms of output) or draining, and
    once more at the end; the first true ends the render with `cancelled` and no further
    work. Never throws. */
StretchRenderResult renderStretchedRegion (const juce::AudioBuffer<float>& region, double ratio, int pitchCents,
                                           double sampleRate, const std::function<bool()>& shouldStop = {});

/** The nearest-sample copy: output sample i is region sample min(trunc(i / ratio), n - 1),
    for round(n x ratio) samples. Throws std::bad_alloc when memory runs out. */
std::shared_ptr<juce::AudioBuffer<float>> resampleNearest (const juce::AudioBuffer<float>& region, double ratio, int outLength);

const char* toString (StretchRenderPath path) noexcept;
}
