#pragma once

#include <juce_core/juce_core.h>
#include <atomic>
#include <cmath>

namespace lorvex
{
    /** Lets the audio thread wait, within a limit, for work that other threads do for it,
        and lets those threads wake it early or end its waits.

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
            timedOut,       // the limit passed first
            ended           // endWaits or close was called meanwhile
        };

        // Audio thread. Checks `ready` at once, after every wake-up and at least every
        // `recheckMs`, until it holds, `limitMs` have passed, or waits are ended.
        template <typename Ready>
        Outcome waitUntil (Ready&& ready, int limitMs) noexcept
        {
            const auto epoch = endEpoch.load();
            const auto deadline = juce::Time::getMillisecondCounterHiRes() + (double) juce::jmax (0, limitMs);

            for (;;)
            {
                if (ready())
                    return Outcome::ready;

                if (closed.load() || endEpoch.load() != epoch)
                    return Outcome::ended;

                const auto left = deadline - juce::Time::getMillisecondCounterHiRes();
                if (left <= 0.0)
                    return Outcome::timedOut;

                wake.wait (juce::jlimit (1, recheckMs, (int) std::ceil (left)));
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

    private:
        juce::WaitableEvent wake;
        std::atomic<juce::uint32> endEpoch { 0 };
        std::atomic<bool> closed { false };
    };
}
