#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace lorvex
{
    // JUCE's Ogg Vorbis format (name, extension, writer and quality options unchanged)
    // with the instrument's own reader on libvorbisfile. Every link of a chained stream
    // is read with its own channel count and brought to the first link's layout; links
    // of differing sample rates, and setup headers the decoder cannot survive, make the
    // file unreadable. Ogg files that hold Opus are left to the Opus format.
    class VorbisFormat : public juce::OggVorbisAudioFormat
    {
    public:
        juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                                  bool deleteStreamIfOpeningFails) override;
    };
}
