#include "engine/ProcessingPace.h"
#include <algorithm>
#include <cmath>

namespace lorvex
{
bool ProcessingPace::blockArrived (double blockSeconds, double now) noexcept
{
    if (! std::isfinite (blockSeconds) || ! std::isfinite (now) || blockSeconds < 0.0)
        return fast;

    if (started)
    {
        // A clock that steps back (or the wait taken out of it overshooting) counts as no time.
        const auto elapsed = std::max (0.0, now - lastArrival);

        // While fast, the first block at real-time pace starts the bucket that may end it,
        // so that the fast blocks before it do not hold the decision back.
        if (fast && lastBlockSeconds <= realtimeRatio * elapsed && open.audio > realtimeRatio * open.elapsed)
            open = {};

        open.audio += lastBlockSeconds;
        open.elapsed += elapsed;

        if (open.audio >= bucketSeconds)
            closeBucket();
    }

    started = true;
    lastArrival = now;
    lastBlockSeconds = blockSeconds;
    return fast;
}

void ProcessingPace::closeBucket() noexcept
{
    const auto bucket = open;
    open = {};

    if (fast)
    {
        // Back at the pace of a sound card: real time from this block on, and a new window.
        if (bucket.audio <= realtimeRatio * bucket.elapsed)
        {
            fast = false;
            bucketCount = 0;
            newest = -1;
        }
        return;
    }

    newest = (newest + 1) % maxBuckets;
    buckets[(size_t) newest] = bucket;
    bucketCount = std::min (bucketCount + 1, maxBuckets);

    // The newest buckets that hold a window's worth of audio.
    Bucket window;
    for (int i = 0; i < bucketCount && window.audio < windowSeconds; ++i)
    {
        const auto& b = buckets[(size_t) ((newest - i + maxBuckets) % maxBuckets)];
        window.audio += b.audio;
        window.elapsed += b.elapsed;
    }

    if (window.audio >= windowSeconds && window.audio > fastRatio * window.elapsed)
        fast = true;
}

void ProcessingPace::reset() noexcept
{
    *this = ProcessingPace();
}
}
