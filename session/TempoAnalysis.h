#pragma once

#include "SpectralFeatures.h"

namespace lorvex
{
    // The tempo range searched and the prior that prefers tempos near a centre.
    struct TempoSearch
    {
        double minimumBpm = 70.0;
        double maximumBpm = 180.0;
        double centreBpm = 92.0;
        double priorWidthOctaves = 0.7;
    };

    struct TempoEstimate
    {
        double bpm = 92.0;          // rounded to 0.01
        float confidence = 0.0f;    // 0 .. 1: near 1 for one sharp peak of the score
    };

    // Autocorrelation of the onset envelope, scored over the search range with its
    // harmonics and the prior. Less than 1.5 s of frames, or a flat envelope, gives the
    // centre tempo with confidence 0.
    TempoEstimate estimateTempo (const SpectralFeatures& features, const TempoSearch& search);

    // The tempo that makes `seconds` a whole number of 1, 2, 4, 8, 16 or 32 bars of 4/4,
    // the first within `tolerance` (relative) of `bpm`; otherwise `bpm` itself. Non-finite
    // or non-positive arguments give `bpm` back.
    double snapTempoToBars (double bpm, double seconds, double tolerance);

    // The first downbeat: the first strong flux peak within 2 s of the first loud frame,
    // moved onto its attack. Silence gives 0.
    juce::int64 findFirstOnset (const float* mono, juce::int32 numSamples, const SpectralFeatures& features);

    // Moves a frame-accurate position onto the steepest level rise within two hops of it
    // (in 64-sample windows), then onto the nearest zero crossing within 1.5 ms.
    juce::int64 snapToTransient (const float* mono, juce::int32 numSamples, juce::int64 position,
                                 juce::int32 hop, double sampleRate);
}
