/*
 * Reads uncompressed WAV and AIFF audio whose header has already been parsed into a PcmLayout by
 * readWavLayout or readAiffLayout. At construction the layout picks one template instance that
 * converts a single channel for its encoding, sample width and byte order. All three are thus
 * fixed at compile time inside the per-sample loop. decode() reads blocks of whole frames from the
 * layout's data start and runs that function once per destination channel. It stops at the frame
 * count the header gave or where the file ends.
 */
#include "PcmFormats.h"
#include "PcmLayout.h"
#include "SampleReader.h"
#include <cstring>

namespace lorvex
{
namespace
{
    using Encoding = PcmLayout::Encoding;

    template <bool littleEndian>
    juce::uint32 bytesToWord (const juce::uint8* p, int bytes) noexcept
    {
        juce::uint32 word = 0;
        for (int i = 0; i < bytes; ++i)
            word |= (juce::uint32) p[littleEndian ? i : bytes - 1 - i] << (8 * i);
        return word;
    }

    // One sample as a float, for one encoding, width and byte order.
    template <Encoding encoding, int bytes, bool littleEndian>
    float sampleValue (const juce::uint8* p) noexcept
    {
        if constexpr (encoding == Encoding::unsignedInt)
            return ((float) p[0] - 128.0f) * (1.0f / 128.0f);
        else if constexpr (encoding == Encoding::floatingPoint && bytes == 4)
        {
            const auto word = bytesToWord<littleEndian> (p, 4);
            float value;
            std::memcpy (&value, &word, 4);
            return value;
        }
        else if constexpr (encoding == Encoding::floatingPoint)
        {
            // The two 32-bit halves are assembled apart; in little-endian data the high half is
            // the second four bytes.
            const auto word = (juce::uint64) bytesToWord<littleEndian> (p + (littleEndian ? 4 : 0), 4) << 32
                            | bytesToWord<littleEndian> (p + (littleEndian ? 0 : 4), 4);
            double value;
            std::memcpy (&value, &word, 8);
            return (float) value;
        }
        else
        {
            // Sign-extend from the sample's width, then scale full scale to 1.
            const auto word = bytesToWord<littleEndian> (p, bytes) << (32 - 8 * bytes);
            // 16-bit 0x8000 shifts to 0x80000000 and gives -1.0. 24-bit 0x7FFFFF becomes
            // 0x7FFFFF00, just under 1.
            return (float) (juce::int32) word * (1.0f / 2147483648.0f);
        }
    }

    // Converts one channel of a block of interleaved frames, `stride` bytes apart.
    using ChannelFunction = void (*) (const juce::uint8* in, int stride, float* out, int frames) noexcept;

    template <Encoding encoding, int bytes, bool littleEndian>
    void convertChannel (const juce::uint8* in, int stride, float* out, int frames) noexcept
    {
        for (int i = 0; i < frames; ++i)
            out[i] = sampleValue<encoding, bytes, littleEndian> (in + i * stride);
    }

    template <Encoding encoding, int bytes>
    ChannelFunction forOrder (bool littleEndian)
    {
        return littleEndian ? &convertChannel<encoding, bytes, true> : &convertChannel<encoding, bytes, false>;
    }

    ChannelFunction channelFunctionFor (const PcmLayout& layout)
    {
        switch (layout.encoding)
        {
            case Encoding::unsignedInt:   return forOrder<Encoding::unsignedInt, 1> (layout.littleEndian);
            case Encoding::floatingPoint: return layout.bytesPerSample == 8 ? forOrder<Encoding::floatingPoint, 8> (layout.littleEndian)
                                                                            : forOrder<Encoding::floatingPoint, 4> (layout.littleEndian);
            case Encoding::signedInt:     break;
        }
        switch (layout.bytesPerSample)
        {
            case 1:  return forOrder<Encoding::signedInt, 1> (layout.littleEndian);
            case 2:  return forOrder<Encoding::signedInt, 2> (layout.littleEndian);
            case 3:  return forOrder<Encoding::signedInt, 3> (layout.littleEndian);
            // Any width other than 1, 2 or 3 uses the 4-byte converter.
            default: return forOrder<Encoding::signedInt, 4> (layout.littleEndian);
        }
    }

    class PcmReader : public SampleReader
    {
    public:
        PcmReader (juce::InputStream* in, const juce::String& name, const PcmLayout& pcm)
            : SampleReader (in, name), layout (pcm), channelFunction (channelFunctionFor (pcm))
        {
            sampleRate = layout.sampleRate;
            numChannels = (unsigned int) layout.channels;
            lengthInSamples = layout.frames;
            bitsPerSample = (unsigned int) (8 * layout.bytesPerSample);
            // Output is always float, whatever the file's encoding.
            usesFloatingPointData = true;
            // The largest frame (64 channels of 8 bytes) fits many times over.
            bytes.resize ((size_t) blockFrames * (size_t) layout.bytesPerFrame());
        }

        bool lengthIsExact() const override { return true; }

    protected:
        int decode (float* const* dest, int numDestChannels, int maxFrames) override
        {
            const auto remaining = layout.frames - framesRead;
            const int frames = (int) std::min ({ (juce::int64) maxFrames, remaining, (juce::int64) blockFrames });
            if (frames <= 0)
                return 0;

            const int frameBytes = layout.bytesPerFrame();
            // Each block seeks to its own offset, so reads do not depend on where the stream was
            // left. 16-bit stereo after 8192 frames seeks to dataStart + 32768.
            if (! input->setPosition (layout.dataStart + framesRead * frameBytes))
                return -1;
            // Integer division drops a trailing partial frame. A short file returns fewer frames,
            // and a read with no whole frame is treated as the end.
            const int got = input->read (bytes.data(), frames * frameBytes) / frameBytes;
            if (got <= 0)
                return 0;   // the file ended before its data did

            // Destination channels beyond the file's are left untouched, and null channel pointers
            // are skipped.
            for (int c = 0; c < std::min (numDestChannels, layout.channels); ++c)
                if (dest[c] != nullptr)
                    channelFunction (bytes.data() + c * layout.bytesPerSample, frameBytes, dest[c], got);
            framesRead += got;
            return got;
        }

        bool isOpen() const override { return true; }
        void open() override { framesRead = 0; }
        void close() override {}

    private:
        static constexpr int blockFrames = 8192;
        const PcmLayout layout;
        const ChannelFunction channelFunction;
        juce::int64 framesRead = 0;
        std::vector<juce::uint8> bytes;
    };

    juce::AudioFormatReader* createPcmReader (juce::InputStream* in, bool deleteStreamIfOpeningFails,
                                              const juce::String& formatName,
                                              bool (*readLayout) (juce::InputStream&, PcmLayout&))
    {
        PcmLayout layout;
        // On success the stream goes to the reader.
        if (in != nullptr && readLayout (*in, layout))
            return new PcmReader (in, formatName, layout);

        // On failure the stream is deleted only when the caller asked for it.
        if (deleteStreamIfOpeningFails)
            delete in;
        return nullptr;
    }
}

juce::AudioFormatReader* WavFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    return createPcmReader (sourceStream, deleteStreamIfOpeningFails, getFormatName(), readWavLayout);
}

juce::AudioFormatReader* AiffFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    return createPcmReader (sourceStream, deleteStreamIfOpeningFails, getFormatName(), readAiffLayout);
}
}
