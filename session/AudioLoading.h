#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include <vector>

namespace lorvex
{
    // Registers every format the instrument reads, in JUCE's order of its basic formats
    // (WAV, AIFF, FLAC, Ogg Vorbis, MP3) and under their names and extensions, each with
    // the instrument's own hardened reader, followed by Opus.
    void registerAudioFormats (juce::AudioFormatManager& formats);

    // Most audio a sample may hold: 20 minutes at the file's own rate, and two channels.
    inline constexpr double maxSampleSeconds = 20.0 * 60.0;
    inline constexpr int maxSampleChannels = 2;
    // Sample rates outside this range are treated as a damaged header.
    inline constexpr double minFileSampleRate = 1000.0;
    inline constexpr double maxFileSampleRate = 768000.0;
    // Float files may go past full scale, but not this far (60 dB over) in any real
    // recording: larger values are limited to it, so that squares and sums stay finite.
    inline constexpr float maxSampleMagnitude = 1024.0f;

    // The most sample memory one load held at once (buffers being grown and the final
    // one) against the samples it decoded, so tests can show that memory follows the
    // audio a file holds and a lying header costs nothing.
    struct LoadFootprint
    {
        juce::int64 peakSampleBytes = 0;
        juce::int64 decodedSampleBytes = 0;
    };

    // Decodes the first 20 minutes and the first two channels of `file` with the first
    // registered format that accepts its extension and opens it. Only a regular, readable
    // file is opened. The frames loaded are those the file holds, whatever its header
    // claims; samples that are not finite numbers become 0 and larger ones than
    // `maxSampleMagnitude` are limited to it. On success `buffer` and
    // `sampleRate` are replaced and true is returned; on failure only `error` is written:
    // "File not found: NAME", "Cannot read: NAME", "Formato non supportato: NAME" or
    // "File vuoto: NAME" (the last two translated by readableLoadError).
    bool loadAudioFile (const juce::File& file, juce::AudioFormatManager& formats,
                        std::shared_ptr<juce::AudioBuffer<float>>& buffer,
                        double& sampleRate, juce::String& error);
    bool loadAudioFile (const juce::File& file, juce::AudioFormatManager& formats,
                        std::shared_ptr<juce::AudioBuffer<float>>& buffer,
                        double& sampleRate, juce::String& error, LoadFootprint& footprint);

    // A load error as the user reads it: "Unsupported format: NAME" or "Empty file: NAME".
    juce::String readableLoadError (const juce::String& error);

    // The average of all channels over the first `frames` frames (fewer when the buffer
    // is shorter).
    std::vector<float> mixToMono (const juce::AudioBuffer<float>& buffer, juce::int64 frames);
}
