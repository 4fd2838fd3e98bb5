#include "SampleSession.h"
#include "AudioLoading.h"
#include "SpectralFeatures.h"
#include "TempoAnalysis.h"
#include <cmath>

namespace lorvex
{
namespace
{
    // The tempo search of a freshly loaded sample.
    const TempoSearch loadTempoSearch { 70.0, 180.0, 92.0, 0.7 };
    constexpr double barSnapTolerance = 0.015;

    // The file name of a stored path, whichever computer wrote it: the path may use
    // either separator and need not be valid here.
    juce::String storedFileName (const juce::String& path)
    {
        return path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
    }
}

bool SampleSession::loadAndAnalyse (const juce::File& file, juce::AudioFormatManager& formats, juce::String& error)
{
    std::shared_ptr<juce::AudioBuffer<float>> decoded;
    double rate = 44100.0;
    if (! loadAudioFile (file, formats, decoded, rate, error))
        return false;

    // Everything that can fail is done before the session is touched.
    std::vector<float> monoMix;
    try
    {
        monoMix = mixToMono (*decoded, decoded->getNumSamples());
    }
    catch (const std::bad_alloc&)
    {
        error = "Not enough memory to load: " + file.getFileName();
        return false;
    }

    // The file a restored session is missing, dropped again: only the audio comes back,
    // the tempo, loop, markers and pads stored with the project stay.
    const bool reattach = ! hasSample() && missingFilePath.isNotEmpty()
                          && storedFileName (missingFilePath).equalsIgnoreCase (file.getFileName());

    adoptSample (file.getFullPathName(), std::move (decoded), rate, std::move (monoMix));
    if (reattach)
    {
        clampPositionsToSample();
        bumpRevision();
        sendChangeMessage();
        return true;
    }

    resetEditsForNewSample();

    const auto* x = mono.data();
    const auto n = (juce::int32) mono.size();
    const auto features = computeSpectralFeatures (x, n, sampleRate);
    const auto tempo = estimateTempo (features, loadTempoSearch);
    detectedBpm = tempo.bpm;
    tempoConfidence = tempo.confidence;
    downbeat = findFirstOnset (x, n, features);

    // The tempo that makes the rest of the sample from the downbeat whole bars, if close.
    const double remaining = (double) (n - downbeat) / sampleRate;
    detectedBpm = snapTempoToBars (detectedBpm, remaining, barSnapTolerance);
    bpm = std::round (detectedBpm * 1000.0) / 1000.0;

    fitLoopToBars();
    autoChop (sensitivity, snap, autoMaxCount);
    bumpRevision();
    sendChangeMessage();
    return true;
}
}
