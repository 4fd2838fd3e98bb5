/*
 * Counts heap allocations on the test thread while the vary model draws and applies offsets the
 * way an audio callback would, and expects none.
 */
#include "engine/vary/VaryModel.h"
#include "tools/support/FiveParameterProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

TEST (VaryAudioThread, CountingSeesAnAllocation)
{
    allocationcount::Scope counter;
    auto* p = new juce::String ("an allocating string");
    delete p;
    // A new String allocates the object and its text, so a working counter sees at least two.
    EXPECT_GE (counter.allocations(), 2);
}

TEST (VaryAudioThread, DrawAndApplyAllocateNothing)
{
    varytest::FiveParameterProcessor processor;
    tq::vary::Model model;
    model.attachToProcessor (processor);
    model.setRange (0, 0.3f);
    model.setRange (1, 0.2f);
    model.setRange (2, 0.1f);

    // What the processor resolves once, when it binds the model.
    const juce::String gain ("gain"), pitch ("pitch"), fine ("fine");
    float noteOffsets[tq::vary::Model::maxSlots] {};
    float sum = 0.0f;

    allocationcount::Scope counter;
    // The index lookups sit inside the counted scope, so they too must not allocate.
    const auto pitchIndex = model.indexOf (pitch);
    const auto fineIndex = model.indexOf (fine);

    for (int block = 0; block < 1000; ++block)
    {
        // Mirrors one block: new offsets are rolled and published while any range is active, and
        // cleared otherwise.
        if (model.activeCount.load() > 0)
        {
            model.rollOffsets (model.currentOffsets, model.rngState);
            model.publishLiveOffsets (model.currentOffsets);
        }
        else
        {
            tq::vary::Model::clearOffsets (model.currentOffsets);
        }

        sum += model.applyById (gain, -6.0f) + model.applyById (pitch, 3.0f) + model.applyById (fine, -20.0f);

        // Then the per-note path: offsets rolled into a local array and applied by index.
        tq::vary::Model::clearOffsets (noteOffsets);
        model.rollOffsets (noteOffsets, model.rngState);
        model.publishLiveOffsets (noteOffsets);
        sum += model.applyOffset (pitchIndex, 3.0f, noteOffsets) + model.applyOffset (fineIndex, -20.0f, noteOffsets);
    }

    EXPECT_EQ (counter.allocations(), 0);
    // The sum keeps every result in use and must stay finite.
    EXPECT_TRUE (std::isfinite (sum));
}
