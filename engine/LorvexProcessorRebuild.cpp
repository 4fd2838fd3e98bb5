// The playback data of LorvexProcessor: the rebuild after session, parameter and tempo
// changes, the snapshot it publishes and the keep-alive sweep. All on the message thread.
#include "engine/LorvexProcessor.h"
#include <algorithm>
#include <cmath>

namespace
{
    // Shows a waiting offline block that the message thread is rebuilding, from the start
    // to the end of the rebuild.
    struct RebuildInProgress
    {
        RebuildInProgress (std::atomic<juce::uint32>& p, std::atomic<bool>& f) noexcept : progress (p), flag (f)
        {
            flag = true;
            ++progress;
        }
        ~RebuildInProgress()
        {
            ++progress;
            flag = false;
        }
        std::atomic<juce::uint32>& progress;
        std::atomic<bool>& flag;
    };
}

void LorvexProcessor::rebuild()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const RebuildInProgress inProgress (messageThreadProgress, messageThreadRebuilding);

    const auto effectiveBpm = getEffectiveBpm();
    lastEffectiveBpm = effectiveBpm;

    if (! session.hasSample())
    {
        // Nothing to play: the audio thread skips note-ons until a sample arrives, while
        // voices still sounding play on from the buffers the keep-alive list holds.
        currentSnapshot.store (nullptr);
        regionBuffer.reset();
        // A new generation: renders of the old sample still queued or running are skipped
        // or dropped, never published.
        renderBook.discard();
        publishRenderProgress();
        return;
    }

    copyRegionIfChanged();

    // "Vinyl" leaves the render map as it is, for a switch back to "Warp".
    if (isWarpMode())
        updateWarpRenders (effectiveBpm);

    publishSnapshot();
    publishRenderProgress();
}

void LorvexProcessor::copyRegionIfChanged()
{
    if (regionBuffer != nullptr && regionRevision == session.revision)
        return;

    const auto& sample = *session.buffer;
    const juce::int64 n = sample.getNumSamples();
    const auto start = juce::jlimit<juce::int64> (0, n, session.loopStart);
    const auto length = juce::jlimit<juce::int64> (start, n, session.loopEnd) - start;
    const int channels = juce::jmax (1, sample.getNumChannels());

    auto region = std::make_shared<juce::AudioBuffer<float>> (channels, (int) length);
    region->clear();
    if (! sample.hasBeenCleared())
        for (int c = 0; c < juce::jmin (channels, sample.getNumChannels()); ++c)
            region->copyFrom (c, 0, sample, c, (int) start, (int) length);

    regionBuffer = std::move (region);
    bufferKeepAlive.push_back (regionBuffer);
    regionRevision = session.revision;
}

void LorvexProcessor::publishSnapshot()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto snapshot = lorvex::buildPlaybackSnapshot (session, regionBuffer, &renderBook.getRenders(), renderBook.getRatio(), ! isWarpMode());
    currentSnapshot.store (snapshot);
    snapshotKeepAlive.push_back (std::move (snapshot));
}

std::shared_ptr<lorvex::PlaybackSnapshot> LorvexProcessor::getPlaybackSnapshot() const
{
    return currentSnapshot.load();
}

//==============================================================================
// Keeps the render map when the region and the tempo ratio are the same, else starts a new
// generation; prunes renders nobody wants beyond eight and asks for every wanted key, the
// global pitch first. Until the renders arrive, voices resample the region.
void LorvexProcessor::updateWarpRenders (double effectiveBpm)
{
    renderBook.keepFor (regionRevision, lorvex::RenderBookkeeping::warpRatio (session.bpm, effectiveBpm));

    const auto base = lorvex::pitchKeyOf (pitchValue->load(), fineValue->load());
    const auto wanted = lorvex::RenderBookkeeping::wantedKeys (base, (int) session.getChops().size(), session.pads);
    renderBook.prune (wanted);

    requestRender (base);
    for (auto key : wanted)
        requestRender (key);
}

void LorvexProcessor::requestRender (juce::int32 key)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (regionBuffer == nullptr || ! renderBook.needsRender (key))
        return;

    // A render longer than the cap is never made: the region is played resampled instead.
    if (! lorvex::renderLengthFor (regionBuffer->getNumSamples(), renderBook.getRatio()).has_value())
        return;

    renderBook.markPending (key);

    lorvex::RenderJob job;
    job.owner = this;
    job.generation = renderBook.getGeneration();
    job.ratio = renderBook.getRatio();
    job.sourceRate = session.sampleRate;
    job.region = regionBuffer;
    job.key = key;
    job.alive = aliveToken;
    job.latestGeneration = renderBook.generationForWorkers();
    job.progress = renderProgress;
    job.probe = renderProbe;

    // The handler runs on the message thread, and only while the alive token exists.
    lorvex::queueRenderJob (renderPool, std::move (job), [] (const lorvex::RenderResult& result)
    {
        result.owner->handleRenderResult (result);
    });
}

void LorvexProcessor::handleRenderResult (const lorvex::RenderResult& result)
{
    // The session dropped or replaced the region since the render was asked for (its own
    // rebuild, already on the way, starts a new generation), or "Vinyl" copied a new region
    // that the map does not belong to (the switch back to "Warp" discards it).
    if (! session.hasSample() || session.revision != regionRevision || renderBook.getRevision() != regionRevision)
        return;

    if (renderBook.take (result) == lorvex::RenderBookkeeping::Outcome::accepted)
    {
        bufferKeepAlive.push_back (result.buffer);
        publishSnapshot();
    }
    ++*renderProgress;
    publishRenderProgress();
}

//==============================================================================
void LorvexProcessor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuild();
}

void LorvexProcessor::timerCallback()
{
    sweepKeepAliveLists();
    serveOfflineRebuild();
    runDebouncedRebuild();
    keepTimerInterval();
}

// An entry that only the list still holds is neither in the slot nor in an audio block nor
// in a voice: dropping it here frees it on this thread.
void LorvexProcessor::sweepKeepAliveLists()
{
    const auto unused = [] (const auto& entry) { return entry == nullptr || entry.use_count() <= 1; };
    std::erase_if (snapshotKeepAlive, unused);
    std::erase_if (bufferKeepAlive, unused);
}

// Rebuilds once the first tick that saw a parameter, state or tempo change lies more than
// rebuildDelayMs back: a burst of automation rebuilds once instead of on every value.
void LorvexProcessor::runDebouncedRebuild()
{
    const auto now = debounceClock();
    const auto effective = getEffectiveBpm();

    if (! dirty.load() && std::abs (effective - lastEffectiveBpm) <= 0.001)
    {
        // Whatever was seen before has been rebuilt meanwhile (a session change rebuilds at
        // once): the next change counts its delay afresh.
        changeSinceMs = 0;
        return;
    }

    if (changeSinceMs == 0)
        changeSinceMs = now;

    if (now - changeSinceMs <= rebuildDelayMs)
        return;

    dirty.exchange (false);
    changeSinceMs = 0;
    rebuild();
}

//==============================================================================
void LorvexProcessor::setPreviewRegion (juce::int64 position)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto loopEnd = session.getLoopEndInSample();

    if (! session.hasSample() || loopEnd <= session.loopStart)
        return;

    const auto start = juce::jlimit (session.loopStart, loopEnd - 1, position);
    const auto end = session.nextMarkerAfter (start);
    voiceEngine.startPreview (start - session.loopStart, end - session.loopStart);
}

void LorvexProcessor::stopPreview() noexcept
{
    voiceEngine.stopPreview();
}
