// Offline blocks wait for the work their voices need; real-time blocks never wait. The
// blocks run on an audio thread of their own while this thread, the message thread, runs
// the rebuilds and takes the render results, as in a host.

#include "WarpRig.h"
#include "support/AllocationCounter.h"
#include <thread>

using namespace warptest;

namespace
{
    constexpr int sliceLength = 24000;          // 2 s of noise cut into 4 slices
    constexpr int played = sliceLength + 2000;  // a "Next" slice and its end

    // Runs `blocks` on an audio thread while this thread keeps the message loop going;
    // false when they did not end within the hang guard.
    template <typename Blocks>
    bool onAudioThread (Blocks&& blocks, int guardMs = 60000)
    {
        std::atomic<bool> done { false };
        std::thread audio ([&] { blocks(); done = true; });
        const bool ended = testsupport::pumpUntil ([&] { return done.load(); }, guardMs);
        audio.join();
        return ended;
    }

    // A monotonic clock the tests move by hand.
    std::atomic<double> handClock { 1000.0 };
    double readHandClock() noexcept { return handClock.load(); }

    // Occupies the render worker until released, so that no render comes; it gives up when
    // the pool asks its jobs to stop (as the processor's destructor does). The job holds
    // its own share of the state, so that it may outlive this object.
    struct BlockedRenders
    {
        struct State
        {
            juce::WaitableEvent release { true };
            std::atomic<bool> running { false };
        };

        explicit BlockedRenders (LorvexProcessor& p)
        {
            p.getRenderPool().addJob ([state = state]
            {
                state->running = true;
                while (! state->release.wait (5))
                    if (auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob(); job != nullptr && job->shouldExit())
                        break;
            });
            while (! state->running)
                std::this_thread::yield();
        }
        ~BlockedRenders() { state->release.signal(); }

        std::shared_ptr<State> state = std::make_shared<State>();
    };

    // A slow machine's render worker: every block of render work takes `step` seconds of
    // the hand clock, and the hand clock moves for nothing else, so a render takes many
    // times the wait limit while it never stands still for as long as the limit.
    struct SlowRenders : lorvex::RenderJobProbe
    {
        explicit SlowRenders (double s) : step (s) {}
        void beforeBlock (const lorvex::RenderJob&) override
        {
            handClock = handClock.load() + step;
            ++blocks;
        }
        const double step;
        std::atomic<int> blocks { 0 };
    };

    // Signals when a render job has ended on the worker.
    struct RenderEnded : lorvex::RenderJobProbe
    {
        void ended (const lorvex::RenderJob&, lorvex::RenderOutcome) override { event.signal(); }
        juce::WaitableEvent event { true };
    };

    void setPitch (Rig& rig, float semitones)
    {
        auto* p = rig.processor->parameters.getParameter ("pitch");
        p->setValueNotifyingHost (p->convertTo0to1 (semitones));
    }

    // A rig whose sample needs a real stretch: 120 BPM played at a host tempo of 100.
    void loadStretched (Rig& rig)
    {
        rig.playHead.bpm = 100.0;
        juce::AudioBuffer<float> silent (2, blockSize);
        juce::MidiBuffer none;
        rig.processor->processBlock (silent, none);     // the processor has seen the host tempo
        rig.load (testsupport::makeNoise (2, 4 * sliceLength, 7), 120.0);
    }
}

