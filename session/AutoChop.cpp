/*
 * Slices a sample's loop region automatically. autoChop stores the clamped settings, drops
 * unconfirmed and grid markers, and analyses only the loop's mono samples. findCandidates turns
 * the spectral novelty into peaks with strengths; the strongest are accepted down to a
 * sensitivity-driven threshold and count, moved onto transients, kept apart by a gap and
 * optionally snapped to sixteenths. Surviving picks become auto-detected markers unless an
 * existing marker is too close.
 */
#include "SampleSession.h"
#include "SpectralFeatures.h"
#include "TempoAnalysis.h"
#include "ZeroCrossing.h"
#include <algorithm>
#include <cmath>

namespace lorvex
{
namespace
{
    // A possible slice point, relative to the loop start.
    struct ChopCandidate
    {
        juce::int64 position = 0;
        float strength = 0.0f;
    };

    constexpr int peakReach = 3;                    // frames a novelty peak must top on each side
    constexpr double localMeanSeconds = 0.15;
    constexpr float minimumExcess = 0.03f;          // above the local mean
    constexpr double minimumGapSeconds = 0.09;      // between two picks
    constexpr double markerGapSeconds = 0.06;       // between a new marker and any other
    constexpr double sixteenthSnapReach = 0.3;      // of a sixteenth note

    // Novelty peaks that stand clearly above their surroundings. The first and last
    // frames are never candidates.
    std::vector<ChopCandidate> findCandidates (const SpectralFeatures& f)
    {
        const auto& novelty = f.novelty;
        const int frames = f.numFrames();
        // Half-width of the local-mean window, at least 4 frames: at 100 feature frames per
        // second, 0.15 s gives 15.
        const int reach = std::max (4, (int) std::lround (f.framesPerSecond() * localMeanSeconds));

        // Prefix sums make each window sum one subtraction: novelty[lo..hi] sums to prefix[hi+1] -
        // prefix[lo].
        std::vector<double> prefix ((size_t) frames + 1, 0.0);
        for (int k = 0; k < frames; ++k)
            prefix[(size_t) k + 1] = prefix[(size_t) k] + novelty[(size_t) k];

        std::vector<ChopCandidate> candidates;
        for (int i = 1; i <= frames - 2; ++i)
        {
            // Strictly above the three frames before, at least the three after: on a
            // plateau only the first frame is a peak.
            bool peak = true;
            for (int j = std::max (0, i - peakReach); j < i && peak; ++j)
                peak = novelty[(size_t) i] > novelty[(size_t) j];
            for (int j = i + 1; j <= std::min (i + peakReach, frames - 1) && peak; ++j)
                peak = novelty[(size_t) i] >= novelty[(size_t) j];
            if (! peak)
                continue;

            // Near the edges the window is clipped, and the mean divides by the frames actually
            // inside it.
            const int lo = std::max (0, i - reach), hi = std::min (i + reach, frames - 1);
            const auto mean = (float) ((prefix[(size_t) hi + 1] - prefix[(size_t) lo]) / (hi - lo + 1));
            const float excess = novelty[(size_t) i] - mean;
            if (excess <= minimumExcess)
                continue;

            // Strength blends height and excess: novelty 0.4 over a mean of 0.1 gives 0.2 + 0.3 =
            // 0.5.
            candidates.push_back ({ (juce::int64) f.hop * i,
                                    juce::jlimit (0.0f, 1.0f, 0.5f * novelty[(size_t) i] + excess) });
        }
        return candidates;
    }

    bool anyWithin (const std::vector<ChopCandidate>& picks, juce::int64 position, juce::int64 gap)
    {
        return std::any_of (picks.begin(), picks.end(),
                            [=] (const ChopCandidate& p) { return std::abs (p.position - position) < gap; });
    }

