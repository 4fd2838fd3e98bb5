// Loading into the waveform view: dropped and loaded files, the warnings for files that do
// not load, which drags are welcome, what a new sample does to the view, and re-attaching a
// restored project's missing file.

#include "WaveformFixture.h"

using namespace waveformtest;
using testsupport::pumpMessages;

// Each failing case runs twice: once over a loaded grid loop and once into an empty view. Before
// every drop the revision, path, markers and visible range are captured, so any trace a failed
// load leaves shows up as a mismatch.
TEST (WaveformLoading, AFileThatDoesNotLoadShowsWhyAndLeavesTheSessionAlone)
{
    // Each case pairs the file name with the exact warning text that the drop must produce.
    struct Case { const char* name; const char* message; };
    const Case cases[] {
        { "notes.wav", "Unsupported format: notes.wav" },
        { "empty.wav", "Empty file: empty.wav" },
        { "gone.wav", "File not found: gone.wav" },
    };
    for (const bool loaded : { true, false })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (loaded ? " over a sample" : " into an empty view"));
            // A fresh rig per pass keeps the warnings list down to this one drop, which is why
            // exactly one warning is expected.
            ViewRig rig;
            if (loaded)
                rig.loadGridLoop();
            // The file is only named here; "gone.wav" is never written, so the drop points at a
            // path that does not exist.
            const auto file = rig.scratch.file (c.name);
            if (juce::String (c.name) == "notes.wav")
            {
                // A .wav name over text content, so the name alone cannot reject it and only
                // reading the contents can.
                rig.scratch.writeText (c.name, "these are not samples\n");
            }
            else if (juce::String (c.name) == "empty.wav")
            {
                // A stereo WAV with zero frames: a file that exists and is written, yet holds no
                // samples.
                ASSERT_TRUE (testsupport::writeWav (file, juce::AudioBuffer<float> (2, 0), rate));
            }

            const auto revision = rig.session.revision;
            const auto path = rig.session.filePath;
            const auto markers = rig.session.markers;
            const auto start = rig.v().getViewStart(), end = rig.v().getViewEnd();
            // Counts the session's change broadcasts during the drop; a failed load must send
            // none.
            testsupport::ChangeCounter changes (rig.session);

            rig.v().filesDropped ({ file.getFullPathName() }, 100, 100);
            EXPECT_EQ (rig.warnings, juce::StringArray { c.message });
            EXPECT_EQ (changes.take(), 0);
            EXPECT_EQ (rig.session.revision, revision);
            EXPECT_EQ (rig.session.filePath, path);
            // A failed drop neither clears the sample already there nor leaves one behind in an
            // empty view.
            EXPECT_EQ (rig.session.hasSample(), loaded);
            EXPECT_EQ (rig.session.markers, markers);
            EXPECT_DOUBLE_EQ (rig.v().getViewStart(), start);
            EXPECT_DOUBLE_EQ (rig.v().getViewEnd(), end);
            // The drag-over state ends even when the dropped file is rejected.
            EXPECT_FALSE (rig.v().isFileDragOver());
        }
    }
}

TEST (WaveformLoading, OfSeveralDroppedFilesOnlyTheFirstLoads)
{
    ViewRig rig;
    // The lengths tell the files apart: 192000 frames for the first, 288000 for the second.
    const auto first = rig.scratch.writeLoop ("first.wav", 48000 * 4);
    const auto second = rig.scratch.writeLoop ("second.wav", 48000 * 6);

    rig.v().fileDragEnter ({ first.getFullPathName(), second.getFullPathName() }, 10, 10);
    EXPECT_TRUE (rig.v().isFileDragOver());
    rig.v().filesDropped ({ first.getFullPathName(), second.getFullPathName() }, 10, 10);
    // Lets the messages queued by the drop run before the session is checked.
    pumpMessages();
    EXPECT_FALSE (rig.v().isFileDragOver());
    EXPECT_EQ (rig.session.filePath, first.getFullPathName());
    // The length identifies which file loaded; a second load would have left 288000 frames.
    EXPECT_EQ (rig.session.getSampleLength(), 48000 * 4);
    EXPECT_TRUE (rig.warnings.isEmpty());

    rig.v().filesDropped ({}, 10, 10);      // an empty drop changes nothing
    EXPECT_EQ (rig.session.filePath, first.getFullPathName());
}

