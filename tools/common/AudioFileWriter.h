#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace quondatools
{
    // Writes the whole buffer as a new file of `format` (an existing file is replaced);
    // `bits` and `quality` as the format's writer takes them. Fails with the reason.
    juce::Result writeAudioFile (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                                 double sampleRate, int bits, int quality = 0);

    // The same as a WAV file: 16- or 24-bit integer, or 32-bit float.
    juce::Result writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits);
}