    void sortByPosition (std::vector<ChopCandidate>& picks)
    {
        std::stable_sort (picks.begin(), picks.end(),
                          [] (const ChopCandidate& a, const ChopCandidate& b) { return a.position < b.position; });
    }
}

void SampleSession::autoChop (float newSensitivity, bool snapToSixteenths, juce::int32 maxCount)
{
    if (! hasSample())
        return;

    sensitivity = juce::jlimit (0.0f, 1.0f, newSensitivity);
    snap = snapToSixteenths;
    autoMaxCount = juce::jlimit (minAutoMaxCount, maxAutoMaxCount, maxCount);

    // Confirmed markers survive unless they come from the grid.
    markers.erase (std::remove_if (markers.begin(), markers.end(),
                                   [] (const ChopMarker& m) { return ! m.confirmed || m.origin == MarkerOrigin::grid; }),
                   markers.end());

    // Only what lies inside the sample is analysed (a region on a very short sample may
    // end past it).
    const auto length = getLoopEndInSample() - loopStart;
    // If the loop region is empty, picks stays empty, yet markers are still cleared and listeners
    // told.
    std::vector<ChopCandidate> picks;
    if (length > 0)
    {
        const float* region = mono.data() + loopStart;
        const auto regionLength = (juce::int32) length;
        const auto features = computeSpectralFeatures (region, regionLength, sampleRate);

        auto candidates = findCandidates (features);
        // Strongest first, so the loop below can stop at the first candidate under the threshold.
        std::stable_sort (candidates.begin(), candidates.end(),
                          [] (const ChopCandidate& a, const ChopCandidate& b) { return a.strength > b.strength; });

        // Target rises from 3 at sensitivity 0 to autoMaxCount at 1, never above autoMaxCount nor
        // below 1: autoMaxCount 16 at sensitivity 0.5 gives lround(13 × 0.5 + 3) = 10.
        const int target = std::max (1, std::min (autoMaxCount, (int) std::lround ((float) (autoMaxCount - 3) * sensitivity + 3.0f)));
        // The threshold falls from 0.33 at sensitivity 0 to 0.08 at 1.
        const float threshold = (1.0f - sensitivity) * 0.25f + 0.08f;
        const auto gap = (juce::int64) (sampleRate * minimumGapSeconds);
        const int z = zeroCrossingDistance();

        // The region start, moved to a zero crossing, is always the first pick and counts toward
        // target.
        picks.push_back ({ findZeroCrossing (region, regionLength, 0, z), 1.0f });
        for (const auto& c : candidates)
        {
            if ((int) picks.size() >= target || c.strength < threshold)
                break;
            // The gap test uses the moved position, so candidates that land on the same transient
            // yield one pick.
            const auto moved = snapToTransient (region, regionLength, c.position, features.hop, sampleRate);
            if (! anyWithin (picks, moved, gap))
                picks.push_back ({ moved, c.strength });
        }

        if (snap && bpm > 0.0)
        {
            const double sixteenth = sampleRate * 60.0 / bpm * 0.25;
            for (auto& p : picks)
            {
                const double line = std::round ((double) p.position / sixteenth) * sixteenth;
                // At 44 100 Hz and 120 bpm a sixteenth is 5512.5 frames, so only picks within
                // 1653.75 frames of a line move.
                if (std::abs ((double) p.position - line) < sixteenthSnapReach * sixteenth)
                    p.position = findZeroCrossing (region, regionLength, std::llround (line), z);
            }
            sortByPosition (picks);

            // Snapping may bring two picks together: keep the first of any closer than half the gap.
            std::vector<ChopCandidate> kept;
            // Position order decides, not strength: of two picks closer than half the gap, the
            // earlier stays.
            for (const auto& p : picks)
                if (kept.empty() || p.position - kept.back().position >= gap / 2)
                    kept.push_back (p);
            picks = std::move (kept);
        }
        // Needed without snap too, since picks were gathered in strength order.
        sortByPosition (picks);
    }

    const auto markerGap = (juce::int64) (sampleRate * markerGapSeconds);
    for (const auto& p : picks)
    {
        const auto position = loopStart + p.position;
        const bool crowded = std::any_of (markers.begin(), markers.end(),
                                          [=] (const ChopMarker& m) { return std::abs (m.position - position) < markerGap; });
        if (! crowded)
            appendMarker (position, p.strength, false, MarkerOrigin::autoDetected);
    }

    // Listeners are notified even when no marker was added.
    sortMarkers();
    lastChop = ChopMode::autoDetected;
    sendChangeMessage();
}
}
