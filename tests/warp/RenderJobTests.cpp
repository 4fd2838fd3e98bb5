/*
 * Tests the render job function on its own and through the pool that queues it. A fixture builds
 * each job and stamps it with the current value of a shared generation counter, a shared token, a
 * ratio and a key. The tests call runRenderJob directly, passing an optional poll callback that
 * counts polls, asks for a stop or throws, or they queue jobs on a one-thread pool that hands
 * results to a handler on the message thread. A HoldingProbe attached to a job counts its blocks
 * of work and records how each key ended, so the tests can tell skipped, cancelled and
 * never-started renders apart.
 */
#include "engine/RenderJob.h"
#include "RenderProbe.h"
#include "support/TestSignals.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace testsupport;

namespace
{
    // Source rate of every generated region, so render lengths below are counted at it: 1 s is
    // 48000 samples.
    constexpr double rate = 48000.0;

    // Holds what every job shares: the token whose reset orphans jobs, and the generation counter,
    // which starts at 5 and makes older jobs stale once a newer value is stored.
    struct JobFixture
    {
        std::shared_ptr<int> token = std::make_shared<int> (0);
        std::shared_ptr<lorvex::RenderGenerationCounter> generation = std::make_shared<lorvex::RenderGenerationCounter> (5);

        lorvex::RenderJob make (lorvex::SharedAudioBuffer region, double ratio, int key) const
        {
            lorvex::RenderJob job;
            // Read when the job is made, not when it runs, so storing a new value afterwards makes
            // this job stale.
            job.generation = generation->load();
            job.ratio = ratio;
            job.sourceRate = rate;
            job.region = std::move (region);
            job.key = key;
            job.alive = token;
            job.latestGeneration = generation;
            return job;
        }
    };

    // The sample count truncates seconds times rate, e.g. 0.3 s gives 14400 samples per channel.
    lorvex::SharedAudioBuffer sineRegion (double seconds, double hz = 440.0, int channels = 2)
    {
        return std::make_shared<juce::AudioBuffer<float>> (makeSine (channels, (int) (seconds * rate), rate, hz));
    }
}

TEST (WarpRenderJob, RatioOneAtKeyZeroIsAnExactCopy)
{
    JobFixture f;
    const auto region = sineRegion (0.5);
    const auto result = runRenderJob (f.make (region, 1.0, 0));
    ASSERT_TRUE (result.has_value());
    ASSERT_NE (result->buffer, nullptr);
    // A separate buffer with equal contents: the render must not hand back the region itself.
    EXPECT_NE (result->buffer, region);
    EXPECT_EQ (result->key, 0);
    EXPECT_EQ (result->generation, 5);
    ASSERT_EQ (result->buffer->getNumSamples(), region->getNumSamples());
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (result->buffer->getReadPointer (c), region->getReadPointer (c),
                                sizeof (float) * (size_t) region->getNumSamples()), 0);
}

TEST (WarpRenderJob, StretchedAndTransposedRenderHasTheRightLengthAndPitch)
{
    JobFixture f;
    const auto result = runRenderJob (f.make (sineRegion (1.0), 0.5, 700));
    ASSERT_TRUE (result.has_value() && result->buffer != nullptr);
    // Ratio 0.5 halves the 48000-sample region to 24000, and key 700 is seven semitones up, so the
    // pitch must be within 5 cents of 440 Hz times 2^(7/12).
    EXPECT_EQ (result->buffer->getNumSamples(), 24000);
    const auto hz = zeroCrossingFrequency (*result->buffer, rate, 4000, 16000);
    EXPECT_NEAR (1200.0 * std::log2 (hz / (440.0 * std::exp2 (7.0 / 12.0))), 0.0, 5.0) << hz;
}

