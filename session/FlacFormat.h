#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace lorvex
{
    // JUCE's FLAC format (name, extension and writer unchanged) with the instrument's
    // own reader on libFLAC: it decodes front to back and ends where the frames do, so a
    // cut file gives the audio it holds rather than the length its header promised.
    class FlacFormat : public juce::FlacAudioFormat
    {
    public:
        juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                                  bool deleteStreamIfOpeningFails) override;
    };
}
