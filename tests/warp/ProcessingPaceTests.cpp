// The pace a host sends blocks at, told apart from real time by block sizes and arrival
// times alone.

#include "engine/ProcessingPace.h"
#include <gtest/gtest.h>

using lorvex::ProcessingPace;

namespace
{
    // Feeds blocks of `blockSeconds` of audio that arrive `speed` times faster than real
    // time, and returns the seconds of audio after which the pace first counted as fast
    // (-1 when it never did).
    struct Feed
    {
        ProcessingPace pace;
        double now = 100.0, audio = 0.0;

        double run (double seconds, double blockSeconds, double speed)
        {
            double firstFast = -1.0;
            for (const auto end = audio + seconds; audio < end;)
            {
                if (pace.blockArrived (blockSeconds, now) && firstFast < 0.0)
                    firstFast = audio;
                audio += blockSeconds;
                now += blockSeconds / speed;
            }
            return firstFast;
        }

        void burst (int blocks, double blockSeconds)
        {
            for (int i = 0; i < blocks; ++i, audio += blockSeconds)
                pace.blockArrived (blockSeconds, now);
        }
    };

    constexpr double block512 = 512.0 / 48000.0;
}

TEST (ProcessingPace, FastOnlyWhenSustainedlyMoreThanTwiceRealTimeOverASecondOfAudio)
{
    struct Row { double speed; double blockSeconds; bool fast; };
    for (const auto& row : { Row { 1.0, block512, false }, Row { 1.9, block512, false }, Row { 2.5, block512, true },
                             Row { 30.0, block512, true }, Row { 30.0, 64.0 / 48000.0, true },
                             Row { 30.0, 8192.0 / 48000.0, true }, Row { 1.0, 8192.0 / 48000.0, false } })
    {
        Feed feed;
        const auto firstFast = feed.run (5.0, row.blockSeconds, row.speed);
        EXPECT_EQ (firstFast >= 0.0, row.fast) << row.speed << "x in blocks of " << row.blockSeconds << " s";
        if (row.fast)
        {
            // Never before a whole second of audio was measured, and soon after it.
            EXPECT_GE (firstFast, 1.0) << row.speed;
            EXPECT_LE (firstFast, 1.0 + ProcessingPace::bucketSeconds + 2.0 * row.blockSeconds) << row.speed;
        }
    }
}

TEST (ProcessingPace, AStartUpBurstThenRealTimeNeverCounts)
{
    for (int burstBlocks : { 10, 40 })
    {
        Feed feed;
        feed.burst (burstBlocks, block512);
        EXPECT_LT (feed.run (10.0, block512, 1.0), 0.0) << burstBlocks << " blocks back to back";
    }
}

TEST (ProcessingPace, LeavesAtTheFirstBlocksAtRealTimePaceAndMeasuresAfresh)
{
    Feed feed;
    ASSERT_GE (feed.run (2.0, block512, 30.0), 0.0);
    ASSERT_TRUE (feed.pace.isFast());

    // Real-time blocks again: within one bucket of audio (and the block that closes it).
    const auto start = feed.audio;
    while (feed.pace.isFast() && feed.audio < start + 1.0)
        feed.run (block512, block512, 1.0);
    EXPECT_FALSE (feed.pace.isFast());
    EXPECT_LE (feed.audio - start, ProcessingPace::bucketSeconds + 2.0 * block512);

    // The fast second before does not count again: fast needs a new second of fast blocks.
    const auto again = feed.audio;
    EXPECT_GE (feed.run (3.0, block512, 30.0), again + 1.0);

    // A pause in the host's processing ends it too.
    ASSERT_TRUE (feed.pace.isFast());
    feed.now += 5.0;
    feed.run (0.2, block512, 30.0);
    EXPECT_FALSE (feed.pace.isFast());
}

TEST (ProcessingPace, ResetForgetsTheMeasuredBlocks)
{
    Feed feed;
    feed.run (2.0, block512, 30.0);
    ASSERT_TRUE (feed.pace.isFast());
    feed.pace.reset();
    EXPECT_FALSE (feed.pace.isFast());
    EXPECT_LT (feed.run (0.9, block512, 30.0), 0.0) << "a second of audio is measured anew";
}
