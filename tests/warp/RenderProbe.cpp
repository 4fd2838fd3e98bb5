/*
 * Implements the probe's hooks: beforeBlock counts blocks on the worker and, at block holdAt,
 * parks the worker until the pool signals the job to stop; ended records each outcome under a lock
 * for the test thread.
 */
#include "RenderProbe.h"

namespace warptest
{
void HoldingProbe::beforeBlock (const lorvex::RenderJob&)
{
    // Counting starts at 1, so the default holdAt of 0 never holds.
    const int block = ++blocks;
    if (stopSeen)
    {
        ++blocksAfterStop;
        return;
    }
    if (block != holdAt)
        return;

    // Wait on the worker until the pool asks this job to stop (hang guard: 10 s).
    struct StopRequest : juce::Thread::Listener
    {
        void exitSignalSent() override { sent.signal(); }
        juce::WaitableEvent sent;
    };
    auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    if (job == nullptr)
        return;
    StopRequest request;
    job->addListener (&request);
    held.signal();
    // Checking shouldExit after the listener is attached catches a stop sent before it; a timeout
    // leaves stopSeen false.
    stopSeen = job->shouldExit() || request.sent.wait (10000);
    job->removeListener (&request);
}

void HoldingProbe::ended (const lorvex::RenderJob& job, lorvex::RenderOutcome outcome)
{
    const std::scoped_lock guard (lock);
    outcomes[job.key] = outcome;
}

std::optional<lorvex::RenderOutcome> HoldingProbe::outcomeOf (juce::int32 key) const
{
    const std::scoped_lock guard (lock);
    const auto found = outcomes.find (key);
    if (found == outcomes.end())
        return std::nullopt;
    return found->second;
}
}
