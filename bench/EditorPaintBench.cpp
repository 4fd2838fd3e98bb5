// Cost of painting the plug-in window with the demo's drum loop cut into 16 slices: the whole
// window at three scales with warm caches, the first paint at a new size (its backdrop copy
// and waveform pictures made then), a timer tick with nothing to show, and the repaint of
// the plot strip after a playhead moves. Budgets are in README.md.
#include "tools/common/AudioFileWriter.h"
#include "editor/LorvexEditor.h"
#include "tools/support/DrumKit.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include <stdexcept>

namespace
{
    // The processor with the demo loop loaded and cut on a 16-step grid, and its window.
    struct Instrument
    {
        Instrument()
        {
            const auto loop = demoloop::renderLoop ({});
            file = juce::File::createTempFile (".wav");
            if (const auto written = quondatools::writeWav (file, loop, 44100.0, 24); written.failed())
                throw std::runtime_error (written.getErrorMessage().toStdString());

            processor.setRateAndBufferSizeDetails (48000.0, 512);
            processor.prepareToPlay (48000.0, 512);
            juce::String error;
            if (! processor.session.loadAndAnalyse (file, processor.formatManager, error))
                throw std::runtime_error (error.toStdString());
            processor.session.gridChop (16);
            pump ([this] { return processor.getPendingRenderCount() == 0; });

            window = std::make_unique<LorvexEditor> (processor);
            window->stopTimer();     // the benchmark ticks it
        }

        ~Instrument()
        {
            window.reset();
            processor.releaseResources();
            file.deleteFile();
        }

        static void pump (const std::function<bool()>& done)
        {
            for (int i = 0; i < 2000 && ! done(); ++i)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        void setWidth (int width) { window->setSize (width, juce::roundToInt (width * 696.0 / 896.0)); }

        juce::ScopedJuceInitialiser_GUI gui;
        juce::File file;
        LorvexProcessor processor;
        std::unique_ptr<LorvexEditor> window;
    };

    Instrument& instrument()
    {
        static Instrument shared;
        return shared;
    }

    // Paints the window (or the part of it inside `clip`) into an image at `pixelScale`.
    void paintWindow (LorvexEditor& window, juce::Image& image, float pixelScale, juce::Rectangle<int> clip = {})
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (pixelScale));
        if (! clip.isEmpty())
            g.reduceClipRegion (clip);
        window.paintEntireComponent (g, true);
    }

    juce::Image imageFor (LorvexEditor& window, float pixelScale)
    {
        return { juce::Image::ARGB, juce::roundToInt ((float) window.getWidth() * pixelScale),
                 juce::roundToInt ((float) window.getHeight() * pixelScale), true };
    }
}

// The whole window with warm caches: range (0) is the window width, range (1) pixels per point.
static void BM_WindowPaint (benchmark::State& state)
{
    auto& in = instrument();
    in.setWidth ((int) state.range (0));
    const float pixelScale = (float) state.range (1);
    auto image = imageFor (*in.window, pixelScale);
    paintWindow (*in.window, image, pixelScale);     // warms the backdrop copy and waveform pictures

    for (auto _ : state)
        paintWindow (*in.window, image, pixelScale);
}
BENCHMARK (BM_WindowPaint)->Args ({ 896, 1 })->Args ({ 1792, 1 })->Args ({ 896, 2 })->Unit (benchmark::kMillisecond);

// The first paint at a size not seen before, about twice the layout's: the backdrop is cut
// and scaled and the waveform pictures drawn again. Forty sizes in turn, more than the
// backdrop cache keeps, so that every one is new when it comes round again.
static void BM_WindowFirstPaintAtNewSize (benchmark::State& state)
{
    auto& in = instrument();
    int step = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        in.setWidth (1792 - 2 * (step++ % 40));
        auto image = imageFor (*in.window, 1.0f);
        state.ResumeTiming();

        paintWindow (*in.window, image, 1.0f);
    }
}
BENCHMARK (BM_WindowFirstPaintAtNewSize)->Unit (benchmark::kMillisecond);

// A tick of the 33 ms timer while nothing plays and nothing changes.
static void BM_TimerTickIdle (benchmark::State& state)
{
    auto& in = instrument();
    in.setWidth (896);
    in.window->timerCallback();
    for (auto _ : state)
        in.window->timerCallback();
}
BENCHMARK (BM_TimerTickIdle)->Unit (benchmark::kMicrosecond);

// A playhead that moves between two ticks: the tick, then the repaint of the plot strip it
// asks for, at UI scale 1.
static void BM_PlayheadMove (benchmark::State& state)
{
    auto& in = instrument();
    in.setWidth (896);
    auto& view = in.window->getWaveformView();
    const auto strip = view.getPlotBounds() + view.getPosition();
    auto image = imageFor (*in.window, 1.0f);
    paintWindow (*in.window, image, 1.0f);

    auto& position = in.processor.voiceEngine.voicePositions[0];
    double at = 1000.0;
    for (auto _ : state)
    {
        at = at > 40000.0 ? 1000.0 : at + 1600.0;
        position.store (at, std::memory_order_relaxed);
        in.window->timerCallback();
        paintWindow (*in.window, image, 1.0f, strip);
    }
    position.store (-1.0);
}
BENCHMARK (BM_PlayheadMove)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
