// The plug-in's stored state through LorvexProcessor's own save and restore.

#include "StateFixtures.h"
#include <thread>

using namespace lorvex;
using namespace statetest;

namespace
{
    // Each test gets a ScratchDir for its WAV files, and dressUp turns a fresh instance into a
    // source that differs from the defaults in every stored part.
    struct ProcessorState : ::testing::Test
    {
        // A source instance with a sample, chops, pad settings, parameters and vary ranges.
        void dressUp (LorvexProcessor& p, const juce::File& sample)
        {
            ASSERT_TRUE (p.session.attachSampleFile (sample.getFullPathName(), p.formatManager));
            p.session.fitLoopToBars();
            p.session.setBpm (128.0);
            // Eight grid chops plus one auto-detected marker at 30000, sorted in, so the markers
            // have mixed origins before the save.
            p.session.gridChop (8);
            p.session.markers.push_back ({ 900, 30000, 0.4f, false, MarkerOrigin::autoDetected });
            p.session.sortMarkers();
            // Pad 2 gets settings far from the defaults, so a pad lost on restore would show in
            // the comparison.
            p.session.setPadSettings (2, { 5, -20, -3.5f, 0.25f, 10.0f, 300.0f, 0.5f, true, PadPlayMode::next, 2 });
            setPlain (p, paramIds::pitch, 7.0f);
            setPlain (p, paramIds::gain, -6.5f);
            setPlain (p, paramIds::mode, 1.0f);
            p.varyModel.setRange (p.varyModel.indexOf (paramIds::fine), 0.25f);
            // Pumping lets the change broadcasts run, so the state the tests save already holds
            // these edits.
            testsupport::pumpMessages();
        }

        ScratchDir scratch;
    };
}

TEST_F (ProcessorState, AFreshInstanceWritesTheBlockLayout)
{
    LorvexProcessor p;
    const auto block = stateOf (p);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    // The header is 4 magic bytes plus a 4-byte length, and one byte ends the block: 9 bytes in
    // all, so only a longer block holds any XML.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length field counts only the XML text: size = 4 + 4 + length + 1, so a 500-byte block
    // stores 491.
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto xml = xmlOf (block);
    // One line: the XML declaration, then the LORVEX root with version 1.
    EXPECT_TRUE (xml.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <LORVEX version=\"1\">")) << xml;
    EXPECT_FALSE (xml.containsAnyOf ("\r\n"));

    const auto root = juce::parseXML (xml);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "LORVEX");
    EXPECT_EQ (root->getIntAttribute ("version"), 1);
    juce::StringArray children;
    for (auto* child : root->getChildIterator())
        children.add (child->getTagName());
    EXPECT_EQ (children.joinIntoString (","), "PARAMS,SESSION,VARY");
    // Five parameters on a fresh instance, and VARY has no attributes because no range has been
    // set.
    EXPECT_EQ (root->getChildByName ("PARAMS")->getNumChildElements(), 5);
    EXPECT_EQ (root->getChildByName ("VARY")->getNumAttributes(), 0);
}

TEST_F (ProcessorState, SaveRestoreSaveGivesTheSameBytesWithTheSamplePresent)
{
    const auto sample = scratch.writeSine ("loop.wav", 96000);
    LorvexProcessor source;
    dressUp (source, sample);
    const auto saved = stateOf (source);

    LorvexProcessor target;
    restore (target, saved);
    // Restore then save must give the source's bytes exactly; both XML texts are printed to show
    // where they differ.
    EXPECT_EQ (stateOf (target), saved) << xmlOf (stateOf (target)) << "\n" << xmlOf (saved);

    ASSERT_TRUE (target.session.hasSample());
    EXPECT_EQ (target.session.filePath, sample.getFullPathName());
    EXPECT_EQ (target.session.getChops(), source.session.getChops());
    EXPECT_EQ (target.session.pads, source.session.pads);
    EXPECT_FLOAT_EQ (plain (target, paramIds::pitch), 7.0f);
    EXPECT_FLOAT_EQ (plain (target, paramIds::gain), -6.5f);
    EXPECT_FLOAT_EQ (plain (target, paramIds::mode), 1.0f);
    EXPECT_FLOAT_EQ (target.varyModel.getRange (target.varyModel.indexOf (paramIds::fine)), 0.25f);
    EXPECT_TRUE (playsFinite (target));
}

