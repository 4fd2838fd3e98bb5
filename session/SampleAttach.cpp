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

    filePath = path;
    missingFilePath.clear();
    buffer = std::move (decoded);
    sampleRate = rate;
    mono = mixToMono (*buffer, buffer->getNumSamples());
    rebuildPeaks();
    return true;
}
}
