/*
 * Checks a session's baseline behaviour: its state on construction, how pad settings are indexed
 * and stored, how tempo, bars setting and grid divisions are clamped, what setters and edits do
 * before any sample is loaded, and what clear() resets or keeps. Each test drives the fixture's
 * session and reads its change counter. A changes.take() call made before an action discards
 * earlier notifications, so the next take() counts only that action's broadcasts. revision is read
 * next to it to tell whether the session recorded a change.
 */
#include "SessionFixture.h"

using namespace lorvex;
using sessiontest::SessionTest;

TEST_F (SessionTest, NewSessionHasTheDocumentedDefaults)
{
    EXPECT_DOUBLE_EQ (session.bpm, 90.0);
    EXPECT_DOUBLE_EQ (session.detectedBpm, 90.0);
    EXPECT_DOUBLE_EQ (session.sampleRate, 44100.0);
    EXPECT_EQ (session.bars, 4);
    EXPECT_EQ (session.barsSetting, 0);
    EXPECT_TRUE (session.trim);
    EXPECT_EQ (session.loopStart, 0);
    EXPECT_EQ (session.loopEnd, 0);
    EXPECT_EQ (session.revision, 1);
    EXPECT_EQ (session.nextMarkerId, 1);
    EXPECT_EQ (session.lastChop, ChopMode::none);
    EXPECT_FLOAT_EQ (session.sensitivity, 0.5f);
    EXPECT_FALSE (session.snap);
    EXPECT_EQ (session.gridDivisions, 16);
    EXPECT_EQ (session.autoMaxCount, 16);
    EXPECT_TRUE (session.markers.empty());
    EXPECT_TRUE (session.getChops().empty());
    EXPECT_FALSE (session.hasSample());

    for (const auto& pad : session.pads)
    {
        EXPECT_EQ (pad.pitch, 0);
        EXPECT_EQ (pad.fine, 0);
        EXPECT_FLOAT_EQ (pad.gain, 0.0f);
        EXPECT_FLOAT_EQ (pad.pan, 0.0f);
        EXPECT_FLOAT_EQ (pad.attack, 1.0f);
        EXPECT_FLOAT_EQ (pad.release, 40.0f);
        EXPECT_FLOAT_EQ (pad.tone, 0.0f);
        EXPECT_FALSE (pad.reverse);
        EXPECT_EQ (pad.mode, PadPlayMode::gate);
        EXPECT_EQ (pad.choke, 1);
    }
}

// Reads clamp the index to the nearest pad: -5 reads pad 0 and 40 reads pad 31, as the pitches 5
// and -7 show. Writes at 32 and -1 leave the whole pad array as it was and broadcast nothing.
TEST_F (SessionTest, PadIndexIsClampedOnReadAndIgnoredOnWrite)
{
    PadSettings first;
    first.pitch = 5;
    PadSettings last;
    last.pitch = -7;
    session.setPadSettings (0, first);
    session.setPadSettings (31, last);
    EXPECT_GE (changes.take(), 1);

    EXPECT_EQ (session.getPadSettings (-5).pitch, 5);
    EXPECT_EQ (session.getPadSettings (40).pitch, -7);

    const auto before = session.pads;
    PadSettings odd;
    odd.gain = -12.0f;
    session.setPadSettings (32, odd);
    session.setPadSettings (-1, odd);
    EXPECT_EQ (session.pads, before);
    EXPECT_EQ (changes.take(), 0);
}

TEST_F (SessionTest, PadSettingsAreStoredUnclamped)
{
    // Values outside any usual range (gain 99, choke 17) must come back unchanged, so the equality
    // compares every field as written.
    PadSettings wild;
    wild.gain = 99.0f;
    wild.choke = 17;
    wild.mode = PadPlayMode::loop;
    wild.reverse = true;
    session.setPadSettings (3, wild);
    EXPECT_EQ (session.getPadSettings (3), wild);
}

TEST_F (SessionTest, SetBpmClampsToTheTempoRange)
{
    // Each pair is an input tempo and the tempo stored. The range is 30 to 300 inclusive, so 10
    // and -4 both store 30 and 123.456 passes through.
    const std::pair<double, double> table[] = {
        { 500.0, 300.0 }, { 10.0, 30.0 }, { -4.0, 30.0 }, { 30.0, 30.0 }, { 300.0, 300.0 }, { 123.456, 123.456 }
    };
    for (const auto& [in, stored] : table)
    {
        SCOPED_TRACE (in);
        session.setBpm (in);
        EXPECT_DOUBLE_EQ (session.bpm, stored);
    }
}

