#pragma once

#include "AnalysisFixtures.h"
#include <session/AudioLoading.h>

// Loading through the instrument's registry, and byte-level tools for damaged and
// hand-made audio files.
namespace analysisfixtures
{
    // One load with every output of loadAudioFile.
    struct Decoded
    {
        bool ok = false;
        std::shared_ptr<juce::AudioBuffer<float>> buffer;
        double rate = 44100.0;
        juce::String error;
        lorvex::LoadFootprint footprint;
    };

    Decoded decode (const juce::File& file);

    // Normalised correlation of two sample arrays over their common length `n`, after
    // shifting `b` by `lag` samples.
    double correlation (const float* a, const float* b, int n, int lag = 0);
    // Best correlation for lags up to `maxLag` either way (for codecs with a delay).
    double bestCorrelation (const float* a, const float* b, int n, int maxLag);

    using Bytes = std::vector<juce::uint8>;

    Bytes readBytes (const juce::File& file);
    bool writeBytes (const juce::File& file, const Bytes& bytes);

    void appendLittleEndian (Bytes& out, juce::uint64 value, int bytes);
    void appendBigEndian (Bytes& out, juce::uint64 value, int bytes);
    void appendText (Bytes& out, const char* fourCC);

    // The 44-byte header of a RIFF WAV file: format tag 1 (integer) or 3 (float), and the
    // data chunk's declared size. The caller appends the sample bytes, if any.
    Bytes wavHeader (int formatTag, int channels, juce::uint32 rate, int bits, juce::uint32 dataSize);

    // The header of an AIFF file up to its sample bytes: COMM and the SSND chunk's start.
    Bytes aiffHeader (int channels, juce::uint32 frames, int bits, double rate, juce::uint32 soundBytes);

    // Byte offset of the first occurrence of `pattern`, or -1.
    juce::int64 find (const Bytes& bytes, const Bytes& pattern, size_t from = 0);

    // Recomputes the checksum of every Ogg page, so a change inside a page reaches the
    // decoder instead of being dropped as a damaged page.
    void fixOggChecksums (Bytes& bytes);

    // Byte offsets of the MPEG audio frame headers of a constant-bit-rate MP3, in order.
    std::vector<size_t> mp3FrameHeaders (const Bytes& bytes);
}
