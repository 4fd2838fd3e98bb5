/*
 * Exercises SampleSession's conversion to and from a "SESSION" ValueTree: the layout and defaults
 * it writes, round trips with the sample file present, deleted and written back, and how
 * fromValueTree treats foreign trees, missing properties and damaged values. Most tests build a
 * tree by hand and pass it to the fixture's restore, which sends it through XML so every property
 * arrives as text, as it would from a host. The fixture empties its ChangeCounter on construction,
 * so each test counts only the broadcasts its own calls cause. Damaged-value tests are tables of
 * input text and expected field value, each restored into the same session in turn.
 */
#include "StateFixtures.h"

using namespace lorvex;
using namespace statetest;

namespace
{
    // Members are built in declaration order, so the session exists before the ChangeCounter that
    // is handed it; moving changes above session would give the counter a session not yet
    // constructed.
    struct SessionTree : ::testing::Test
    {
        SessionTree() { changes.take(); }

        // Restores the session from a tree handed back through XML, as a host does.
        void restore (const juce::ValueTree& tree) { session.fromValueTree (throughXml (tree), formats.manager); }

        ScratchDir scratch;
        Formats formats;
        SampleSession session;
        testsupport::ChangeCounter changes { session };
    };

    // Names come back in the tree's stored order, so joining them with commas checks both which
    // properties exist and their order.
    juce::StringArray propertyNames (const juce::ValueTree& t)
    {
        juce::StringArray names;
        for (int i = 0; i < t.getNumProperties(); ++i)
            names.add (t.getPropertyName (i).toString());
        return names;
    }

    // A "SESSION" tree with only the given properties, as strings (the form XML gives back).
    juce::ValueTree sessionWith (std::initializer_list<std::pair<const char*, const char*>> properties)
    {
        // Values are set as juce::String, not numbers or bools, so fromValueTree has to parse text
        // exactly as it would after a round trip through XML; an empty list gives a bare SESSION
        // tree.
        juce::ValueTree t ("SESSION");
        for (const auto& [name, value] : properties)
            t.setProperty (name, juce::String (value), nullptr);
        return t;
    }

    juce::ValueTree padChild (const juce::String& index, std::initializer_list<std::pair<const char*, const char*>> properties = {})
    {
        juce::ValueTree t ("PAD");
        // An empty index leaves the "index" property off entirely, which is how the pad tests
        // build a PAD with no index at all.
        if (index.isNotEmpty())
            t.setProperty ("index", index, nullptr);
        for (const auto& [name, value] : properties)
            t.setProperty (name, juce::String (value), nullptr);
        return t;
    }
}

TEST_F (SessionTree, ANewSessionWritesTheDefaultTree)
{
    const auto tree = session.toValueTree();
    EXPECT_EQ (tree.getType().toString(), "SESSION");
    // Fourteen properties in this fixed order; the saved XML follows the same order, so reordering
    // the writes changes the saved bytes even with unchanged values.
    EXPECT_EQ (propertyNames (tree).joinIntoString (","),
               "file,bpm,detectedBpm,barsSetting,bars,trim,downbeat,loopStart,loopEnd,"
               "sensitivity,snap,gridDivisions,autoMaxCount,lastChop");
    EXPECT_EQ (tree["file"].toString(), "");
    EXPECT_EQ ((double) tree["bpm"], 90.0);
    EXPECT_TRUE ((bool) tree["trim"]);

    // Exactly two children, MARKERS then PADS, and every pad is written even when all its settings
    // are defaults.
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "MARKERS");
    EXPECT_EQ (tree.getChild (0).getNumChildren(), 0);
    const auto pads = tree.getChild (1);
    EXPECT_EQ (pads.getType().toString(), "PADS");
    ASSERT_EQ (pads.getNumChildren(), maxPads);
    for (int i = 0; i < maxPads; ++i)
    {
        const auto pad = pads.getChild (i);
        EXPECT_EQ (pad.getType().toString(), "PAD");
        EXPECT_EQ (propertyNames (pad).joinIntoString (","),
                   "index,pitch,fine,gain,pan,attack,release,tone,reverse,mode,choke");
        EXPECT_EQ ((int) pad["index"], i);
        EXPECT_EQ ((double) pad["attack"], 1.0);
        EXPECT_EQ ((double) pad["release"], 40.0);
        EXPECT_EQ ((int) pad["choke"], 1);
    }
}