TEST_F (SessionTest, SetBpmIgnoresNonFiniteTempo)
{
    session.setBpm (120.0);
    for (auto bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity() })
    {
        session.setBpm (bad);
        EXPECT_DOUBLE_EQ (session.bpm, 120.0);
    }

    // With a sample loaded, a NaN tempo must also leave the loop region, revision and broadcast
    // count untouched, so it is rejected before any refit happens.
    sessiontest::giveSine (session, 48000 * 10);
    const auto region = std::pair (session.loopStart, session.loopEnd);
    const auto revision = session.revision;
    changes.take();
    session.setBpm (std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ (session.bpm, 120.0);
    EXPECT_EQ (std::pair (session.loopStart, session.loopEnd), region);
    EXPECT_EQ (session.revision, revision);
    EXPECT_EQ (changes.take(), 0);
}

TEST_F (SessionTest, BarsSettingAndGridDivisionsAreClamped)
{
    // The bars setting is held to 0..32, with 0 meaning the automatic fit.
    session.setBarsSetting (40);
    EXPECT_EQ (session.barsSetting, 32);
    session.setBarsSetting (-3);
    EXPECT_EQ (session.barsSetting, 0);
    session.setBarsSetting (8);
    EXPECT_EQ (session.barsSetting, 8);

    // gridChop does nothing without a sample, so one is loaded first. Divisions are then held to
    // 1..32.
    sessiontest::giveSine (session, 48000 * 4);
    session.gridChop (0);
    EXPECT_EQ (session.gridDivisions, 1);
    session.gridChop (40);
    EXPECT_EQ (session.gridDivisions, 32);
}

TEST_F (SessionTest, WithoutASampleSettersStoreButDoNotBroadcast)
{
    // With no sample there is nothing to refit, so the values are stored while revision stays at
    // its starting 1.
    session.setBpm (140.0);
    session.setTrim (false);
    session.setBarsSetting (8);
    EXPECT_DOUBLE_EQ (session.bpm, 140.0);
    EXPECT_FALSE (session.trim);
    EXPECT_EQ (session.barsSetting, 8);
    EXPECT_EQ (session.revision, 1);
    EXPECT_EQ (changes.take(), 0);
}

TEST_F (SessionTest, WithoutASampleMarkersChopsAndRegionDoNothing)
{
    // A returned id of 0 means no marker was added, and nextMarkerId stays 1, so no id is used up.
    EXPECT_EQ (session.addMarker (1000), 0);
    session.moveMarker (1, 500);
    session.gridChop (16);
    session.setLoopRegion (0, 48000);
    session.fitLoopToBars();

    EXPECT_TRUE (session.markers.empty());
    EXPECT_EQ (session.nextMarkerId, 1);
    EXPECT_EQ (session.lastChop, ChopMode::none);
    EXPECT_EQ (session.loopStart, 0);
    EXPECT_EQ (session.loopEnd, 0);
    EXPECT_EQ (session.revision, 1);
    EXPECT_EQ (changes.take(), 0);
}

TEST_F (SessionTest, ClearUnloadsAndResetsEditsButKeepsSettings)
{
    sessiontest::giveSine (session, 48000 * 8);
    session.filePath = "/tmp/loop.wav";
    session.missingFilePath = "/tmp/other.wav";
    session.setBpm (120.0);
    session.setBarsSetting (2);
    session.setTrim (false);
    session.gridChop (8);
    PadSettings loud;
    loud.gain = 6.0f;
    session.setPadSettings (4, loud);
    // The next id is captured so the test can show that clear() does not hand out ids again.
    const auto nextId = session.nextMarkerId;
    const auto revision = session.revision;
    changes.take();

    // clear() counts as one recorded change even though it drops the sample.
    session.clear();

    EXPECT_GE (changes.take(), 1);
    EXPECT_EQ (session.revision, revision + 1);
    EXPECT_FALSE (session.hasSample());
    EXPECT_TRUE (session.filePath.isEmpty());
    EXPECT_TRUE (session.missingFilePath.isEmpty());
    EXPECT_TRUE (session.mono.empty());
    EXPECT_TRUE (session.peakMin.empty());
    EXPECT_TRUE (session.peakMax.empty());
    EXPECT_TRUE (session.markers.empty());
    EXPECT_EQ (session.lastChop, ChopMode::none);
    EXPECT_EQ (session.barsSetting, 0);
    // Pad settings are reset to a default-constructed PadSettings.
    EXPECT_EQ (session.getPadSettings (4), PadSettings {});
    EXPECT_EQ (session.loopStart, 0);
    EXPECT_EQ (session.loopEnd, 0);
    // Kept across a clear:
    EXPECT_DOUBLE_EQ (session.bpm, 120.0);
    EXPECT_FALSE (session.trim);
    EXPECT_EQ (session.gridDivisions, 8);
    EXPECT_EQ (session.nextMarkerId, nextId);
    // The rate stays at the 48 kHz the sine was given, not the 44.1 kHz default.
    EXPECT_DOUBLE_EQ (session.sampleRate, 48000.0);
}
