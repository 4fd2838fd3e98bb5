// Cost of the vary model on the audio path: one block's draw, the master gain, pitch and
// fine lookups by parameter ID, and one note's own draw applied by index.
#include "engine/vary/VaryModel.h"
#include "tools/support/FiveParameterProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    // A vary model attached to a five-parameter processor, with a range of 0.25 set on slots 0 to
    // 2.
    struct BoundModel
    {
        BoundModel()
        {
            model.attachToProcessor (processor);
            for (int slot = 0; slot < 3; ++slot)
                model.setRange (slot, 0.25f);
        }

        varytest::FiveParameterProcessor processor;
        tq::vary::Model model;
    };

    BoundModel& bound()
    {
        // The instance is a function-local static, so it is built once and shared by all three
        // benchmarks, and its rngState carries over from one to the next.
        static BoundModel instance;
        return instance;
    }
}

static void BM_BlockDrawAndApplyById (benchmark::State& state)
{
    auto& model = bound().model;
    const juce::String gain ("gain"), pitch ("pitch"), fine ("fine");

    for (auto _ : state)
    {
        // Follows the per-block sequence: draw new offsets, publish them, then look up three
        // parameters by ID.
        model.rollOffsets (model.currentOffsets, model.rngState);
        model.publishLiveOffsets (model.currentOffsets);
        benchmark::DoNotOptimize (model.applyById (gain, -6.0f));
        benchmark::DoNotOptimize (model.applyById (pitch, 3.0f));
        benchmark::DoNotOptimize (model.applyById (fine, -20.0f));
    }
}
BENCHMARK (BM_BlockDrawAndApplyById);

static void BM_ApplyById (benchmark::State& state)
{
    auto& model = bound().model;
    const juce::String fine ("fine");
    // One draw before the loop gives applyById a fixed offset, so only the ID lookup is timed.
    model.rollOffsets (model.currentOffsets, model.rngState);

    for (auto _ : state)
        benchmark::DoNotOptimize (model.applyById (fine, -20.0f));
}
BENCHMARK (BM_ApplyById);

static void BM_NoteDrawAndApplyByIndex (benchmark::State& state)
{
    auto& model = bound().model;
    // The indices are looked up once, outside the loop, so the timed path uses indices and no ID
    // lookup.
    const auto pitchIndex = model.indexOf ("pitch");
    const auto fineIndex = model.indexOf ("fine");
    // Each note has its own zero-initialised offsets, kept separate from the model's
    // currentOffsets.
    float offsets[tq::vary::Model::maxSlots] {};

    for (auto _ : state)
    {
        // The offsets are cleared before each draw, so every note starts from zero.
        tq::vary::Model::clearOffsets (offsets);
        model.rollOffsets (offsets, model.rngState);
        model.publishLiveOffsets (offsets);
        benchmark::DoNotOptimize (model.applyOffset (pitchIndex, 3.0f, offsets));
        benchmark::DoNotOptimize (model.applyOffset (fineIndex, -20.0f, offsets));
    }
}
BENCHMARK (BM_NoteDrawAndApplyByIndex);

BENCHMARK_MAIN();
