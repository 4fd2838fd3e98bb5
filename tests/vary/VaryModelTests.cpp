/*
 * Tests the vary model's slot table, range storage, offset drawing and offset application against
 * a test processor whose first five parameters are gain, pitch, fine, mode and sync.
 * attachToProcessor fills one slot per parameter, leaves mode and sync empty and flags pitch and
 * fine as integer. setRange then stores clamped per-slot ranges and keeps activeCount in step.
 * rollOffsets fills an offsets array from a generator state passed by reference, and
 * publishLiveOffsets copies offsets out to be read back with getLive. applyOffset or applyById
 * turns a parameter value plus its offset into a varied value, and attaching again resets ranges
 * and live offsets.
 */
#include "engine/vary/VaryModel.h"
#include "engine/vary/XorShift.h"
#include "tools/support/FiveParameterProcessor.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

using tq::vary::Model;

namespace
{
    // Slot indices follow the parameter order of the five-parameter test processor.
    constexpr int gainSlot = 0, pitchSlot = 1, fineSlot = 2, modeSlot = 3, syncSlot = 4;

    // The fixture attaches a model to a fresh processor before each test, so the slots are filled
    // before anything else runs.
    struct AttachedModel : ::testing::Test
    {
        AttachedModel() { model.attachToProcessor (processor); }

        varytest::FiveParameterProcessor processor;
        Model model;
    };

    // A host parameter that is not a ranged one.
    struct PlainParameter : juce::AudioProcessorParameter
    {
        float getValue() const override { return 0.0f; }
        void setValue (float) override {}
        float getDefaultValue() const override { return 0.0f; }
        juce::String getName (int) const override { return "Plain"; }
        juce::String getLabel() const override { return {}; }
        float getValueForText (const juce::String&) const override { return 0.0f; }
    };

    // One plain parameter followed by `floats` float parameters "p1", "p2", ...
    struct ManyParameterProcessor : varytest::FiveParameterProcessor
    {
        // These are appended after the base class's five parameters, so the plain parameter lands
        // at index 5 and p1 at index 6. With 300 floats the list grows past the slot limit.
        explicit ManyParameterProcessor (int floats)
        {
            // This parameter is not a RangedAudioParameter, so the model leaves its slot empty.
            addParameter (new PlainParameter());
            for (int i = 1; i <= floats; ++i)
                addParameter (new juce::AudioParameterFloat (juce::ParameterID { "p" + juce::String (i), 1 },
                                                             "P" + juce::String (i), 0.0f, 1.0f, 0.5f));
        }
    };
}

TEST_F (AttachedModel, SlotsFollowTheParameterKinds)
{
    ASSERT_EQ (model.getSlotCount(), 5);
    // Slots hold RangedAudioParameter pointers, so the expected values are cast the same way
    // before comparing.
    EXPECT_EQ (model.slots[gainSlot], dynamic_cast<juce::RangedAudioParameter*> (processor.parameters.getParameter ("gain")));
    EXPECT_EQ (model.slots[pitchSlot], dynamic_cast<juce::RangedAudioParameter*> (processor.parameters.getParameter ("pitch")));
    EXPECT_EQ (model.slots[fineSlot], dynamic_cast<juce::RangedAudioParameter*> (processor.parameters.getParameter ("fine")));
    EXPECT_EQ (model.slots[modeSlot], nullptr);
    EXPECT_EQ (model.slots[syncSlot], nullptr);

    EXPECT_FALSE (model.integerFlags[gainSlot]);
    EXPECT_TRUE (model.integerFlags[pitchSlot]);
    EXPECT_TRUE (model.integerFlags[fineSlot]);
    EXPECT_EQ (model.integerFlags.countNumberOfSetBits(), 2);

    EXPECT_EQ (model.indexOf ("gain"), gainSlot);
    EXPECT_EQ (model.indexOf ("pitch"), pitchSlot);
    EXPECT_EQ (model.indexOf ("fine"), fineSlot);
    EXPECT_EQ (model.indexOf ("mode"), -1);
    EXPECT_EQ (model.indexOf ("sync"), -1);
    // Lookup is case-sensitive and needs the exact id; an empty id finds nothing.
    EXPECT_EQ (model.indexOf ("Gain"), -1);
    EXPECT_EQ (model.indexOf ("volume"), -1);
    EXPECT_EQ (model.indexOf ({}), -1);
}