TEST (Offline, ABlockWaitsForThePendingRenderAndThenPlaysIt)
{
    Rig offline;
    offline.processor->setNonRealtime (true);
    loadStretched (offline);
    ASSERT_GT (offline.processor->getPendingRenderCount(), 0);

    juce::AudioBuffer<float> waited;
    ASSERT_TRUE (onAudioThread ([&] { waited = offline.play (37, played); }));
    EXPECT_GE (offline.processor->getOfflineWaitCount(), 1);
    EXPECT_EQ (offline.processor->getOfflineTimeoutCount(), 0);

    ASSERT_TRUE (offline.waitForRenders());
    const auto settled = offline.play (37, played);
    EXPECT_GT (testsupport::correlation (waited, 0, settled, 0, played), 0.99);

    // In real time the same block plays the stand-in (the region resampled) at once.
    Rig realtime;
    loadStretched (realtime);
    juce::AudioBuffer<float> standIn;
    ASSERT_TRUE (onAudioThread ([&] { standIn = realtime.play (37, played); }));
    EXPECT_EQ (realtime.processor->getOfflineWaitCount(), 0);
    EXPECT_GT (testsupport::peak (standIn), 0.1f);
    EXPECT_LT (std::abs (testsupport::correlation (standIn, 0, settled, 0, played)), 0.5);
}

// On a slow or busy machine the renders take many times the wait limit; as long as they
// move, every block waits for them.
TEST (Offline, ATempoOrPitchChangeIsRebuiltAtOnceAndItsRenderAwaitedHoweverSlowTheRendersAre)
{
    constexpr int slowLimitMs = 5;
    for (const bool slow : { false, true })
    {
        const auto machine = slow ? "a slow machine" : "a quiet machine";
        Rig rig;
        rig.processor->setNonRealtime (true);
        auto slowRenders = std::make_shared<SlowRenders> (0.4 * slowLimitMs / 1000.0);
        if (slow)
        {
            rig.processor->setMonotonicClock (&readHandClock);
            rig.processor->setOfflineWaitLimit (slowLimitMs);
            rig.processor->renderProbe = slowRenders;
        }
        loadStretched (rig);
        ASSERT_TRUE (rig.waitForRenders()) << machine;

        // Each change, then at once a block with a note: it must play the new render.
        const std::function<void()> changes[] = {
            [&] { rig.playHead.bpm = 130.0; },
            [&] { setPitch (rig, 5.0f); },
        };

        for (const auto& change : changes)
        {
            change();
            const int blocksBefore = slowRenders->blocks.load();
            juce::AudioBuffer<float> waited;
            ASSERT_TRUE (onAudioThread ([&] { waited = rig.play (38, played); })) << machine;
            ASSERT_TRUE (rig.waitForRenders()) << machine;
            const auto settled = rig.play (38, played);
            EXPECT_GT (testsupport::correlation (waited, 0, settled, 0, played), 0.99) << machine;
            if (slow)
            {
                // The render the block waited for took many times the limit.
                EXPECT_GT ((slowRenders->blocks.load() - blocksBefore) * slowRenders->step, 10 * slowLimitMs / 1000.0);
            }
        }
        EXPECT_EQ (rig.processor->getOfflineWaitCount(), 2) << machine;
        EXPECT_EQ (rig.processor->getOfflineTimeoutCount(), 0) << machine;
    }
}

// A machine that stops the whole process for a while (too loaded to run it, paused): the
// clock jumps far past the limit between two looks of the waiting block, while the work
// had no time to move either. The block waits on until the work is done.
TEST (Offline, AClockThatJumpsWhileTheProcessGotNoTimeDoesNotEndAWait)
{
    Rig rig;
    rig.processor->setNonRealtime (true);
    rig.processor->setMonotonicClock (&readHandClock);
    rig.processor->setOfflineWaitLimit (50);
    auto blocked = std::make_unique<BlockedRenders> (*rig.processor);
    loadStretched (rig);

    std::atomic<bool> done { false };
    juce::AudioBuffer<float> waited;
    std::thread audio ([&] { waited = rig.play (37, played); done = true; });
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return rig.processor->getOfflineWaitCount() == 1; }, 10000));
    handClock = handClock.load() + 1.0;     // twenty times the limit at once
    blocked.reset();                        // the work moves again
    const bool ended = testsupport::pumpUntil ([&] { return done.load(); }, 20000);
    audio.join();
    ASSERT_TRUE (ended);
    EXPECT_EQ (rig.processor->getOfflineTimeoutCount(), 0);

    ASSERT_TRUE (rig.waitForRenders());
    const auto settled = rig.play (37, played);
    EXPECT_GT (testsupport::correlation (waited, 0, settled, 0, played), 0.99);
}

