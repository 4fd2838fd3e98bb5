// The background render of one pitch key on a minute of stereo audio at 44.1 kHz, at
// two tempo ratios, with and without transposition. "xRealtime" is seconds of input
// rendered per second of processing on one core.
#include "engine/stretch/StretchRender.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{
constexpr double rate = 44100.0;
constexpr double seconds = 60.0;

// A loop-like signal: a few partials with a slow vibrato, plus noise bursts on the beat.
const juce::AudioBuffer<float>& minuteOfMusic()
{
    static const juce::AudioBuffer<float> buffer = []
    {
        const int n = (int) (seconds * rate);
        juce::AudioBuffer<float> b (2, n);
        std::mt19937 rng (3);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        const int beat = (int) (rate * 0.5);
        for (int i = 0; i < n; ++i)
        {
            const double t = i / rate;
            const double f = 220.0 * (1.0 + 0.003 * std::sin (2.0 * M_PI * 5.0 * t));
            double tone = 0.0;
            for (int h = 1; h <= 6; ++h)
                tone += 0.3 / h * std::sin (2.0 * M_PI * f * h * t);
            const int sinceBeat = i % beat;
            const float burst = sinceBeat < 400 ? 0.5f * std::exp (-sinceBeat / 80.0f) * noise (rng) : 0.0f;
            b.setSample (0, i, (float) tone + burst);
            b.setSample (1, i, (float) (0.8 * tone) - burst);
        }
        return b;
    }();
    return buffer;
}

void StretchRender (benchmark::State& state)
{
    const double ratio = (double) state.range (0) / 100.0;
    const int cents = (int) state.range (1);
    const auto& region = minuteOfMusic();
    for (auto _ : state)
    {
        auto result = lorvex::renderStretchedRegion (region, ratio, cents, rate);
        benchmark::DoNotOptimize (result.buffer.get());
    }
    state.counters["xRealtime"] = benchmark::Counter (seconds * (double) state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK (StretchRender)
    ->ArgNames ({ "ratioPercent", "cents" })
    ->Args ({ 75, 0 })->Args ({ 150, 0 })->Args ({ 75, 700 })->Args ({ 150, 700 })->Args ({ 100, -1200 })
    ->Unit (benchmark::kMillisecond)->Iterations (2)->UseRealTime();
}

BENCHMARK_MAIN();
