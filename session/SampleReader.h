#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <vector>

namespace lorvex
{
    // A reader of the instrument's own formats. It decodes front to back into float
    // channels and says how many frames each call produced, so the loader learns where
    // the audio really ends instead of trusting a header's length: `lengthInSamples` is
    // only what the file claims (exact only where `lengthIsExact` says so).
    //
    // Every decoder loop stops when it makes no progress, so damaged data ends a read
    // instead of spinning in it.
    class SampleReader : public juce::AudioFormatReader
    {
    public:
        SampleReader (juce::InputStream* in, const juce::String& name);

        // Decodes up to `maxFrames` frames from the current position into the first
        // `numDestChannels` of `dest` (null pointers skipped). Returns the frames written:
        // 0 once the audio has ended, -1 when the data cannot be decoded.
        int decodeNext (float* const* dest, int numDestChannels, int maxFrames);

        // True when `lengthInSamples` counts frames the file holds.
        virtual bool lengthIsExact() const { return false; }

        // Whether the decoder is ready: a reader that failed to open is never handed out.
        virtual bool isOpen() const = 0;

        // Random access for JUCE's callers: positions are reached by decoding from the
        // start, which is slow but needs nothing from a damaged file's index.
        bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override;

    protected:
        // The format's decoding step, with decodeNext's contract.
        virtual int decode (float* const* dest, int numDestChannels, int maxFrames) = 0;
        // Sets the decoder up on the stream from its current position, and takes it down
        // again (each reader's constructor opens, its destructor closes).
        virtual void open() = 0;
        virtual void close() = 0;

        // Called by a decoding loop after a pass that produced no audio: true once passes
        // keep producing nothing without the stream moving on.
        bool stalled();

    private:
        // Back to the first frame: the decoder opened again on the stream's start.
        bool restart();

        juce::int64 nextFrame = 0;
        juce::int64 lastStreamPosition = -1;
        int idlePasses = 0;
        std::vector<float> discard;
    };

    // Copies `frames` frames of a source with `sourceChannels` channels into the first
    // `numDestChannels` of `dest`, for a reader laid out with `layoutChannels` channels:
    // channel c takes source channel c; a mono source fills every channel, a channel the
    // source lacks is silent, and a mono layout takes the average of a wider source.
    // `sampleAt (channel, frame)` gives one source sample.
    template <typename SampleAt>
    void copyToLayout (float* const* dest, int numDestChannels, int layoutChannels, int sourceChannels,
                       int frames, SampleAt&& sampleAt)
    {
        for (int c = 0; c < std::min (numDestChannels, layoutChannels); ++c)
        {
            auto* out = dest[c];
            if (out == nullptr)
                continue;

            if (sourceChannels == 1 || (c < sourceChannels && layoutChannels > 1))
            {
                const int from = sourceChannels == 1 ? 0 : c;
                for (int i = 0; i < frames; ++i)
                    out[i] = sampleAt (from, i);
            }
            else if (layoutChannels == 1)
            {
                const float scale = 1.0f / (float) sourceChannels;
                for (int i = 0; i < frames; ++i)
                {
                    float sum = 0.0f;
                    for (int s = 0; s < sourceChannels; ++s)
                        sum += sampleAt (s, i);
                    out[i] = sum * scale;
                }
            }
            else
            {
                std::fill (out, out + frames, 0.0f);
            }
        }
    }

    // Moves `in` as C's fseek would (whence SEEK_SET, SEEK_CUR or SEEK_END), for the
    // decoding libraries' stream callbacks; false when the target is outside the stream.
    bool seekStream (juce::InputStream& in, juce::int64 offset, int whence);

    // What a format's createReaderFor returns: the reader when it opened, else nothing,
    // the stream then deleted only when the caller asked for it.
    template <typename Reader>
    juce::AudioFormatReader* keepIfOpen (std::unique_ptr<Reader> reader, bool deleteStreamIfOpeningFails)
    {
        if (reader->isOpen())
            return reader.release();
        if (! deleteStreamIfOpeningFails)
            reader->input = nullptr;
        return nullptr;
    }
}
