/*
 * Starts, stops and renders the sampler's voices. noteOn and the preview requests pick a voice and
 * hand it to startVoice, which turns pad settings and the playback snapshot into the voice's
 * buffer, range, speed, envelope, pan gains and filter. renderActiveVoices then adds every active
 * voice into an output range through one of four loops compiled for direction and looping,
 * carrying its state on until the voice ends and drops its buffer. startPreview and stopPreview
 * only store atomics that servePreviewRequest takes up; publishState copies positions and pad
 * activity into atomics.
 */
#include "engine/VoiceEngine.h"
#include "engine/CubicInterpolation.h"
#include <algorithm>
#include <cmath>

namespace lorvex
{
namespace
{
    constexpr double chokeFadeSeconds = 0.004;
    constexpr double endFadeSeconds = 0.002;
    constexpr float minimumAttackSeconds = 0.0005f;
    constexpr float minimumReleaseSeconds = 0.003f;
    constexpr float sustainLevel = 1.0f;

    // Takes a fade from 1 to 0 in 4 ms: at 48 kHz the step is 1/192, so a fade lasts 192 samples.
    float fadeStepFor (double rate) noexcept
    {
        return 1.0f / (float) (chokeFadeSeconds * rate);
    }
}

VoiceEngine::VoiceEngine()
{
    for (auto& p : voicePositions)
        p.store (-1.0, std::memory_order_relaxed);
    for (auto& l : padLevels)
        l.store (0.0f, std::memory_order_relaxed);
}

void VoiceEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // Every voice stops, since their envelopes and filters were set up for the old rate.
    reset();
}

void VoiceEngine::reset() noexcept
{
    for (auto& v : voices)
        v.stop();
}

void VoiceEngine::startPreview (juce::int64 start, juce::int64 end) noexcept
{
    previewStart.store (start);
    previewEnd.store (end);
    // The release store publishes both range values before the request that servePreviewRequest
    // acquires; a later request replaces one not yet served.
    previewRequest.store (1, std::memory_order_release);
}

void VoiceEngine::stopPreview() noexcept
{
    // A stop releases the preview over its 25 ms release rather than cutting it off.
    previewRequest.store (2, std::memory_order_release);
}

PadSettings VoiceEngine::previewPadSettings() noexcept
{
    // A neutral pad: no pitch, pan, gain change, filter or choke, in next mode, so the range plays
    // once and a note-off does not release it.
    PadSettings p;
    p.pitch = 0;
    p.fine = 0;
    p.gain = 0.0f;
    p.pan = 0.0f;
    p.attack = 2.0f;
    p.release = 25.0f;
    p.tone = 0.0f;
    p.reverse = false;
    p.mode = PadPlayMode::next;
    p.choke = 0;
    return p;
}

void VoiceEngine::servePreviewRequest (const PlaybackSnapshot* snapshot, const RenderSettings& settings) noexcept
{
    // The request is taken once: a start that finds no snapshot is dropped, not kept for a later
    // block.
    const int request = previewRequest.exchange (0, std::memory_order_acquire);
    auto& preview = voices[previewVoiceIndex];

    // A stop needs no snapshot: a preview still sounding after the sample was cleared stops too.
    if (request == 2 && preview.active)
    {
        preview.release();
    }
    else if (request == 1 && snapshot != nullptr)
    {
        preview.note = -1;
        startVoice (preview, -1, previewPadSettings(), previewStart.load(), previewEnd.load(),
                    previewVelocity, *snapshot, settings);
    }
}

void VoiceEngine::noteOn (juce::int32 pad, juce::int32 note, float velocity,
                          const PlaybackSnapshot& snapshot, const RenderSettings& settings) noexcept
{
    // The pad must name a chop of this snapshot and fit the fixed arrays.
    if (pad < 0 || pad >= snapshot.chopCount || pad >= maxPads)
        return;

    const auto& padSettings = snapshot.pads[(size_t) pad];
    const int group = padSettings.choke;
    // Only pad voices are choked, and a voice already fading keeps its step. The fade starts
    // before a voice is chosen, and startVoice clears it again on the one that is reused.
    if (group > 0)
    {
        const float step = fadeStepFor (settings.sampleRate);
        for (int i = 0; i < numPadVoices; ++i)
        {
            auto& v = voices[(size_t) i];
            if (v.active && v.chokeGroup == group && v.fadeStep == 0.0f)
                v.fadeStep = step;
        }
    }

    auto& voice = findFreeVoice();
    voice.note = note;
    const auto& chop = snapshot.chops[(size_t) pad];
    startVoice (voice, pad, padSettings, chop.start, chop.end, velocity, snapshot, settings);
}

