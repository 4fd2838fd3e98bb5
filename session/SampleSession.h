#pragma once

#include "SessionTypes.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <array>
#include <memory>
#include <vector>

namespace juce { class AudioFormatManager; }

namespace lorvex
{
    // The instrument's one editable document: the loaded sample with its mono mix and
    // waveform peaks, tempo and bar fit, loop region, chop markers and the 32 pads.
    //
    // It belongs to the message thread and has no lock. Listeners read the public fields
    // directly; changes go through the operations below, and every edit a listener shows
    // ends with an (asynchronous, coalescing) change broadcast.
    class SampleSession : public juce::ChangeBroadcaster
    {
    public:
        SampleSession();
        ~SampleSession() override;

        //==============================================================================
        // The document. Positions and lengths are sample indices at `sampleRate`.
        juce::String filePath;                  // empty when nothing is loaded
        juce::String missingFilePath;           // restored path whose file failed to open
        std::shared_ptr<juce::AudioBuffer<float>> buffer;   // 1 or 2 channels, or null
        std::vector<float> mono;                // channel average, one value per frame
        double sampleRate = 44100.0;
        std::vector<float> peakMin;             // per 128 frames of mono, never above 0
        std::vector<float> peakMax;             // per 128 frames of mono, never below 0
        double bpm = 90.0;                      // tempo in use, 30 .. 300
        double detectedBpm = 90.0;              // tempo found by the last analysis
        float tempoConfidence = 0.0f;
        juce::int32 barsSetting = 0;            // bars wanted, 0 = automatic
        juce::int32 bars = 4;                   // bars spanned by the loop region
        bool trim = true;                       // region starts at the downbeat, whole bars
        juce::int64 downbeat = 0;
        juce::int64 loopStart = 0;
        juce::int64 loopEnd = 0;                // exclusive
        juce::int32 revision = 1;               // rises when the region's audio may change
        std::vector<ChopMarker> markers;        // ascending position
        juce::int32 nextMarkerId = 1;
        ChopMode lastChop = ChopMode::none;
        float sensitivity = 0.5f;               // auto chop, 0 .. 1
        bool snap = false;                      // auto chop snaps to 16th notes
        juce::int32 gridDivisions = 16;         // 1 .. 32
        juce::int32 autoMaxCount = 16;          // 4 .. 32
        std::array<PadSettings, maxPads> pads {};

        //==============================================================================
        // Unloads the sample and resets markers, pads, bars setting and loop region.
        void clear();

        // Pad access: reading clamps the index to 0..31, writing ignores one outside it.
        PadSettings& getPadSettings (juce::int32 index);
        const PadSettings& getPadSettings (juce::int32 index) const;
        void setPadSettings (juce::int32 index, const PadSettings& settings);

        // The playable slices: from each confirmed marker inside the loop region to the
        // next (the last to the loop end), at most 32, relative to the loop start.
        std::vector<Chop> getChops() const;
        // The pad a confirmed marker inside the region starts, or -1.
        juce::int32 getPadIndexForMarker (juce::int32 id) const;
        // Where a preview from `position` stops: the first marker more than 32 samples
        // after it and before the loop end, else the loop end.
        juce::int64 nextMarkerAfter (juce::int64 position) const;

        ChopMarker* findMarker (juce::int32 id);
        const ChopMarker* findMarker (juce::int32 id) const;
        void sortMarkers();
        // The nearest zero crossing of the mono mix within 1 ms.
        juce::int64 snapToZeroCrossing (juce::int64 position) const;

        // Marker editing. addMarker returns the new id, or 0 without a sample. Adding, moving,
        // removing or toggling an existing marker ends a grid chop (lastChop none).
        juce::int32 addMarker (juce::int64 position);
        void moveMarker (juce::int32 id, juce::int64 position);
        void removeMarker (juce::int32 id);
        void toggleMarkerConfirmed (juce::int32 id);
        void confirmAllMarkers();
        void clearMarkers();

        // Region, tempo and bar settings. Without a sample the three setters only store.
        void setLoopRegion (juce::int64 start, juce::int64 end);
        void setTrim (bool shouldTrim);
        void setBarsSetting (juce::int32 barsWanted);
        void setBpm (double newBpm);

        // Derives loopStart, loopEnd and bars from trim, downbeat, bars setting and tempo.
        // Raises the revision; the caller broadcasts.
        void fitLoopToBars();
        void rebuildPeaks();

        // Replaces all markers by `divisions` equal confirmed slices of the loop region.
        void gridChop (juce::int32 divisions);