TEST_F (SessionTree, MarkersAreWrittenInTheSessionsOrderWithTheirOrigins)
{
    // Ids 3, 1, 2 are out of order and each marker has a different origin, so the test shows the
    // vector order is written as is and each origin gets its own text.
    session.markers = { { 3, 10, 0.25f, false, MarkerOrigin::autoDetected },
                        { 1, 20, 1.0f, true, MarkerOrigin::grid },
                        { 2, 30, 1.0f, true, MarkerOrigin::manual } };
    const auto markers = session.toValueTree().getChildWithName ("MARKERS");
    ASSERT_EQ (markers.getNumChildren(), 3);
    const auto first = markers.getChild (0);
    EXPECT_EQ (first.getType().toString(), "M");
    // No "id" property is written, so marker ids never survive a save; a restore hands out new
    // ones from its own counter.
    EXPECT_EQ (propertyNames (first).joinIntoString (","), "pos,score,confirmed,origin");
    EXPECT_EQ ((juce::int64) first["pos"], 10);
    EXPECT_EQ ((double) first["score"], 0.25);
    EXPECT_FALSE ((bool) first["confirmed"]);
    EXPECT_EQ (first["origin"].toString(), "auto");
    EXPECT_EQ (markers.getChild (1)["origin"].toString(), "grid");
    EXPECT_EQ (markers.getChild (2)["origin"].toString(), "manual");
}

TEST (MarkerOriginText, NamesAndParsing)
{
    EXPECT_EQ (markerOriginName (MarkerOrigin::grid), "grid");
    EXPECT_EQ (markerOriginName (MarkerOrigin::autoDetected), "auto");
    EXPECT_EQ (markerOriginName (MarkerOrigin::manual), "manual");
    // A value outside the enum is named "manual", so writing never produces text the parser cannot
    // read back.
    EXPECT_EQ (markerOriginName ((MarkerOrigin) 7), "manual");

    // Parsing is case-sensitive: "Grid", an empty string and any unknown text all fall back to
    // manual.
    const std::pair<const char*, MarkerOrigin> cases[] = {
        { "grid", MarkerOrigin::grid }, { "auto", MarkerOrigin::autoDetected },
        { "manual", MarkerOrigin::manual }, { "", MarkerOrigin::manual },
        { "Grid", MarkerOrigin::manual }, { "bogus", MarkerOrigin::manual } };
    for (const auto& [text, origin] : cases)
        EXPECT_EQ (parseMarkerOrigin (text), origin) << text;
}

