/*
 * Records the Warp renders and in-flight jobs that belong to one region revision and tempo ratio.
 * keepFor and discard reset both when either changes and bump the generation that workers read
 * through the shared counter. needsRender and markPending allow one job per key, and take accepts
 * only results of the current generation.
 */
#include "engine/RenderBookkeeping.h"
#include "engine/PlaybackSnapshot.h"
#include <cmath>

namespace lorvex
{
namespace
{
    constexpr double minEffectiveBpm = 1.0, maxEffectiveBpm = 999.0;
    constexpr double ratioTolerance = 1e-6;
}

RenderBookkeeping::RenderBookkeeping()
    : latestGeneration (std::make_shared<RenderGenerationCounter> (0))
{
}

double RenderBookkeeping::warpRatio (double sessionBpm, double effectiveBpm) noexcept
{
    // Example: session 90 with effective 120 gives 0.75; an effective tempo of 0 is taken as 1
    // BPM, giving 90.
    if (! std::isfinite (sessionBpm) || ! std::isfinite (effectiveBpm) || sessionBpm <= 0.0)
        return 1.0;
    return sessionBpm / juce::jlimit (minEffectiveBpm, maxEffectiveBpm, effectiveBpm);
}

std::set<juce::int32> RenderBookkeeping::wantedKeys (juce::int32 base, int chopCount,
                                                     const std::array<PadSettings, maxPads>& pads)
{
    std::set<juce::int32> wanted { base };
    const int count = juce::jlimit (0, maxPads, chopCount);
    for (int i = 0; i < count; ++i)
    {
        // Clamped as the voices clamp them, so the keys match what playback asks for; pitch 2 and
        // fine -30 over base 0 want key 170.
        const auto pad = clampForPlayback (pads[(size_t) i]);
        wanted.insert (base + pad.pitch * 100 + pad.fine);
    }
    return wanted;
}

bool RenderBookkeeping::keepFor (juce::int32 regionRevision, double ratio)
{
    if (regionRevision == renderRevision && std::abs (renderRatio - ratio) <= ratioTolerance)
        return false;

    discard();
    renderRevision = regionRevision;
    renderRatio = ratio;
    return true;
}

void RenderBookkeeping::discard()
{
    renders.clear();
    pendingKeys.clear();
    // Wraps instead of overflowing; only equality is ever asked of a generation.
    renderGeneration = (juce::int32) ((juce::uint32) renderGeneration + 1u);
    // Published so that jobs of older generations, queued or running, see that they are no longer
    // wanted.
    latestGeneration->store (renderGeneration);
}

void RenderBookkeeping::prune (const std::set<juce::int32>& wanted)
{
    // The size check sits in the loop condition, so erasing stops as soon as eight or fewer
    // entries remain.
    for (auto it = renders.begin(); it != renders.end() && renders.size() > pruneAbove;)
    {
        if (wanted.count (it->first) == 0)
            it = renders.erase (it);
        else
            ++it;
    }
}

bool RenderBookkeeping::needsRender (juce::int32 key) const
{
    return renders.count (key) == 0 && pendingKeys.count (key) == 0;
}

void RenderBookkeeping::markPending (juce::int32 key)
{
    pendingKeys.insert (key);
}

RenderBookkeeping::Outcome RenderBookkeeping::take (const RenderResult& result)
{
    if (result.generation != renderGeneration)
        return Outcome::dropped;

    pendingKeys.erase (result.key);
    if (result.buffer == nullptr)
        return Outcome::failed;

    renders[result.key] = result.buffer;
    return Outcome::accepted;
}
}
