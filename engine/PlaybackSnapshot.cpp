/*
 * Builds the PlaybackSnapshot that audio blocks play from. The session overload gathers the
 * region, loop bounds, tempo, chops and pads into SnapshotInputs and hands them to the other
 * overload. That overload copies them in, clamping every pad's settings with clampForPlayback so
 * that no out-of-range or non-finite value reaches a voice.
 */
#include "engine/PlaybackSnapshot.h"
#include "session/SampleSession.h"
#include <cmath>

namespace lorvex
{
namespace
{
    float finiteOr (float value, float fallback) noexcept
    {
        return std::isfinite (value) ? value : fallback;
    }
}

// A non-finite float first falls back to the value of a default-constructed PadSettings, then gets
// clamped. A NaN pan becomes the default pan, and a pan of 3 becomes 1.
PadSettings clampForPlayback (const PadSettings& pad) noexcept
{
    const PadSettings defaults;
    PadSettings p = pad;
    p.pitch = juce::jlimit (-24, 24, pad.pitch);
    p.fine = juce::jlimit (-100, 100, pad.fine);
    // Only the top is limited: -100 dB and below is the voices' silence.
    p.gain = juce::jmin (12.0f, finiteOr (pad.gain, defaults.gain));
    p.pan = juce::jlimit (-1.0f, 1.0f, finiteOr (pad.pan, defaults.pan));
    p.attack = juce::jlimit (0.0f, 500.0f, finiteOr (pad.attack, defaults.attack));
    p.release = juce::jlimit (3.0f, 3000.0f, finiteOr (pad.release, defaults.release));
    p.tone = juce::jlimit (-1.0f, 1.0f, finiteOr (pad.tone, defaults.tone));
    p.choke = juce::jlimit (0, 4, pad.choke);

    // Any mode whose int32 value lies below gate or above loop is replaced by the default mode.
    const auto mode = static_cast<juce::int32> (pad.mode);
    if (mode < static_cast<juce::int32> (PadPlayMode::gate) || mode > static_cast<juce::int32> (PadPlayMode::loop))
        p.mode = defaults.mode;
    return p;
}

std::shared_ptr<PlaybackSnapshot> buildPlaybackSnapshot (const SnapshotInputs& in)
{
    auto snapshot = std::make_shared<PlaybackSnapshot>();
    snapshot->region = in.region;
    snapshot->vinyl = in.vinyl;
    // A ratio that is not positive (zero, negative or NaN) becomes 1.0.
    snapshot->renderRatio = in.renderRatio > 0.0 ? in.renderRatio : 1.0;

    // In Vinyl mode, or without a render map, the variant list stays empty.
    if (! in.vinyl && in.renders != nullptr)
    {
        snapshot->variants.reserve (in.renders->size());
        for (const auto& [key, buffer] : *in.renders)   // a map walks in ascending key order
            snapshot->variants.push_back ({ key, buffer });
    }

    snapshot->sampleRate = in.sampleRate;
    snapshot->bpm = in.bpm;
    snapshot->regionLength = in.loopEnd - in.loopStart;

    // Chops and pads beyond the snapshot's fixed slots are dropped. chopCount records how many
    // chop slots hold valid data, and pad slots the session does not fill keep default settings.
    const auto chopCount = juce::jmin (in.chops.size(), snapshot->chops.size());
    for (size_t i = 0; i < chopCount; ++i)
        snapshot->chops[i] = in.chops[i];
    snapshot->chopCount = static_cast<juce::int32> (chopCount);

    const auto padCount = juce::jmin (in.pads.size(), snapshot->pads.size());
    for (size_t i = 0; i < padCount; ++i)
        snapshot->pads[i] = clampForPlayback (in.pads[i]);

    return snapshot;
}

std::shared_ptr<PlaybackSnapshot> buildPlaybackSnapshot (const SampleSession& session, SharedAudioBuffer region,
                                                         const RenderMap* renders, double renderRatio, bool vinyl)
{
    const auto chops = session.getChops();
    SnapshotInputs in;
    in.region = std::move (region);
    in.renders = renders;
    in.renderRatio = renderRatio;
    in.vinyl = vinyl;
    in.sampleRate = session.sampleRate;
    in.bpm = session.bpm;
    in.loopStart = session.loopStart;
    in.loopEnd = session.getLoopEndInSample();
    in.chops = chops;
    in.pads = session.pads;
    return buildPlaybackSnapshot (in);
}
}
