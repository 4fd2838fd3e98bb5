#include "TempoAnalysis.h"
#include "ZeroCrossing.h"
#include <algorithm>
#include <cmath>

namespace lorvex
{
namespace
{
    constexpr double scanStepBpm = 0.02;
    constexpr int levelWindow = 64;             // samples per window of the transient search
    constexpr float levelFloor = 0.00001f;      // keeps the level ratio finite in silence
    constexpr double minimumRise = 0.25;        // log level rise that counts as an attack

    int transientZeroCrossingDistance (double sampleRate)
    {
        return std::isfinite (sampleRate) && sampleRate > 0.0 ? (int) (sampleRate * 0.0015) : 0;
    }

    // Level of each 64-sample window from `lo`, floored.
    std::vector<float> windowLevels (const float* mono, juce::int64 lo, int windows)
    {
        std::vector<float> level ((size_t) windows);
        for (int j = 0; j < windows; ++j)
        {
            double sum = 0.0;
            for (int i = 0; i < levelWindow; ++i)
            {
                const double x = mono[lo + (juce::int64) j * levelWindow + i];
                sum += x * x;
            }
            level[(size_t) j] = (float) std::sqrt (sum / levelWindow) + levelFloor;
        }
        return level;
    }

    // The loudest 64-sample window of lo .. hi.
    float peakLevel (const float* mono, juce::int64 n, juce::int64 lo, juce::int64 hi)
    {
        lo = std::max<juce::int64> (0, lo);
        hi = std::min (n, hi);
        const auto windows = (int) std::max<juce::int64> (0, (hi - lo) / levelWindow);
        const auto level = windowLevels (mono, lo, windows);
        return level.empty() ? 0.0f : *std::max_element (level.begin(), level.end());
    }

    struct StartHit
    {
        juce::int64 position = 0;
        float level = 0.0f;     // loudest window from the attack on
    };

    // For a sample that is loud from its first frame or two: the attack nearest the start.
    // The level before the first sample counts as silence, so a hit at sample 0 rises at
    // window 0 and gives the start itself; a hit a few ms in rises at its own window.
    StartHit hitAtStart (const float* mono, int n, int firstLoudFrame, int hop, double sampleRate)
    {
        const int hi = (int) std::min<juce::int64> (n, (juce::int64) (firstLoudFrame + 2) * hop + levelWindow);
        const int windows = hi / levelWindow;
        if (windows < 1)
            return {};

        const auto level = windowLevels (mono, 0, windows);
        double bestRise = 0.0;
        int best = 0;
        for (int j = 0; j < windows; ++j)
        {
            const float before = j == 0 ? levelFloor : level[(size_t) j - 1];
            const double rise = std::log (level[(size_t) j] / before);
            if (rise > bestRise)
            {
                bestRise = rise;
                best = j;
            }
        }

        StartHit hit;
        hit.level = *std::max_element (level.begin() + best, level.end());
        if (best > 0 && bestRise > minimumRise)
            hit.position = findZeroCrossing (mono, n, (juce::int64) best * levelWindow - levelWindow / 2,
                                             transientZeroCrossingDistance (sampleRate));
        return hit;
    }

    // A start hit at least this fraction of the level of the hit the flux search found
    // is a hit of the loop itself, not a noise floor or a tail before it.
    constexpr float startHitRatio = 0.25f;
}

TempoEstimate estimateTempo (const SpectralFeatures& features, const TempoSearch& search)
{
    TempoEstimate fallback { search.centreBpm, 0.0f };
    const auto envelope = computeOnsetEnvelope (features);
    const int count = (int) envelope.size();
    const double fps = features.framesPerSecond();
    if (! std::isfinite (fps) || fps <= 0.0 || ! (search.minimumBpm > 0.0) || count < (int) (fps * 1.5))
        return fallback;

    double mean = 0.0;
    for (auto v : envelope)
        mean += v;
    mean /= count;
    std::vector<float> x ((size_t) count);
    for (int j = 0; j < count; ++j)
        x[(size_t) j] = (float) (envelope[(size_t) j] - mean);

    // Four beats at the slowest tempo, plus two.
    const int maxLag = std::min (count - 1, (int) std::ceil (240.0 / search.minimumBpm * fps) + 2);
    std::vector<double> ac ((size_t) maxLag + 1);
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        for (int j = 0; j + lag < count; ++j)
            sum += (double) x[(size_t) (j + lag)] * x[(size_t) j];
        ac[(size_t) lag] = sum / count;
    }
    if (ac[0] <= 0.0)
        return fallback;
    const double a0 = ac[0];
    for (auto& v : ac)
        v /= a0;

    const auto interp = [&] (double lag)
    {
        if (lag < 0.0 || lag >= maxLag)
            return 0.0;
        const auto i = (int) std::floor (lag);
        const double t = lag - i;
        return ac[(size_t) i] + (ac[(size_t) i + 1] - ac[(size_t) i]) * t;
    };

