// Cost of painting the waveform view over a 20-minute sample at 48 kHz, 1248 x 480 pixels
// (scale 2): a paint that remakes both peak pictures (after a session change or a resize),
// one that remakes only the plot's (a zoom), and one that reuses both (a playhead or hover
// repaint), with 16 grid markers and two playheads drawn each time.
#include "editor/WaveformView.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int frames = 20 * 60 * 48000;

    struct Rig
    {
        Rig()
        {
            auto buffer = std::make_shared<juce::AudioBuffer<float>> (1, frames);
            std::vector<float> mono ((size_t) frames);
            juce::Random rng (7);
            for (int i = 0; i < frames; ++i)
                mono[(size_t) i] = (rng.nextFloat() * 2.0f - 1.0f) * (0.2f + 0.7f * (float) ((i / 24000) % 4 == 0));
            buffer->copyFrom (0, 0, mono.data(), frames);

            auto& s = processor.session;
            s.adoptSample ("/bench/long.wav", buffer, rate, std::move (mono));
            s.setBpm (120.0);
            s.setLoopRegion (48000, 48000 + 16 * 24000);
            s.gridChop (16);
            processor.voiceEngine.voicePositions[0].store (30000.0);
            processor.voiceEngine.voicePositions[3].store (150000.0);

            view = std::make_unique<lorvex::WaveformView> (processor);
            view->scale = 2.0f;
            view->setSize (1248, 480);
            view->updatePlayPositions();
        }

        LorvexProcessor processor;
        std::unique_ptr<lorvex::WaveformView> view;
        juce::Image target { juce::Image::ARGB, 1248, 480, true };
    };

    Rig& rig()
    {
        static juce::ScopedJuceInitialiser_GUI juce;
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        static Rig instance;
        return instance;
    }

    void paint (Rig& r)
    {
        juce::Graphics g (r.target);
        r.view->paintEntireComponent (g, true);
    }
}

static void BM_PaintRemakingBothPictures (benchmark::State& state)
{
    auto& r = rig();
    for (auto _ : state)
    {
        r.view->resized();      // drops both pictures, as a resize or a session change does
        paint (r);
    }
}
BENCHMARK (BM_PaintRemakingBothPictures)->Unit (benchmark::kMillisecond);

static void BM_PaintRemakingThePlotPicture (benchmark::State& state)
{
    auto& r = rig();
    r.view->zoomToLoop();
    const auto start = r.view->getViewStart(), end = r.view->getViewEnd();
    for (auto _ : state)
    {
        r.view->setVisibleRange (start, end);   // drops the plot's picture, as a zoom does
        paint (r);
    }
}
BENCHMARK (BM_PaintRemakingThePlotPicture)->Unit (benchmark::kMillisecond);

static void BM_PaintWholeSampleRemakingThePlotPicture (benchmark::State& state)
{
    auto& r = rig();
    for (auto _ : state)
    {
        r.view->setVisibleRange (0.0, (double) frames);
        paint (r);
    }
}
BENCHMARK (BM_PaintWholeSampleRemakingThePlotPicture)->Unit (benchmark::kMillisecond);

static void BM_PaintReusingBothPictures (benchmark::State& state)
{
    auto& r = rig();
    r.view->zoomToLoop();
    paint (r);
    for (auto _ : state)
        paint (r);
}
BENCHMARK (BM_PaintReusingBothPictures)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