TEST_F (ProcessorState, SaveRestoreSaveGivesTheSameBytesWithTheSampleMissing)
{
    const auto sample = scratch.writeSine ("moved.wav", 48000);
    LorvexProcessor source;
    dressUp (source, sample);
    const auto saved = stateOf (source);
    // The file is deleted after saving, so the target sees the stored path but cannot load it.
    ASSERT_TRUE (sample.deleteFile());

    LorvexProcessor target;
    restore (target, saved);
    EXPECT_FALSE (target.session.hasSample());
    EXPECT_EQ (target.session.missingFilePath, sample.getFullPathName());
    EXPECT_EQ (target.session.markers.size(), source.session.markers.size());
    EXPECT_EQ (target.session.pads, source.session.pads);
    EXPECT_DOUBLE_EQ (target.session.bpm, 128.0);
    // Even with the sample missing the path is saved back, so the bytes equal the source's.
    EXPECT_EQ (stateOf (target), saved);
    EXPECT_TRUE (playsFinite (target));
}

TEST_F (ProcessorState, MissingChildrenKeepParametersAndSessionButClearVary)
{
    const auto sample = scratch.writeSine ("loop.wav", 48000);
    LorvexProcessor p;
    dressUp (p, sample);
    const auto sessionBefore = xmlText (p.session.toValueTree());

    // A block holding only an empty VARY: parameters and session are left as they were, but every
    // vary range is cleared.
    restore (p, blockOfXml ("<LORVEX version=\"1\"><VARY/></LORVEX>"));
    EXPECT_FLOAT_EQ (plain (p, paramIds::pitch), 7.0f) << "no PARAMS: parameters kept";
    EXPECT_TRUE (p.session.hasSample()) << "no SESSION: sample kept";
    EXPECT_EQ (xmlText (p.session.toValueTree()), sessionBefore);
    EXPECT_EQ (p.varyModel.getRange (p.varyModel.indexOf (paramIds::fine)), 0.0f);

    p.varyModel.setRange (p.varyModel.indexOf (paramIds::gain), 0.5f);
    // A root with no children at all clears every range and puts the rate index back to 13.
    restore (p, blockOfXml ("<LORVEX/>"));
    EXPECT_EQ (p.varyModel.activeCount.load(), 0) << "no VARY: every range cleared";
    EXPECT_EQ (p.varyModel.rateIndex.load(), 13);
}

TEST_F (ProcessorState, StoredParameterValuesAreCleanedBeforeTheTreeTakesThem)
{
    LorvexProcessor p;
    setPlain (p, paramIds::pitch, -5.0f);
    setPlain (p, paramIds::fine, 40.0f);
    setPlain (p, paramIds::gain, -3.0f);
    setPlain (p, paramIds::sync, 0.0f);

    // A non-finite value keeps the parameter as it was, 1e9 is clamped to the gain's top of 12, an
    // unknown id is ignored, and a PARAM with no value or none at all keeps the current value.
    restore (p, blockOfXml ("<LORVEX><PARAMS>"
                            "<PARAM id=\"pitch\" value=\"nan\"/>"          // not finite: kept
                            "<PARAM id=\"gain\" value=\"1e9\"/>"           // clamped to 12 dB
                            "<PARAM id=\"mode\" value=\"1\"/>"
                            "<PARAM id=\"volume\" value=\"3\"/>"           // unknown: ignored
                            "<PARAM id=\"sync\"/>"                         // no value: kept
                            "</PARAMS></LORVEX>"));                        // fine missing: kept
    EXPECT_FLOAT_EQ (plain (p, paramIds::pitch), -5.0f);
    EXPECT_FLOAT_EQ (plain (p, paramIds::fine), 40.0f);
    EXPECT_FLOAT_EQ (plain (p, paramIds::gain), 12.0f);
    EXPECT_FLOAT_EQ (plain (p, paramIds::mode), 1.0f);
    EXPECT_FLOAT_EQ (plain (p, paramIds::sync), 0.0f);

    const auto root = juce::parseXML (xmlOf (stateOf (p)));
    ASSERT_NE (root, nullptr);
    // The saved tree still has all five parameters and does not carry the unknown id over.
    EXPECT_EQ (root->getChildByName ("PARAMS")->getNumChildElements(), 5) << "a complete tree";
    EXPECT_EQ (root->getChildByName ("PARAMS")->getChildByAttribute ("id", "volume"), nullptr);
}

