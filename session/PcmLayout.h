#pragma once

#include <juce_core/juce_core.h>

namespace lorvex
{
    // Where and how an uncompressed WAV or AIFF file keeps its samples, read from its
    // header and checked against the file before anything is sized from it.
    struct PcmLayout
    {
        enum class Encoding { unsignedInt, signedInt, floatingPoint };

        int channels = 0;
        int bytesPerSample = 0;
        Encoding encoding = Encoding::signedInt;
        bool littleEndian = true;
        double sampleRate = 0.0;
        juce::int64 dataStart = 0;
        // Whole frames the file holds: the header's count, cut to the bytes present.
        juce::int64 frames = 0;

        int bytesPerFrame() const noexcept { return channels * bytesPerSample; }
    };

    inline constexpr int maxPcmChannels = 64;

    // Read the header of a RIFF or RF64 WAV file, or of an AIFF or AIFF-C file, from the
    // start of `in`. Refused (false): 0 or more than 64 channels, integer depths other
    // than 8, 16, 24 and 32 bits, float depths other than 32 and 64, compressed sample
    // data, and chunks that overrun the file before the sample data. The sample data
    // itself may be cut short: only the frames present are counted.
    bool readWavLayout (juce::InputStream& in, PcmLayout& layout);
    bool readAiffLayout (juce::InputStream& in, PcmLayout& layout);
}
