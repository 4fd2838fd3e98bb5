/*
 * Saves the session as a "SESSION" value tree with a MARKERS child of "M" nodes and a PADS child
 * of PAD nodes, and restores it. toValueTree writes plain properties and changes nothing.
 * fromValueTree attaches the sample first, then reads every setting, marker and pad through
 * range-limited readers with fallbacks, so the loop positions can be clamped against the sample's
 * real length. It finishes by raising the revision and broadcasting once.
 */
#include "SampleSession.h"
#include "StoredValues.h"
#include <cmath>
#include <limits>

namespace lorvex
{
namespace
{
    namespace id
    {
        // These type names are the stored format: fromValueTree returns at once for a root of any
        // type other than "SESSION", so renaming it orphans every saved state.
        const juce::Identifier session { "SESSION" }, markers { "MARKERS" }, marker { "M" },
                               pads { "PADS" }, pad { "PAD" };

        // Session-level property keys, written by toValueTree and read back in fromValueTree under
        // the same names.
        const juce::Identifier file { "file" }, bpm { "bpm" }, detectedBpm { "detectedBpm" },
                               barsSetting { "barsSetting" }, bars { "bars" }, trim { "trim" },
                               downbeat { "downbeat" }, loopStart { "loopStart" }, loopEnd { "loopEnd" },
                               sensitivity { "sensitivity" }, snap { "snap" },
                               gridDivisions { "gridDivisions" }, autoMaxCount { "autoMaxCount" },
                               lastChop { "lastChop" };

        // Marker properties; ids are not stored, because restoring hands out fresh ones.
        const juce::Identifier pos { "pos" }, score { "score" }, confirmed { "confirmed" }, origin { "origin" };

        // Pad properties; "index" names the pad slot, so pad order in the tree does not matter.
        const juce::Identifier index { "index" }, pitch { "pitch" }, fine { "fine" }, gain { "gain" },
                               pan { "pan" }, attack { "attack" }, release { "release" }, tone { "tone" },
                               reverse { "reverse" }, mode { "mode" }, choke { "choke" };
    }

    // Stored positions are sample indices; anything beyond what a double holds exactly is
    // damage, and keeping them this far from the int64 limits keeps later sums safe.
    constexpr juce::int64 maxStoredPosition = (juce::int64) 1 << 53;
    // Bars is int32, so this cap keeps the narrowing cast in fromValueTree lossless.
    constexpr juce::int64 maxStoredBars = std::numeric_limits<juce::int32>::max();

    // A missing position reads as 0, and any value is held to 0 .. 2^53.
    juce::int64 readPosition (const juce::ValueTree& tree, const juce::Identifier& name)
    {
        return readStoredInteger (tree, name, 0, 0, maxStoredPosition);
    }

    // The range is applied to the double before narrowing, so the float result is also inside
    // lo..hi.
    float readFloat (const juce::ValueTree& tree, const juce::Identifier& name, float fallback, float lo, float hi)
    {
        return (float) readStoredNumber (tree, name, fallback, lo, hi);
    }

    // lo and hi are int32, so the clamped value always fits the cast.
    juce::int32 readInt (const juce::ValueTree& tree, const juce::Identifier& name,
                         juce::int32 fallback, juce::int32 lo, juce::int32 hi)
    {
        return (juce::int32) readStoredInteger (tree, name, fallback, lo, hi);
    }

    // Enum and integer fields are written as int, floats are widened to double and reverse as a
    // bool; readPad reads each back under the same key.
    juce::ValueTree writePad (int index, const PadSettings& p)
    {
        juce::ValueTree t (id::pad);
        t.setProperty (id::index, index, nullptr);
        t.setProperty (id::pitch, (int) p.pitch, nullptr);
        t.setProperty (id::fine, (int) p.fine, nullptr);
        t.setProperty (id::gain, (double) p.gain, nullptr);
        t.setProperty (id::pan, (double) p.pan, nullptr);
        t.setProperty (id::attack, (double) p.attack, nullptr);
        t.setProperty (id::release, (double) p.release, nullptr);
        t.setProperty (id::tone, (double) p.tone, nullptr);
        t.setProperty (id::reverse, p.reverse, nullptr);
        t.setProperty (id::mode, (int) p.mode, nullptr);
        t.setProperty (id::choke, (int) p.choke, nullptr);
        return t;
    }