//==============================================================================
TEST_F (SessionTree, RoundTripWithTheSampleFilePresent)
{
    // 96000 frames at 48000 Hz, two seconds of stereo sine.
    const auto file = scratch.writeSine ("loop.wav", 96000, 48000.0);
    ASSERT_TRUE (session.attachSampleFile (file.getFullPathName(), formats.manager));
    session.setBpm (123.5);
    session.fitLoopToBars();
    session.detectedBpm = 121.25;
    session.gridChop (8);
    // Moving a marker ends the grid chop, which is why the restored lastChop is none rather than
    // grid.
    session.moveMarker (session.markers[3].id, 40000);
    session.markers.push_back ({ 99, 70000, 0.3f, false, MarkerOrigin::autoDetected });
    session.sortMarkers();
    session.sensitivity = 0.7f;
    session.snap = true;
    session.autoMaxCount = 24;
    session.barsSetting = 2;
    auto& pad = session.pads[5];
    pad = { -7, 33, -4.5f, 0.3f, 12.0f, 250.0f, -0.4f, true, PadPlayMode::loop, 3 };
    session.pads[31].gain = 6.1f;
    const auto saved = session.toValueTree();

    SampleSession restored;
    // Starting the target's counter at 50 shows that restored markers take ids from it in their
    // sorted order: 50, 51, 52 and so on.
    restored.nextMarkerId = 50;
    restored.fromValueTree (throughXml (saved), formats.manager);

    ASSERT_TRUE (restored.hasSample());
    EXPECT_EQ (restored.filePath, file.getFullPathName());
    EXPECT_TRUE (restored.missingFilePath.isEmpty());
    EXPECT_EQ (restored.getSampleLength(), 96000);
    EXPECT_EQ (restored.buffer->getNumChannels(), 2);
    EXPECT_DOUBLE_EQ (restored.sampleRate, 48000.0);
    EXPECT_EQ (restored.mono.size(), (size_t) 96000);
    EXPECT_EQ (restored.peakMax.size(), session.peakMax.size());
    // The restored buffer is decoded again from the file, so it is compared by RMS within 1e-4
    // rather than sample for sample.
    EXPECT_NEAR (testsupport::rms (*restored.buffer), testsupport::rms (*session.buffer), 1e-4);

    EXPECT_DOUBLE_EQ (restored.bpm, 123.5);
    EXPECT_DOUBLE_EQ (restored.detectedBpm, 121.25);
    EXPECT_EQ (restored.bars, session.bars);
    EXPECT_EQ (restored.barsSetting, 2);
    EXPECT_EQ (restored.trim, session.trim);
    EXPECT_EQ (restored.downbeat, session.downbeat);
    EXPECT_EQ (restored.loopStart, session.loopStart);
    EXPECT_EQ (restored.loopEnd, session.loopEnd);
    EXPECT_FLOAT_EQ (restored.sensitivity, 0.7f);
    EXPECT_TRUE (restored.snap);
    EXPECT_EQ (restored.gridDivisions, 8);
    EXPECT_EQ (restored.autoMaxCount, 24);
    EXPECT_EQ (restored.lastChop, ChopMode::none) << "the moved marker ended the grid chop";
    EXPECT_EQ (restored.pads, session.pads);

    ASSERT_EQ (restored.markers.size(), session.markers.size());
    for (size_t i = 0; i < restored.markers.size(); ++i)
    {
        EXPECT_EQ (restored.markers[i].id, 50 + (int) i);
        EXPECT_EQ (restored.markers[i].position, session.markers[i].position);
        EXPECT_EQ (restored.markers[i].score, session.markers[i].score);
        EXPECT_EQ (restored.markers[i].confirmed, session.markers[i].confirmed);
        EXPECT_EQ (restored.markers[i].origin, session.markers[i].origin);
    }
    EXPECT_EQ (restored.getChops(), session.getChops());
    // A restored session writes XML identical to the tree it came from.
    EXPECT_EQ (xmlText (restored.toValueTree()), xmlText (saved));
}