TEST (Offline, RealTimeWithAStartUpBurstNeverWaitsAndASustainedFastPaceDoes)
{
    Rig rig;
    rig.processor->setMonotonicClock (&readHandClock);
    // The hand clock stands still while a block waits: with no stretch allowed, every wait
    // that finds the render missing ends at once.
    rig.processor->setOfflineWaitLimit (0);
    // Renders stay pending throughout, while the message thread runs.
    BlockedRenders blocked (*rig.processor);
    loadStretched (rig);

    // Every block starts a note; the hand clock moves on by the block's length / speed.
    const auto blocks = [&] (int count, double speed)
    {
        return onAudioThread ([&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            for (int b = 0; b < count; ++b)
            {
                midi.clear();
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + b % 4, (juce::uint8) 100), 0);
                rig.processor->processBlock (buffer, midi);
                handClock = handClock.load() + (speed > 0.0 ? blockSize / rate / speed : 0.0);
            }
        });
    };

    ASSERT_TRUE (blocks (10, 0.0));             // a host's start-up burst
    ASSERT_TRUE (blocks (800, 1.0));            // then the pace of a sound card, 4 s
    EXPECT_EQ (rig.processor->getOfflineWaitCount(), 0);
    EXPECT_FALSE (rig.processor->isProcessingOffline());

    // Ten times real time: offline once the last second of audio came at more than twice
    // real time on average, that is after 0.56 s (104 blocks) of it, and then every block
    // waits (here, in vain).
    ASSERT_TRUE (blocks (200, 10.0));
    EXPECT_TRUE (rig.processor->isProcessingOffline());
    const auto waits = rig.processor->getOfflineWaitCount();
    EXPECT_LE (waits, 200 - 104);
    EXPECT_GE (waits, 200 - 104 - 30);
    EXPECT_EQ (rig.processor->getOfflineTimeoutCount(), waits);

    // Back at real-time pace the blocks soon stop waiting.
    ASSERT_TRUE (blocks (20, 1.0));
    EXPECT_FALSE (rig.processor->isProcessingOffline());
    const auto settledWaits = rig.processor->getOfflineWaitCount();
    ASSERT_TRUE (blocks (100, 1.0));
    EXPECT_EQ (rig.processor->getOfflineWaitCount(), settledWaits);
}

TEST (Offline, AWaitEndsAtItsLimitWhenTheRenderNeverComesAndPlaysTheStandIn)
{
    Rig rig;
    rig.processor->setNonRealtime (true);
    rig.processor->setOfflineWaitLimit (200);
    BlockedRenders blocked (*rig.processor);
    loadStretched (rig);

    juce::AudioBuffer<float> out;
    ASSERT_TRUE (onAudioThread ([&] { out = rig.play (36, played); }, 10000));
    EXPECT_EQ (rig.processor->getOfflineTimeoutCount(), 1);
    EXPECT_GT (testsupport::peak (out), 0.1f) << "it renders with what it has";
}

