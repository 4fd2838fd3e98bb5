/*
 * Tests SampleSession::loadAndAnalyse end to end. The LoadTest fixture owns a scratch directory, a
 * format manager registered at construction, the session, and a counter of the session's change
 * notifications. Each test writes drum loops or clicks, loads them and checks tempo, bars, region,
 * markers and pads. Further tests check which settings survive a new load, that failed loads
 * change nothing, the twenty-minute cut and re-attaching a project's missing file by name, and a
 * parameterised suite checks tempo in each format.
 */
#include "AnalysisFixtures.h"
#include <session/AudioLoading.h>
#include <session/SampleSession.h>
#include <support/TestSignals.h>
#include <gtest/gtest.h>

using namespace lorvex;
using namespace analysisfixtures;

namespace
{
    struct LoadTest : ::testing::Test
    {
        // Formats are registered here, before any test loads a file.
        LoadTest() { registerAudioFormats (formats); }

        bool load (const juce::File& f)
        {
            // The error is cleared so each check sees only this load's message.
            error.clear();
            return session.loadAndAnalyse (f, formats, error);
        }

        // Writes a 24-bit WAV of makeDrumLoop. EXPECT rather than ASSERT means the file is still
        // returned if writing fails, so the following load then fails instead.
        juce::File writeLoop (const juce::String& name, double rate, double bpm, int bars, int firstHit = 0)
        {
            const auto f = scratch.file (name);
            EXPECT_TRUE (writeAudio (f, FileKind::wav, makeDrumLoop (rate, bpm, bars, firstHit), rate, 24));
            return f;
        }

        ScratchDir scratch;
        juce::AudioFormatManager formats;
        SampleSession session;
        // Each take() gives the notifications since the previous take; the tests call it before
        // and after loads on that basis.
        testsupport::ChangeCounter changes { session };
        juce::String error;
    };

    // True when each pad equals a default-constructed PadSettings.
    bool allPadsDefault (const SampleSession& s)
    {
        return std::all_of (s.pads.begin(), s.pads.end(), [] (const PadSettings& p) { return p == PadSettings {}; });
    }
}

TEST_F (LoadTest, DrumLoopGetsTempoBarsAndRegion)
{
    const auto file = writeLoop ("loop.wav", 44100.0, 120.0, 4);
    const auto revision = session.revision;
    ASSERT_TRUE (load (file)) << error;
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (changes.take(), 1);

    // 4 bars at 120 bpm is 16 beats of 0.5 s, which is 8 s or 352800 samples at 44100 Hz.
    const juce::int64 n = 352800;
    EXPECT_EQ (session.filePath, file.getFullPathName());
    EXPECT_TRUE (session.missingFilePath.isEmpty());
    EXPECT_EQ (session.sampleRate, 44100.0);
    ASSERT_EQ (session.getSampleLength(), n);
    EXPECT_EQ (session.buffer->getNumChannels(), 2);
    EXPECT_EQ ((juce::int64) session.mono.size(), n);
    // One peak pair per 128 samples, rounded up: (352800 + 127) / 128 = 2757.
    EXPECT_EQ (session.peakMin.size(), (size_t) (n + 127) / 128);
    EXPECT_EQ (session.peakMax.size(), session.peakMin.size());

    EXPECT_EQ (session.bpm, 120.0);
    EXPECT_EQ (session.detectedBpm, 120.0);
    EXPECT_GT (session.tempoConfidence, 0.5f);
    EXPECT_EQ (session.bars, 4);
    EXPECT_EQ (session.downbeat, 0);
    EXPECT_EQ (session.loopStart, 0);
    EXPECT_EQ (session.loopEnd, n);
    EXPECT_EQ (session.revision, revision + 2);   // the bar fit and the load

    // After a fresh analysis, every pad is default, the markers are auto-detected and unconfirmed,
    // and so no chops exist yet.
    EXPECT_TRUE (allPadsDefault (session));
    EXPECT_EQ (session.lastChop, ChopMode::autoDetected);
    EXPECT_GE (session.markers.size(), 4u);
    for (const auto& m : session.markers)
    {
        EXPECT_FALSE (m.confirmed);
        EXPECT_EQ (m.origin, MarkerOrigin::autoDetected);
    }
    EXPECT_TRUE (session.getChops().empty());
}

