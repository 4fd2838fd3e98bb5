// Decoding and analysis timings on generated drum loops: decode, spectral features, the
// tempo search, and the whole load of a file into a session (decode plus analysis).
#include "tools/common/AudioFileWriter.h"
#include <session/AudioLoading.h>
#include <session/SampleSession.h>
#include <session/SpectralFeatures.h>
#include <session/TempoAnalysis.h>
#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>

using namespace lorvex;

namespace
{
    // A stereo drum pattern (kick, snare, hats) at 120 BPM, `seconds` long, 44.1 kHz.
    juce::AudioBuffer<float> makeLoop (double seconds, double rate = 44100.0)
    {
        // The frame count truncates seconds times rate, so the 180 s argument gives 7,938,000
        // frames at 44.1 kHz.
        const int n = (int) (seconds * rate);
        // A JUCE buffer starts with unset memory, so the clear is needed before the addSample
        // calls below, which add to what is already there.
        juce::AudioBuffer<float> b (2, n);
        b.clear();
        // The fixed seed makes every run produce the same noise, so timings from different runs
        // see identical audio.
        juce::Random rng (5);
        // One sixteenth note at 120 BPM: 44100 × 60 / 120 / 4 = 5512.5 samples. The step is
        // fractional, so each hit's start is rounded on its own and the grid does not drift.
        const double step = rate * 60.0 / 120.0 / 4.0;
        for (int s = 0; s * step < n; ++s)
        {
            const int start = (int) std::lround (s * step);
            const int kind = s % 4 == 0 ? 0 : s % 8 == 4 ? 1 : 2;
            // A hit lasts 0.3 s (13,230 samples) for kind 0 and 0.04 s (1,764 samples) for kind 2.
            // A kind-0 hit runs past the next step's start, which is why samples are added rather
            // than set.
            const int len = (int) (rate * (kind == 0 ? 0.3 : kind == 1 ? 0.15 : 0.04));
            // The second condition cuts off a hit that runs past the end of the buffer.
            for (int i = 0; i < len && start + i < n; ++i)
            {
                const double t = i / rate;
                // Kind 0 is a 60 Hz sine that decays as exp(-10t). The other kinds are scaled
                // noise with faster decays.
                const float v = kind == 0 ? (float) (0.8 * std::sin (2 * M_PI * 60 * t) * std::exp (-t * 10))
                                          : (float) ((kind == 1 ? 0.5 : 0.2) * (rng.nextFloat() * 2 - 1) * std::exp (-t * (kind == 1 ? 25 : 80)));
                b.addSample (0, start + i, v);
                b.addSample (1, start + i, 0.9f * v);
            }
        }
        return b;
    }

    // Writes the generated loop to a temporary 16-bit WAV and deletes the file on destruction, so
    // the decode benchmarks read a real file from disk.
    struct LoopFile
    {
        explicit LoopFile (double seconds)
        {
            file = juce::File::createTempFile ("bench.wav");
            const auto audio = makeLoop (seconds);
            quondatools::writeWav (file, audio, 44100.0, 16);
        }
        ~LoopFile() { file.deleteFile(); }
        juce::File file;
    };

    // Seconds of audio handled per second of run time.
    void countRealtime (benchmark::State& state)
    {
        // kIsRate divides the total by the elapsed time, and range (0) is the seconds of audio in
        // each iteration. For example, 10 iterations of 180 s in 2 s of run time report 900.
        state.counters["x_realtime"] = benchmark::Counter ((double) state.range (0) * (double) state.iterations(),
                                                           benchmark::Counter::kIsRate);
    }

    // Only the buffer is returned. The rate starts at 44100 and is overwritten by the loader, and
    // the error text is dropped.
    std::shared_ptr<juce::AudioBuffer<float>> decodeFile (const juce::File& file, juce::AudioFormatManager& formats)
    {
        std::shared_ptr<juce::AudioBuffer<float>> buffer;
        double rate = 44100.0;
        juce::String error;
        loadAudioFile (file, formats, buffer, rate, error);
        return buffer;
    }