TEST (WarpRenderJob, StaleOrOrphanedJobsAreSkippedWhenTheyStart)
{
    JobFixture f;
    int polls = 0;
    const auto countPolls = [&polls] { ++polls; return false; };

    auto probe = std::make_shared<warptest::HoldingProbe>();
    auto stale = f.make (sineRegion (1.0), 0.5, 100);
    stale.probe = probe;
    // The job was stamped 5; moving the counter to 6 before it runs makes it stale.
    f.generation->store (6);
    EXPECT_FALSE (runRenderJob (stale, countPolls).has_value());
    EXPECT_EQ (probe->outcomeOf (100), lorvex::RenderOutcome::skipped);

    // Made after the store, so this job carries generation 6 and only the dropped token makes it
    // stale.
    auto orphan = f.make (sineRegion (1.0), 0.5, 200);
    orphan.probe = probe;
    f.token.reset();
    EXPECT_FALSE (runRenderJob (orphan, countPolls).has_value());
    EXPECT_EQ (probe->outcomeOf (200), lorvex::RenderOutcome::skipped);
    EXPECT_EQ (polls, 0) << "a skipped job must not start the stretcher";
    EXPECT_EQ (probe->blocks, 0);
}

TEST (WarpRenderJob, RunningRenderStopsOnThePoolRequestAndOnANewGeneration)
{
    JobFixture f;
    auto probe = std::make_shared<warptest::HoldingProbe>();
    auto job = f.make (sineRegion (2.0), 0.8, 300);
    job.probe = probe;
    int polls = 0;
    // The callback answers true on its fourth call, which asks the render to stop there.
    EXPECT_FALSE (runRenderJob (job, [&polls] { return ++polls > 3; }).has_value());
    EXPECT_EQ (polls, 4);
    EXPECT_EQ (probe->blocks, 4) << "every poll comes before a block, and none follows the stop";
    EXPECT_EQ (probe->outcomeOf (300), lorvex::RenderOutcome::cancelled);

    // A newer generation stops it at the very poll that sees it.
    polls = 0;
    auto generation = f.generation;
    // Stores a newer generation during the third poll, while the callback itself never asks for a
    // stop; the job has to notice the generation on its own and end with polls at 3.
    EXPECT_FALSE (runRenderJob (f.make (sineRegion (2.0), 0.8, 300), [&polls, generation]
    {
        if (++polls == 3)
            generation->store (9);
        return false;
    }).has_value());
    EXPECT_EQ (polls, 3);
}

TEST (WarpRenderJob, UnusableRatiosAndOverlongRendersFailWithoutABuffer)
{
    JobFixture f;
    const auto region = sineRegion (0.1);
    // Zero, negative, NaN and a huge ratio each give a result that keeps the key but has no
    // buffer: a failure rather than a skip.
    for (double ratio : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 1.0e9 })
    {
        const auto result = runRenderJob (f.make (region, ratio, 100));
        ASSERT_TRUE (result.has_value()) << ratio;
        EXPECT_EQ (result->buffer, nullptr) << ratio;
        EXPECT_EQ (result->key, 100);
    }

    auto noRegion = f.make (nullptr, 1.0, 0);
    const auto result = runRenderJob (noRegion);
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->buffer, nullptr);

    EXPECT_EQ (lorvex::renderLengthFor (1000, 1.5), 1500);
    EXPECT_EQ (lorvex::renderLengthFor (3, 0.5), 2);   // 1.5 rounds away from zero
    EXPECT_EQ (lorvex::renderLengthFor (lorvex::maxRenderLength, 1.0), lorvex::maxRenderLength);
    // Just above the limit there is no length at all, so no render can be sized past
    // maxRenderLength.
    EXPECT_FALSE (lorvex::renderLengthFor (lorvex::maxRenderLength, 1.001).has_value());
    EXPECT_FALSE (lorvex::renderLengthFor (28'800'000, 300.0).has_value());   // 10 minutes slowed 300 times
}

