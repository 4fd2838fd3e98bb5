/*
 * Runs one background render of a pitch key and hands its result back to the message thread. Each
 * job checks whether it is still wanted before it starts and before every block of work. A
 * cancelled or skipped job posts nothing, while a failed one posts a null buffer so that its key
 * leaves the pending set.
 */
#include "engine/RenderJob.h"
#include "engine/stretch/StretchRender.h"
#include <juce_events/juce_events.h>
#include <cmath>

namespace lorvex
{
std::optional<juce::int64> renderLengthFor (juce::int64 regionLength, double ratio) noexcept
{
    if (regionLength < 0 || ! std::isfinite (ratio) || ratio <= 0.0)
        return std::nullopt;

    const double length = std::round ((double) regionLength * ratio);
    // The negated comparison also refuses an infinite product that a huge finite ratio can give.
    if (! (length <= (double) maxRenderLength))
        return std::nullopt;
    return (juce::int64) length;
}

bool isRenderJobWanted (const RenderJob& job) noexcept
{
    if (job.alive.expired())
        return false;
    return job.latestGeneration == nullptr || job.latestGeneration->load() == job.generation;
}

std::optional<RenderResult> runRenderJob (const RenderJob& job, const std::function<bool()>& poolShouldStop)
{
    const auto moved = [&job]
    {
        if (job.progress != nullptr)
            job.progress->fetch_add (1);
    };

    // Moves the progress counter once more, so a waiting thread sees the end of every job.
    const auto end = [&job, &moved] (RenderOutcome outcome)
    {
        moved();
        if (job.probe != nullptr)
            job.probe->ended (job, outcome);
    };

    if (! isRenderJobWanted (job))
    {
        end (RenderOutcome::skipped);
        return std::nullopt;
    }

    RenderResult result { job.owner, job.generation, job.key, nullptr, job.alive };

    try
    {
        // With no region or a region too long to render, a failed result is still returned so that
        // the key stops pending.
        if (job.region == nullptr || ! renderLengthFor (job.region->getNumSamples(), job.ratio).has_value())
        {
            end (RenderOutcome::failed);
            return result;
        }

        const auto shouldStop = [&job, &poolShouldStop, &moved]
        {
            moved();
            if (job.probe != nullptr)
                job.probe->beforeBlock (job);
            return (poolShouldStop && poolShouldStop()) || ! isRenderJobWanted (job);
        };

        auto rendered = renderStretchedRegion (*job.region, job.ratio, job.key, job.sourceRate, shouldStop);
        if (rendered.path == StretchRenderPath::cancelled)
        {
            end (RenderOutcome::cancelled);
            return std::nullopt;
        }

        result.buffer = std::move (rendered.buffer);
    }
    catch (...)
    {
        // An exception from the render, allocation failures included, gives a failed result
        // instead of escaping.
        result.buffer = nullptr;
    }
    end (result.buffer != nullptr ? RenderOutcome::rendered : RenderOutcome::failed);
    return result;
}

void queueRenderJob (juce::ThreadPool& pool, RenderJob job, RenderResultHandler handler)
{
    pool.addJob ([job = std::move (job), handler = std::move (handler)]
    {
        try
        {
            const auto* current = juce::ThreadPoolJob::getCurrentThreadPoolJob();
            // A null current job is treated as never being asked to exit.
            auto result = runRenderJob (job, [current] { return current != nullptr && current->shouldExit(); });
            if (! result.has_value())
                return;

            juce::MessageManager::callAsync ([result = std::move (*result), handler]
            {
                // Locking the alive token skips results whose processor was destroyed after the
                // result was posted.
                if (const auto token = result.alive.lock())
                    handler (result);
            });
        }
        catch (...)
        {
            // Out of memory while posting: the key stays pending until the next generation.
        }
    });
}
}