TEST_F (LoadTest, LeadingSilenceMovesTheRegionToTheDownbeat)
{
    const int firstHit = 9600;   // 200 ms at 48 kHz
    const auto file = writeLoop ("late.wav", 48000.0, 96.0, 2, firstHit);
    ASSERT_TRUE (load (file)) << error;
    // The downbeat must be within 3 ms of the first hit (144 samples at 48 kHz), and the region
    // must start there.
    EXPECT_NEAR ((double) (session.downbeat - firstHit), 0.0, 48000 * 0.003);
    EXPECT_EQ (session.loopStart, session.downbeat);
    EXPECT_EQ (session.bars, 2);
    EXPECT_NEAR (session.bpm, 96.0, 0.02);
    EXPECT_EQ (session.loopEnd, session.getSampleLength());
}

TEST_F (LoadTest, LoadReplacesEditsButKeepsSettingsAndIds)
{
    ASSERT_TRUE (load (writeLoop ("a.wav", 44100.0, 100.0, 2)));
    session.confirmAllMarkers();
    session.addMarker (30000);
    PadSettings edited;
    edited.pitch = 7;
    edited.choke = 0;
    session.setPadSettings (3, edited);
    session.setBarsSetting (1);
    session.setTrim (false);
    session.gridDivisions = 8;
    session.sensitivity = 0.9f;
    session.snap = true;
    // Kept so the next load can be checked to give marker ids from here on.
    const auto nextId = session.nextMarkerId;

    ASSERT_TRUE (load (writeLoop ("b.wav", 44100.0, 120.0, 4)));
    // A new file resets the pads and the bars setting. Trim, grid, sensitivity and snap keep their
    // values, and marker ids are not reused.
    EXPECT_TRUE (allPadsDefault (session));
    EXPECT_EQ (session.barsSetting, 0);
    EXPECT_FALSE (session.trim);
    EXPECT_EQ (session.gridDivisions, 8);
    EXPECT_EQ (session.sensitivity, 0.9f);
    EXPECT_TRUE (session.snap);
    for (const auto& m : session.markers)
    {
        EXPECT_FALSE (m.confirmed);
        EXPECT_GE (m.id, nextId);
    }
    // With trim off the region is the whole sample.
    EXPECT_EQ (session.loopStart, 0);
    EXPECT_EQ (session.loopEnd, session.getSampleLength());
}

TEST_F (LoadTest, FailedLoadLeavesTheSessionUnchanged)
{
    ASSERT_TRUE (load (writeLoop ("good.wav", 44100.0, 120.0, 2)));
    session.confirmAllMarkers();
    session.setPadSettings (0, PadSettings { 3, 10, -6.0f });
    // Empties the counter so the final check sees only the failed loads.
    changes.take();
    const auto before = session.toValueTree();
    const auto buffer = session.buffer;
    const auto revision = session.revision;

    const auto text = scratch.file ("readme.wav");
    ASSERT_TRUE (text.replaceWithText ("not audio"));
    EXPECT_FALSE (load (text));
    // Three failures, each with its own message: a text file, a path that does not exist, and a
    // header-only WAV.
    EXPECT_EQ (error, "Formato non supportato: readme.wav");
    EXPECT_FALSE (load (scratch.file ("absent.flac")));
    EXPECT_EQ (error, "File not found: absent.flac");
    const auto empty = scratch.file ("empty.wav");
    ASSERT_TRUE (testsupport::writeWav (empty, juce::AudioBuffer<float> (2, 0), 44100.0));
    EXPECT_FALSE (load (empty));
    EXPECT_EQ (error, "File vuoto: empty.wav");

    // After all three failures the saved state, buffer pointer and revision are unchanged, and no
    // change was signalled.
    EXPECT_TRUE (session.toValueTree().isEquivalentTo (before));
    EXPECT_EQ (session.buffer, buffer);
    EXPECT_EQ (session.revision, revision);
    EXPECT_EQ (changes.take(), 0);
}

