// A project saved by an earlier build must keep opening the same. saved-project-v1.state is
// a block written by the plug-in (by the disabled WriteTheFixture below): a drum loop that
// this file synthesises bit for bit, loaded and analysed as a dropped file, cut on a
// 16-step grid, some pads edited, "Warp" mode and vary ranges set. Should a change have to
// alter the format, it keeps this block loading and adds a block of the new version.

#include "StateFixtures.h"
#include <cstdio>
#include <filesystem>

using namespace lorvex;
using namespace statetest;

namespace
{
    // The sample lives at the path the block names, so that it is the same on every machine.
    const juce::File projectLoop { "/tmp/quonda-saved-project-v1/loop.wav" };
    const juce::File fixtureBlock { juce::String (QUONDA_SOURCE_DIR) + "/tests/state/saved-project-v1.state" };

    constexpr int loopRate = 44100;
    constexpr int samplesPerBeat = loopRate / 2;    // 120 BPM
    constexpr int loopFrames = 8 * samplesPerBeat;  // two bars

    // Integer arithmetic only, so that the 16-bit file comes out the same everywhere: a
    // decaying low square wave on every beat and a burst of xorshift noise halfway between.
    juce::AudioBuffer<float> makeProjectLoop()
    {
        juce::AudioBuffer<float> loop (2, loopFrames);
        juce::uint32 noise = 2463534242u;
        for (int i = 0; i < loopFrames; ++i)
        {
            const int inBeat = i % samplesPerBeat;
            const int offBeat = (i + samplesPerBeat / 2) % samplesPerBeat;
            int value = 0;
            if (inBeat < 4410)
            {
                const int amplitude = 12000 * (4410 - inBeat) / 4410;
                value += (inBeat / 200) % 2 == 0 ? amplitude : -amplitude;
            }
            if (offBeat < 1500)
            {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                value += ((int) (noise % 8001u) - 4000) * (1500 - offBeat) / 1500;
            }
            loop.setSample (0, i, (float) value / 32768.0f);
            loop.setSample (1, i, (float) (value * 3 / 4) / 32768.0f);
        }
        return loop;
    }

    juce::uint64 fnv1a (const void* data, size_t size)
    {
        juce::uint64 hash = 14695981039346656037ull;
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ static_cast<const juce::uint8*> (data)[i]) * 1099511628211ull;
        return hash;
    }

    // The file's bytes when the fixture was made: a change to the synthesis or to JUCE's
    // WAV writer shows here first.
    constexpr juce::uint64 projectLoopHash = 0x99070165ad4eec0eull;

    // Writes the loop where the block expects it. Parallel test processes may do the same at
    // once: each writes a file of its own and renames it over the shared name.
    void writeProjectLoop()
    {
        ASSERT_TRUE (projectLoop.getParentDirectory().createDirectory());
        const auto own = projectLoop.getSiblingFile ("loop-" + juce::Uuid().toString() + ".wav");
        ASSERT_TRUE (testsupport::writeWav (own, makeProjectLoop(), loopRate, 16));
        std::error_code error;
        std::filesystem::rename (own.getFullPathName().toStdString(), projectLoop.getFullPathName().toStdString(), error);
        ASSERT_FALSE (error) << error.message();
    }

    juce::MemoryBlock readBlock (const juce::File& file)
    {
        juce::MemoryBlock block;
        EXPECT_TRUE (file.loadFileAsData (block)) << file.getFullPathName();
        return block;
    }

    // The edits the fixture was made with.
    const PadSettings editedPads[] = {
        { 5, -20, -3.5f, 0.25f, 10.0f, 300.0f, 0.5f, true, PadPlayMode::next, 2 },
        { -12, 0, 2.0f, -1.0f, 1.0f, 40.0f, -0.75f, false, PadPlayMode::loop, 0 },
        { 0, 33, -24.0f, 0.0f, 250.0f, 1200.0f, 0.0f, false, PadPlayMode::end, 4 },
    };
    constexpr int editedPadIndex[] = { 2, 7, 15 };

    void makeTheProject (LorvexProcessor& p)
    {
        juce::String error;
        ASSERT_TRUE (p.session.loadAndAnalyse (projectLoop, p.formatManager, error)) << error;
        p.session.setBpm (120.0);
        p.session.gridChop (16);
        for (size_t i = 0; i < std::size (editedPads); ++i)
            p.session.setPadSettings (editedPadIndex[i], editedPads[i]);
        setPlain (p, paramIds::pitch, 2.0f);
        setPlain (p, paramIds::fine, -15.0f);
        setPlain (p, paramIds::gain, -3.0f);
        setPlain (p, paramIds::mode, 0.0f);
        setPlain (p, paramIds::sync, 0.0f);
        p.varyModel.setRange (p.varyModel.indexOf (paramIds::gain), 0.2f);
        p.varyModel.setRange (p.varyModel.indexOf (paramIds::pitch), 0.1f);
        p.varyModel.setRange (p.varyModel.indexOf (paramIds::fine), 0.35f);
        testsupport::pumpMessages();
    }

    std::unique_ptr<juce::XmlElement> childOf (const juce::MemoryBlock& block, const char* name)
    {
        auto root = juce::parseXML (xmlOf (block));
        if (root == nullptr || root->getChildByName (name) == nullptr)
            return nullptr;
        return std::make_unique<juce::XmlElement> (*root->getChildByName (name));
    }
}