// The cases cover an upper-case extension, several audio extensions, mixed lists, a name with no
// extension, a bare file name and an empty list.
TEST (WaveformLoading, OnlyDragsOfRegisteredAudioFormatsAreWelcome)
{
    struct Case { juce::StringArray paths; bool welcome; };
    const Case cases[] {
        { { "/samples/notes.txt" }, false },
        { { "/samples/LOOP.WAV" }, true },
        { { "/samples/break.aiff" }, true },
        { { "/samples/break.aif" }, true },
        { { "/samples/take.flac" }, true },
        { { "/samples/take.mp3" }, true },
        { { "/samples/take.ogg" }, true },
        { { "/samples/readme.txt", "/samples/take.flac" }, true },     // one is enough
        { { "/samples/wav" }, false },                                // no extension
        { { "loop.wav" }, false },                                    // not a path here
        { {}, false },
    };
    // One rig answers every case.
    ViewRig rig;
    for (const auto& c : cases)
        EXPECT_EQ (rig.v().isInterestedInFileDrag (c.paths), c.welcome) << c.paths.joinIntoString (", ");
}

TEST (WaveformLoading, ANewFileClearsTheSelectionAndZoomsToItsLoop)
{
    // "Loop.wav" after "loop.wav": two files on this system, so a new sample.
    ViewRig rig;
    rig.loadGridLoop ("loop.wav");
    auto& v = rig.v();
    // A click on marker 3 selects it and a move over marker 5 hovers it; the two asserts make sure
    // both states are set before the load.
    rig.click ({ rig.markerX (3), rig.plotY() });
    rig.move ({ rig.markerX (5), rig.plotY() });
    ASSERT_NE (v.getSelectedMarkerId(), 0);
    ASSERT_NE (v.getHoverMarkerId(), 0);
    // This range lies wholly past the end of the 240000-frame file about to load, so the view has
    // to be moved, not merely clipped.
    v.setVisibleRange (500000, 560000);

    v.loadFile (rig.scratch.writeLoop ("Loop.wav", 48000 * 5));
    pumpMessages();
    ASSERT_EQ (rig.session.filePath, rig.scratch.file ("Loop.wav").getFullPathName());
    EXPECT_EQ (v.getSelectedMarkerId(), 0);
    EXPECT_EQ (v.getHoverMarkerId(), 0);
    // The view starts 3% of the loop's length before the loop. For a loop covering all 240000
    // frames the margin is 7200, and a loop at 0 gives a view start of 0 through jmax.
    const auto margin = 0.03 * (double) (rig.session.getLoopEndInSample() - rig.session.loopStart);
    EXPECT_DOUBLE_EQ (v.getViewStart(), juce::jmax (0.0, (double) rig.session.loopStart - margin));
    EXPECT_LE (v.getViewEnd(), 48000.0 * 5);
    EXPECT_TRUE (rig.warnings.isEmpty());
}

TEST (WaveformLoading, TheSamePathLoadedAgainKeepsTheViewInsideTheNewSample)
{
    ViewRig rig;
    rig.loadGridLoop ("take.wav");
    auto& v = rig.v();
    rig.click ({ rig.markerX (3), rig.plotY() });
    const auto selected = v.getSelectedMarkerId();
    // The last 60000 frames of the original sample, which lie beyond the end of the shorter file
    // loaded next.
    v.setVisibleRange (sampleFrames - 60000, sampleFrames);

    // The file was edited elsewhere and is now a third as long.
    v.loadFile (rig.scratch.writeLoop ("take.wav", sampleFrames / 3));
    pumpMessages();
    ASSERT_EQ (rig.session.getSampleLength(), sampleFrames / 3);
    // The range slides back inside the shorter sample and keeps its 60000-frame width instead of
    // shrinking.
    EXPECT_LE (v.getViewEnd(), (double) (sampleFrames / 3));
    EXPECT_DOUBLE_EQ (v.getViewEnd() - v.getViewStart(), 60000);
    EXPECT_EQ (v.getSelectedMarkerId(), selected);      // the same file: the view keeps its selection
}