TEST_F (LoadTest, ShortSampleLoadsWithTheFallbackTempo)
{
    const auto f = scratch.file ("short.wav");
    // One second of clicks expects fallback results: 92 bpm, confidence 0 and one bar.
    ASSERT_TRUE (testsupport::writeWav (f, testsupport::makeClicks (1, 44100, 44100.0, 120.0), 44100.0));
    ASSERT_TRUE (load (f));
    EXPECT_EQ (session.detectedBpm, 92.0);
    EXPECT_EQ (session.bpm, 92.0);
    EXPECT_EQ (session.tempoConfidence, 0.0f);
    EXPECT_EQ (session.bars, 1);
    EXPECT_LE (session.loopEnd, session.getSampleLength());
    EXPECT_FALSE (session.markers.empty());
}

TEST_F (LoadTest, LongLowRateFileIsCutAtTwentyMinutes)
{
    const auto f = scratch.file ("long.wav");
    // 21 minutes at 1 kHz, which must be cut to 1,200,000 samples.
    ASSERT_TRUE (testsupport::writeWav (f, testsupport::makeClicks (1, 1000 * 60 * 21, 1000.0, 100.0), 1000.0, 16));
    ASSERT_TRUE (load (f)) << error;
    EXPECT_EQ (session.getSampleLength(), 1200000);
    EXPECT_LE (session.loopEnd, 1200000);
}

// A project reopened without its file keeps its edits and asks for the file; dropping a
// file of that name brings the audio back under those edits.
TEST_F (LoadTest, MissingFileDroppedAgainIsReattached)
{
    const auto original = writeLoop ("groove.wav", 44100.0, 120.0, 4);
    ASSERT_TRUE (load (original));
    session.confirmAllMarkers();
    session.addMarker (123456);
    PadSettings edited;
    edited.gain = -4.5f;
    edited.mode = PadPlayMode::loop;
    session.setPadSettings (2, edited);
    session.setBpm (118.5);
    session.setLoopRegion (44100, 300000);
    const auto stored = session.toValueTree();

    // The project opens elsewhere: the stored path is gone.
    const auto moved = scratch.file ("moved").getChildFile ("groove.wav");
    ASSERT_TRUE (moved.getParentDirectory().createDirectory());
    ASSERT_TRUE (original.moveFileTo (moved));
    SampleSession reopened;
    testsupport::ChangeCounter reopenedChanges (reopened);
    // The stored path no longer exists, so the session opens with no sample and records the path
    // as missing.
    reopened.fromValueTree (stored, formats);
    ASSERT_FALSE (reopened.hasSample());
    ASSERT_EQ (reopened.missingFilePath, original.getFullPathName());
    reopenedChanges.take();
    const auto revision = reopened.revision;

    // Dropping a file with the same name re-attaches it, with one notification and one revision
    // step, against two steps for the fresh analysis in DrumLoopGetsTempoBarsAndRegion.
    ASSERT_TRUE (reopened.loadAndAnalyse (moved, formats, error)) << error;
    EXPECT_EQ (reopenedChanges.take(), 1);
    EXPECT_EQ (reopened.revision, revision + 1);
    EXPECT_TRUE (reopened.hasSample());
    EXPECT_EQ (reopened.filePath, moved.getFullPathName());
    EXPECT_TRUE (reopened.missingFilePath.isEmpty());
    EXPECT_EQ ((juce::int64) reopened.mono.size(), reopened.getSampleLength());
    EXPECT_FALSE (reopened.peakMax.empty());

    // Everything but the file is as it was stored.
    auto expected = stored.createCopy();
    // Only the file property may differ from the stored tree.
    expected.setProperty ("file", moved.getFullPathName(), nullptr);
    EXPECT_TRUE (reopened.toValueTree().isEquivalentTo (expected))
        << reopened.toValueTree().toXmlString() << "\nexpected\n" << expected.toXmlString();
    EXPECT_EQ (reopened.getChops().size(), session.getChops().size());
}