TEST (SavedProject, TheLoopIsSynthesisedBitForBit)
{
    writeProjectLoop();
    juce::MemoryBlock bytes;
    ASSERT_TRUE (projectLoop.loadFileAsData (bytes));
    EXPECT_EQ (fnv1a (bytes.getData(), bytes.getSize()), projectLoopHash);
}

TEST (SavedProject, ABlockOfVersionOneRestoresTheSameProjectAndSavesTheSameBytes)
{
    writeProjectLoop();
    const auto saved = readBlock (fixtureBlock);
    ASSERT_GT (saved.getSize(), 9u);

    LorvexProcessor p;
    restore (p, saved);
    ASSERT_TRUE (p.session.hasSample());
    EXPECT_EQ (p.session.filePath, projectLoop.getFullPathName());

    // The session tree, the parameters and the vary ranges are those of the block.
    const auto session = childOf (saved, "SESSION");
    ASSERT_NE (session, nullptr);
    EXPECT_EQ (xmlText (p.session.toValueTree()), session->toString (juce::XmlElement::TextFormat().singleLine()));

    const auto params = childOf (saved, "PARAMS");
    ASSERT_NE (params, nullptr);
    int paramCount = 0;
    for (auto* param : params->getChildIterator())
    {
        const auto id = param->getStringAttribute ("id");
        ASSERT_NE (p.parameters.getRawParameterValue (id), nullptr) << id;
        EXPECT_FLOAT_EQ (p.parameters.getRawParameterValue (id)->load(), (float) param->getDoubleAttribute ("value")) << id;
        ++paramCount;
    }
    EXPECT_EQ (paramCount, 5);

    const auto vary = childOf (saved, "VARY");
    ASSERT_NE (vary, nullptr);
    for (int i = 0; i < vary->getNumAttributes(); ++i)
    {
        const auto id = vary->getAttributeName (i);
        EXPECT_FLOAT_EQ (p.varyModel.getRange (p.varyModel.indexOf (id)), (float) vary->getAttributeValue (i).getDoubleValue()) << id;
    }

    // What the block stands for, in the plug-in's own terms.
    EXPECT_DOUBLE_EQ (p.session.bpm, 120.0);
    EXPECT_EQ (p.session.getChops().size(), 16u);
    EXPECT_EQ (p.session.getChops().front().start, 0);
    EXPECT_EQ (p.session.getSampleLength(), loopFrames);
    for (size_t i = 0; i < std::size (editedPads); ++i)
        EXPECT_EQ (p.session.pads[(size_t) editedPadIndex[i]], editedPads[i]) << "pad " << editedPadIndex[i];
    EXPECT_EQ (p.session.pads[0], PadSettings {});
    EXPECT_TRUE (p.isWarpMode());
    EXPECT_FLOAT_EQ (plain (p, paramIds::pitch), 2.0f);
    EXPECT_FLOAT_EQ (plain (p, paramIds::fine), -15.0f);
    EXPECT_FLOAT_EQ (plain (p, paramIds::gain), -3.0f);
    EXPECT_FLOAT_EQ (plain (p, paramIds::sync), 0.0f);
    EXPECT_FLOAT_EQ (p.varyModel.getRange (p.varyModel.indexOf (paramIds::gain)), 0.2f);
    EXPECT_FLOAT_EQ (p.varyModel.getRange (p.varyModel.indexOf (paramIds::pitch)), 0.1f);
    EXPECT_FLOAT_EQ (p.varyModel.getRange (p.varyModel.indexOf (paramIds::fine)), 0.35f);

    // Saved again, before and after the restore's own change messages, byte for byte.
    EXPECT_EQ (stateOf (p), saved) << xmlOf (stateOf (p)) << "\n" << xmlOf (saved);
    testsupport::pumpMessages();
    EXPECT_EQ (stateOf (p), saved);
    EXPECT_TRUE (playsFinite (p));
}

// Writes the fixture from today's plug-in (run by hand, with --gtest_also_run_disabled_tests,
// only for a new version of the block):
//   build/bin/quonda_state_tests --gtest_also_run_disabled_tests --gtest_filter=SavedProject.DISABLED_WriteTheFixture
TEST (SavedProject, DISABLED_WriteTheFixture)
{
    writeProjectLoop();
    LorvexProcessor p;
    makeTheProject (p);
    ASSERT_FALSE (HasFatalFailure());
    const auto block = stateOf (p);
    ASSERT_TRUE (fixtureBlock.replaceWithData (block.getData(), block.getSize()));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (projectLoop.loadFileAsData (bytes));
    std::printf ("loop hash 0x%016llxull\n", (unsigned long long) fnv1a (bytes.getData(), bytes.getSize()));
}
