#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace lorvex
{
    // JUCE's MP3 format (name and extension unchanged) with the instrument's own reader
    // on libmpg123 in place of JUCE's decoder. The length comes from a scan of the frames
    // present and the encoder's gapless information. Mono and stereo frames may alternate
    // (brought to the first frame's layout); decoding ends at the end the stream's header
    // announces, or where frames of another sample rate or another stream begin.
    class Mp3Format : public juce::MP3AudioFormat
    {
    public:
        juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                                  bool deleteStreamIfOpeningFails) override;
    };
}
