/*
 * Writes a float buffer through a JUCE AudioFormat writer, handing the stream to the writer once
 * it exists; the WAV helper only supplies the format.
 */
#include "tools/common/AudioFileWriter.h"

namespace quondatools
{
    juce::Result writeAudioFile (juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                                 double sampleRate, int bits, int quality)
    {
        // A FileOutputStream appends to an existing file, so the old file is removed first to
        // start a new one.
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);

        if (! stream->openedOk())
            return juce::Result::fail ("cannot write " + file.getFullPathName());

        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
            stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, quality));

        if (writer == nullptr)
        {
            // No writer was made, so the stream is still owned here; closing it before deleting
            // leaves no empty file behind.
            stream.reset();
            file.deleteFile();
            return juce::Result::fail ("cannot write a " + format.getFormatName() + " file with "
                                       + juce::String (audio.getNumChannels()) + " channels at "
                                       + juce::String (bits) + " bits");
        }

        stream.release();   // the writer owns it now

        // Either return below destroys the writer, and with it the stream it owns.
        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return juce::Result::fail ("writing " + file.getFullPathName() + " failed");

        return juce::Result::ok();
    }

    juce::Result writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits)
    {
        juce::WavAudioFormat wav;
        return writeAudioFile (wav, file, audio, sampleRate, bits);
    }
}