TEST (WarpRenderJob, AnExceptionInsideTheRenderBecomesAFailedResult)
{
    JobFixture f;
    std::optional<lorvex::RenderResult> result;
    // The poll callback throws a non-standard type here and an allocation failure below; neither
    // may escape runRenderJob.
    EXPECT_NO_THROW (result = runRenderJob (f.make (sineRegion (1.0), 0.7, 100), [] () -> bool { throw 42; }));
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->buffer, nullptr);

    EXPECT_NO_THROW (result = runRenderJob (f.make (sineRegion (1.0), 0.7, 100), [] () -> bool { throw std::bad_alloc(); }));
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (result->buffer, nullptr);
}

//==============================================================================
TEST (WarpRenderPool, ResultsArePostedToTheMessageThreadInQueueOrder)
{
    JobFixture f;
    // One worker runs the jobs one after another, so the handler should see them in the order they
    // were queued.
    juce::ThreadPool pool (1);
    std::vector<juce::int32> keys;
    bool onMessageThread = true;
    const auto handler = [&] (const lorvex::RenderResult& r)
    {
        // Stays true only if every delivery happened on the message thread.
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        ASSERT_NE (r.buffer, nullptr);
        keys.push_back (r.key);
    };

    const auto region = sineRegion (0.3);
    for (int key : { 0, 100, 200, 300 })
        lorvex::queueRenderJob (pool, f.make (region, 1.25, key), handler);

    // Results arrive only as messages, so the loop is pumped until all four are handled, giving up
    // after 20 s.
    ASSERT_TRUE (pumpUntil ([&] { return keys.size() == 4; }, 20000));
    EXPECT_EQ (keys, (std::vector<juce::int32> { 0, 100, 200, 300 }));
    EXPECT_TRUE (onMessageThread);
}

TEST (WarpRenderPool, AResultPostedBeforeTheTokenWentIsIgnored)
{
    JobFixture f;
    juce::ThreadPool pool (1);
    int handled = 0;
    lorvex::queueRenderJob (pool, f.make (sineRegion (0.1), 1.0, 0), [&] (const lorvex::RenderResult&) { ++handled; });

    // Wait for the job to finish without delivering its message, then drop the token.
    while (pool.getNumJobs() > 0)
        std::this_thread::yield();
    // The result message is posted but not yet delivered; dropping the token now must turn its
    // delivery into a no-op.
    f.token.reset();
    pumpMessages();
    EXPECT_EQ (handled, 0);
}

TEST (WarpRenderPool, RemovingJobsStopsALongRenderAtItsNextBlockAndSkipsQueuedOnes)
{
    JobFixture f;
    juce::ThreadPool pool (1);
    int handled = 0;
    const auto handler = [&] (const lorvex::RenderResult&) { ++handled; };

    // Two minutes of stereo slowed down: many seconds of work were it not stopped. The
    // first render is held in the middle of its stretching until the pool asks it to stop.
    auto probe = std::make_shared<warptest::HoldingProbe> (1000);
    // A region shared by both jobs; 120 s at 48 kHz is 5,760,000 samples per channel.
    const auto region = sineRegion (120.0);
    for (int key : { 300, 400 })
    {
        auto job = f.make (region, 1.7, key);
        job.probe = probe;
        lorvex::queueRenderJob (pool, std::move (job), handler);
    }
    // Returns once the first job reaches block 1000 and waits inside the probe; the second job is
    // still queued behind it on the single worker.
    ASSERT_TRUE (probe->waitUntilHeld());

    // Interrupts the running job, which wakes the held probe, and removes the queued one.
    EXPECT_TRUE (pool.removeAllJobs (true, 10000));   // hang guard
    // Delivers any message either job might have posted, so that handled would count it.
    pumpMessages();
    EXPECT_TRUE (probe->stopSeen);
    EXPECT_EQ (probe->blocksAfterStop, 0);
    EXPECT_EQ (probe->outcomeOf (300), lorvex::RenderOutcome::cancelled);
    EXPECT_FALSE (probe->outcomeOf (400).has_value()) << "the queued job must not start";
    EXPECT_EQ (handled, 0);
}
