/*
 * Synthesises a stereo drum loop for a Pattern. A fixed two-bar sixteenth-note pattern is repeated
 * to fill the pattern's bars. Each hit is synthesised afresh from sine and filtered-noise formulas
 * and mixed in at its step, and the mix is then normalised to a peak of 0.9. A fixed random seed
 * makes every render of the same pattern identical, while each hit still gets its own noise. Tails
 * that run past the end wrap to the start, so the buffer loops without a gap.
 */
#include "tools/support/DrumKit.h"
#include <cmath>
#include <vector>

namespace demoloop
{
namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    enum class Drum { kick, snare, closedHat, openHat, clap };

    struct Hit
    {
        int step;           // sixteenth note within two bars, 0..31
        Drum drum;
        float level;
    };

    // Two bars: a syncopated kick, snare on two and four with a ghost note, eighth-note
    // hats with sixteenth pickups, an open hat and a clap to end the phrase.
    std::vector<Hit> twoBarPattern()
    {
        std::vector<Hit> hits {
            { 0, Drum::kick, 1.0f },  { 7, Drum::kick, 0.8f },  { 10, Drum::kick, 0.9f },
            { 16, Drum::kick, 1.0f }, { 26, Drum::kick, 0.9f }, { 27, Drum::kick, 0.7f },
            { 4, Drum::snare, 0.9f }, { 12, Drum::snare, 0.9f }, { 20, Drum::snare, 0.9f },
            { 28, Drum::snare, 0.9f }, { 31, Drum::snare, 0.35f },
            { 28, Drum::clap, 0.7f },
            { 14, Drum::openHat, 0.5f },
        };
        // Closed hats fall on every eighth note except step 14, where the open hat sits, and are a
        // little louder on the quarter notes (step % 4 == 0).
        for (int step = 0; step < 32; step += 2)
            if (step != 14)
                hits.push_back ({ step, Drum::closedHat, step % 4 == 0 ? 0.55f : 0.4f });
        for (int step : { 11, 23, 29 })
            hits.push_back ({ step, Drum::closedHat, 0.25f });
        return hits;
    }

    // One drum hit, mono, `length` samples.
    std::vector<float> synthesise (Drum drum, double rate, juce::Random& rng)
    {
        // Kick 0.45 s, open hat 0.35 s, closed hat 0.06 s, snare and clap 0.25 s; at 48 kHz a kick
        // is 21600 samples long.
        const auto seconds = drum == Drum::kick ? 0.45 : drum == Drum::openHat ? 0.35 : drum == Drum::closedHat ? 0.06 : 0.25;
        std::vector<float> out ((size_t) (seconds * rate), 0.0f);
        double phase = 0.0, hp1 = 0.0, hp2 = 0.0, previous = 0.0;

        for (size_t i = 0; i < out.size(); ++i)
        {
            const double t = (double) i / rate;
            const double noise = rng.nextDouble() * 2.0 - 1.0;
            // Noise with its low end removed (two first differences), for hats and claps.
            hp1 = noise - previous;
            previous = noise;
            // hp2 is a running average of hp1, so bright = hp1 - hp2 takes a second low cut off
            // the first difference.
            hp2 = 0.5 * (hp1 + hp2);
            const double bright = hp1 - hp2;
            double v = 0.0;

            switch (drum)
            {
                case Drum::kick:
                {
                    // The kick's pitch falls from 155 Hz at its start toward 45 Hz with a 30 ms
                    // time constant; accumulating the phase keeps the sweep continuous.
                    const double hz = 45.0 + 110.0 * std::exp (-t / 0.03);
                    phase += twoPi * hz / rate;
                    // The first 2 ms add a burst of noise as a click on the attack.
                    v = std::sin (phase) * std::exp (-t / 0.22) + (t < 0.002 ? 0.4 * noise : 0.0);
                    break;
                }
                case Drum::snare:
                    phase += twoPi * 185.0 / rate;
                    v = 0.55 * std::sin (phase) * std::exp (-t / 0.05) + 0.6 * hp1 * std::exp (-t / 0.07);
                    break;
                case Drum::closedHat:
                    v = 0.9 * bright * std::exp (-t / 0.015);
                    break;
                case Drum::openHat:
                    v = 0.8 * bright * std::exp (-t / 0.12);
                    break;
                case Drum::clap:
                {
                    // Three quick bursts, then the room.
                    const double burst = std::fmod (t, 0.011);
                    // fmod restarts a 3 ms decay every 11 ms, giving bursts at 0, 11 and 22 ms;
                    // after the 33 ms mark a single 60 ms decay takes over.
                    const double env = t < 0.033 ? std::exp (-burst / 0.003) : std::exp (-(t - 0.033) / 0.06);
                    v = 0.8 * hp1 * env;
                    break;
                }
            }
            // A few milliseconds of fade at the end, so no hit stops with a step.
            const double left = (double) (out.size() - i) / rate;
            // A linear fade over the last 4 ms: at 48 kHz the final 192 samples ramp down, and the
            // last one is scaled by 1/192.
            out[i] = (float) (v * juce::jmin (1.0, left / 0.004));
        }
        return out;
    }

    // Hats drop to 0.8 on the left and the clap to 0.8 on the right; kick and snare stay centred.
    float panLeft (Drum d)  { return d == Drum::closedHat || d == Drum::openHat ? 0.8f : d == Drum::clap ? 1.0f : 1.0f; }
    float panRight (Drum d) { return d == Drum::clap ? 0.8f : 1.0f; }
}

juce::AudioBuffer<float> renderLoop (const Pattern& pattern)
{
    const double rate = pattern.sampleRate;
    // Samples per sixteenth: at 48 kHz and 120 BPM this is 48000 * 60 / 120 / 4 = 6000, so four
    // bars are 6000 * 16 * 4 = 384000 samples.
    const double stepSamples = rate * 60.0 / pattern.bpm / 4.0;
    const int length = (int) std::llround (stepSamples * 16.0 * pattern.bars);

    juce::AudioBuffer<float> mix (2, length);
    mix.clear();
    juce::Random rng (1977);

    // Each repeat covers two bars; with three bars, the check below skips steps 48 to 63 of the
    // second repeat.
    for (int repeat = 0; repeat * 2 < pattern.bars; ++repeat)
    {
        for (const auto& hit : twoBarPattern())
        {
            const int step = hit.step + repeat * 32;
            if (step >= 16 * pattern.bars)
                continue;
            const auto start = (int) std::llround (step * stepSamples);
            const auto sound = synthesise (hit.drum, rate, rng);
            for (size_t i = 0; i < sound.size(); ++i)
            {
                const int at = (start + (int) i) % length;      // tails wrap round
                mix.addSample (0, at, sound[i] * hit.level * panLeft (hit.drum));
                mix.addSample (1, at, sound[i] * hit.level * panRight (hit.drum));
            }
        }
    }

    const float peak = mix.getMagnitude (0, length);
    // A silent mix is left as it is rather than divided by zero.
    if (peak > 0.0f)
        mix.applyGain (0.9f / peak);
    return mix;
}
}
