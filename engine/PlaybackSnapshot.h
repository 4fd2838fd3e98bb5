#pragma once

#include "session/SessionTypes.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace lorvex
{
    class SampleSession;

    using SharedAudioBuffer = std::shared_ptr<juce::AudioBuffer<float>>;

    // Rendered copies of the loop region by pitch key (cents), as the processor caches them.
    using RenderMap = std::map<juce::int32, SharedAudioBuffer>;

    // A time-stretched and pitch-shifted copy of the loop region.
    struct RenderVariant
    {
        juce::int32 key = 0;        // pitch key in cents
        SharedAudioBuffer buffer;   // the rendered copy
    };

    // Everything the audio thread plays from. Built on the message thread and never changed
    // once published; the audio thread loads it once per block and reads nothing else.
    struct PlaybackSnapshot
    {
        SharedAudioBuffer region;                   // the loop region at the source rate
        std::vector<RenderVariant> variants;        // ascending by key; empty in "Vinyl" mode
        double renderRatio = 1.0;                   // variant length per region length
        bool vinyl = false;                         // "mode" was "Vinyl" when built
        double sampleRate = 44100.0;                // the loaded file's rate
        double bpm = 90.0;                          // the session's tempo
        juce::int64 regionLength = 0;               // loop end minus loop start
        juce::int32 chopCount = 0;                  // valid entries in chops
        std::array<Chop, maxPads> chops {};         // entry n is played by pad n
        std::array<PadSettings, maxPads> pads {};   // copy of the pad table, clamped for playback
    };

    // What a snapshot is made of: the processor's render state and the session's data.
    struct SnapshotInputs
    {
        SharedAudioBuffer region;                   // the processor's copy of the loop region
        const RenderMap* renders = nullptr;         // rendered variants (ignored when vinyl)
        double renderRatio = 0.0;                   // ratio of the renders; 0 or less means none yet
        bool vinyl = false;
        double sampleRate = 44100.0;
        double bpm = 90.0;
        juce::int64 loopStart = 0;
        juce::int64 loopEnd = 0;
        std::span<const Chop> chops;                // the session's slice list
        std::span<const PadSettings> pads;          // the session's pad table
    };

    // Builds a new snapshot; it copies tables and shared references, never audio.
    // Message thread: the result is meant to be published and never changed again.
    std::shared_ptr<PlaybackSnapshot> buildPlaybackSnapshot (const SnapshotInputs& inputs);

    // The same from a session: its rate, tempo, loop region, slices and pads, with the
    // processor's region copy and render state. Message thread (the session's thread).
    std::shared_ptr<PlaybackSnapshot> buildPlaybackSnapshot (const SampleSession& session,
                                                             SharedAudioBuffer region,
                                                             const RenderMap* renders,
                                                             double renderRatio,
                                                             bool vinyl);

    // The pad values the voices play with: every field limited to the range the pad editor
    // offers, a non-finite value replaced by the field's default. The session keeps its own.
    PadSettings clampForPlayback (const PadSettings& pad) noexcept;
}