TEST_F (LoadTest, AnotherFileLoadsFreshEvenWhileOneIsMissing)
{
    const auto original = writeLoop ("first.wav", 44100.0, 120.0, 4);
    ASSERT_TRUE (load (original));
    session.confirmAllMarkers();
    session.setPadSettings (1, PadSettings { 5 });
    const auto stored = session.toValueTree();
    // Deleting the file leaves the reopened session with a missing path.
    ASSERT_TRUE (original.deleteFile());

    SampleSession reopened;
    reopened.fromValueTree (stored, formats);
    ASSERT_TRUE (reopened.missingFilePath.isNotEmpty());
    // A file with a different name is analysed fresh: pads reset, markers unconfirmed, and the
    // tempo taken from the new file.
    ASSERT_TRUE (reopened.loadAndAnalyse (writeLoop ("other.wav", 44100.0, 100.0, 2), formats, error));
    EXPECT_TRUE (allPadsDefault (reopened));
    for (const auto& m : reopened.markers)
        EXPECT_FALSE (m.confirmed);
    EXPECT_NEAR (reopened.bpm, 100.0, 0.01);
}

TEST_F (LoadTest, MissingPathFromAnotherSystemMatchesByName)
{
    // A Windows path: only its file name can match here.
    auto tree = session.toValueTree();
    // The stored name differs in case from the dropped one, Break 01.WAV against break 01.wav, and
    // still matches.
    tree.setProperty ("file", "C:\\Users\\someone\\Loops\\Break 01.WAV", nullptr);
    tree.setProperty ("bpm", 101.0, nullptr);
    session.fromValueTree (tree, formats);
    ASSERT_TRUE (session.missingFilePath.isNotEmpty());

    ASSERT_TRUE (load (writeLoop ("break 01.wav", 44100.0, 120.0, 2)));
    // lastChop stays none because re-attaching runs no automatic chop.
    EXPECT_EQ (session.bpm, 101.0);   // kept: re-attached, not analysed
    EXPECT_EQ (session.lastChop, ChopMode::none);
}

// Combines the load fixture with a FileKind parameter.
class LoadFormat : public LoadTest, public ::testing::WithParamInterface<FileKind> {};

// The same drum loop in every format the instrument reads gives the same tempo and bars.
TEST_P (LoadFormat, DrumLoopGivesTheSameTempo)
{
    // Opus is written at 48000 Hz and the others at 44100 Hz.
    const double rate = GetParam() == FileKind::opus ? 48000.0 : 44100.0;
    const auto file = scratch.file (juce::String ("loop") + extensionOf (GetParam()));
    ASSERT_TRUE (writeAudio (file, GetParam(), makeDrumLoop (rate, 120.0, 4), rate));
    ASSERT_TRUE (load (file)) << error;
    EXPECT_EQ (session.sampleRate, rate);
    EXPECT_NEAR (session.bpm, 120.0, 0.01);
    EXPECT_EQ (session.bars, 4);
    // The downbeat must be within 3 ms of the start: 132 samples at 44100 Hz.
    EXPECT_LE (session.downbeat, (juce::int64) (rate * 0.003));
}

// Each test name is the extension without its first character, giving names such as wav.
INSTANTIATE_TEST_SUITE_P (Formats, LoadFormat,
                          ::testing::Values (FileKind::wav, FileKind::aiff, FileKind::flac, FileKind::ogg, FileKind::mp3, FileKind::opus),
                          [] (const auto& tp) { return juce::String (extensionOf (tp.param)).substring (1).toStdString(); });