    double best = -1.0, bestBpm = search.centreBpm, total = 0.0;
    int scanned = 0;
    // Repeated addition, as the range is walked: 70 to 180 gives 70.00 .. 179.98.
    for (double bpm = search.minimumBpm; bpm <= search.maximumBpm; bpm += scanStepBpm)
    {
        const double lag = 60.0 / bpm * fps;
        const double s = interp (lag) + 0.8 * interp (2 * lag) + 0.6 * interp (3 * lag)
                       + 0.5 * interp (4 * lag) + 0.6 * std::max (interp (lag / 2), 0.0);
        const double z = std::log2 (bpm / search.centreBpm) / search.priorWidthOctaves;
        const double prior = std::exp (-0.5 * z * z);
        const double score = (0.4 * prior + 0.6) * s;
        total += std::max (score, 0.0);
        ++scanned;
        if (score > best)
        {
            best = score;
            bestBpm = bpm;
        }
    }

    TempoEstimate result;
    result.bpm = std::round (bestBpm * 100.0) / 100.0;
    const double average = scanned > 0 ? total / scanned : 0.0;
    result.confidence = best > 0.0 ? (float) juce::jlimit (0.0, 1.0, 1.0 - average / best) : 0.0f;
    return result;
}

double snapTempoToBars (double bpm, double seconds, double tolerance)
{
    if (! std::isfinite (bpm) || ! std::isfinite (seconds) || ! std::isfinite (tolerance)
        || bpm <= 0.0 || seconds <= 0.0)
        return bpm;

    for (int bars : { 1, 2, 4, 8, 16, 32 })
    {
        const double t = bars * 240.0 / seconds;
        if (std::abs (t - bpm) / bpm <= tolerance)
            return t;
    }
    return bpm;
}

juce::int64 findFirstOnset (const float* mono, juce::int32 numSamples, const SpectralFeatures& features)
{
    const int frames = features.numFrames();
    if (frames == 0 || mono == nullptr || numSamples <= 0 || features.hop <= 0)
        return 0;

    const float loudest = *std::max_element (features.rms.begin(), features.rms.end());
    const auto firstLoud = std::find_if (features.rms.begin(), features.rms.end(),
                                         [loudest] (float r) { return r >= 0.03f * loudest; });
    if (loudest <= 0.0f || firstLoud == features.rms.end())
        return 0;
    const int i = (int) (firstLoud - features.rms.begin());

    const int d = std::min (frames, i + (int) (2.0 * features.framesPerSecond()));
    float strongest = 0.0f;
    for (int k = i; k < d; ++k)
        strongest = std::max (strongest, features.flux[(size_t) k]);

    int e = i;
    for (int k = i; k < d; ++k)
    {
        const auto& flux = features.flux;
        const bool risesTo = k == 0 || flux[(size_t) k] >= flux[(size_t) k - 1];
        const bool fallsFrom = k == frames - 1 || flux[(size_t) k] >= flux[(size_t) k + 1];
        if (risesTo && fallsFrom && flux[(size_t) k] >= 0.35f * strongest)
        {
            e = k;
            break;
        }
    }

    const auto p = (juce::int64) e * features.hop;
    if (i > 1)
        return snapToTransient (mono, numSamples, p, features.hop, features.sampleRate);

    // Loud from the first frame or two. Frame 0's flux is always 0, so the flux search
    // passes over a hit at the very start and lands on the next one: the start's own
    // attack is taken instead, unless it is much quieter than the hit that was found.
    const auto start = hitAtStart (mono, numSamples, i, features.hop, features.sampleRate);
    if (p < (juce::int64) (features.sampleRate * 0.012))
        return start.position;
    const auto found = peakLevel (mono, numSamples, p - 2 * features.hop, p + 2 * features.hop + levelWindow);
    if (start.level >= startHitRatio * found)
        return start.position;
    return snapToTransient (mono, numSamples, p, features.hop, features.sampleRate);
}

juce::int64 snapToTransient (const float* mono, juce::int32 numSamples, juce::int64 position,
                             juce::int32 hop, double sampleRate)
{
    if (mono == nullptr || numSamples <= 0 || hop <= 0 || ! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return position;

    const juce::int64 n = numSamples;
    const int z = transientZeroCrossingDistance (sampleRate);
    const auto lo = std::max<juce::int64> (0, position - 2 * (juce::int64) hop);
    const auto hi = std::min<juce::int64> (n, position + 2 * (juce::int64) hop + levelWindow);
    const auto windows = (hi - lo) / levelWindow;
    if (windows < 3)
        return findZeroCrossing (mono, numSamples, position, z);

    const auto level = windowLevels (mono, lo, (int) windows);
    double bestRise = 0.0;
    int best = -1;
    for (int j = 1; j < (int) windows; ++j)
    {
        const double rise = std::log (level[(size_t) j] / level[(size_t) j - 1]);
        if (rise > bestRise)
        {
            bestRise = rise;
            best = j;
        }
    }

    auto p = position;
    if (best > 0 && bestRise > minimumRise)
        p = lo + (juce::int64) levelWindow * best - levelWindow / 2;
    return findZeroCrossing (mono, numSamples, p, z);
}
}