Voice& VoiceEngine::findFreeVoice() noexcept
{
    // A free voice wins; otherwise the smallest stamp, the voice started longest ago, is stolen
    // and restarted without a fade.
    for (int i = 0; i < numPadVoices; ++i)
        if (! voices[(size_t) i].active)
            return voices[(size_t) i];

    int oldest = 0;
    for (int i = 1; i < numPadVoices; ++i)
        if (voices[(size_t) i].stamp < voices[(size_t) oldest].stamp)
            oldest = i;
    return voices[(size_t) oldest];
}

void VoiceEngine::noteOff (juce::int32 note) noexcept
{
    for (int i = 0; i < numPadVoices; ++i)
    {
        auto& v = voices[(size_t) i];
        // held makes a note-off count once per voice; next and end voices play on to their range
        // end.
        if (! v.active || v.note != note || ! v.held)
            continue;
        v.held = false;
        if (v.mode == PadPlayMode::gate || v.mode == PadPlayMode::loop)
            v.release();
    }
}

void VoiceEngine::fadeOutAll (double rate) noexcept
{
    const float step = fadeStepFor (rate);
    // The preview is included; a voice already fading takes this step and goes on from its current
    // gain.
    for (auto& v : voices)
        if (v.active)
            v.fadeStep = step;
}

void VoiceEngine::startVoice (Voice& voice, juce::int32 pad, const PadSettings& settings,
                              juce::int64 rangeStart, juce::int64 rangeEnd, float velocity,
                              const PlaybackSnapshot& snapshot, const RenderSettings& render) noexcept
{
    // Only pad voices follow the note, and only when notePitch is set.
    const int notePitch = (pad >= 0 && render.notePitch) ? render.notePitch() : 0;
    // All in cents: pitch 2, fine -30 and key 0 give 170.
    const int cents = notePitch + settings.pitch * 100 + settings.fine + render.pitchKey;

    // With sync, 120 host BPM over a 100 BPM sample reads 1.2 times as fast.
    const double tempo = (render.sync && render.hostBpm > 0.0 && snapshot.bpm > 0.0)
                             ? render.hostBpm / snapshot.bpm
                             : 1.0;

    double rate, scale;
    // On this path the speed carries both pitch and tempo, so the two change together.
    if (snapshot.vinyl || snapshot.variants.empty())
    {
        voice.buffer = snapshot.region;
        voice.timeScale = 1.0;
        rate = std::exp2 ((double) cents / 1200.0) * tempo;
        scale = 1.0;
    }
    else
    {
        // Nearest key; ties go to the lower key because only a strictly closer one replaces it.
        const RenderVariant* best = &snapshot.variants.front();
        for (const auto& variant : snapshot.variants)
            if (std::abs (cents - variant.key) < std::abs (cents - best->key))
                best = &variant;
        voice.buffer = best->buffer;
        // Variant buffers hold renderRatio samples per region sample, so the chop bounds are
        // scaled below.
        voice.timeScale = snapshot.renderRatio;
        scale = snapshot.renderRatio;
        // The speed plays only what the variant's key leaves: 250 cents on key 200 reads at
        // 2^(50/1200), about 1.029. Tempo is not applied on this path.
        rate = std::exp2 ((double) (cents - best->key) / 1200.0);
    }

    // This also converts rates: a 44.1 kHz sample at rate 1 played at 48 kHz reads 0.91875 buffer
    // samples per output sample.
    const double speed = snapshot.sampleRate / render.sampleRate * rate;
    // A voice that cannot move through its buffer (no audio, or a rate that is not a
    // finite positive number) does not start.
    if (voice.buffer == nullptr || voice.buffer->getNumSamples() < 2 || voice.buffer->getNumChannels() < 1
        || ! std::isfinite (speed) || speed <= 0.0)
    {
        voice.stop();
        return;
    }

    const double n = (double) voice.buffer->getNumSamples();
    // a stays inside the buffer and b lies after it, up to n: on a 1000-sample buffer, a chop from
    // 1200 to 1500 becomes [999, 1000).
    const double a = juce::jlimit (0.0, n - 1.0, (double) rangeStart * scale);
    const double b = juce::jmax (a + 1.0, juce::jmin ((double) rangeEnd * scale, n));

    voice.mode = settings.mode;
    voice.reverse = settings.reverse;
    // gate spans chop start to buffer end, or 0 to chop end when reversed, so only its release
    // ends it early; end spans chop start to buffer end; next and loop keep to the chop.
    switch (settings.mode)
    {
        case PadPlayMode::gate:
            voice.start = settings.reverse ? 0.0 : a;
            voice.end = settings.reverse ? b : n;
            break;
        case PadPlayMode::end:
            voice.start = a;
            voice.end = n;
            break;
        case PadPlayMode::next:
        case PadPlayMode::loop:
        default:
            voice.start = a;
            voice.end = b;
            break;
    }

    voice.position = voice.reverse ? voice.end - 1.0 : voice.start;
    voice.speed = speed;
    voice.pad = pad;
    voice.held = true;
    voice.chokeGroup = settings.choke;
    voice.fadeGain = 1.0f;
    voice.fadeStep = 0.0f;
    voice.stamp = ++startCounter;

    voice.envelope.setSampleRate (render.sampleRate);
    // Milliseconds become seconds, with floors of 0.5 ms and 3 ms; with no decay and a sustain of
    // 1, the level rises to full and holds there.
    voice.envelope.setParameters ({ juce::jmax (settings.attack * 0.001f, minimumAttackSeconds),
                                    0.0f,
                                    sustainLevel,
                                    juce::jmax (settings.release * 0.001f, minimumReleaseSeconds) });
    voice.envelope.reset();
    voice.envelope.noteOn();
    voice.sustaining = false;

    // dB become linear gain, silent at -100 dB and below; velocity 0 keeps 0.3 of the gain and
    // velocity 1 all of it.
    float g = settings.gain > -100.0f ? std::pow (10.0f, 0.05f * settings.gain) : 0.0f;
    g *= 0.3f + 0.7f * velocity;
    // Constant-power pan over 0 to pi/2: at centre cos and sin are 0.7071, and the 1.4142 factor
    // makes both gains g; hard left gives 1.4142 g and 0.
    const float angle = (juce::jlimit (-1.0f, 1.0f, settings.pan) + 1.0f) * juce::MathConstants<float>::pi * 0.25f;
    voice.gainLeft = std::cos (angle) * g * 1.4142135f;
    voice.gainRight = std::sin (angle) * g * 1.4142135f;

    voice.filter.setUp (settings.tone, render.sampleRate);
    voice.active = true;
}

