/*
 * Tests how the vary model stores itself in the processor's state tree. writeToState puts a single
 * VARY child at the end of the root. That child holds a double property for each non-zero range,
 * keyed by parameter id, plus a tq_rate entry, and it has no properties at all at the defaults.
 * restoreFromState reads the first VARY child back, treats missing and non-finite entries as
 * defaults, and clamps ranges to 0..0.5 and the rate to 0..16. It leaves offsets and the generator
 * state untouched.
 */
#include "engine/vary/VaryModel.h"
#include "tools/support/FiveParameterProcessor.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using tq::vary::Model;

namespace
{
    constexpr int gainSlot = 0, pitchSlot = 1, fineSlot = 2, modeSlot = 3;

    // The fixture attaches a model to the five-parameter test processor so that ids map to slots.
    struct VaryState : ::testing::Test
    {
        VaryState() { model.attachToProcessor (processor); }

        // The tree as a host would hand it back: through XML text.
        static juce::ValueTree throughXml (const juce::ValueTree& tree)
        {
            // Going through text turns every property into a string, as a host reload would, so
            // restore has to parse the numbers.
            const auto text = tree.createXml()->toString();
            return juce::ValueTree::fromXml (*juce::parseXML (text));
        }

        varytest::FiveParameterProcessor processor;
        Model model;
    };
}

TEST_F (VaryState, DefaultsGiveAVaryTreeWithoutProperties)
{
    // With default ranges and rate there is nothing to write, so only the bare VARY node remains.
    const auto tree = model.toValueTree();
    EXPECT_EQ (tree.getType().toString(), "VARY");
    EXPECT_EQ (tree.getNumProperties(), 0);
    EXPECT_EQ (tree.getNumChildren(), 0);
}

TEST_F (VaryState, WriteReplacesTheVaryChildAndAppendsItLast)
{
    juce::ValueTree root ("LORVEX");
    root.appendChild (juce::ValueTree ("PARAMS"), nullptr);
    // A stale VARY child sits in the middle, holding a pitch range the model no longer has.
    juce::ValueTree stale ("VARY");
    stale.setProperty ("pitch", 0.4, nullptr);
    root.appendChild (stale, nullptr);
    root.appendChild (juce::ValueTree ("SESSION"), nullptr);

    model.setRange (gainSlot, 0.25f);
    model.writeToState (root);

    // The stale child is removed rather than updated, and the new one follows SESSION.
    ASSERT_EQ (root.getNumChildren(), 3);
    EXPECT_EQ (root.getChild (0).getType().toString(), "PARAMS");
    EXPECT_EQ (root.getChild (1).getType().toString(), "SESSION");
    const auto vary = root.getChild (2);
    EXPECT_EQ (vary.getType().toString(), "VARY");
    EXPECT_EQ (vary.getNumProperties(), 1);
    EXPECT_EQ ((double) vary.getProperty ("gain"), 0.25);
}

TEST_F (VaryState, RoundTripThroughXml)
{
    model.setRange (gainSlot, 0.25f);
    model.setRange (fineSlot, 0.1f);
    model.setRange (pitchSlot, 0.5f);
    // Pitch is set and then cleared, so it exists but is zero and must not be written.
    model.setRange (pitchSlot, 0.0f);
    model.rateIndex = 5;

    juce::ValueTree root ("LORVEX");
    model.writeToState (root);
    const auto vary = root.getChildWithName ("VARY");
    EXPECT_EQ (vary.getNumProperties(), 3);
    EXPECT_TRUE (vary.getProperty ("gain").isDouble());
    // 0.1f widened to double is not exactly 0.1, so the expected value is widened the same way.
    EXPECT_EQ ((double) vary.getProperty ("fine"), (double) 0.1f);   // the float widened
    EXPECT_FALSE (vary.hasProperty ("pitch"));                          // range 0 is not written
    EXPECT_EQ ((int) vary.getProperty ("tq_rate"), 5);

    varytest::FiveParameterProcessor otherProcessor;
    Model restored;
    restored.attachToProcessor (otherProcessor);
    // A non-zero offset and a recorded generator state let the test show that restore touches
    // neither.
    restored.currentOffsets[gainSlot] = 0.5f;
    const auto stateBefore = restored.rngState;

    // The state is restored through XML text, so every value arrives as a string.
    restored.restoreFromState (throughXml (root));

    EXPECT_EQ (restored.getRange (gainSlot), 0.25f);
    EXPECT_EQ (restored.getRange (fineSlot), 0.1f);
    EXPECT_EQ (restored.getRange (pitchSlot), 0.0f);
    EXPECT_EQ (restored.rateIndex.load(), 5);
    // Only gain and fine are non-zero.
    EXPECT_EQ (restored.activeCount.load(), 2);
    EXPECT_EQ (restored.currentOffsets[gainSlot], 0.5f);               // offsets and generator untouched
    EXPECT_EQ (restored.rngState, stateBefore);

    // Saving again gives the same tree.
    EXPECT_TRUE (restored.toValueTree().isEquivalentTo (vary));
}