    // Missing fields take the defaults; every field is kept to the pad editor's range.
    PadSettings readPad (const juce::ValueTree& t)
    {
        // A default-constructed pad supplies the fallback for each missing field.
        const PadSettings d;
        using L = PadLimits;
        PadSettings p;
        p.pitch = readInt (t, id::pitch, d.pitch, L::minPitch, L::maxPitch);
        p.fine = readInt (t, id::fine, d.fine, L::minFine, L::maxFine);
        p.gain = readFloat (t, id::gain, d.gain, L::minGain, L::maxGain);
        p.pan = readFloat (t, id::pan, d.pan, L::minPan, L::maxPan);
        p.attack = readFloat (t, id::attack, d.attack, L::minAttack, L::maxAttack);
        p.release = readFloat (t, id::release, d.release, L::minRelease, L::maxRelease);
        p.tone = readFloat (t, id::tone, d.tone, L::minTone, L::maxTone);
        p.reverse = readStoredFlag (t, id::reverse, d.reverse);
        // Clamping to 0..maxMode before the cast leaves only the four declared play modes.
        p.mode = (PadPlayMode) readInt (t, id::mode, (juce::int32) d.mode, 0, L::maxMode);
        p.choke = readInt (t, id::choke, d.choke, 0, L::maxChoke);
        return p;
    }
}

//==============================================================================
juce::String markerOriginName (MarkerOrigin origin)
{
    // A value that matches no case falls through to "manual", as does manual itself.
    switch (origin)
    {
        case MarkerOrigin::grid:         return "grid";
        case MarkerOrigin::autoDetected: return "auto";
        case MarkerOrigin::manual:       break;
    }
    return "manual";
}

// The comparison is exact and case-sensitive, so "Grid" or "AUTO" reads as manual.
MarkerOrigin parseMarkerOrigin (const juce::String& text)
{
    if (text == "grid")
        return MarkerOrigin::grid;
    if (text == "auto")
        return MarkerOrigin::autoDetected;
    return MarkerOrigin::manual;
}

//==============================================================================
juce::ValueTree SampleSession::toValueTree() const
{
    juce::ValueTree tree (id::session);
    // Without a loaded sample the missing path is written, so a save does not lose a file that
    // failed to open.
    tree.setProperty (id::file, hasSample() ? filePath : missingFilePath, nullptr);
    tree.setProperty (id::bpm, bpm, nullptr);
    tree.setProperty (id::detectedBpm, detectedBpm, nullptr);
    tree.setProperty (id::barsSetting, (int) barsSetting, nullptr);
    tree.setProperty (id::bars, (int) bars, nullptr);
    tree.setProperty (id::trim, trim, nullptr);
    tree.setProperty (id::downbeat, (juce::int64) downbeat, nullptr);
    tree.setProperty (id::loopStart, (juce::int64) loopStart, nullptr);
    tree.setProperty (id::loopEnd, (juce::int64) loopEnd, nullptr);
    tree.setProperty (id::sensitivity, (double) sensitivity, nullptr);
    tree.setProperty (id::snap, snap, nullptr);
    tree.setProperty (id::gridDivisions, (int) gridDivisions, nullptr);
    tree.setProperty (id::autoMaxCount, (int) autoMaxCount, nullptr);
    // Stored as the enum's integer value (0 none, 1 grid, 2 auto).
    tree.setProperty (id::lastChop, (int) lastChop, nullptr);

    juce::ValueTree markerTree (id::markers);
    // Markers are written in list order with their origin as text; confirmed and score go along so
    // suggestions survive.
    for (const auto& m : markers)
    {
        juce::ValueTree t (id::marker);
        t.setProperty (id::pos, (juce::int64) m.position, nullptr);
        t.setProperty (id::score, (double) m.score, nullptr);
        t.setProperty (id::confirmed, m.confirmed, nullptr);
        t.setProperty (id::origin, markerOriginName (m.origin), nullptr);
        markerTree.appendChild (t, nullptr);
    }
    tree.appendChild (markerTree, nullptr);

    juce::ValueTree padTree (id::pads);
    // All 32 pads are written, default ones included, each tagged with its slot.
    for (int i = 0; i < maxPads; ++i)
        padTree.appendChild (writePad (i, pads[(size_t) i]), nullptr);
    tree.appendChild (padTree, nullptr);

    return tree;
}

void SampleSession::fromValueTree (const juce::ValueTree& tree, juce::AudioFormatManager& formats)
{
    // A foreign tree leaves the session untouched and sends no broadcast.
    if (! tree.hasType (id::session))
        return;

    // The sample first: the loop and downbeat are kept inside whatever length it has.
    const auto path = tree.getProperty (id::file).toString();
    // On failure attachSampleFile changes nothing, so the earlier sample is released here to keep
    // the session from pairing old audio with the tree's settings.
    if (! attachSampleFile (path, formats))
    {
        releaseSample();
        filePath.clear();          // nothing is loaded now
        missingFilePath = path;    // written again by the next save
    }

    // Every value is kept to what the writer can produce: a damaged or hand-made state
    // must not leave a tempo of 0 (an infinite bar) or a pad pitch of a million.
    bpm = readStoredNumber (tree, id::bpm, 90.0, minBpm, maxBpm);
    // Falls back to the tempo just read, not to 90.
    detectedBpm = readStoredNumber (tree, id::detectedBpm, bpm, minBpm, maxBpm);
    barsSetting = readInt (tree, id::barsSetting, 0, 0, maxBarsSetting);
    // With trim off a long sample spans more than 32 bars, so bars has no upper bound.
    bars = (juce::int32) readStoredInteger (tree, id::bars, 4, 1, maxStoredBars);
    trim = readStoredFlag (tree, id::trim, true);
    downbeat = readPosition (tree, id::downbeat);
    loopStart = readPosition (tree, id::loopStart);
    loopEnd = readPosition (tree, id::loopEnd);
    sensitivity = readFloat (tree, id::sensitivity, 0.5f, 0.0f, 1.0f);
    snap = readStoredFlag (tree, id::snap, false);
    gridDivisions = readInt (tree, id::gridDivisions, 16, minGridDivisions, maxGridDivisions);
    autoMaxCount = readInt (tree, id::autoMaxCount, 16, minAutoMaxCount, maxAutoMaxCount);
    // Clamped to the enum's range; a restored grid chop keeps re-chopping later tempo and region
    // changes.
    lastChop = (ChopMode) readInt (tree, id::lastChop, 0, 0, (juce::int32) ChopMode::autoDetected);

    // With a sample the region and downbeat are clamped to its length; without one only the order
    // is fixed, e.g. start 1000, end 500 becomes end 1000.
    if (hasSample())
        clampPositionsToSample();
    else
        loopEnd = juce::jmax (loopStart, loopEnd);

    // Markers are rebuilt through appendMarker, so each gets a fresh id; a missing MARKERS child
    // yields an invalid tree and the loop runs zero times.
    markers.clear();
    for (const auto& t : tree.getChildWithName (id::markers))
        appendMarker (readPosition (t, id::pos),
                      readFloat (t, id::score, 1.0f, 0.0f, 1.0f),
                      readStoredFlag (t, id::confirmed, false),
                      parseMarkerOrigin (t.getProperty (id::origin).toString()));
    // appendMarker does not sort, and the markers list must be in ascending position.
    sortMarkers();

    // Pads go to defaults first, so any slot the tree leaves out ends up default, not left over
    // from before.
    resetPads();
    for (const auto& t : tree.getChildWithName (id::pads))
    {
        // Only a whole number 0..31 names a pad; a later child overwrites an earlier one.
        const auto index = readStoredNumber (t, id::index, -1.0);
        // A missing index reads as -1 and is skipped; 3.5 and 32 are skipped too, while 31.0 fills
        // the last pad.
        if (index < 0.0 || index >= (double) maxPads || index != std::floor (index))
            continue;
        pads[(size_t) index] = readPad (t);
    }

    // One revision step and one broadcast cover the whole restore.
    bumpRevision();
    sendChangeMessage();
}
}