// Damaged blocks: each is ignored or clamped, and the plug-in keeps playing.
TEST_F (ProcessorState, HostileBlocksAreIgnoredOrClamped)
{
    LorvexProcessor source;
    source.session.markers = { { 1, 100, 1.0f, true, MarkerOrigin::manual } };
    const auto valid = stateOf (source);
    const auto xml = xmlOf (valid);

    // Each edit first checks that its text is in the valid XML, so a change in the format fails
    // here instead of quietly testing an unedited block.
    const auto edited = [&] (const char* from, const char* to)
    {
        EXPECT_TRUE (xml.contains (from)) << from;
        return blockOfXml (xml.replace (from, to));
    };
    auto truncated = valid;
    truncated.setSize (valid.getSize() / 2);
    auto hugeLength = valid;
    // Byte 7 is the top byte of the little-endian length read from bytes 4 to 7: 0x7f makes it far
    // longer than the block, and 0x80 sets the top bit, negative when read as a signed int.
    static_cast<juce::uint8*> (hugeLength.getData())[7] = 0x7f;
    auto negativeLength = valid;
    static_cast<juce::uint8*> (negativeLength.getData())[7] = 0x80;
    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[3] = '?';
    // 100000 opening tags with no closing ones.
    juce::MemoryOutputStream deep;
    for (int i = 0; i < 100000; ++i)
        deep << "<LORVEX>";

    struct Case { juce::MemoryBlock block; const char* what; std::function<void (LorvexProcessor&)> check; };
    // These are the values each case's instance is given just before its restore, so a rejected
    // block leaves exactly them.
    const auto untouched = [] (LorvexProcessor& p)
    {
        EXPECT_DOUBLE_EQ (p.session.bpm, 111.0);
        EXPECT_FLOAT_EQ (plain (p, paramIds::pitch), 3.0f);
        EXPECT_EQ (p.session.pads[0].pitch, 2);
    };
    // Blocks that cannot be read leave the instance untouched; edited values are repaired instead:
    // bpm "nan" gives the default 90 rather than the preset 111, 1e9 gives 300, 0 gives 30, pad
    // pitch is capped at 24, grid 0 becomes 1, a non-finite gain keeps its -1, and a marker before
    // the sample moves to 0.
    const Case cases[] = {
        { juce::MemoryBlock ("VC2", 3), "short", untouched },
        { wrongMagic, "wrong magic", untouched },
        { negativeLength, "negative length", untouched },
        { truncated, "truncated", untouched },
        { blockOfXml ("this is not XML"), "not XML", untouched },
        { blockOfXml ("<PARAMS/>"), "wrong root", untouched },
        { blockOfXml (deep.toString()), "deep nesting", untouched },
        { hugeLength, "huge length, read to the end", [] (LorvexProcessor& p) {
              // With a huge length the XML up to the end of the block is applied, so bpm and pitch
              // become the source's 90 and 0.
              EXPECT_DOUBLE_EQ (p.session.bpm, 90.0);
              EXPECT_FLOAT_EQ (plain (p, paramIds::pitch), 0.0f); } },
        { edited ("bpm=\"90.0\"", "bpm=\"nan\""), "bpm nan", [] (LorvexProcessor& p) { EXPECT_DOUBLE_EQ (p.session.bpm, 90.0); } },
        { edited ("bpm=\"90.0\"", "bpm=\"1e9\""), "bpm 1e9", [] (LorvexProcessor& p) { EXPECT_DOUBLE_EQ (p.session.bpm, 300.0); } },
        { edited ("bpm=\"90.0\"", "bpm=\"0\""), "bpm 0", [] (LorvexProcessor& p) { EXPECT_DOUBLE_EQ (p.session.bpm, 30.0); } },
        { edited ("<PAD index=\"0\" pitch=\"0\"", "<PAD index=\"0\" pitch=\"1000000000\""), "huge pad pitch",
          [] (LorvexProcessor& p) { EXPECT_EQ (p.session.pads[0].pitch, 24); } },
        { edited ("gridDivisions=\"16\"", "gridDivisions=\"0\""), "grid 0",
          [] (LorvexProcessor& p) { EXPECT_EQ (p.session.gridDivisions, 1); } },
        { edited ("id=\"gain\" value=\"0.0\"", "id=\"gain\" value=\"nan\""), "gain nan",
          [] (LorvexProcessor& p) { EXPECT_FLOAT_EQ (plain (p, paramIds::gain), -1.0f); } },
        { edited ("pos=\"100\"", "pos=\"-1e30\""), "marker before the sample",
          [] (LorvexProcessor& p) { ASSERT_EQ (p.session.markers.size(), 1u); EXPECT_EQ (p.session.markers[0].position, 0); } },
    };

    for (const auto& c : cases)
    {
        // A fresh instance for each case, so one case's restore cannot leak into the next.
        LorvexProcessor p;
        p.session.bpm = 111.0;
        p.session.pads[0].pitch = 2;
        setPlain (p, paramIds::pitch, 3.0f);
        setPlain (p, paramIds::gain, -1.0f);

        restore (p, c.block);
        // Pumping lets any part of the restore that waits for the message thread land before the
        // checks.
        testsupport::pumpMessages();
        SCOPED_TRACE (c.what);
        c.check (p);
        EXPECT_TRUE (playsFinite (p));
        // Whatever the case did, a save afterwards still produces a LORVEX root.
        EXPECT_EQ (juce::parseXML (xmlOf (stateOf (p)))->getTagName(), "LORVEX");
    }
}