TEST_F (SessionTree, RoundTripWithTheSampleFileMissingKeepsSettingsAndPath)
{
    const auto file = scratch.writeSine ("gone.wav", 48000);
    ASSERT_TRUE (session.attachSampleFile (file.getFullPathName(), formats.manager));
    session.gridChop (4);
    session.pads[2].pitch = 5;
    const auto saved = session.toValueTree();
    // Deleting after saving means the restore below finds the path but cannot open it.
    ASSERT_TRUE (file.deleteFile());

    session.fromValueTree (throughXml (saved), formats.manager);
    EXPECT_FALSE (session.hasSample());
    // With the file gone every piece of sample data is released, and the path moves from filePath
    // into missingFilePath.
    EXPECT_EQ (session.buffer, nullptr);
    EXPECT_TRUE (session.mono.empty());
    EXPECT_TRUE (session.peakMin.empty());
    EXPECT_TRUE (session.peakMax.empty());
    EXPECT_TRUE (session.filePath.isEmpty());
    EXPECT_EQ (session.missingFilePath, file.getFullPathName());
    EXPECT_EQ (session.markers.size(), (size_t) 4);
    EXPECT_EQ (session.pads[2].pitch, 5);
    // lastChop comes from the tree, not from the sample, so it stays grid without one.
    EXPECT_EQ (session.lastChop, ChopMode::grid);

    // Saved again while still missing: the same path and the same bytes.
    EXPECT_EQ (session.toValueTree()["file"].toString(), file.getFullPathName());
    EXPECT_EQ (xmlText (session.toValueTree()), xmlText (saved));

    // And once the file is back, the same state opens it again.
    scratch.writeSine ("gone.wav", 48000);
    // The file is written again at the same path, and the same saved tree now loads it and clears
    // missingFilePath.
    session.fromValueTree (throughXml (saved), formats.manager);
    EXPECT_TRUE (session.hasSample());
    EXPECT_TRUE (session.missingFilePath.isEmpty());
}

TEST_F (SessionTree, AnEmptySessionTreeRestoresDefaultsAndReleasesTheSample)
{
    const auto file = scratch.writeSine ("loop.wav", 48000);
    ASSERT_TRUE (session.attachSampleFile (file.getFullPathName(), formats.manager));
    session.gridChop (8);
    session.pads[0].gain = -6.0f;
    session.bpm = 140.0;
    // tempoConfidence is not among the stored properties, so a restore leaves it as it is.
    session.tempoConfidence = 0.8f;
    // Taking the count here drops the broadcasts from the setup, so only the restore's own
    // broadcasts are counted below.
    changes.take();

    // A bare tree has no "file" property, so the sample is released and every other property falls
    // back to its default.
    session.fromValueTree (juce::ValueTree ("SESSION"), formats.manager);
    EXPECT_FALSE (session.hasSample());
    EXPECT_TRUE (session.filePath.isEmpty());
    EXPECT_TRUE (session.missingFilePath.isEmpty());
    EXPECT_DOUBLE_EQ (session.bpm, 90.0);
    EXPECT_DOUBLE_EQ (session.detectedBpm, 90.0);
    EXPECT_EQ (session.bars, 4);
    EXPECT_TRUE (session.trim);
    EXPECT_EQ (session.loopStart, 0);
    EXPECT_EQ (session.loopEnd, 0);
    EXPECT_TRUE (session.markers.empty());
    EXPECT_EQ (session.lastChop, ChopMode::none);
    EXPECT_EQ (session.pads, SampleSession().pads);
    EXPECT_FLOAT_EQ (session.tempoConfidence, 0.8f);  // not stored, so kept
    // The whole restore raises exactly one broadcast, not one per field.
    EXPECT_EQ (changes.take(), 1);
}

TEST_F (SessionTree, ARestoreRaisesTheRevisionAndBroadcasts)
{
    // Restoring the session from its own tree still counts as a restore: the revision rises by
    // exactly one.
    const auto before = session.revision;
    session.fromValueTree (session.toValueTree(), formats.manager);
    EXPECT_EQ (session.revision, before + 1);
    EXPECT_EQ (changes.take(), 1);
}

TEST_F (SessionTree, AForeignTreeChangesNothing)
{
    session.bpm = 133.0;
    session.pads[4].pitch = 3;
    session.markers = { { 1, 100, 1.0f, true, MarkerOrigin::manual } };
    auto foreign = SampleSession().toValueTree().createCopy();
    const auto revision = session.revision;

    // A tree of another type, one whose type differs only in case, and an invalid default
    // ValueTree are each rejected before anything is read.
    for (const auto& tree : { juce::ValueTree ("PARAMS"), juce::ValueTree ("session"), juce::ValueTree() })
    {
        session.fromValueTree (tree, formats.manager);
        EXPECT_DOUBLE_EQ (session.bpm, 133.0);
        EXPECT_EQ (session.pads[4].pitch, 3);
        EXPECT_EQ (session.markers.size(), (size_t) 1);
        // The revision is untouched, and the count below shows no broadcast went out for any of
        // the three.
        EXPECT_EQ (session.revision, revision);
    }
    EXPECT_EQ (changes.take(), 0);
}

