// Cost of the window backdrop and the recessed panel: making a scaled copy of the backdrop
// for a new window size (paid once per size), finding an existing copy (paid on every
// paint), and painting a waveform-sized panel.
#include "editor/Panel.h"
#include "editor/ScaledImageCache.h"

#include <benchmark/benchmark.h>

static void BM_BackdropNewSize (benchmark::State& state)
{
    const int w = (int) state.range (0), h = (int) state.range (1);
    const auto source = lorvex::ScaledImageCache::decodeResource ("backdrop_jpg");
    for (auto _ : state)
        benchmark::DoNotOptimize (lorvex::ScaledImageCache::cutAndScale (source, w, h));
}
BENCHMARK (BM_BackdropNewSize)->Args ({ 538, 418 })->Args ({ 896, 696 })->Args ({ 1792, 1392 })->Unit (benchmark::kMillisecond);

static void BM_BackdropCachedSize (benchmark::State& state)
{
    lorvex::ScaledImageCache cache;
    cache.get ("backdrop_jpg", 896, 696);
    for (auto _ : state)
        benchmark::DoNotOptimize (cache.get ("backdrop_jpg", 896, 696));
}
BENCHMARK (BM_BackdropCachedSize);

static void BM_PanelPaint (benchmark::State& state)
{
    const float scale = (float) state.range (0);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (640 * scale), juce::roundToInt (260 * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    for (auto _ : state)
        lorvex::drawPanel (g, { 8.0f, 8.0f, 624.0f, 240.0f }, 1.0f);
}
BENCHMARK (BM_PanelPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
