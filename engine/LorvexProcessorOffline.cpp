// Offline processing of LorvexProcessor: faster than real time an export would otherwise
// play the stand-ins and old renders that real-time playback plays only for the moment a
// change takes to reach them, and at 30 times real time that moment is seconds of music.
// So while the host processes offline a block that starts pad voices waits for the work
// those voices need, for as long as that work moves. The audio-thread parts never
// allocate and hold no lock while they wait.
#include "engine/LorvexProcessor.h"
#include "engine/BlockMidi.h"
#include "engine/MessageThread.h"
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
    constexpr double tempoTolerance = 0.001;     // BPM, as the debounce takes it
    constexpr int blockEndLimitMs = 10000;
    constexpr int stallTicks = 4;

    bool hasVariant (const lorvex::PlaybackSnapshot& snapshot, juce::int32 key) noexcept
    {
        for (const auto& variant : snapshot.variants)
            if (variant.key == key)
                return true;
        return false;
    }
}

double LorvexProcessor::steadySeconds() noexcept
{
    using namespace std::chrono;
    return duration<double> (steady_clock::now().time_since_epoch()).count();
}

void LorvexProcessor::setNonRealtime (bool offline) noexcept
{
    juce::AudioProcessor::setNonRealtime (offline);

    // JUCE's wrapper passes the mode on before every block; only a change matters.
    if (hostOffline.exchange (offline) && ! offline)
    {
        paceResetWanted = true;
        offlineWait.endWaits();
    }
}

//==============================================================================
// The host's pace is measured from each block's arrival, without the time this plug-in
// spent waiting for its own work: a wait must not make an export look like real time.
bool LorvexProcessor::updateProcessingMode (int numSamples) noexcept
{
    if (paceResetWanted.exchange (false))
        pace.reset();

    const auto rate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    const bool fast = pace.blockArrived ((double) juce::jmax (0, numSamples) / rate, monotonicClock() - waitedSeconds);
    const bool offline = hostOffline.load() || fast;
    offlineActive.store (offline);
    return offline;
}

bool LorvexProcessor::isRebuildStale() const noexcept
{
    if (dirty.load())
        return true;

    const auto host = hostBpm.load (std::memory_order_relaxed);
    return syncValue->load() > 0.5f && host > 0.0 && std::abs (host - rebuiltBpm.load()) > tempoTolerance;
}

LorvexProcessor::RebuildTicket LorvexProcessor::requestRebuildIfStale() noexcept
{
    if (! isRebuildStale())
        return {};
    return { true, rebuildRequests.fetch_add (1) + 1 };
}

void LorvexProcessor::awaitBlockWork (const juce::MidiBuffer& hostMidi) noexcept
{
    // Asked for in every offline block, with notes or without: the renders a change needs
    // then start before the next note does.
    auto ticket = requestRebuildIfStale();

    // On the message thread itself (a host that renders there) nothing could be done
    // while this thread waits.
    const auto pads = lorvex::blockmidi::padsStarted (hostMidi, padGridNotes);
    if (pads == 0 || offlineWait.isClosed() || lorvex::isMessageThread())
        return;

    auto work = blockWorkLeft (pads, ticket);
    if (work == BlockWork::done)
        return;

    if (workStoodStill)
    {
        if (! hasMovedSinceItStoodStill (work))
        {
            ++offlineSkips;
            return;
        }
        workStoodStill = false;
    }

    ++offlineWaits;
    const auto start = monotonicClock();
    const auto outcome = offlineWait.waitUntil ([&] { return (work = blockWorkLeft (pads, ticket)) == BlockWork::done; },
                                                [&] { return progressOf (work); },
                                                offlineWaitLimitMs.load() / 1000.0, monotonicClock);

    waitedSeconds += juce::jmax (0.0, monotonicClock() - start);
    if (outcome == lorvex::OfflineWait::Outcome::timedOut)
    {
        ++offlineTimeouts;
        // Only a stretch long enough for several ticks tells work that stands still from
        // a message thread between two ticks.
        if (offlineWaitLimitMs.load() >= stallTicks * timerIntervalMs)
        {
            workStoodStill = true;
            stillMessageProgress = messageThreadProgress.load();
            stillRenderProgress = renderProgress->load();
        }
    }
}

