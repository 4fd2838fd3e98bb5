#pragma once

#include "engine/RenderJob.h"
#include "session/SessionTypes.h"
#include <array>
#include <memory>
#include <set>
#include <vector>

namespace lorvex
{
    // The processor's record of its "Warp" renders: the render map by pitch key, the keys
    // whose jobs are queued or running, the render generation, and the region revision and
    // tempo ratio the map belongs to. Message thread only; the worker sees the generation
    // through `generationForWorkers`.
    class RenderBookkeeping
    {
    public:
        RenderBookkeeping();

        // Session tempo / effective tempo, the effective tempo limited to 1..999 BPM as the
        // audio block takes it from a host; 1 when either tempo is not a finite number.
        static double warpRatio (double sessionBpm, double effectiveBpm) noexcept;

        // The wanted pitch keys: `base`, and base + pitch x 100 + fine of each pad that plays
        // a chop (pad values limited as playback limits them).
        static std::set<juce::int32> wantedKeys (juce::int32 base, int chopCount,
                                                 const std::array<PadSettings, maxPads>& pads);

        // Keeps the map when it belongs to this region revision and ratio (within 1e-6);
        // otherwise discards it and takes both over. Returns true when it discarded.
        bool keepFor (juce::int32 regionRevision, double ratio);

        // Clears the map and the pending keys and starts a new generation, so that whatever
        // is still queued or running for the old one is skipped or dropped.
        void discard();

        // Erases unwanted entries in ascending key order while the map holds more than
        // `pruneAbove` entries; wanted entries always stay. So renders moved away from (a
        // pad's pitch moved back and forth) are kept for reuse, but never more than eight.
        void prune (const std::set<juce::int32>& wanted);
        static constexpr size_t pruneAbove = 8;

        // A key needs a job when it is neither rendered nor pending.
        bool needsRender (juce::int32 key) const;
        void markPending (juce::int32 key);

        enum class Outcome { accepted, failed, dropped };
        // A result of the current generation leaves the pending set; with a buffer it enters
        // the map (inserted or replaced). Results of another generation change nothing.
        Outcome take (const RenderResult& result);

        const RenderMap& getRenders() const noexcept                    { return renders; }
        const std::set<juce::int32>& getPendingKeys() const noexcept   { return pendingKeys; }
        juce::int32 getGeneration() const noexcept                      { return renderGeneration; }
        juce::int32 getRevision() const noexcept                        { return renderRevision; }
        double getRatio() const noexcept                                { return renderRatio; }
        std::shared_ptr<const RenderGenerationCounter> generationForWorkers() const { return latestGeneration; }

    private:
        RenderMap renders;
        std::set<juce::int32> pendingKeys;
        juce::int32 renderRevision = 0;
        double renderRatio = 0.0;
        juce::int32 renderGeneration = 0;
        std::shared_ptr<RenderGenerationCounter> latestGeneration;
    };
}