TEST_F (VaryState, RestoreTable)
{
    // Each row names a state given as XML text, followed by the ranges and rate that restore must
    // produce.
    struct Row { const char* name; const char* xml; float gain, pitch, fine; int rate; };
    // Read across the rows: negatives give 0 for both range and rate, and values above the limits
    // clamp to 0.5 and 16. 1e39 still clamps pitch to 0.5, while 1e400 leaves gain at 0. Text that
    // is not a finite number gives 0, and ids that are unknown, in the wrong case or tied to an
    // empty slot are skipped.
    const Row rows[] = {
        { "missing child", "<LORVEX><PARAMS/></LORVEX>", 0.0f, 0.0f, 0.0f, 13 },
        { "empty child", "<LORVEX><VARY/></LORVEX>", 0.0f, 0.0f, 0.0f, 13 },
        { "plain values", R"(<LORVEX><VARY gain="0.3" fine="0.125" tq_rate="4"/></LORVEX>)", 0.3f, 0.0f, 0.125f, 4 },
        { "any decimal form", R"(<LORVEX><VARY pitch="2.5e-1" fine=".5"/></LORVEX>)", 0.0f, 0.25f, 0.5f, 13 },
        { "negative", R"(<LORVEX><VARY gain="-0.3" tq_rate="-5"/></LORVEX>)", 0.0f, 0.0f, 0.0f, 0 },
        { "too large", R"(<LORVEX><VARY pitch="0.8" tq_rate="99"/></LORVEX>)", 0.0f, 0.5f, 0.0f, 16 },
        { "huge", R"(<LORVEX><VARY gain="1e400" pitch="1e39" tq_rate="99999999999999999999"/></LORVEX>)", 0.0f, 0.5f, 0.0f, 16 },
        { "not a number", R"(<LORVEX><VARY gain="abc" pitch="nan" fine="inf" tq_rate="x"/></LORVEX>)", 0.0f, 0.0f, 0.0f, 0 },
        { "unknown and empty-slot ids", R"(<LORVEX><VARY volume="0.3" mode="0.4" Gain="0.2" fine="0.1"/></LORVEX>)", 0.0f, 0.0f, 0.1f, 13 },
        { "first child wins", R"(<LORVEX><VARY gain="0.2"/><VARY gain="0.4"/></LORVEX>)", 0.2f, 0.0f, 0.0f, 13 },
    };

    for (const auto& row : rows)
    {
        // Start from a model with every range and the rate set, so each row shows what it resets.
        model.setRange (gainSlot, 0.45f);
        model.setRange (pitchSlot, 0.45f);
        model.setRange (fineSlot, 0.45f);
        // 7 differs from the default 13, so rows that bring back the default show up.
        model.rateIndex = 7;

        model.restoreFromState (juce::ValueTree::fromXml (row.xml));

        EXPECT_FLOAT_EQ (model.getRange (gainSlot), row.gain) << row.name;
        EXPECT_FLOAT_EQ (model.getRange (pitchSlot), row.pitch) << row.name;
        EXPECT_FLOAT_EQ (model.getRange (fineSlot), row.fine) << row.name;
        EXPECT_EQ (model.getRange (modeSlot), 0.0f) << row.name;
        EXPECT_EQ (model.rateIndex.load(), row.rate) << row.name;
        // Each non-zero expected range counts as one active slot; the bools add as 0 or 1.
        EXPECT_EQ (model.activeCount.load(), (row.gain > 0) + (row.pitch > 0) + (row.fine > 0)) << row.name;
    }
}

TEST_F (VaryState, NonFiniteNumbersInATreeReadAsDefaults)
{
    // A tree built in memory can carry real doubles, not only text.
    juce::ValueTree root ("LORVEX");
    juce::ValueTree vary ("VARY");
    vary.setProperty ("gain", std::numeric_limits<double>::quiet_NaN(), nullptr);
    vary.setProperty ("pitch", std::numeric_limits<double>::infinity(), nullptr);
    vary.setProperty ("fine", -std::numeric_limits<double>::infinity(), nullptr);
    vary.setProperty ("tq_rate", std::numeric_limits<double>::quiet_NaN(), nullptr);
    root.appendChild (vary, nullptr);

    model.setRange (gainSlot, 0.3f);
    model.restoreFromState (root);

    // Each non-finite double reads as its default, range 0 and rate 13, whereas unparseable text
    // gives rate 0.
    EXPECT_EQ (model.getRange (gainSlot), 0.0f);
    EXPECT_EQ (model.getRange (pitchSlot), 0.0f);
    EXPECT_EQ (model.getRange (fineSlot), 0.0f);
    EXPECT_EQ (model.rateIndex.load(), 13);
    EXPECT_EQ (model.activeCount.load(), 0);

    // vary is a handle to the same child that sits in root, so changing it changes the tree that
    // restore reads.
    vary.setProperty ("tq_rate", 1.0e300, nullptr);
    vary.setProperty ("gain", 1.0e300, nullptr);
    model.restoreFromState (root);
    // A finite but huge double clamps to the limits of 16 and 0.5.
    EXPECT_EQ (model.rateIndex.load(), 16);
    EXPECT_EQ (model.getRange (gainSlot), 0.5f);
}
