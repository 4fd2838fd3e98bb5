#pragma once

#include "engine/RenderJob.h"
#include <juce_events/juce_events.h>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>

namespace warptest
{
    // Watches render jobs on the worker: counts their blocks of work and, when asked to,
    // holds the render before block `holdAt` until the pool asks the job to stop, then
    // counts the blocks that still follow.
    class HoldingProbe : public lorvex::RenderJobProbe
    {
    public:
        explicit HoldingProbe (int holdAtBlock = 0) : holdAt (holdAtBlock) {}

        void beforeBlock (const lorvex::RenderJob&) override;
        void ended (const lorvex::RenderJob& job, lorvex::RenderOutcome outcome) override;

        // Hang guard only: a held render is reached in well under a second.
        bool waitUntilHeld (int timeoutMs = 10000) { return held.wait (timeoutMs); }
        // How the job of `key` ended; nothing while it has not run.
        std::optional<lorvex::RenderOutcome> outcomeOf (juce::int32 key) const;

        std::atomic<int> blocks { 0 };
        std::atomic<bool> stopSeen { false };       // the held block saw the pool's stop request
        std::atomic<int> blocksAfterStop { 0 };

    private:
        const int holdAt;
        juce::WaitableEvent held { true };
        mutable std::mutex lock;
        std::map<juce::int32, lorvex::RenderOutcome> outcomes;
    };
}