    void decodeAndFeatures (benchmark::State& state)
    {
        LoopFile loop ((double) state.range (0));
        juce::AudioFormatManager formats;
        // The formats are registered once, before the timed loop, so registration is not part of
        // the measurement.
        registerAudioFormats (formats);
        for (auto _ : state)
        {
            const auto buffer = decodeFile (loop.file, formats);
            const auto mono = mixToMono (*buffer, buffer->getNumSamples());
            // The rate is fixed at 44100 because LoopFile always writes the file at that rate.
            auto f = computeSpectralFeatures (mono.data(), (int) mono.size(), 44100.0);
            // Passing the novelty data to DoNotOptimize keeps the feature computation from being
            // removed as unused.
            benchmark::DoNotOptimize (f.novelty.data());
        }
        countRealtime (state);
    }

    void features (benchmark::State& state)
    {
        // The loop and its mono mix are made once, outside the timed loop, so only the features
        // are measured.
        const auto audio = makeLoop ((double) state.range (0));
        const auto mono = mixToMono (audio, audio.getNumSamples());
        for (auto _ : state)
        {
            auto f = computeSpectralFeatures (mono.data(), (int) mono.size(), 44100.0);
            benchmark::DoNotOptimize (f.novelty.data());
        }
        countRealtime (state);
    }

    void decode (benchmark::State& state)
    {
        LoopFile loop ((double) state.range (0));
        juce::AudioFormatManager formats;
        registerAudioFormats (formats);
        for (auto _ : state)
            benchmark::DoNotOptimize (decodeFile (loop.file, formats).get());
    }

    // What a dropped file costs the message thread. The analysis alone is this less decode.
    void loadAndAnalyse (benchmark::State& state)
    {
        LoopFile loop ((double) state.range (0));
        juce::AudioFormatManager formats;
        registerAudioFormats (formats);
        for (auto _ : state)
        {
            // A new session on each pass makes every load start from an empty session.
            SampleSession session;
            juce::String error;
            session.loadAndAnalyse (loop.file, formats, error);
            benchmark::DoNotOptimize (session.markers.data());
        }
        countRealtime (state);
    }

    // The tempo search and the downbeat search on features computed beforehand.
    void tempoAndDownbeat (benchmark::State& state)
    {
        const auto audio = makeLoop ((double) state.range (0));
        const auto mono = mixToMono (audio, audio.getNumSamples());
        // The features are computed once, so only the two searches inside the loop are timed.
        const auto f = computeSpectralFeatures (mono.data(), (int) mono.size(), 44100.0);
        for (auto _ : state)
        {
            auto tempo = estimateTempo (f, TempoSearch {});
            auto downbeat = findFirstOnset (mono.data(), (int) mono.size(), f);
            benchmark::DoNotOptimize (tempo);
            benchmark::DoNotOptimize (downbeat);
        }
    }
}

BENCHMARK (decodeAndFeatures)->Arg (180)->Unit (benchmark::kMillisecond);
BENCHMARK (features)->Arg (30)->Arg (180)->Unit (benchmark::kMillisecond);
BENCHMARK (tempoAndDownbeat)->Arg (30)->Arg (180)->Unit (benchmark::kMillisecond);
BENCHMARK (decode)->Arg (180)->Arg (1200)->Unit (benchmark::kMillisecond);
// The arguments are seconds of audio, so 1200 is a twenty-minute file.
BENCHMARK (loadAndAnalyse)->Arg (180)->Arg (1200)->Unit (benchmark::kMillisecond);
int main (int argc, char** argv)
{
    // The session broadcasts through the message queue; nothing listens here.
    juce::MessageManager::getInstance();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The message manager is deleted only after the benchmarks have shut down, because the
    // sessions post through it while they run.
    juce::MessageManager::deleteInstance();
    return 0;
}