//==============================================================================
TEST_F (SessionTree, TheLoopAndDownbeatAreKeptInsideTheRestoredSample)
{
    // A 1000-frame file, so valid positions run from 0 to 999 and a loop end can reach 1000.
    const auto path = scratch.writeSine ("short.wav", 1000).getFullPathName();
    struct Case { const char* start; const char* end; const char* downbeat; juce::int64 wantStart, wantEnd, wantDownbeat; };
    // Start 500 with end 400 raises the end to start plus one, 501; -10..5000 becomes 0..1000,
    // with downbeat 2000 pulled to the last frame, 999; 999..999 becomes 999..1000; "1e30" clamps
    // the start to 999 and a "nan" end becomes 1000; an in-range 200..700 with downbeat 250 is
    // kept.
    const Case cases[] = {
        { "500", "400", "0", 500, 501, 0 },
        { "-10", "5000", "2000", 0, 1000, 999 },
        { "999", "999", "-4", 999, 1000, 0 },
        { "1e30", "nan", "300", 999, 1000, 300 },
        { "200", "700", "250", 200, 700, 250 },
    };
    for (const auto& c : cases)
    {
        session.fromValueTree (sessionWith ({ { "file", path.toRawUTF8() }, { "loopStart", c.start },
                                              { "loopEnd", c.end }, { "downbeat", c.downbeat } }),
                               formats.manager);
        ASSERT_TRUE (session.hasSample());
        EXPECT_EQ (session.loopStart, c.wantStart) << c.start << ".." << c.end;
        EXPECT_EQ (session.loopEnd, c.wantEnd) << c.start << ".." << c.end;
        EXPECT_EQ (session.downbeat, c.wantDownbeat) << c.downbeat;
    }
}

TEST_F (SessionTree, WithoutTheSampleTheStoredLoopIsKeptButNeverInverted)
{
    // The file does not exist, so no length is known and a loop past any real sample is kept as
    // stored.
    restore (sessionWith ({ { "file", "/no/such/loop.wav" }, { "loopStart", "48000" }, { "loopEnd", "480000" } }));
    EXPECT_EQ (session.loopStart, 48000);
    EXPECT_EQ (session.loopEnd, 480000);

    // Without a sample the inverted loop is mended by raising the end to the start, 500, not to
    // start plus one; the negative downbeat becomes 0.
    restore (sessionWith ({ { "loopStart", "500" }, { "loopEnd", "400" }, { "downbeat", "-3" } }));
    EXPECT_EQ (session.loopStart, 500);
    EXPECT_EQ (session.loopEnd, 500);
    EXPECT_EQ (session.downbeat, 0);
}

TEST_F (SessionTree, RestoredMarkersTakeNewIdsFromTheCounterAndAreSorted)
{
    session.nextMarkerId = 7;
    juce::ValueTree tree ("SESSION");
    juce::ValueTree markers ("MARKERS");
    // Positions are given out of order so that the sorting after the restore is visible.
    for (const auto* pos : { "300", "100", "200" })
    {
        juce::ValueTree m ("M");
        m.setProperty ("pos", pos, nullptr);
        markers.appendChild (m, nullptr);
    }
    // A child of any type is read as a marker; this one has no "pos", so it lands at position 0.
    markers.appendChild (juce::ValueTree ("Other"), nullptr);  // every child is a marker
    tree.appendChild (markers, nullptr);
    restore (tree);

    ASSERT_EQ (session.markers.size(), (size_t) 4);
    const juce::int64 positions[] = { 0, 100, 200, 300 };
    // Ids are handed out in tree order before sorting: 300 gets 7, 100 gets 8, 200 gets 9 and the
    // extra child 10; sorted by position that gives 10, 8, 9, 7.
    const juce::int32 ids[] = { 10, 8, 9, 7 };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (session.markers[i].position, positions[i]);
        EXPECT_EQ (session.markers[i].id, ids[i]);
        EXPECT_FLOAT_EQ (session.markers[i].score, 1.0f);       // missing: 1
        EXPECT_FALSE (session.markers[i].confirmed);             // missing: false
        EXPECT_EQ (session.markers[i].origin, MarkerOrigin::manual);
    }
    // Four ids were taken from 7, so the counter ends at 11.
    EXPECT_EQ (session.nextMarkerId, 11);
}