TEST (VaryModel, OnlyTheFirst256ParametersGetSlotsAndUnrangedOnesAreEmpty)
{
    ManyParameterProcessor processor (300);
    Model model;
    model.attachToProcessor (processor);

    // The slot table stops at Model::maxSlots even though the processor has 5 + 1 + 300 = 306
    // parameters.
    ASSERT_EQ (model.getSlotCount(), Model::maxSlots);
    EXPECT_EQ (model.slots[5], nullptr);                       // the plain parameter
    EXPECT_NE (model.slots[6], nullptr);
    EXPECT_EQ (model.indexOf ("p1"), 6);
    // p250 sits at parameter index 5 + 250 = 255, the last slot.
    EXPECT_EQ (model.indexOf ("p250"), 255);
    EXPECT_EQ (model.indexOf ("p251"), -1);                    // parameter index 256

    // The last slot takes a range like any other.
    model.setRange (255, 0.2f);
    EXPECT_FLOAT_EQ (model.getRange (255), 0.2f);
    EXPECT_EQ (model.activeCount.load(), 1);
}

TEST_F (AttachedModel, AttachingAgainClearsRangesAndLiveOffsets)
{
    model.setRange (gainSlot, 0.4f);
    model.setRange (fineSlot, 0.1f);
    // Only the first three entries are set; the rest of the array is zero-initialised.
    const float offsets[Model::maxSlots] = { 0.5f, 0.25f, -0.75f };
    model.publishLiveOffsets (offsets);

    // Re-attaching wipes the state tied to the previous slot layout, so no range or live offset
    // survives it.
    model.attachToProcessor (processor);

    EXPECT_EQ (model.activeCount.load(), 0);
    for (int i = 0; i < Model::maxSlots; ++i)
    {
        EXPECT_EQ (model.getRange (i), 0.0f) << i;
        EXPECT_EQ (model.getLive (i), 0.0f) << i;
    }
}

TEST_F (AttachedModel, SetRangeClampsAndKeepsTheActiveCount)
{
    // Each step gives the index and the requested range, then the stored value and the activeCount
    // expected after it.
    struct Step { int index; float range; float stored; int active; };
    // Ranges are clamped to 0..0.5, and activeCount changes only when a slot moves between zero
    // and non-zero. For example, gain going from 0.3 to 0.1 keeps the count at 2, while gain
    // returning to 0 drops it to 1.
    const Step steps[] = {
        { pitchSlot, -0.2f, 0.0f, 0 },
        { pitchSlot, 0.8f, 0.5f, 1 },
        { gainSlot, 0.3f, 0.3f, 2 },                            // 0 -> 0.3 raises the count
        { gainSlot, 0.1f, 0.1f, 2 },                            // staying on does not
        { fineSlot, std::nanf (""), 0.0f, 2 },                  // never stores a non-number
        { gainSlot, 0.0f, 0.0f, 1 },
        { pitchSlot, 0.5f, 0.5f, 1 },
    };

    for (const auto& step : steps)
    {
        model.setRange (step.index, step.range);
        EXPECT_EQ (model.getRange (step.index), step.stored) << step.index << " <- " << step.range;
        EXPECT_EQ (model.activeCount.load(), step.active) << step.index << " <- " << step.range;
    }

    // The mode and sync slots are empty, and bad indices do nothing.
    for (int index : { modeSlot, syncSlot, -1, 5, 256 })
    {
        // Index 5 is out of range here because this processor has exactly five slots, and 256 is
        // past maxSlots.
        model.setRange (index, 0.3f);
        EXPECT_EQ (model.getRange (index), 0.0f) << index;
    }
    // None of the rejected writes changed the count.
    EXPECT_EQ (model.activeCount.load(), 1);
    EXPECT_EQ (model.getRange (-7), 0.0f);
    EXPECT_EQ (model.getLive (256), 0.0f);
}

