/*
 * Checks that a freshly built LorvexProcessor has its vary model attached to its own parameter
 * list. It also checks that vary ranges are saved by getStateInformation and brought back by
 * setStateInformation on another processor instance.
 */
#include "engine/LorvexProcessor.h"

#include <gtest/gtest.h>

// The plug-in's processor binds its vary model to its own parameters when it is built.
TEST (VaryProcessorBinding, SlotsAreTheProcessorsParameters)
{
    LorvexProcessor processor;
    const auto& model = processor.varyModel;
    const auto& parameters = processor.getParameters();

    ASSERT_EQ (model.getSlotCount(), parameters.size());
    for (const char* id : { "gain", "pitch", "fine" })
    {
        const auto index = model.indexOf (id);
        ASSERT_GE (index, 0) << id;
        // The slot, the processor's parameter list entry and the lookup by id must all be the same
        // parameter object, so an index from indexOf lines up with the host's parameter order.
        EXPECT_EQ (model.slots[(size_t) index], processor.parameters.getParameter (id)) << id;
        EXPECT_EQ (parameters[index], processor.parameters.getParameter (id)) << id;
    }
    // These two parameters are in the list but get empty slots, so they have no index.
    EXPECT_EQ (model.indexOf ("mode"), -1);
    EXPECT_EQ (model.indexOf ("sync"), -1);
    EXPECT_EQ (model.integerFlags.countNumberOfSetBits(), 2);
    EXPECT_EQ (model.activeCount.load(), 0);
}

TEST (VaryProcessorBinding, RangesTravelWithTheProcessorsState)
{
    LorvexProcessor source;
    source.varyModel.setRange (source.varyModel.indexOf ("pitch"), 0.2f);
    source.varyModel.setRange (source.varyModel.indexOf ("gain"), 0.8f);

    juce::MemoryBlock block;
    source.getStateInformation (block);

    LorvexProcessor restored;
    // This range is set before loading so the check below shows that restoring clears a range the
    // saved state does not carry.
    restored.varyModel.setRange (restored.varyModel.indexOf ("fine"), 0.3f);
    restored.setStateInformation (block.getData(), (int) block.getSize());

    const auto& model = restored.varyModel;
    EXPECT_EQ (model.getRange (model.indexOf ("pitch")), 0.2f);
    // setRange clamped 0.8 to the 0.5 maximum before it was saved.
    EXPECT_EQ (model.getRange (model.indexOf ("gain")), 0.5f);
    EXPECT_EQ (model.getRange (model.indexOf ("fine")), 0.0f);
    // Pitch and gain are non-zero and fine was reset, so two ranges are active.
    EXPECT_EQ (model.activeCount.load(), 2);
}
