#include "RenderProbe.h"

namespace warptest
{
void HoldingProbe::beforeBlock (const lorvex::RenderJob&)
{
    const int block = ++blocks;
    if (stopSeen)
    {
        ++blocksAfterStop;
        return;
    }
    if (block != holdAt)
        return;

    held.signal();
    // Wait on the worker until the pool asks this job to stop (hang guard: 10 s).
    const auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    const auto giveUp = juce::Time::getMillisecondCounter() + 10000;
    while (job != nullptr && ! job->shouldExit())
    {
        if (juce::Time::getMillisecondCounter() > giveUp)
            return;
        juce::Thread::sleep (1);
    }
    stopSeen = job != nullptr;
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
