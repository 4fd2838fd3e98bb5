#pragma once

#include <array>

namespace lorvex
{
    /** Tells from the blocks a host sends whether it processes sustainedly faster than real
        time, as a host does when it exports a song without saying so.

        Each block's arrival time closes the previous block: its audio length against the
        time that passed until the next block came. The pairs are summed in buckets of at
        least `bucketSeconds` of audio. The pace counts as fast once the newest buckets that
        hold at least `windowSeconds` of audio carry more than `fastRatio` times as much
        audio as time passed; it stops being fast at the first bucket of blocks that arrive
        no faster than `realtimeRatio` times real time, and the window then starts afresh.
        So a start-up burst of a few blocks is averaged with the second of real-time blocks
        around it and never counts.

        Audio thread only; no allocation, no lock. Times are seconds of a monotonic clock,
        with whatever time the plug-in spent waiting for its own work already taken out.
    */
    class ProcessingPace
    {
    public:
        static constexpr double windowSeconds = 1.0;
        static constexpr double bucketSeconds = 1.0 / 16.0;
        static constexpr double fastRatio = 2.0;
        static constexpr double realtimeRatio = 1.25;

        // A block of `blockSeconds` of audio arrives at `now`. Returns whether the pace is
        // fast from this block on.
        bool blockArrived (double blockSeconds, double now) noexcept;

        bool isFast() const noexcept { return fast; }

        // Forgets every block: the next one starts a new measurement (after a pause of the
        // host's processing, a new sample rate, or an explicit change of processing mode).
        void reset() noexcept;

    private:
        struct Bucket
        {
            double audio = 0.0;
            double elapsed = 0.0;
        };

        void closeBucket() noexcept;

        static constexpr int maxBuckets = 16;       // windowSeconds / bucketSeconds
        std::array<Bucket, maxBuckets> buckets {};
        int bucketCount = 0, newest = -1;
        Bucket open;
        bool started = false, fast = false;
        double lastArrival = 0.0, lastBlockSeconds = 0.0;
    };
}
