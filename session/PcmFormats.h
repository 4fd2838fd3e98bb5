#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace lorvex
{
    // JUCE's WAV and AIFF formats (names, extensions and writers unchanged) with the
    // instrument's own reader: the header is checked first (see PcmLayout.h), only the
    // frames the file holds are read, and 64-bit float data is read too.
    class WavFormat : public juce::WavAudioFormat
    {
    public:
        juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                                  bool deleteStreamIfOpeningFails) override;
    };

    class AiffFormat : public juce::AiffAudioFormat
    {
    public:
        juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                                  bool deleteStreamIfOpeningFails) override;
    };
}