//==============================================================================
TEST_F (ProcessorState, ARestoreFromAHostThreadIsSavedAsRestoredBeforeItIsApplied)
{
    LorvexProcessor source;
    dressUp (source, scratch.writeSine ("loop.wav", 48000));
    const auto saved = stateOf (source);

    LorvexProcessor target;
    juce::MemoryBlock between;
    std::thread host ([&]
    {
        restore (target, saved);
        // This save runs on the host thread before the message thread has had any chance to apply
        // the restore.
        target.getStateInformation (between);     // still on the host thread
    });
    host.join();

    // The sample is not loaded yet: that part is only applied once the message thread runs.
    EXPECT_FALSE (target.session.hasSample()) << "applied before the message thread ran";
    // The save made right after the restore already equals the restored block, though it has not
    // been applied.
    EXPECT_EQ (between, saved);
    EXPECT_EQ (stateOf (target), saved) << "a save on the message thread sees the same";

    // Pumping until the sample appears shows the queued part is applied, and the save stays the
    // same afterwards.
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return target.session.hasSample(); }));
    EXPECT_EQ (stateOf (target), saved);
}

TEST_F (ProcessorState, OnlyTheNewestOfSeveralQueuedRestoresIsApplied)
{
    LorvexProcessor a, b, c;
    setPlain (a, paramIds::pitch, 1.0f);
    setPlain (b, paramIds::pitch, 2.0f);
    setPlain (c, paramIds::pitch, 3.0f);
    a.session.bpm = 101.0;
    b.session.bpm = 102.0;
    c.session.bpm = 103.0;
    const auto blockA = stateOf (a), blockB = stateOf (b), blockC = stateOf (c);

    {
        LorvexProcessor target;
        int sessionRestores = 0;
        const auto revision = target.session.revision;
        // Two restores from the host thread before the message thread runs; only the later one
        // should take effect.
        std::thread host ([&] { restore (target, blockA); restore (target, blockB); });
        host.join();
        testsupport::pumpMessages (8);
        EXPECT_FLOAT_EQ (plain (target, paramIds::pitch), 2.0f);
        EXPECT_DOUBLE_EQ (target.session.bpm, 102.0);
        // The revision rises once per session restore applied, so a rise of 1 shows block A was
        // dropped rather than applied and then overwritten.
        sessionRestores = target.session.revision - revision;
        EXPECT_EQ (sessionRestores, 1) << "the older restore was dropped, not applied first";
        EXPECT_EQ (stateOf (target), blockB);
    }
    {
        // A restore on the message thread is newer than one still queued from a host thread.
        LorvexProcessor target;
        std::thread host ([&] { restore (target, blockA); });
        host.join();
        // This restore runs on the message thread after A was queued from the host thread, so C
        // has to win over the still-queued A.
        restore (target, blockC);
        testsupport::pumpMessages (8);
        EXPECT_FLOAT_EQ (plain (target, paramIds::pitch), 3.0f);
        EXPECT_DOUBLE_EQ (target.session.bpm, 103.0);
        EXPECT_EQ (stateOf (target), blockC);
    }
}

