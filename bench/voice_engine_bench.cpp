// Renders the full voice load: all 16 pad voices and the preview voice looping (with and
// without their tone filters) into a 48 kHz stereo output in 512-sample blocks.
#include "engine/PlaybackSnapshot.h"
#include "engine/VoiceEngine.h"
#include <benchmark/benchmark.h>

namespace
{
constexpr double outputRate = 48000.0;
constexpr int blockSize = 512;

std::shared_ptr<lorvex::PlaybackSnapshot> makeSnapshot (bool filters)
{
    const int length = (int) (outputRate * 8.0);
    auto region = std::make_shared<juce::AudioBuffer<float>> (2, length);
    juce::Random rng (11);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            region->setSample (c, i, rng.nextFloat() * 2.0f - 1.0f);

    std::vector<lorvex::Chop> chops;
    for (int i = 0; i < 16; ++i)
        chops.push_back ({ (juce::int64) length * i / 16, (juce::int64) length * (i + 1) / 16 });

    std::array<lorvex::PadSettings, lorvex::maxPads> pads {};
    for (int i = 0; i < 16; ++i)
    {
        auto& p = pads[(size_t) i];
        p.mode = lorvex::PadPlayMode::loop;
        p.choke = 0;
        p.pitch = i % 5 - 2;            // fractional speeds everywhere
        p.fine = 13 * i - 100;
        p.tone = filters ? (i % 2 == 0 ? -0.6f : 0.6f) : 0.0f;
        p.pan = (float) (i % 3 - 1) * 0.5f;
        p.reverse = i % 4 == 3;
    }

    lorvex::SnapshotInputs in;
    in.region = region;
    in.vinyl = true;
    in.sampleRate = 44100.0;
    in.bpm = 120.0;
    in.loopEnd = length;
    in.chops = chops;
    in.pads = pads;
    return lorvex::buildPlaybackSnapshot (in);
}

void renderSeventeenVoices (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    const bool filters = state.range (0) != 0;
    const auto snapshot = makeSnapshot (filters);
    lorvex::VoiceEngine engine;
    engine.prepare (outputRate);
    lorvex::RenderSettings settings;
    settings.sampleRate = outputRate;

    for (int pad = 0; pad < 16; ++pad)
        engine.noteOn (pad, 36 + pad, 0.9f, *snapshot, settings);
    auto previewSettings = lorvex::VoiceEngine::previewPadSettings();
    previewSettings.mode = lorvex::PadPlayMode::loop;
    previewSettings.tone = filters ? 0.3f : 0.0f;
    engine.startVoice (engine.voices[lorvex::VoiceEngine::previewVoiceIndex], -1, previewSettings,
                       0, snapshot->regionLength, 0.85f, *snapshot, settings);

    juce::AudioBuffer<float> out (2, blockSize);
    for (auto _ : state)
    {
        out.clear();
        engine.renderActiveVoices (out, 0, blockSize);
        benchmark::DoNotOptimize (out.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    int active = 0;
    for (const auto& v : engine.voices)
        active += v.active ? 1 : 0;
    if (active != lorvex::VoiceEngine::numVoices || engine.voices[0].filter.filterOn != filters)
        state.SkipWithError ("not every voice was playing as set up");

    const auto samples = (double) state.iterations() * blockSize;
    state.SetItemsProcessed ((int64_t) samples);
    // Seconds of audio rendered per second of CPU: how many times faster than real time.
    state.counters["x_realtime"] = benchmark::Counter (samples / outputRate, benchmark::Counter::kIsRate);
}
}

// Argument 1: every voice through its tone filter (the full load); 0: filters off.
BENCHMARK (renderSeventeenVoices)->Arg (1)->Arg (0)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
