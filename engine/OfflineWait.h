#pragma once

#include <juce_core/juce_core.h>
#include <atomic>

namespace lorvex
{
    /** Lets the audio thread wait for work that other threads do for it, for as long as
        that work moves, and lets those threads wake it early or end its waits.

        A wait is bounded by progress, not by the clock alone: on a busy machine the work
        may take many times its usual time, and while it still moves waiting on is right.
        Only a stretch of `limit` in which the work did not move at all (a host that blocks
        the thread doing it, a render that hangs) ends a wait unfinished.

        The waiting thread holds no lock while it waits (only the event's own mutex, inside
        the event, for an instant) and nothing here allocates, so the message thread and
        the render thread never wait on the audio thread.
    */
    class OfflineWait
    {
    public:
        enum class Outcome
        {
            ready,          // the work was done
            timedOut,       // the work stood still for the whole limit
            ended           // endWaits or close was called meanwhile
        };

        // Seconds of a monotonic clock.
        using Clock = double (*)() noexcept;

        // Audio thread. Checks `ready` at once, after every wake-up and at least every
        // `recheckMs`, until it holds or waits are ended, or until `progress` (any value
        // that changes whenever the work moves) was seen the same for `limitSeconds` of
        // `clock`. A look that comes late, because the waiting thread itself got no time
        // (a machine too loaded to run it, a paused process), counts for no more than
        // `maxLookGapMs`: in such a gap the work's threads most likely got none either.
        template <typename Ready, typename Progress>
        Outcome waitUntil (Ready&& ready, Progress&& progress, double limitSeconds, Clock clock) noexcept
        {
            const auto epoch = endEpoch.load();
            auto seen = progress();
            auto lastLook = clock();
            double stoodStill = 0.0;

            for (;;)
            {
                if (ready())
                    return Outcome::ready;

                if (closed.load() || endEpoch.load() != epoch)
                    return Outcome::ended;

                const auto now = clock();
                const auto sinceLastLook = juce::jlimit (0.0, maxLookGapMs / 1000.0, now - lastLook);
                lastLook = now;

                if (const auto current = progress(); current != seen)
                {
                    seen = current;
                    stoodStill = 0.0;
                }
                else if ((stoodStill += sinceLastLook) >= limitSeconds)
                {
                    return Outcome::timedOut;
                }

                wake.wait (recheckMs);
            }
        }

        // Any thread: the work a wait may be waiting for has moved on; look again.
        void notify() noexcept                  { wake.signal(); }

        // Any thread: ends the wait in progress, if any; later waits wait again.
        void endWaits() noexcept                { ++endEpoch; wake.signal(); }

        // Any thread: ends the wait in progress and every later one at once (destruction).
        void close() noexcept                   { closed = true; wake.signal(); }
        bool isClosed() const noexcept          { return closed.load(); }

        static constexpr int recheckMs = 5;
        static constexpr int maxLookGapMs = 4 * recheckMs;

    private:
        juce::WaitableEvent wake;
        std::atomic<juce::uint32> endEpoch { 0 };
        std::atomic<bool> closed { false };
    };
}