void VoiceEngine::renderActiveVoices (juce::AudioBuffer<float>& output, int first, int count) noexcept
{
    for (auto& v : voices)
        if (v.active)
            renderVoice (v, output, first, count);
}

void VoiceEngine::renderVoice (Voice& voice, juce::AudioBuffer<float>& output, int first, int count) noexcept
{
    if (! voice.active)
        return;
    if (voice.buffer == nullptr)
    {
        voice.stop();
        return;
    }

    first = juce::jlimit (0, output.getNumSamples(), first);
    count = juce::jlimit (0, output.getNumSamples() - first, count);
    if (count == 0 || output.getNumChannels() == 0)
        return;

    // Reverse and loop choose one of four loops, each compiled without per-sample tests for
    // either.
    const int variant = (voice.reverse ? 2 : 0) | (voice.mode == PadPlayMode::loop ? 1 : 0);
    switch (variant)
    {
        case 0:  renderSamples<false, false> (voice, output, first, count); break;
        case 1:  renderSamples<false, true>  (voice, output, first, count); break;
        case 2:  renderSamples<true,  false> (voice, output, first, count); break;
        default: renderSamples<true,  true>  (voice, output, first, count); break;
    }
}

// A voice is rendered in short chunks, each in four passes over small stack arrays: the
// envelope and choke fade, the read through the buffer (with the end fade), the tone filter
// and the mix into the output. Each pass is a tight loop of its own; together they give,
// sample for sample, the voice's signal chain: interpolate, filter, envelope and fades, pan.
template <bool reversed, bool looped>
void VoiceEngine::renderSamples (Voice& v, juce::AudioBuffer<float>& output, int first, int count) noexcept
{
    constexpr int chunkSize = 64;

    const auto& buffer = *v.buffer;
    const int n = buffer.getNumSamples();
    const float* left = buffer.getReadPointer (0);
    // A mono buffer feeds both sides.
    const float* right = buffer.getNumChannels() < 2 ? left : buffer.getReadPointer (1);
    float* out0 = output.getWritePointer (0);
    float* out1 = output.getNumChannels() > 1 ? output.getWritePointer (1) : nullptr;

    const double start = v.start;
    const double end = v.end;
    const double speed = v.speed;
    const double loopLength = juce::jmax (end - start, 1.0);
    // The buffer samples that 2 ms of output covers: at 48 kHz and speed 1, that is 96.
    const double fadeLength = sampleRate * endFadeSeconds * speed;
    const float fadeStep = v.fadeStep;

    // The per-sample state lives in locals for the loop and goes back into the voice at the
    // end, so that the compiler need not reload it after every write to the output.
    double position = v.position;
    float fadeGain = v.fadeGain;
    juce::ADSR envelope = v.envelope;
    bool sustaining = v.sustaining;
    bool ended = false;

    float env[chunkSize];
    alignas (16) float frames[2 * chunkSize];   // interleaved left, right

    for (int done = 0; done < count && ! ended;)
    {
        int length = juce::jmin (chunkSize, count - done);

        // Envelope and choke fade. A fade that reaches 0 or an envelope that finishes its
        // release ends the voice after that sample.
        if (sustaining && fadeStep == 0.0f)
        {
            // Held at sustain with no fade, the whole chunk has one gain.
            std::fill (env, env + length, fadeGain);
        }
        else
        {
            for (int j = 0; j < length; ++j)
            {
                const float level = envelope.getNextSample();
                sustaining = level == sustainLevel;
                env[j] = level * fadeGain;
                if (fadeStep > 0.0f)
                {
                    fadeGain -= fadeStep;
                    if (fadeGain <= 0.0f)
                        ended = true;
                }
                if (ended || ! envelope.isActive())
                {
                    ended = true;
                    // The ending sample still plays; the read and the mix stop with it.
                    length = j + 1;
                    break;
                }
            }
        }

        // The read through the buffer, with the end fade and the range end or loop wrap.
        for (int j = 0; j < length; ++j)
        {
            // The range keeps the position within [0, n]; the read clamps its neighbours.
            const int idx = (int) position;
            const float frac = (float) (position - (double) idx);
            interpolateCubicStereo (left, right, n, idx, frac, frames + 2 * j);

            if constexpr (! looped)
            {
                const double distance = reversed ? position - start : end - position;
                if (distance < fadeLength)
                    env[j] *= (float) juce::jmax (distance / fadeLength, 0.0);
            }

            if constexpr (reversed)
                position -= speed;
            else
                position += speed;

            if constexpr (looped)
            {
                // Wrapped arithmetically: however far one step jumps, this costs the same.
                if (position >= end || position < start)
                {
                    // fmod keeps the sign, so a reversed step below start is moved up one loop
                    // length: with start 100 and end 200, position 99.5 becomes 199.5. The next
                    // check catches an offset that rounds up to loopLength.
                    double offset = std::fmod (position - start, loopLength);
                    if (offset < 0.0)
                        offset += loopLength;
                    if (offset >= loopLength)
                        offset = 0.0;
                    position = start + offset;
                }
            }
            else if (position >= end || position < start)
            {
                ended = true;
                length = j + 1;
                break;
            }
        }

        // The filter works per chunk, and its integrators carry on into the next chunk.
        if (v.filter.filterOn)
            v.filter.process (frames, length);

        const float gl = v.gainLeft, gr = v.gainRight;
        float* o0 = out0 + first + done;
        if (out1 != nullptr)
        {
            float* o1 = out1 + first + done;
            for (int j = 0; j < length; ++j)
            {
                o0[j] += frames[2 * j] * gl * env[j];
                o1[j] += frames[2 * j + 1] * gr * env[j];
            }
        }
        else
        {
            for (int j = 0; j < length; ++j)
                o0[j] += (frames[2 * j] * gl + frames[2 * j + 1] * gr) * 0.5f * env[j];
        }

        done += length;
    }

    v.envelope = envelope;
    v.sustaining = sustaining;
    v.position = position;
    v.fadeGain = fadeGain;
    if (ended)
        v.stop();
}

void VoiceEngine::publishState() noexcept
{
    std::array<bool, maxPads> playing {};
    for (size_t i = 0; i < voices.size(); ++i)
    {
        const auto& v = voices[i];
        // Positions are reported in region samples, dividing out the variant's timeScale.
        voicePositions[i].store (v.active ? v.position / v.timeScale : -1.0, std::memory_order_relaxed);
        if (v.active && v.pad >= 0 && v.pad < maxPads)
            playing[(size_t) v.pad] = true;
    }
    // A pad reads 1 while any of its voices is active, releasing or fading voices included.
    for (size_t p = 0; p < playing.size(); ++p)
        padLevels[p].store (playing[p] ? 1.0f : 0.0f, std::memory_order_relaxed);
}
}
