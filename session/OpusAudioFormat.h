#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace lorvex
{
    // Reads Ogg Opus files (".opus", and ".ogg" files that hold Opus rather than Vorbis,
    // registered after the Vorbis format) through the system's libopusfile. Opus decodes at
    // 48 kHz. Mono and stereo streams keep their channels; streams with more channels,
    // or chained streams whose links differ in channel count, are read as a stereo
    // downmix. Read only: there is no writer.
    class OpusAudioFormat : public juce::AudioFormat
    {
    public:
        OpusAudioFormat();
        ~OpusAudioFormat() override;

        juce::Array<int> getPossibleSampleRates() override;
        juce::Array<int> getPossibleBitDepths() override;
        bool canDoStereo() override { return true; }
        bool canDoMono() override { return true; }
        bool isCompressed() override { return true; }

        juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                                  bool deleteStreamIfOpeningFails) override;

        juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                  const juce::StringPairArray&, int) override;
        using juce::AudioFormat::createWriterFor;
    };
}
