#pragma once

#include "engine/PlaybackSnapshot.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class LorvexProcessor;

namespace lorvex
{
    // The render generation as the worker sees it: the message thread stores each new one,
    // so that a job of an older generation can tell it is no longer wanted.
    using RenderGenerationCounter = std::atomic<juce::int32>;

    // Moved on by the worker before every block of work and at the end of every job, so
    // that a thread waiting for renders can tell a slow render from one that stands still.
    using RenderProgressCounter = std::atomic<juce::uint32>;

    // How a job ended on the worker.
    enum class RenderOutcome
    {
        rendered,   // a buffer was made and posted
        failed,     // a result without a buffer was posted
        cancelled,  // a stop request or a newer generation ended the render; nothing posted
        skipped     // no longer wanted when it started; nothing rendered or posted
    };

    struct RenderJob;

    // Watches jobs on the worker, where both calls run: beforeBlock ahead of the stop check
    // that comes before every block of work, ended once per job that ran. Tests count blocks
    // with it and hold a render at a chosen one.
    struct RenderJobProbe
    {
        virtual ~RenderJobProbe() = default;
        virtual void beforeBlock (const RenderJob&) {}
        virtual void ended (const RenderJob&, RenderOutcome) {}
    };

    // What a background render captures when it is queued. The worker reads only these
    // copies; `owner` is only carried back to the message thread.
    struct RenderJob
    {
        LorvexProcessor* owner = nullptr;
        juce::int32 generation = 0;             // render generation at queue time
        double ratio = 1.0;                     // output length per region length
        double sourceRate = 44100.0;            // the region's sample rate
        SharedAudioBuffer region;               // never written once made
        juce::int32 key = 0;                    // pitch key in cents
        std::weak_ptr<int> alive;               // the processor's alive token
        std::shared_ptr<const RenderGenerationCounter> latestGeneration;   // null: never stale
        std::shared_ptr<RenderProgressCounter> progress;                    // null: not counted
        std::shared_ptr<RenderJobProbe> probe;  // null in normal use
    };

    // What a finished render posts back. A null buffer means the render failed: the key
    // leaves the pending set without entering the render map.
    struct RenderResult
    {
        LorvexProcessor* owner = nullptr;
        juce::int32 generation = 0;
        juce::int32 key = 0;
        SharedAudioBuffer buffer;
        std::weak_ptr<int> alive;
    };

    // Longest render made, in frames per channel (about 23 minutes at 48 kHz). A longer one
    // would hold gigabytes; its key is not rendered and voices resample the region instead.
    constexpr juce::int64 maxRenderLength = juce::int64 { 1 } << 26;

    // round(n x ratio), halves away from zero, when the ratio is finite and positive and the
    // result lies within maxRenderLength; nothing otherwise.
    std::optional<juce::int64> renderLengthFor (juce::int64 regionLength, double ratio) noexcept;

    // The job is still worth running: its processor exists and no newer generation started.
    bool isRenderJobWanted (const RenderJob& job) noexcept;

    // Renders the job's key on the calling thread. Nothing comes back when the job is no
    // longer wanted, before or during the render (processor gone, newer generation), or when
    // `poolShouldStop` asks to stop; a render that fails gives a result with a null buffer.
    // The stop requests are polled before every block of work, so a render ends within one
    // block of one. Never throws.
    std::optional<RenderResult> runRenderJob (const RenderJob& job, const std::function<bool()>& poolShouldStop = {});

    // Message-thread handler of a result; called only while the alive token still exists.
    using RenderResultHandler = std::function<void (const RenderResult&)>;

    // Queues the job on `pool`. On the worker it runs `runRenderJob` with the pool's stop
    // request, then posts the result to the message thread, where `handler` sees it only if
    // the job's alive token can still be locked. Nothing thrown on the worker escapes it.
    void queueRenderJob (juce::ThreadPool& pool, RenderJob job, RenderResultHandler handler);
}
