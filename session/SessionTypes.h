#pragma once

#include <juce_core/juce_core.h>
#include <cstddef>

namespace lorvex
{
    // How a pad plays its slice.
    enum class PadPlayMode : juce::int32
    {
        gate = 0,   // "Gate": plays while the note is held
        next = 1,   // "Next": one-shot to the next marker
        end  = 2,   // "End": one-shot to the end of the sample
        loop = 3    // "Loop": repeats the slice while held
    };

    // The settings of one pad. Ten 4-byte fields in a fixed order: playback snapshots copy
    // the table as it is, so the layout is part of the contract.
    struct PadSettings
    {
        juce::int32 pitch = 0;          // semitones
        juce::int32 fine = 0;           // cents
        float gain = 0.0f;              // dB
        float pan = 0.0f;               // -1 left .. 1 right
        float attack = 1.0f;            // ms
        float release = 40.0f;          // ms
        float tone = 0.0f;              // -1 low-pass .. 1 high-pass
        bool reverse = false;           // padded to 4 bytes by the next field
        PadPlayMode mode = PadPlayMode::gate;
        juce::int32 choke = 1;          // choke group, 0 = none

        bool operator== (const PadSettings&) const = default;
    };

    // The ranges the pad editor offers for each field; a restored pad is clamped to them.
    struct PadLimits
    {
        static constexpr juce::int32 minPitch = -24, maxPitch = 24;         // semitones
        static constexpr juce::int32 minFine = -100, maxFine = 100;         // cents
        static constexpr float minGain = -36.0f, maxGain = 12.0f;           // dB
        static constexpr float minPan = -1.0f, maxPan = 1.0f;
        static constexpr float minAttack = 0.0f, maxAttack = 500.0f;        // ms
        static constexpr float minRelease = 3.0f, maxRelease = 3000.0f;     // ms
        static constexpr float minTone = -1.0f, maxTone = 1.0f;
        static constexpr juce::int32 maxMode = 3;                           // PadPlayMode::loop
        static constexpr juce::int32 maxChoke = 4;                          // groups 1..4, 0 = none
    };

    static_assert (sizeof (PadSettings) == 40, "PadSettings must stay ten 4-byte fields");
    static_assert (offsetof (PadSettings, mode) == 32 && offsetof (PadSettings, choke) == 36);

    // How a marker was made; stored as "grid", "auto" and "manual".
    enum class MarkerOrigin : juce::int32
    {
        grid = 0,
        autoDetected = 1,
        manual = 2
    };

    // One chop marker. Confirmed markers are slice boundaries; unconfirmed ones are
    // suggestions drawn on the waveform only.
    struct ChopMarker
    {
        juce::int32 id = 0;             // unique within the session
        juce::int64 position = 0;       // sample index into the loaded sample
        float score = 1.0f;             // strength 0 .. 1
        bool confirmed = false;
        MarkerOrigin origin = MarkerOrigin::manual;

        bool operator== (const ChopMarker&) const = default;
    };

    // The last chop operation. While it is grid, tempo, bars, trim and loop-region changes
    // chop the loop region again; a marker edited by hand ends it (none).
    enum class ChopMode : juce::int32
    {
        none = 0,
        grid = 1,
        autoDetected = 2
    };

    // One playable slice, in samples relative to the loop start, end exclusive.
    struct Chop
    {
        juce::int64 start = 0;
        juce::int64 end = 0;

        juce::int64 length() const noexcept { return end - start; }
        bool operator== (const Chop&) const = default;
    };

    // Most slices (and pads) a session plays.
    inline constexpr int maxPads = 32;
}
