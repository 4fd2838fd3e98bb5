#include "SampleSession.h"
#include "AudioLoading.h"

namespace lorvex
{
namespace
{
    // Only a full path of this system names a file. juce::File asserts on anything else,
    // and a stored project may come from another computer (a Windows drive path) or be
    // damaged; "~" is left out too, as its meaning depends on who runs the host.
    bool isUsableAbsolutePath (const juce::String& path)
    {
        return path.isNotEmpty() && juce::File::isAbsolutePath (path) && ! path.startsWithChar ('~');
    }
}

bool SampleSession::attachSampleFile (const juce::String& path, juce::AudioFormatManager& formats)
{
    if (! isUsableAbsolutePath (path))
        return false;

    const juce::File file (path);
    if (! file.existsAsFile())
        return false;

    std::shared_ptr<juce::AudioBuffer<float>> decoded;
    double rate = 44100.0;
    juce::String error;
    if (! loadAudioFile (file, formats, decoded, rate, error))
        return false;

    auto monoMix = mixToMono (*decoded, decoded->getNumSamples());
    adoptSample (path, std::move (decoded), rate, std::move (monoMix));
    return true;
}

void SampleSession::adoptSample (const juce::String& path, std::shared_ptr<juce::AudioBuffer<float>> decoded,
                                 double rate, std::vector<float> monoMix)
{
    filePath = path;
    missingFilePath.clear();
    buffer = std::move (decoded);
    sampleRate = rate;
    mono = std::move (monoMix);
    rebuildPeaks();
}

void SampleSession::clampPositionsToSample()
{
    if (! hasSample())
        return;
    clampLoopToSample();
    downbeat = juce::jlimit ((juce::int64) 0, getSampleLength() - 1, downbeat);
}
}
