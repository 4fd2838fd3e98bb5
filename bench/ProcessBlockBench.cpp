// The whole audio callback of the real processor: host tempo, MIDI merge, snapshot load,
// vary draws and the voices, with all 16 pad voices looping (half of them through their
// tone filters) and the preview voice, at 48 kHz in 64- and 512-sample blocks.
#include "engine/LorvexProcessor.h"
#include <benchmark/benchmark.h>

namespace
{
constexpr double outputRate = 48000.0;

struct FixedTempo : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (128.0);
        return info;
    }
};

// Two bars of noise at 120 BPM in 16 slices, every pad looping at its own pitch.
void loadSession (LorvexProcessor& processor)
{
    auto& session = processor.session;
    const int length = (int) (outputRate * 4.0);
    auto audio = std::make_shared<juce::AudioBuffer<float>> (2, length);
    juce::Random rng (11);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            audio->setSample (c, i, rng.nextFloat() * 2.0f - 1.0f);

    session.buffer = audio;
    session.sampleRate = outputRate;
    session.mono.assign ((size_t) length, 0.0f);
    session.bpm = 120.0;
    session.trim = false;
    session.fitLoopToBars();
    session.bumpRevision();
    session.gridChop (16);

    for (int i = 0; i < 16; ++i)
    {
        auto& p = session.pads[(size_t) i];
        p.mode = lorvex::PadPlayMode::loop;
        p.choke = 0;
        p.pitch = i % 5 - 2;
        p.fine = 13 * i - 100;
        p.tone = i % 2 == 0 ? -0.6f : 0.0f;
        p.pan = (float) (i % 3 - 1) * 0.5f;
        p.reverse = i % 4 == 3;
    }
    // "Vinyl": no background render competes with the measurement (a voice costs the same
    // on a rendered variant as on the region).
    auto* mode = processor.parameters.getParameter ("mode");
    mode->setValueNotifyingHost (1.0f);
    processor.rebuild();
}

void processBlockWithSixteenVoices (benchmark::State& state)
{
    static juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    const int blockSize = (int) state.range (0);
    FixedTempo tempo;
    LorvexProcessor processor;
    processor.setRateAndBufferSizeDetails (outputRate, blockSize);
    processor.setPlayHead (&tempo);
    processor.prepareToPlay (outputRate, blockSize);
    loadSession (processor);
    // Vary on gain, pitch and fine: every note-on draws.
    for (const auto* id : { "gain", "pitch", "fine" })
        processor.varyModel.setRange (processor.varyModel.indexOf (id), 0.2f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    for (int note = 36; note < 52; ++note)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), (note - 36) * blockSize / 16);
    processor.processBlock (buffer, midi);
    processor.setPreviewRegion (0);

    // A note-off for an unused note in every block keeps the MIDI path in the measurement.
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOff (1, 90), blockSize / 2);

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    int active = 0;
    for (const auto& v : processor.voiceEngine.voices)
        active += v.active ? 1 : 0;
    state.counters["voices"] = active;
    state.counters["realtime_x"] = benchmark::Counter ((double) blockSize / outputRate * (double) state.iterations(),
                                                       benchmark::Counter::kIsRate);
    processor.setPlayHead (nullptr);
}
}

BENCHMARK (processBlockWithSixteenVoices)->Arg (64)->Arg (512)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