TEST_F (SessionTree, PadsAreResetThenFilledFromTheirChildren)
{
    // Every pad starts with a gain of -12, so any pad left out of the tree shows whether it was
    // reset to defaults.
    for (auto& p : session.pads)
        p.gain = -12.0f;

    juce::ValueTree tree ("SESSION");
    juce::ValueTree pads ("PADS");
    pads.appendChild (padChild ("3", { { "pitch", "4" }, { "mode", "9" } }), nullptr);
    // Indices 32, -1, a missing index and "2.5" are all dropped, so none of them touches any pad.
    pads.appendChild (padChild ("32", { { "pitch", "9" } }), nullptr);
    pads.appendChild (padChild ("-1", { { "pitch", "9" } }), nullptr);
    pads.appendChild (padChild ("", { { "pitch", "9" } }), nullptr);       // no index: -1
    pads.appendChild (padChild ("2.5", { { "pitch", "9" } }), nullptr);
    pads.appendChild (padChild ("7", { { "pitch", "1" } }), nullptr);
    // Two children for pad 7: the later one is applied over the earlier, giving pitch 2 and
    // reverse on.
    pads.appendChild (padChild ("7", { { "pitch", "2" }, { "reverse", "1" } }), nullptr);  // later wins
    tree.appendChild (pads, nullptr);
    restore (tree);

    for (int i = 0; i < maxPads; ++i)
    {
        if (i == 3 || i == 7)
            continue;
        EXPECT_EQ (session.pads[(size_t) i], PadSettings {}) << "pad " << i;
    }
    EXPECT_EQ (session.pads[3].pitch, 4);
    // The stored mode 9 is clamped to the highest mode, which is loop.
    EXPECT_EQ (session.pads[3].mode, PadPlayMode::loop);
    // Properties pad 3 does not give take defaults, not the -12 gain it held before, since every
    // pad is reset before its child is read.
    EXPECT_FLOAT_EQ (session.pads[3].gain, 0.0f);
    EXPECT_FLOAT_EQ (session.pads[3].attack, 1.0f);
    EXPECT_EQ (session.pads[3].choke, 1);
    EXPECT_EQ (session.pads[7].pitch, 2);
    EXPECT_TRUE (session.pads[7].reverse);
}