TEST (WaveformLoading, DroppingARestoredProjectsMissingFileReattachesItWithItsMarkersAndPads)
{
    ViewRig rig;
    const auto sample = rig.scratch.writeLoop ("moved.wav", 48000 * 6);

    // A project saved with the sample, chopped and with an edited pad.
    juce::MemoryBlock saved;
    // What the source processor held when it was saved, compared field by field after the file is
    // re-attached.
    struct Kept
    {
        std::vector<lorvex::ChopMarker> markers;
        std::array<lorvex::PadSettings, lorvex::maxPads> pads;
        juce::int64 loopStart, loopEnd;
    } expected;
    {
        // Scoped, so the source processor is gone before the rig's processor restores the state.
        LorvexProcessor source;
        juce::String error;
        ASSERT_TRUE (source.session.loadAndAnalyse (sample, source.formatManager, error)) << error;
        source.session.setBpm (120.0);
        source.session.gridChop (8);
        auto pad = source.session.getPadSettings (3);
        pad.pitch = 5;
        pad.reverse = true;
        source.session.setPadSettings (3, pad);
        // Lets queued updates from the chop and the pad edit land before the state is captured.
        pumpMessages();
        source.getStateInformation (saved);
        expected = { source.session.markers, source.session.pads, source.session.loopStart, source.session.loopEnd };
    }

    // Restored while the file is away.
    const auto away = rig.scratch.file ("elsewhere.wav");
    // Moved away, so the restore finds nothing at the stored path.
    ASSERT_TRUE (sample.moveFileTo (away));
    rig.processor.setStateInformation (saved.getData(), (int) saved.getSize());
    // The restore completes through messages; the wait ends once the session records the path it
    // could not find.
    ASSERT_TRUE (testsupport::pumpUntil ([&rig] { return rig.session.missingFilePath.isNotEmpty(); }));
    ASSERT_FALSE (rig.session.hasSample());

    // The painted image with the texts drawn into it; the missing-file prompt and the file name
    // must both appear.
    const auto painted = paintWithTexts (rig.v());
    testsupport::saveForLook (painted.image, "waveform-missing");
    EXPECT_TRUE (painted.contains ("File not found. Drop it here again to reload"));
    EXPECT_TRUE (painted.contains ("moved.wav"));

    // Dropped again: the sample comes back under the stored tempo, loop, markers and pads.
    ASSERT_TRUE (away.moveFileTo (sample));
    // Dropped at the very path that was recorded as missing.
    rig.v().filesDropped ({ sample.getFullPathName() }, 50, 50);
    pumpMessages();
    ASSERT_TRUE (rig.session.hasSample()) << rig.warnings.joinIntoString ("; ");
    EXPECT_TRUE (rig.session.missingFilePath.isEmpty());
    EXPECT_EQ (rig.session.markers.size(), expected.markers.size());
    // Only position and confirmed are compared for each marker.
    for (size_t i = 0; i < expected.markers.size(); ++i)
    {
        EXPECT_EQ (rig.session.markers[i].position, expected.markers[i].position) << i;
        EXPECT_EQ (rig.session.markers[i].confirmed, expected.markers[i].confirmed) << i;
    }
    EXPECT_EQ (rig.session.pads, expected.pads);
    EXPECT_EQ (rig.session.loopStart, expected.loopStart);
    EXPECT_EQ (rig.session.loopEnd, expected.loopEnd);
    EXPECT_DOUBLE_EQ (rig.session.bpm, 120.0);

    // The view zooms to the restored loop and draws the sample.
    const auto margin = 0.03 * (double) (expected.loopEnd - expected.loopStart);
    // Uses the same 3% margin as for a fresh file, applied to the restored loop.
    EXPECT_NEAR (rig.v().getViewStart(), juce::jmax (0.0, (double) expected.loopStart - margin), 1.0e-6);
    EXPECT_FALSE (paintWithTexts (rig.v()).contains ("File not found. Drop it here again to reload"));
}
