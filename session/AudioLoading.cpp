#include "AudioLoading.h"
#include "OpusAudioFormat.h"
#include <cmath>
#include <limits>

namespace lorvex
{
void registerAudioFormats (juce::AudioFormatManager& formats)
{
    formats.registerBasicFormats();
    formats.registerFormat (new OpusAudioFormat(), false);
}

namespace
{
    constexpr const char* unsupportedPrefix = "Formato non supportato: ";
    constexpr const char* emptyPrefix = "File vuoto: ";
    constexpr const char* noMemoryPrefix = "Not enough memory to load: ";

    // The first reader any accepting format gives, trying the formats in registration order.
    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file, juce::AudioFormatManager& formats)
    {
        for (auto* format : formats)
        {
            if (! format->canHandleFile (file))
                continue;

            auto stream = std::make_unique<juce::FileInputStream> (file);
            if (! stream->openedOk())
                continue;

            // From here the format owns the stream: the reader keeps it, or it is deleted.
            if (auto* reader = format->createReaderFor (stream.release(), true))
                return std::unique_ptr<juce::AudioFormatReader> (reader);
        }
        return {};
    }
}

bool loadAudioFile (const juce::File& file, juce::AudioFormatManager& formats,
                    std::shared_ptr<juce::AudioBuffer<float>>& buffer,
                    double& sampleRate, juce::String& error)
{
    const auto name = file.getFileName();
    auto reader = openReader (file, formats);
    if (reader == nullptr)
    {
        error = juce::String (unsupportedPrefix) + name;
        return false;
    }

    // A damaged header may claim any rate or length: refuse what cannot be real audio
    // before sizing anything from it.
    const auto rate = reader->sampleRate;
    if (! std::isfinite (rate) || rate < minFileSampleRate || rate > maxFileSampleRate
        || reader->numChannels == 0)
    {
        error = juce::String (unsupportedPrefix) + name;
        return false;
    }

    const auto cap = (juce::int64) (rate * maxSampleSeconds);
    const auto length = std::min (reader->lengthInSamples, cap);
    if (length <= 0)
    {
        error = juce::String (emptyPrefix) + name;
        return false;
    }
    if (length > std::numeric_limits<int>::max())
    {
        error = juce::String (unsupportedPrefix) + name;
        return false;
    }

    const int channels = juce::jlimit (1, maxSampleChannels, (int) reader->numChannels);
    std::shared_ptr<juce::AudioBuffer<float>> decoded;
    try
    {
        decoded = std::make_shared<juce::AudioBuffer<float>> (channels, (int) length);
    }
    catch (const std::bad_alloc&)
    {
        error = juce::String (noMemoryPrefix) + name;
        return false;
    }

    // Both flags true: reader channel 0 into channel 0 and, for a stereo buffer, reader
    // channel 1 into channel 1. Channels beyond the second are never read.
    if (! reader->read (decoded.get(), 0, (int) length, 0, true, true))
    {
        error = juce::String (unsupportedPrefix) + name;
        return false;
    }

    buffer = std::move (decoded);
    sampleRate = rate;
    return true;
}

juce::String readableLoadError (const juce::String& error)
{
    return error.replace ("Formato non supportato", "Unsupported format").replace ("File vuoto", "Empty file");
}

std::vector<float> mixToMono (const juce::AudioBuffer<float>& buffer, juce::int64 frames)
{
    const auto count = (size_t) juce::jlimit ((juce::int64) 0, (juce::int64) buffer.getNumSamples(), frames);
    std::vector<float> mono (count, 0.0f);
    const auto channels = buffer.getNumChannels();
    if (channels <= 0)
        return mono;

    const float scale = 1.0f / (float) channels;
    for (int c = 0; c < channels; ++c)
    {
        const auto* src = buffer.getReadPointer (c);
        for (size_t i = 0; i < count; ++i)
            mono[i] += src[i] * scale;
    }
    return mono;
}
}