TEST_F (ProcessorState, SessionEditsReachASaveOnAHostThread)
{
    LorvexProcessor p;
    ASSERT_TRUE (p.session.attachSampleFile (scratch.writeSine ("loop.wav", 48000).getFullPathName(), p.formatManager));
    p.session.fitLoopToBars();
    p.session.gridChop (4);
    testsupport::pumpMessages();     // the change broadcast refreshes the saved copy

    juce::MemoryBlock fromHost;
    std::thread host ([&] { p.getStateInformation (fromHost); });
    host.join();
    EXPECT_EQ (fromHost, stateOf (p));
    const auto root = juce::parseXML (xmlOf (fromHost));
    ASSERT_NE (root, nullptr);
    // Four grid chops give four markers, which the host-thread save has to hold.
    EXPECT_EQ (root->getChildByName ("SESSION")->getChildByName ("MARKERS")->getNumChildElements(), 4);
}

// A host that restores on its own thread reads the parameters back at once, as the
// validators do, and renders with them: the message thread has not run in between.
TEST_F (ProcessorState, AHostThreadRestoreHoldsEveryParameterAndVaryRangeWhenItReturns)
{
    const auto sample = scratch.writeSine ("loop.wav", 48000);
    LorvexProcessor p;
    ASSERT_TRUE (p.session.attachSampleFile (sample.getFullPathName(), p.formatManager));
    testsupport::pumpMessages();

    // A fixed seed gives the same values on every run, so a failing round can be replayed.
    juce::Random rng (26);
    const auto randomise = [&]
    {
        // A value on each parameter's own steps, so the saved value is the one set.
        for (auto* parameter : p.getParameters())
        {
            const auto steps = parameter->getNumSteps();
            // A random step out of the parameter's steps, mapped onto 0..1: with 2 steps nextInt
            // gives 0 or 1, so the value is exactly 0.0 or 1.0.
            parameter->setValueNotifyingHost ((float) rng.nextInt (steps) / (float) (steps - 1));
        }
        p.varyModel.setRange (p.varyModel.indexOf (paramIds::pitch), rng.nextFloat() * 0.5f);
        // Any rate index from 0 to 16.
        p.varyModel.rateIndex = rng.nextInt (17);
    };
    const auto values = [&]
    {
        std::vector<float> v;
        for (auto* parameter : p.getParameters())
            v.push_back (parameter->getValue());
        v.push_back (p.varyModel.getRange (p.varyModel.indexOf (paramIds::pitch)));
        v.push_back ((float) p.varyModel.rateIndex.load());
        return v;
    };

    for (int round = 0; round < 50; ++round)
    {
        randomise();
        const auto expected = values();
        const auto saved = stateOf (p);
        // Randomising again after the save means the restore has to bring every value back, not
        // just find it already set.
        randomise();

        std::vector<float> onReturn;
        juce::MemoryBlock savedOnReturn;
        std::thread host ([&]
        {
            restore (p, saved);
            // Read on the host thread right after the restore, before the message thread can run.
            onReturn = values();
            p.getStateInformation (savedOnReturn);
        });
        host.join();

        ASSERT_EQ (onReturn.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_NEAR (onReturn[i], expected[i], 1.0e-6f) << "value " << i << ", round " << round;
        EXPECT_EQ (savedOnReturn, saved) << "round " << round;
    }

    // The session's part that follows on the message thread leaves the parameters alone:
    // a host that changes one right after the restore keeps its change.
    randomise();
    const auto saved = stateOf (p);
    std::thread host ([&] { restore (p, saved); });
    host.join();
    // Set after the host-thread restore but before pumping, so the session part applied later must
    // leave it at 11.
    setPlain (p, paramIds::pitch, 11.0f);
    testsupport::pumpMessages (8);
    EXPECT_FLOAT_EQ (plain (p, paramIds::pitch), 11.0f);
    EXPECT_TRUE (p.session.hasSample());
}

// JUCE's wrapper hands a host's normalised value on as sent, so a host can leave "sync" (or
// "mode") between its steps: 0.46 is "off". The state holds the plain step, and a restore
// brings the parameter to exactly that step whatever the host set since, on the stored
// step's side or the other.
TEST_F (ProcessorState, ARestoreSetsADiscreteParameterLeftBetweenStepsExactlyToItsStoredStep)
{
    struct Case { const char* id; float left, setSince, restored; };
    // Sync and mode are left at 0.46, which is step 0, or 0.62, which is step 1, then moved to
    // either side of that step before the restore.
    const Case cases[] = {
        { paramIds::sync, 0.46f, 0.3f,  0.0f }, { paramIds::sync, 0.46f, 0.8f, 0.0f },
        { paramIds::sync, 0.62f, 0.55f, 1.0f }, { paramIds::sync, 0.62f, 0.1f, 1.0f },
        { paramIds::sync, 0.0f,  0.2f,  0.0f }, { paramIds::sync, 1.0f,  0.7f, 1.0f },
        { paramIds::mode, 0.46f, 0.3f,  0.0f }, { paramIds::mode, 0.62f, 0.9f, 1.0f },
    };

    LorvexProcessor p;
    for (const auto& c : cases)
    {
        auto* parameter = p.parameters.getParameter (c.id);
        parameter->setValueNotifyingHost (c.left);
        const auto saved = stateOf (p);
        parameter->setValueNotifyingHost (c.setSince);

        std::thread host ([&] { restore (p, saved); });
        host.join();
        // Exact equality: the restore must land on the stored step, not just near it.
        EXPECT_EQ (parameter->getValue(), c.restored) << c.id << " left at " << c.left << ", then set to " << c.setSince;
        EXPECT_EQ (stateOf (p), saved) << c.id;
    }
    // Drains whatever the restores queued for the message thread before the instance is destroyed.
    testsupport::pumpMessages();
}

// Offline, a block with a note right after a host thread handed in a state waits until the
// message thread has applied it and the renders it asks for are there: it plays.
TEST_F (ProcessorState, AnOfflineBlockRightAfterAHostThreadRestorePlaysTheRestoredSample)
{
    LorvexProcessor source;
    ASSERT_TRUE (source.session.attachSampleFile (scratch.writeSine ("loop.wav", 96000).getFullPathName(), source.formatManager));
    source.session.fitLoopToBars();
    source.session.gridChop (4);
    setPlain (source, paramIds::pitch, 3.0f);
    testsupport::pumpMessages();
    const auto saved = stateOf (source);

    LorvexProcessor target;
    // Non-realtime so that processBlock may wait for the restore rather than play without it.
    target.setNonRealtime (true);
    target.prepareToPlay (48000.0, 256);

    std::atomic<bool> done { false };
    float peak = 0.0f;
    std::thread host ([&]
    {
        restore (target, saved);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // A note-on for note 36 on channel 1 at the block's first sample.
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
        target.processBlock (buffer, midi);
        peak = buffer.getMagnitude (0, buffer.getNumSamples());
        done = true;
    });
    // The host thread is held inside processBlock until the message thread applies the restore, so
    // this thread has to keep pumping messages until it is done.
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return done.load(); }, 60000));
    host.join();

    // A peak above 0.05 shows the restored sample actually sounded.
    EXPECT_GT (peak, 0.05f);
    // At least one offline wait happened and none ran out, so the block played only after the
    // restore was applied.
    EXPECT_GE (target.getOfflineWaitCount(), 1);
    EXPECT_EQ (target.getOfflineTimeoutCount(), 0);
}