TEST_F (AttachedModel, ApplyOffsetTable)
{
    // Each row sets one slot's range, gives that slot a single offset and checks applyOffset on a
    // plain parameter value.
    struct Row { int index; float value, range, offset, expected; };
    // The varied value is value + offset × range × (max − min), then snapped to the parameter's
    // grid and clamped to its bounds. For example, the gain row gives -6 + 0.3 × 0.1 × 48 = -4.56,
    // which becomes -4.6.
    const Row rows[] = {
        // pitch, -24..24 semitones
        { pitchSlot, 0.0f, 0.5f, -1.0f, -24.0f },
        { pitchSlot, 0.0f, 0.5f, 0.5f, 12.0f },
        { pitchSlot, 0.0f, 0.1f, 0.3f, 1.0f },                  // 1.44 st, rounded
        { pitchSlot, 2.6f, 0.1f, 0.25f, 4.0f },                 // snapped to 3 first, 4.2 rounded
        { pitchSlot, 20.0f, 0.5f, 0.5f, 24.0f },                // clamped at the top
        { pitchSlot, -20.0f, 0.5f, -1.0f, -24.0f },             // and at the bottom
        // fine, -100..100 cents
        { fineSlot, 0.0f, 0.25f, 0.5f, 25.0f },
        { fineSlot, 10.0f, 0.1f, -0.3f, 4.0f },
        // gain, -36..12 dB in steps of 0.1
        { gainSlot, 0.0f, 0.5f, -1.0f, -24.0f },
        { gainSlot, 0.0f, 0.5f, 0.5f, 12.0f },
        { gainSlot, -6.0f, 0.1f, 0.3f, -4.6f },                 // -4.56 snapped to the 0.1 grid
        { gainSlot, 12.0f, 0.5f, 0.9f, 12.0f },
        { gainSlot, -36.0f, 0.5f, -1.0f, -36.0f },
        // unchanged: offset exactly 0, range 0, empty slot, bad index
        { gainSlot, 3.33f, 0.5f, 0.0f, 3.33f },
        { pitchSlot, 5.0f, 0.0f, 0.5f, 5.0f },
        { modeSlot, 1.0f, 0.5f, 0.5f, 1.0f },
        { -1, 7.0f, 0.5f, 0.5f, 7.0f },
        { 256, 7.0f, 0.5f, 0.5f, 7.0f },
    };

    for (const auto& row : rows)
    {
        // Ranges left by earlier rows stay on other slots but have no effect, because only this
        // row's slot gets a non-zero offset. For indices -1 and 256 this call does nothing.
        model.setRange (row.index, row.range);
        // A fresh zeroed array for each row keeps earlier rows' offsets out.
        float offsets[Model::maxSlots] {};
        if (row.index >= 0 && row.index < Model::maxSlots)
            offsets[row.index] = row.offset;

        EXPECT_NEAR (model.applyOffset (row.index, row.value, offsets), row.expected, 1.0e-4f)
            << "slot " << row.index << " value " << row.value << " range " << row.range << " offset " << row.offset;
    }
}

TEST_F (AttachedModel, ApplyByIdUsesTheCurrentOffsets)
{
    model.setRange (pitchSlot, 0.5f);
    model.setRange (gainSlot, 0.5f);
    // applyById reads the model's own currentOffsets rather than a passed array, so the offsets
    // are set directly here.
    model.currentOffsets[pitchSlot] = 0.5f;
    model.currentOffsets[gainSlot] = -1.0f;

    const juce::String pitch ("pitch"), gain ("gain"), mode ("mode"), unknown ("volume");
    // Pitch works out as 0 + 0.5 × 0.5 × 48 = 12 semitones.
    EXPECT_EQ (model.applyById (pitch, 0.0f), 12.0f);
    EXPECT_NEAR (model.applyById (gain, 0.0f), -24.0f, 1.0e-4f);
    // An empty slot or an unknown id returns the value unchanged.
    EXPECT_EQ (model.applyById (mode, 1.0f), 1.0f);
    EXPECT_EQ (model.applyById (unknown, 0.7f), 0.7f);
}

TEST_F (AttachedModel, DrawsGoOnlyToSlotsWithARange)
{
    model.setRange (gainSlot, 0.2f);
    model.setRange (fineSlot, 0.4f);

    float offsets[Model::maxSlots];
    // Filling the array with 7 shows which entries rollOffsets writes.
    std::fill (std::begin (offsets), std::end (offsets), 7.0f);
    juce::uint32 state = 1;
    model.rollOffsets (offsets, state);

    // Replaying drawOffset from the same seed gives the values the two ranged slots must hold, in
    // slot order.
    juce::uint32 expectedState = 1;
    const auto first = tq::vary::drawOffset (expectedState);
    const auto second = tq::vary::drawOffset (expectedState);

    EXPECT_EQ (offsets[gainSlot], first);
    // Slots without a range are written as zero rather than left alone.
    EXPECT_EQ (offsets[pitchSlot], 0.0f);
    EXPECT_EQ (offsets[fineSlot], second);
    EXPECT_EQ (offsets[modeSlot], 0.0f);
    EXPECT_EQ (offsets[syncSlot], 0.0f);
    EXPECT_EQ (state, expectedState);                          // exactly two draws consumed
    for (int i = model.getSlotCount(); i < Model::maxSlots; ++i)
        ASSERT_EQ (offsets[i], 7.0f) << i;                     // beyond the slots: untouched

    // With no range at all nothing is drawn.
    model.setRange (gainSlot, 0.0f);
    model.setRange (fineSlot, 0.0f);
    // With every range at zero, the roll zeroes the slots and consumes no draws.
    model.rollOffsets (offsets, state);
    EXPECT_EQ (state, expectedState);
    for (int i = 0; i < model.getSlotCount(); ++i)
        EXPECT_EQ (offsets[i], 0.0f) << i;

    // clearOffsets zeroes the whole array, including the entries beyond the slot count that still
    // hold 7.
    Model::clearOffsets (offsets);
    for (float o : offsets)
        ASSERT_EQ (o, 0.0f);
}