//==============================================================================
// A damaged or hand-made state: every value is made safe before the session uses it.
TEST_F (SessionTree, HostileSessionValuesTakeDefaultsOrAreClamped)
{
    struct Case { const char* property; const char* value; std::function<double (const SampleSession&)> field; double want; };
    const auto bpm = [] (const SampleSession& s) { return s.bpm; };
    const auto detected = [] (const SampleSession& s) { return s.detectedBpm; };
    const auto barsSetting = [] (const SampleSession& s) { return (double) s.barsSetting; };
    const auto bars = [] (const SampleSession& s) { return (double) s.bars; };
    const auto grid = [] (const SampleSession& s) { return (double) s.gridDivisions; };
    const auto autoMax = [] (const SampleSession& s) { return (double) s.autoMaxCount; };
    const auto sensitivity = [] (const SampleSession& s) { return (double) s.sensitivity; };
    const auto lastChop = [] (const SampleSession& s) { return (double) s.lastChop; };
    const auto trim = [] (const SampleSession& s) { return s.trim ? 1.0 : 0.0; };

    // Non-finite text and overflowing text such as "1e999" give the default 90, while unparsable
    // "abc" reads as zero and is clamped to 30; "120x" and " 128.5 " keep their leading number;
    // bars has a floor of 1 but no ceiling short of the int maximum, and a non-finite bars gives
    // 4.
    const Case cases[] = {
        { "bpm", "nan", bpm, 90 }, { "bpm", "inf", bpm, 90 }, { "bpm", "-inf", bpm, 90 },
        { "bpm", "abc", bpm, 30 }, { "bpm", "120x", bpm, 120 },
        { "bpm", "1e999", bpm, 90 }, { "bpm", "1e9", bpm, 300 }, { "bpm", "0", bpm, 30 },
        { "bpm", "-120", bpm, 30 }, { "bpm", " 128.5 ", bpm, 128.5 },
        { "detectedBpm", "nan", detected, 90 }, { "detectedBpm", "0", detected, 30 },
        { "barsSetting", "99", barsSetting, 32 }, { "barsSetting", "-3", barsSetting, 0 },
        { "barsSetting", "1e9", barsSetting, 32 },
        { "bars", "0", bars, 1 }, { "bars", "-5", bars, 1 }, { "bars", "100", bars, 100 },
        { "bars", "1e30", bars, 2147483647.0 }, { "bars", "nan", bars, 4 },
        { "gridDivisions", "0", grid, 1 }, { "gridDivisions", "99", grid, 32 },
        { "autoMaxCount", "0", autoMax, 4 }, { "autoMaxCount", "1e9", autoMax, 32 },
        { "sensitivity", "nan", sensitivity, 0.5 }, { "sensitivity", "7", sensitivity, 1 },
        { "sensitivity", "-1", sensitivity, 0 },
        { "lastChop", "5", lastChop, 2 }, { "lastChop", "-1", lastChop, 0 }, { "lastChop", "nan", lastChop, 0 },
        { "trim", "0", trim, 0 }, { "trim", "garbage", trim, 0 },
    };
    for (const auto& c : cases)
    {
        // Each case restores a tree holding only its one property, so every other field is at its
        // default when checked.
        restore (sessionWith ({ { c.property, c.value } }));
        EXPECT_DOUBLE_EQ (c.field (session), c.want) << c.property << "=\"" << c.value << "\"";
    }
}