// The block's voices would start from the snapshot as it is now: what of what they need
// is missing from it? The order of the loads matters: a rebuild stores the snapshot, then
// the render count, then the served request, so each step here sees at least what the one
// before saw.
LorvexProcessor::BlockWork LorvexProcessor::blockWorkLeft (juce::uint32 pads, RebuildTicket& ticket) noexcept
{
    if (storedState.isSessionRestorePending())
        return BlockWork::restore;

    if (ticket.taken && (juce::int32) (rebuildsServed.load() - ticket.number) < 0)
        return BlockWork::rebuild;

    // A change that came after the last rebuild (a restored state's own, for one).
    if (isRebuildStale())
    {
        ticket = { true, rebuildRequests.fetch_add (1) + 1 };
        return BlockWork::rebuild;
    }

    if (pendingRenders.load() == 0)
        return BlockWork::done;

    const auto snapshot = currentSnapshot.load();
    if (snapshot == nullptr || snapshot->vinyl)
        return BlockWork::done;

    // The keys the rebuild asked for: the parameters without vary offsets plus each pad's
    // own pitch. A voice's varied pitch plays the nearest of them, as in real time.
    const auto base = lorvex::pitchKeyOf (pitchValue->load(), fineValue->load());
    for (int pad = 0; pad < snapshot->chopCount && pad < 32; ++pad)
    {
        if ((pads & (juce::uint32 { 1 } << pad)) == 0)
            continue;
        const auto& settings = snapshot->pads[(size_t) pad];
        if (! hasVariant (*snapshot, base + settings.pitch * 100 + settings.fine))
            return BlockWork::renders;
    }
    return BlockWork::done;
}

// A value that changes whenever the work the block waits for moves, including a move
// from one kind of work to another. A message thread inside a rebuild counts as moving on
// every look, however long the rebuild takes. A restored session is applied in one call
// that shows nothing while it runs, and ticks that go on while it stays pending do not
// bring it closer: that wait is bounded by the limit alone.
juce::uint64 LorvexProcessor::progressOf (BlockWork work) noexcept
{
    juce::uint32 count = 0;
    if (work == BlockWork::renders)
        count = renderProgress->load();
    else if (work == BlockWork::rebuild)
        count = messageThreadProgress.load() + (messageThreadRebuilding.load() ? ++rebuildLooks : 0u);
    return (juce::uint64 { (juce::uint8) work } << 32) | count;
}

bool LorvexProcessor::hasMovedSinceItStoodStill (BlockWork work) const noexcept
{
    if (work == BlockWork::renders)
        return renderProgress->load() != stillRenderProgress;
    return messageThreadProgress.load() != stillMessageProgress || messageThreadRebuilding.load();
}

// A host must not destroy the instance while a block runs, but one whose audio thread is
// ending a wait right now must see that block end before anything it reads goes.
void LorvexProcessor::waitForBlocksToEnd() noexcept
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + blockEndLimitMs;
    while (blocksInProgress.load() > 0 && juce::Time::getMillisecondCounterHiRes() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

//==============================================================================
// Message thread: a rebuild the audio thread asked for runs at once, without the debounce.
void LorvexProcessor::serveOfflineRebuild()
{
    const auto wanted = rebuildRequests.load();
    if (wanted == rebuildsServed.load())
        return;

    dirty.exchange (false);
    changeSinceMs = 0;
    rebuild();
    rebuildsServed.store (wanted);
    offlineWait.notify();
}

void LorvexProcessor::publishRenderProgress() noexcept
{
    rebuiltBpm.store (lastEffectiveBpm);
    pendingRenders.store ((int) renderBook.getPendingKeys().size());
    offlineWait.notify();
}

// Every tick also shows the audio thread that the message thread runs.
void LorvexProcessor::keepTimerInterval()
{
    ++messageThreadProgress;
    const auto wanted = offlineActive.load() ? offlineTimerIntervalMs : timerIntervalMs;
    if (getTimerInterval() != wanted)
        startTimer (wanted);
}