TEST_F (AttachedModel, AMillionDrawsAreUniformInTheHalfOpenInterval)
{
    for (int slot : { gainSlot, pitchSlot, fineSlot })
        model.setRange (slot, 0.5f);

    // Twenty equal bins cover -1..1, each 0.1 wide.
    constexpr int bins = 20;
    std::vector<int> histogram (bins, 0);
    double sum = 0.0;
    int draws = 0;
    float lowest = 1.0f, highest = -1.0f;
    float offsets[Model::maxSlots] {};
    // The seed comes from the counter helper, which never returns zero.
    juce::uint32 state = tq::vary::seedFromCounter (12345u);

    // Each roll adds three draws, so the loop ends at 1,000,002 draws.
    while (draws < 1000000)
    {
        model.rollOffsets (offsets, state);
        for (int slot : { gainSlot, pitchSlot, fineSlot })
        {
            const auto o = offsets[slot];
            lowest = std::min (lowest, o);
            highest = std::max (highest, o);
            sum += o;
            // This maps -1..1 onto bins 0..19. For example, 0.05 gives 1.05 × 0.5 × 20 = 10.5,
            // which is bin 10. The limit keeps any value that lands exactly on an edge inside the
            // histogram.
            ++histogram[(size_t) juce::jlimit (0, bins - 1, (int) std::floor ((o + 1.0f) * 0.5f * bins))];
            ++draws;
        }
    }

    // The interval is half-open: -1 may occur and 1 must not, yet a million draws should come
    // close to both ends.
    EXPECT_GE (lowest, -1.0f);
    EXPECT_LT (highest, 1.0f);
    EXPECT_LT (lowest, -0.999f);
    EXPECT_GT (highest, 0.999f);
    // A uniform draw over -1..1 has a standard deviation of about 0.577, so the mean of a million
    // draws has a standard error near 0.00058.
    EXPECT_NEAR (sum / draws, 0.0, 0.003);                      // about five standard errors

    // This expects about 50,000 per bin with a 3% tolerance of 1,500, which is several binomial
    // standard deviations wide.
    const double expected = (double) draws / bins;
    for (int b = 0; b < bins; ++b)
        EXPECT_NEAR (histogram[(size_t) b], expected, 0.03 * expected) << "bin " << b;
}

TEST_F (AttachedModel, DrawsAreDeterministicForASeed)
{
    model.setRange (gainSlot, 0.3f);
    model.setRange (pitchSlot, 0.3f);

    // The state is taken by value, so every call starts from the same seed.
    auto sequence = [this] (juce::uint32 state)
    {
        std::vector<float> drawn;
        float offsets[Model::maxSlots] {};
        // 100 rolls over two ranged slots give 200 values per sequence.
        for (int i = 0; i < 100; ++i)
        {
            model.rollOffsets (offsets, state);
            drawn.push_back (offsets[gainSlot]);
            drawn.push_back (offsets[pitchSlot]);
        }
        return drawn;
    };

    EXPECT_EQ (sequence (99u), sequence (99u));
    // Seeds that differ by one must already give different sequences.
    EXPECT_NE (sequence (99u), sequence (100u));
}

TEST_F (AttachedModel, PublishedOffsetsAreTheLiveOffsets)
{
    float offsets[Model::maxSlots];
    std::fill (std::begin (offsets), std::end (offsets), 0.5f);
    offsets[gainSlot] = -0.25f;
    offsets[fineSlot] = 0.75f;

    model.publishLiveOffsets (offsets);

    EXPECT_EQ (model.getLive (gainSlot), -0.25f);
    EXPECT_EQ (model.getLive (fineSlot), 0.75f);
    EXPECT_EQ (model.getLive (5), 0.0f);                       // only the slots are copied
}

TEST (VaryModel, ConstructionDefaults)
{
    Model model;
    // The default rate index is 13, the same value that restore falls back to for a missing or
    // non-finite rate.
    EXPECT_EQ (model.rateIndex.load(), 13);
    EXPECT_EQ (model.activeCount.load(), 0);
    EXPECT_EQ (model.getSlotCount(), 0);
    // The generator needs a non-zero start, which seedFromCounter also guarantees.
    EXPECT_NE (model.rngState, 0u);
    for (int i = 0; i < Model::maxSlots; ++i)
    {
        ASSERT_EQ (model.getRange (i), 0.0f);
        ASSERT_EQ (model.getLive (i), 0.0f);
        ASSERT_EQ (model.currentOffsets[i], 0.0f);
    }
}