TEST_F (SessionTree, HostilePadAndMarkerValuesTakeDefaultsOrAreClamped)
{
    struct Case { const char* property; const char* value; std::function<double (const PadSettings&)> field; double want; };
    const auto pitch = [] (const PadSettings& p) { return (double) p.pitch; };
    const auto fine = [] (const PadSettings& p) { return (double) p.fine; };
    const auto gain = [] (const PadSettings& p) { return (double) p.gain; };
    const auto pan = [] (const PadSettings& p) { return (double) p.pan; };
    const auto attack = [] (const PadSettings& p) { return (double) p.attack; };
    const auto release = [] (const PadSettings& p) { return (double) p.release; };
    const auto tone = [] (const PadSettings& p) { return (double) p.tone; };
    const auto mode = [] (const PadSettings& p) { return (double) p.mode; };
    const auto choke = [] (const PadSettings& p) { return (double) p.choke; };

    // A non-finite value gives the field's default (pitch 0, gain 0, attack 1, release 40); a
    // finite one out of range is clamped, for example pitch to ±24, gain to -36..12 and release to
    // 3..3000; text like "x" reads as zero.
    const Case cases[] = {
        { "pitch", "1e9", pitch, 24 }, { "pitch", "-99999999999", pitch, -24 }, { "pitch", "nan", pitch, 0 },
        { "pitch", "12", pitch, 12 },
        { "fine", "500", fine, 100 }, { "fine", "-500", fine, -100 },
        { "gain", "nan", gain, 0 }, { "gain", "1e30", gain, 12 }, { "gain", "-1e30", gain, -36 },
        { "pan", "5", pan, 1 }, { "pan", "-5", pan, -1 },
        { "attack", "-5", attack, 0 }, { "attack", "1e9", attack, 500 }, { "attack", "inf", attack, 1 },
        { "release", "0", release, 3 }, { "release", "1e9", release, 3000 }, { "release", "nan", release, 40 },
        { "tone", "nan", tone, 0 }, { "tone", "2", tone, 1 },
        { "mode", "9", mode, 3 }, { "mode", "-3", mode, 0 },
        { "choke", "9", choke, 4 }, { "choke", "-1", choke, 0 }, { "choke", "x", choke, 0 },
    };
    for (const auto& c : cases)
    {
        juce::ValueTree tree ("SESSION");
        juce::ValueTree pads ("PADS");
        // Only pad 0 is given, and only with the one property under test.
        pads.appendChild (padChild ("0", { { c.property, c.value } }), nullptr);
        tree.appendChild (pads, nullptr);
        restore (tree);
        EXPECT_DOUBLE_EQ (c.field (session.pads[0]), c.want) << c.property << "=\"" << c.value << "\"";
    }

    juce::ValueTree tree ("SESSION");
    juce::ValueTree markers ("MARKERS");
    // Position -5 becomes 0 and a "nan" score 1; position 1e30 is capped at 2^53 and score 7
    // clamped to 1; score -1 is clamped to 0.
    for (const auto& [pos, score] : { std::pair { "-5", "nan" }, { "1e30", "7" }, { "10", "-1" } })
    {
        juce::ValueTree m ("M");
        m.setProperty ("pos", pos, nullptr);
        m.setProperty ("score", score, nullptr);
        markers.appendChild (m, nullptr);
    }
    tree.appendChild (markers, nullptr);
    restore (tree);
    // After sorting, the markers are at 0, 10 and 2^53, so the scores read 1, 0, 1.
    ASSERT_EQ (session.markers.size(), (size_t) 3);
    EXPECT_EQ (session.markers[0].position, 0);
    EXPECT_FLOAT_EQ (session.markers[0].score, 1.0f);
    EXPECT_EQ (session.markers[1].position, 10);
    EXPECT_FLOAT_EQ (session.markers[1].score, 0.0f);
    EXPECT_EQ (session.markers[2].position, (juce::int64) 1 << 53);
    EXPECT_FLOAT_EQ (session.markers[2].score, 1.0f);
}

TEST_F (SessionTree, PathsThatNameNoFileOfThisSystemAreMissing)
{
    const auto wav = scratch.writeSine ("real.wav", 4800);
    auto notAudio = scratch.file ("text.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("not audio at all"));
    // Windows drive and share paths, relative and home-relative paths, a file URL, a folder, a
    // file that does not decode and an absent file: none of them opens a sample here.
    const juce::String paths[] = {
        "C:\\Users\\producer\\Loops\\loop.wav", "D:/Loops/loop.wav", "\\\\server\\share\\loop.wav",
        "relative/loop.wav", "loop.wav", "~/loop.wav", "file:///tmp/loop.wav",
        scratch.dir.getFullPathName(),          // a folder
        notAudio.getFullPathName(),             // does not decode
        scratch.file ("absent.wav").getFullPathName(),
    };
    for (const auto& path : paths)
    {
        // A real sample is attached before each restore, so each case shows the restore releases
        // it.
        ASSERT_TRUE (session.attachSampleFile (wav.getFullPathName(), formats.manager));
        restore (sessionWith ({ { "file", path.toRawUTF8() }, { "bpm", "111" } }));
        EXPECT_FALSE (session.hasSample()) << path;
        EXPECT_EQ (session.missingFilePath, path);
        EXPECT_DOUBLE_EQ (session.bpm, 111.0);
        // The unopened path is written back exactly as given, so a later save keeps pointing at
        // it.
        EXPECT_EQ (session.toValueTree()["file"].toString(), path);
    }
}