        // Suggests slice points at transients and chord changes of the loop region, as
        // unconfirmed markers. Grid markers and earlier suggestions are removed; confirmed
        // manual and auto markers stay. Stores the three settings; needs a sample.
        void autoChop (float sensitivity, bool snapToSixteenths, juce::int32 maxCount);

        //==============================================================================
        // Loads a sample file and analyses it: decode, mono mix, peaks, fresh markers and
        // pads, tempo, downbeat, bar snap, loop fit and suggested chops; then the revision
        // rises and a change is broadcast. On failure `error` holds the reason (that of
        // loadAudioFile: "File not found: NAME", "Cannot read: NAME", "Formato non
        // supportato: NAME", "File vuoto: NAME") and the session is unchanged.
        //
        // While a restored session waits for its missing file (missingFilePath set, no
        // sample), a file of that name is re-attached instead: its audio replaces nothing
        // but the sample, and the stored tempo, loop, markers and pads are kept.
        bool loadAndAnalyse (const juce::File& file, juce::AudioFormatManager& formats, juce::String& error);

        //==============================================================================
        // The session's part of the stored state, a "SESSION" tree.
        //
        // Writing reads the session and changes nothing. Restoring ignores a tree of any
        // other type; otherwise it reopens the stored sample (or keeps its path as missing),
        // takes the stored settings, markers (with new ids) and pads, each value made safe
        // first, raises the revision and broadcasts. Message thread.
        juce::ValueTree toValueTree() const;
        void fromValueTree (const juce::ValueTree& tree, juce::AudioFormatManager& formats);

        // Decodes the file at `path` and makes it the loaded sample: paths, buffer, rate,
        // mono mix and peaks. Markers, pads, tempo and loop stay as they are (the caller
        // fits or clamps them). A path that is empty, not absolute on this system (say a
        // Windows path in a project from another computer), a folder, missing or not
        // decodable returns false and changes nothing.
        bool attachSampleFile (const juce::String& path, juce::AudioFormatManager& formats);

        //==============================================================================
        // Building blocks shared by loading, restoring and chopping.

        bool hasSample() const noexcept;
        // Frames of the loaded sample, 0 when none.
        juce::int64 getSampleLength() const noexcept;
        // One 4/4 bar at the current tempo.
        double samplesPerBar() const noexcept;
        // The loop end as readers may use it: never beyond the loaded sample.
        juce::int64 getLoopEndInSample() const noexcept;

        // Appends a marker with the next id (the list is not re-sorted); returns the id.
        juce::int32 appendMarker (juce::int64 position, float score, bool confirmed, MarkerOrigin origin);
        // Chops the grid again when the last chop was a grid chop (it broadcasts itself).
        void regridIfGridChopped();
        // A marker edited by hand ends a grid chop, so that the grid no longer follows the
        // tempo, bars, trim and region over the user's edit.
        void endGridChop() noexcept;
        // The audio of the loop region may have changed.
        void bumpRevision() noexcept { ++revision; }
        // Releases the buffer, the mono mix and the peaks (paths and settings stay).
        void releaseSample();
        // What a new sample starts from: no markers, no last chop, automatic bars, default pads.
        void resetEditsForNewSample();
        void resetPads();
        // Keeps a stored region inside the loaded sample: start to 0..n-1, end to start+1..n.
        void clampLoopToSample();
        // Makes decoded audio the loaded sample: paths, buffer, rate, mono mix and peaks.
        void adoptSample (const juce::String& path, std::shared_ptr<juce::AudioBuffer<float>> decoded,
                          double rate, std::vector<float> monoMix);
        // After a sample was attached to kept settings: the loop region and the downbeat
        // are kept inside it.
        void clampPositionsToSample();

        // Ranges the setters (and the restore) keep their values in.
        static constexpr double minBpm = 30.0, maxBpm = 300.0;
        static constexpr juce::int32 maxBarsSetting = 32;
        static constexpr juce::int32 minGridDivisions = 1, maxGridDivisions = maxPads;
        static constexpr juce::int32 minAutoMaxCount = 4, maxAutoMaxCount = maxPads;

        static constexpr int peakBlockSize = 128;
        static constexpr juce::int64 previewMarkerGap = 32;

    private:
        int zeroCrossingDistance() const noexcept;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleSession)
    };

    // Marker origins as stored: "grid", "auto", and "manual" for anything else; reading
    // gives manual for every text but "grid" and "auto", the empty one included.
    juce::String markerOriginName (MarkerOrigin origin);
    MarkerOrigin parseMarkerOrigin (const juce::String& text);
}
