/*
 * Test helpers that build fixture signals and playback snapshots, drive a voice engine with
 * sample-timed events, and measure what comes out. A test fills a SnapshotSpec, turns it into a
 * snapshot with build, and hands that to a Rig. Rig::run renders the engine's active voices in
 * stretches between events and fires each event's action at its sample. The measuring functions
 * then read the output back: positionAt recovers the read position from the ramp-and-DC fixture,
 * and the others count, locate or average the sounding samples.
 */
#include "VoiceRig.h"
#include <cmath>

namespace voicetest
{
// Well below any envelope or fade step, above the leak of a hard pan (cos (pi / 2) in float).
constexpr float soundingThreshold = 1.0e-6f;

juce::AudioBuffer<float> makeRampAndDc (int samples)
{
    juce::AudioBuffer<float> b (2, samples);
    for (int i = 0; i < samples; ++i)
    {
        // rampStep is a power of two, so i * rampStep stays exact in float while i is below 2^24;
        // for example, sample 65536 holds exactly 1.0.
        b.setSample (0, i, (float) i * rampStep);
        b.setSample (1, i, 1.0f);
    }
    return b;
}

juce::AudioBuffer<float> makeDc (int channels, int samples, float value)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), value, samples);
    return b;
}

juce::AudioBuffer<float> makeNoise (int channels, int samples, unsigned seed)
{
    juce::AudioBuffer<float> b (channels, samples);
    // A fixed seed gives identical noise on every call, and nextFloat's [0, 1) maps to [-1, 1).
    juce::Random rng ((juce::int64) seed);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, rng.nextFloat() * 2.0f - 1.0f);
    return b;
}

lorvex::SharedAudioBuffer share (juce::AudioBuffer<float> b)
{
    return std::make_shared<juce::AudioBuffer<float>> (std::move (b));
}

std::vector<lorvex::Chop> equalChops (juce::int64 regionLength, int count)
{
    std::vector<lorvex::Chop> chops;
    for (int i = 0; i < count; ++i)
        chops.push_back ({ regionLength * i / count, regionLength * (i + 1) / count });
    return chops;
}

std::shared_ptr<lorvex::PlaybackSnapshot> build (const SnapshotSpec& spec)
{
    lorvex::SnapshotInputs in;
    in.region = spec.region;
    // This points into spec rather than copying the map, so spec must stay alive for this call.
    in.renders = &spec.renders;
    in.renderRatio = spec.renderRatio;
    in.vinyl = spec.vinyl;
    in.sampleRate = spec.sampleRate;
    in.bpm = spec.bpm;
    in.loopStart = 0;
    // The loop spans the whole region; with no region it is the empty range 0 to 0.
    in.loopEnd = spec.region != nullptr ? spec.region->getNumSamples() : 0;
    in.chops = spec.chops;
    in.pads = spec.pads;
    return lorvex::buildPlaybackSnapshot (in);
}

Rig::Rig (std::shared_ptr<lorvex::PlaybackSnapshot> s, int channels)
    : snapshot (std::move (s)), outChannels (channels)
{
    engine.prepare (rate);
    settings.sampleRate = rate;
}

juce::AudioBuffer<float>& Rig::run (int length, const std::vector<Event>& events)
{
    out.setSize (outChannels, length);
    out.clear();
    int done = 0;
    for (const auto& e : events)
    {
        // Offsets are clamped to [0, length], and done only grows. An event earlier than one
        // already handled fires at the current point without rendering. For example, with events
        // at 30 then 10, samples 0-30 are rendered, both actions fire at 30, and the tail renders
        // 30 to length.
        const int p = juce::jlimit (0, length, e.sample);
        if (p > done)
            engine.renderActiveVoices (out, done, p - done);
        done = juce::jmax (done, p);
        // The action runs only after rendering up to p, so a note started here sounds from sample
        // p onward.
        e.action();
    }
    if (done < length)
        engine.renderActiveVoices (out, done, length - done);
    return out;
}

Rig::Event Rig::noteOn (int sample, int pad, float velocity)
{
    // Pad n plays note 36 + n, the same number noteOff releases. The lambda holds this, so the Rig
    // must outlive the event.
    return { sample, [this, pad, velocity] { engine.noteOn (pad, 36 + pad, velocity, *snapshot, settings); } };
}

Rig::Event Rig::noteOff (int sample, int pad)
{
    return { sample, [this, pad] { engine.noteOff (36 + pad); } };
}

double positionAt (const juce::AudioBuffer<float>& out, int i)
{
    // The right channel carries gain times envelope alone. A near-zero value means silence and
    // returns -1, which also avoids dividing by zero.
    const float r = out.getSample (1, i);
    if (std::abs (r) < 1.0e-9f)
        return -1.0;
    // Dividing left by right cancels the gain. For example, 0.25 / 0.5 / rampStep gives position
    // 32768.
    return (double) out.getSample (0, i) / (double) r / (double) rampStep;
}

int soundingLength (const juce::AudioBuffer<float>& out, int channel)
{
    int count = 0;
    for (int i = 0; i < out.getNumSamples(); ++i)
        if (std::abs (out.getSample (channel, i)) > soundingThreshold)
            ++count;
    return count;
}

int lastSounding (const juce::AudioBuffer<float>& out, int channel)
{
    // The scan runs from the end, so the first hit is the last sounding index.
    for (int i = out.getNumSamples(); --i >= 0;)
        if (std::abs (out.getSample (channel, i)) > soundingThreshold)
            return i;
    return -1;
}

double levelDb (const juce::AudioBuffer<float>& out, int channel, int start, int length)
{
    double sum = 0.0;
    for (int i = start; i < start + length; ++i)
        sum += (double) out.getSample (channel, i) * out.getSample (channel, i);
    // This is the mean square in dB, so DC at 0.5 gives about -6.02 dB. The 1e-30 floor keeps
    // log10 finite on silence, where it yields -300 dB.
    return 10.0 * std::log10 (sum / length + 1.0e-30);
}
}