// A host that blocks its user interface (the message thread) for the whole export: the
// first block whose work stands still waits out the limit, every later one plays with
// what there is at once, and the counters tell how many could not wait.
TEST (Offline, WhileTheMessageThreadStandsStillOnlyTheFirstWaitRunsOut)
{
    constexpr int limitMs = 300;
    Rig rig;
    rig.processor->setNonRealtime (true);
    rig.processor->setOfflineWaitLimit (limitMs);
    auto renderEnded = std::make_shared<RenderEnded>();
    rig.processor->renderProbe = renderEnded;
    loadStretched (rig);
    // The render ends on the worker; its result waits for the message thread, which from
    // here on does nothing until the export has ended.
    ASSERT_TRUE (renderEnded->event.wait (20000));

    // Two notes at 100 BPM, then a tempo change with four notes and a pitch step with four
    // more, as an export's audio thread plays them.
    juce::WaitableEvent exported;
    int notes = 0;
    std::thread audio ([&]
    {
        for (int note = 36; note < 46; ++note, ++notes)
        {
            if (note == 38)
                rig.playHead.bpm = 130.0;
            if (note == 42)
                setPitch (rig, 5.0f);
            EXPECT_GT (testsupport::peak (rig.play (note, 4 * blockSize)), 0.1f) << "note " << note << " plays what there is";
        }
        exported.signal();
    });
    // A hang guard far above the limit the export pays once.
    const bool ended = exported.wait (30 * limitMs);
    audio.join();
    ASSERT_TRUE (ended);
    EXPECT_EQ (rig.processor->getOfflineWaitCount(), 1);
    EXPECT_EQ (rig.processor->getOfflineTimeoutCount(), 1);
    EXPECT_EQ (rig.processor->getOfflineSkipCount(), notes - 1);

    // Once it runs again, blocks wait again (and find their work done).
    ASSERT_TRUE (testsupport::pumpUntil ([&]
    {
        return rig.processor->getPendingRenderCount() == 0 && rig.snapshot() != nullptr && rig.variantKeys() == std::vector<juce::int32> { 500 };
    }, 20000));
    ASSERT_TRUE (onAudioThread ([&] { rig.play (37, 4 * blockSize); }));
    EXPECT_EQ (rig.processor->getOfflineTimeoutCount(), 1);
    EXPECT_EQ (rig.processor->getOfflineSkipCount(), notes - 1);
}

TEST (Offline, LeavingOfflineModeOrDestroyingTheProcessorEndsAWaitAtOnce)
{
    for (const bool destroy : { false, true })
    {
        Rig rig;
        rig.processor->setNonRealtime (true);
        rig.processor->setOfflineWaitLimit (600000);
        auto blocked = std::make_unique<BlockedRenders> (*rig.processor);
        loadStretched (rig);

        std::atomic<bool> done { false };
        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
            rig.processor->processBlock (buffer, midi);
            done = true;
        });

        ASSERT_TRUE (testsupport::pumpUntil ([&] { return rig.processor->getOfflineWaitCount() == 1; }, 10000));
        if (destroy)
        {
            rig.processor->setPlayHead (nullptr);
            rig.processor.reset();      // also stops the blocking job, as it stops any render
        }
        else
        {
            rig.processor->setNonRealtime (false);
        }

        // A hang guard far above the few milliseconds this takes, far below the wait limit.
        EXPECT_TRUE (testsupport::pumpUntil ([&] { return done.load(); }, 20000)) << (destroy ? "destroyed" : "real time");
        audio.join();
        if (! destroy)
        {
            EXPECT_EQ (rig.processor->getOfflineTimeoutCount(), 0);
        }
        blocked.reset();
    }
}

TEST (Offline, BlocksNeverAllocateWhetherTheyWaitOrNot)
{
    for (const bool nonRealtime : { true, false })
    {
        Rig rig;
        rig.processor->setNonRealtime (nonRealtime);
        loadStretched (rig);

        long allocations = 0, frees = 0;
        ASSERT_TRUE (onAudioThread ([&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (1024);
            for (int b = 0; b < 200; ++b)
            {
                midi.clear();
                if (b % 20 == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36 + b / 20 % 4, (juce::uint8) 100), 3);
                allocationcount::Scope scope;
                rig.processor->processBlock (buffer, midi);
                allocations += scope.allocations();
                frees += scope.frees();
            }
        }));
        EXPECT_EQ (allocations, 0) << (nonRealtime ? "offline" : "real time");
        EXPECT_EQ (frees, 0) << (nonRealtime ? "offline" : "real time");
        if (nonRealtime)
        {
            EXPECT_GE (rig.processor->getOfflineWaitCount(), 1);
        }
    }
}
