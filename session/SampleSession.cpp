/*
 * Holds the session's state: the decoded sample and its mono mix, waveform peaks, the loop region,
 * tempo and bar count, chop markers and pad settings. Setters clamp their input and refit the loop
 * through fitLoopToBars. When the markers came from gridChop, they are regridded, and a change
 * message is then sent. Any manual marker edit ends grid mode through endGridChop, so later tempo
 * or region changes leave the user's markers alone. Chops are derived on demand from the confirmed
 * markers inside the loop.
 */
#include "SampleSession.h"
#include "ZeroCrossing.h"
#include <algorithm>
#include <cmath>

namespace lorvex
{
namespace
{
    constexpr double minimumLoopSeconds = 0.05;
    constexpr double barFitTolerance = 1.02;   // a fit may ask for 2 % more than remains
    // Changes smaller than this skip the refit and regrid, so setting the same tempo again leaves
    // the markers untouched.
    constexpr double tempoChangeEpsilon = 0.000001;
}

SampleSession::SampleSession() = default;
SampleSession::~SampleSession() = default;

//==============================================================================
bool SampleSession::hasSample() const noexcept
{
    // An empty buffer counts as no sample, so every caller that checks this can index sample 0.
    return buffer != nullptr && buffer->getNumSamples() > 0;
}

juce::int64 SampleSession::getSampleLength() const noexcept
{
    return hasSample() ? (juce::int64) buffer->getNumSamples() : 0;
}

double SampleSession::samplesPerBar() const noexcept
{
    // 240 is four beats of 60 seconds each per minute. Example: 120 bpm at 48000 Hz gives 96000
    // samples per bar.
    return sampleRate * 240.0 / bpm;
}

juce::int64 SampleSession::getLoopEndInSample() const noexcept
{
    // loopEnd can lie past the audio, for example one restored from a project, so readers get it
    // clipped to the sample's length.
    return hasSample() ? juce::jmin (loopEnd, getSampleLength()) : loopEnd;
}

int SampleSession::zeroCrossingDistance() const noexcept
{
    // One millisecond in samples, for example 44 at 44100 Hz; it is the search distance for
    // zero-crossing snaps.
    return (int) (sampleRate * 0.001);
}

//==============================================================================
void SampleSession::clear()
{
    filePath.clear();
    missingFilePath.clear();
    releaseSample();
    resetEditsForNewSample();
    loopStart = loopEnd = 0;
    bumpRevision();
    sendChangeMessage();
}

void SampleSession::releaseSample()
{
    buffer.reset();
    mono.clear();
    peakMin.clear();
    peakMax.clear();
}

void SampleSession::resetEditsForNewSample()
{
    markers.clear();
    lastChop = ChopMode::none;
    barsSetting = 0;
    resetPads();
}

void SampleSession::resetPads()
{
    pads.fill (PadSettings {});
}

void SampleSession::clampLoopToSample()
{
    const auto n = getSampleLength();
    if (n <= 0)
        return;
    // Example: with 1000 samples, a loop of 1500..2000 becomes 999..1000, so the loop always keeps
    // at least one sample.
    loopStart = juce::jlimit ((juce::int64) 0, n - 1, loopStart);
    loopEnd = juce::jlimit (loopStart + 1, n, loopEnd);
}

//==============================================================================
PadSettings& SampleSession::getPadSettings (juce::int32 index)
{
    // An out-of-range index is clamped so a valid reference always comes back, whereas
    // setPadSettings ignores such an index.
    return pads[(size_t) juce::jlimit (0, maxPads - 1, index)];
}

const PadSettings& SampleSession::getPadSettings (juce::int32 index) const
{
    return pads[(size_t) juce::jlimit (0, maxPads - 1, index)];
}

void SampleSession::setPadSettings (juce::int32 index, const PadSettings& settings)
{
    if (! juce::isPositiveAndBelow (index, maxPads))
        return;
    pads[(size_t) index] = settings;
    sendChangeMessage();
}

//==============================================================================
std::vector<Chop> SampleSession::getChops() const
{
    // Example: loop 1000..5000 with confirmed markers at 1000, 3000 and 6000 gives chops 0..2000
    // and 2000..4000, relative to the loop start; the marker at 6000 is dropped.
    const auto end = getLoopEndInSample();
    std::vector<juce::int64> starts;
    for (const auto& m : markers)
        if (m.confirmed && m.position >= loopStart && m.position < end)
            starts.push_back (m.position - loopStart);

    std::sort (starts.begin(), starts.end());
    // The cap is applied after sorting, so the earliest starts get the pads.
    if (starts.size() > (size_t) maxPads)
        starts.resize ((size_t) maxPads);

    std::vector<Chop> chops;
    chops.reserve (starts.size());
    for (size_t i = 0; i < starts.size(); ++i)
        chops.push_back ({ starts[i], i + 1 < starts.size() ? starts[i + 1] : end - loopStart });
    return chops;
}

juce::int32 SampleSession::getPadIndexForMarker (juce::int32 id) const
{
    const auto end = getLoopEndInSample();
    juce::int32 index = 0;
    // The index counts playable markers in list order, which matches getChops only while the
    // markers stay sorted by position.
    for (const auto& m : markers)
    {
        const bool playable = m.confirmed && m.position >= loopStart && m.position < end;
        if (m.id == id)
            return playable && index < maxPads ? index : -1;
        if (playable)
            ++index;
    }
    return -1;
}

juce::int64 SampleSession::nextMarkerAfter (juce::int64 position) const
{
    const auto end = getLoopEndInSample();
    for (const auto& m : markers)
        if (m.position > position + previewMarkerGap && m.position < end)
            return m.position;
    return end;
}

ChopMarker* SampleSession::findMarker (juce::int32 id)
{
    auto it = std::find_if (markers.begin(), markers.end(), [id] (const ChopMarker& m) { return m.id == id; });
    return it != markers.end() ? &*it : nullptr;
}

const ChopMarker* SampleSession::findMarker (juce::int32 id) const
{
    return const_cast<SampleSession*> (this)->findMarker (id);
}

void SampleSession::sortMarkers()
{
    // A stable sort keeps markers at equal positions in insertion order, so their pad indices stay
    // the same.
    std::stable_sort (markers.begin(), markers.end(),
                      [] (const ChopMarker& a, const ChopMarker& b) { return a.position < b.position; });
}

juce::int64 SampleSession::snapToZeroCrossing (juce::int64 position) const
{
    return findZeroCrossing (mono.data(), (juce::int32) mono.size(), position, zeroCrossingDistance());
}

//==============================================================================
juce::int32 SampleSession::appendMarker (juce::int64 position, float score, bool confirmed, MarkerOrigin origin)
{
    // Ids come from a counter that only increases here, so a removed marker's id is not handed out
    // again by this method.
    const auto id = nextMarkerId++;
    markers.push_back ({ id, position, score, confirmed, origin });
    return id;
}

juce::int32 SampleSession::addMarker (juce::int64 position)
{
    if (! hasSample())
        return 0;

    // The position is clamped into the sample before snapping, so the zero-crossing search starts
    // at a valid index.
    const auto snapped = snapToZeroCrossing (juce::jlimit ((juce::int64) 0, getSampleLength() - 1, position));
    const auto id = appendMarker (snapped, 1.0f, true, MarkerOrigin::manual);
    sortMarkers();
    endGridChop();
    sendChangeMessage();
    return id;
}

void SampleSession::moveMarker (juce::int32 id, juce::int64 position)
{
    if (! hasSample())
        return;

    const auto snapped = snapToZeroCrossing (juce::jlimit ((juce::int64) 0, getSampleLength() - 1, position));
    for (auto& m : markers)
    {
        if (m.id != id)
            continue;
        m.position = snapped;
        // A moved grid marker becomes manual, because it no longer sits on the grid.
        if (m.origin == MarkerOrigin::grid)
            m.origin = MarkerOrigin::manual;
        endGridChop();
    }
    sortMarkers();
    sendChangeMessage();
}

void SampleSession::removeMarker (juce::int32 id)
{
    // Grid mode ends only if a marker was actually removed, but listeners are notified either way.
    if (std::erase_if (markers, [id] (const ChopMarker& m) { return m.id == id; }) > 0)
        endGridChop();
    sendChangeMessage();
}

void SampleSession::toggleMarkerConfirmed (juce::int32 id)
{
    for (auto& m : markers)
    {
        if (m.id != id)
            continue;
        m.confirmed = ! m.confirmed;
        endGridChop();
    }
    sendChangeMessage();
}

void SampleSession::confirmAllMarkers()
{
    const auto end = getLoopEndInSample();
    for (auto& m : markers)
        if (m.position >= loopStart && m.position < end)
            m.confirmed = true;
    sendChangeMessage();
}

void SampleSession::clearMarkers()
{
    markers.clear();
    lastChop = ChopMode::none;
    sendChangeMessage();
}

//==============================================================================
void SampleSession::setLoopRegion (juce::int64 start, juce::int64 end)
{
    if (! hasSample())
        return;

    const auto n = getSampleLength();
    const auto minimumLength = (juce::int64) (sampleRate * minimumLoopSeconds);

    // The start is limited so a region of minimum length still fits. Example: 1000 samples at
    // 44100 Hz with a minimum of 2205 forces start 0 and end 1000.
    start = juce::jlimit ((juce::int64) 0, juce::jmax ((juce::int64) 0, n - minimumLength), start);
    end = juce::jmax (end, start + minimumLength);
    // A sample shorter than the minimum gets the whole sample: the region never ends
    // beyond the audio, so no reader of it can run past the buffer.
    end = juce::jmin (end, n);

    if (start == loopStart && end == loopEnd)
        return;

    loopStart = start;
    loopEnd = end;
    downbeat = start;
    // The bar count is the region's length rounded to the nearest whole bar, and is never below 1.
    bars = juce::jmax (1, (juce::int32) std::lround ((double) (end - start) / samplesPerBar()));
    bumpRevision();
    regridIfGridChopped();
    sendChangeMessage();
}

void SampleSession::setTrim (bool shouldTrim)
{
    // The flag is stored even with no sample, so it takes effect when one is loaded.
    trim = shouldTrim;
    if (! hasSample())
        return;
    fitLoopToBars();
    regridIfGridChopped();
    sendChangeMessage();
}

void SampleSession::setBarsSetting (juce::int32 barsWanted)
{
    barsSetting = juce::jlimit (0, maxBarsSetting, barsWanted);
    if (! hasSample())
        return;
    fitLoopToBars();
    regridIfGridChopped();
    sendChangeMessage();
}

void SampleSession::setBpm (double newBpm)
{
    if (! std::isfinite (newBpm))
        return;

    const auto previous = bpm;
    // The value is clamped to the allowed range; non-finite input was already ignored above.
    bpm = juce::jlimit (minBpm, maxBpm, newBpm);
    if (! hasSample() || std::abs (bpm - previous) < tempoChangeEpsilon)
        return;
    fitLoopToBars();
    regridIfGridChopped();
    sendChangeMessage();
}

void SampleSession::regridIfGridChopped()
{
    if (lastChop == ChopMode::grid)
        gridChop (gridDivisions);
}

void SampleSession::endGridChop() noexcept
{
    // The markers are now the user's own cut: a re-grid on the next tempo, bars, trim or
    // region change would throw the edit away without a word.
    if (lastChop == ChopMode::grid)
        lastChop = ChopMode::none;
}

//==============================================================================
void SampleSession::fitLoopToBars()
{
    const auto n = getSampleLength();
    if (n <= 0)
        return;

    const auto barLength = samplesPerBar();
    if (! trim)
    {
        loopStart = 0;
        loopEnd = n;
        bars = juce::jmax (1, (juce::int32) std::lround ((double) n / barLength));
    }
    else
    {
        const auto start = juce::jlimit ((juce::int64) 0, n - 1, downbeat);
        loopStart = start;

        if (barsSetting >= 1)
        {
            bars = barsSetting;
        }
        else
        {
            bars = 1;
            // Takes the largest bar count in the list that fits the rest of the sample with 2 %
            // slack. Example: with 96000 samples per bar and 790000 remaining, 8 bars need 768000
            // ≤ 805800, so 8 is chosen.
            for (const juce::int32 candidate : { 32, 16, 8, 4, 2, 1 })
            {
                if (candidate * barLength <= (double) (n - start) * barFitTolerance)
                {
                    bars = candidate;
                    break;
                }
            }
        }
        // The end is clipped to the audio, so a fit allowed by the tolerance may be slightly
        // shorter than its bars.
        loopEnd = juce::jmin (n, start + (juce::int64) std::llround (bars * barLength));
    }
    bumpRevision();
}

void SampleSession::rebuildPeaks()
{
    const auto m = mono.size();
    // Rounds up, so a final partial block still gets a peak. Starting lo and hi at 0 makes each
    // block's range include zero.
    const auto blocks = (m + (size_t) peakBlockSize - 1) / (size_t) peakBlockSize;
    peakMin.assign (blocks, 0.0f);
    peakMax.assign (blocks, 0.0f);

    for (size_t k = 0; k < blocks; ++k)
    {
        const auto first = k * (size_t) peakBlockSize;
        const auto last = std::min (first + (size_t) peakBlockSize, m);
        float lo = 0.0f, hi = 0.0f;
        for (auto i = first; i < last; ++i)
        {
            lo = std::min (lo, mono[i]);
            hi = std::max (hi, mono[i]);
        }
        peakMin[k] = lo;
        peakMax[k] = hi;
    }
}

//==============================================================================
void SampleSession::gridChop (juce::int32 divisions)
{
    if (! hasSample())
        return;

    const auto d = juce::jlimit (minGridDivisions, maxGridDivisions, divisions);
    gridDivisions = d;
    markers.clear();

    const auto start = loopStart;
    // Example: a loop of 0..96000 cut into 4 gives lines at 0, 24000, 48000 and 72000, each but
    // the first snapped to a zero crossing.
    const auto step = (double) (getLoopEndInSample() - start) / d;
    for (juce::int32 k = 0; k < d; ++k)
    {
        const auto line = start + (juce::int64) std::llround (k * step);
        // The first marker stays exactly on the loop start, so the first chop begins there.
        appendMarker (k == 0 ? start : snapToZeroCrossing (line), 1.0f, true, MarkerOrigin::grid);
    }
    // On very short steps the zero-crossing snap can move a marker past its neighbour.
    sortMarkers();

    lastChop = ChopMode::grid;
    sendChangeMessage();
}
}
