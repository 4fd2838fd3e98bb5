/*
 * Decodes FLAC with libFLAC's stream decoder, whose static callbacks pull bytes from the JUCE
 * input stream and route frames and metadata back to the FlacReader registered as client data.
 * open() processes metadata up to the first audio frame and keeps the decoder only if a usable
 * STREAMINFO block set rate, channels and length. Each frame the decoder writes is converted to
 * floats in a planar reservoir. decode() hands out slices of it and asks libFLAC for the next
 * frame only once readPosition reaches frameLength.
 */
#include "FlacFormat.h"
#include "SampleReader.h"
#include <FLAC/stream_decoder.h>

namespace lorvex
{
namespace
{
    // A stream whose header leaves its length open is decoded to its end.
    constexpr juce::int64 unknownLength = std::numeric_limits<juce::int64>::max() / 2;

    class FlacReader : public SampleReader
    {
    public:
        FlacReader (juce::InputStream* in, const juce::String& name) : SampleReader (in, name)
        {
            open();
        }

        ~FlacReader() override { close(); }

        bool isOpen() const override { return decoder != nullptr; }

    protected:
        // Returns frames copied, 0 at end of stream, or -1 on failure or a closed decoder. One
        // call never spans two FLAC frames: with 4096-sample blocks and maxFrames 10000 it returns
        // 4096.
        int decode (float* const* dest, int numDestChannels, int maxFrames) override
        {
            while (pending() == 0)
            {
                if (decoder == nullptr)
                    return -1;
                if (FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_END_OF_STREAM)
                    return 0;
                if (! FLAC__stream_decoder_process_single (decoder))
                    return -1;
                // A step that yields no audio loops again, and gives up with -1 once stalled()
                // reports true.
                if (pending() == 0 && stalled())
                    return -1;
            }

            const int frames = std::min (maxFrames, pending());
            const int sourceChannels = frameChannels;
            // The reservoir is planar, so sample i of channel c sits at c * frameLength plus the
            // read offset. The frame's channel count is passed beside numChannels because the two
            // come from different headers.
            copyToLayout (dest, numDestChannels, (int) numChannels, sourceChannels, frames,
                          [this] (int c, int i) { return reservoir[(size_t) (c * frameLength + readPosition + i)]; });
            readPosition += frames;
            return frames;
        }


    private:
        int pending() const noexcept { return frameLength - readPosition; }

        void open() override
        {
            haveInfo = false;
            decoder = FLAC__stream_decoder_new();
            if (decoder == nullptr)
                return;
            FLAC__stream_decoder_set_md5_checking (decoder, false);
            // Only read, EOF, write, metadata and error callbacks are given, so libFLAC has no
            // seek, tell or length callbacks and reads forward only.
            const auto status = FLAC__stream_decoder_init_stream (decoder, readCallback, nullptr, nullptr, nullptr,
                                                                  eofCallback, writeCallback, metadataCallback,
                                                                  errorCallback, this);
            frameLength = readPosition = 0;
            // Without a successful init, complete metadata and a usable STREAMINFO, the decoder is
            // freed and isOpen() turns false.
            if (status != FLAC__STREAM_DECODER_INIT_STATUS_OK
                || ! FLAC__stream_decoder_process_until_end_of_metadata (decoder) || ! haveInfo)
                close();
        }

        void close() override
        {
            if (decoder != nullptr)
            {
                FLAC__stream_decoder_delete (decoder);
                decoder = nullptr;
            }
            frameLength = readPosition = 0;
        }

        void useInfo (const FLAC__StreamMetadata_StreamInfo& info)
        {
            if (haveInfo)
                return;
            // Zero channels or a zero rate leaves haveInfo false, which makes open() close the
            // decoder.
            haveInfo = info.channels >= 1 && info.sample_rate > 0;
            sampleRate = info.sample_rate;
            numChannels = info.channels;
            // A total of 0 means the header leaves the length open, so decoding runs to where the
            // frames end.
            lengthInSamples = info.total_samples > 0 ? (juce::int64) info.total_samples : unknownLength;
        }

        FLAC__StreamDecoderWriteStatus useFrame (const FLAC__Frame& frame, const FLAC__int32* const* buffer)
        {
            const int channels = (int) frame.header.channels;
            const int length = (int) frame.header.blocksize;
            const int bits = (int) frame.header.bits_per_sample;
            if (channels < 1 || bits < 1 || bits > 32)
                return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;

            try
            {
                // A failed allocation aborts decoding instead of letting the exception pass
                // through libFLAC's C code. decode() then sees the failed step and returns -1.
                reservoir.resize ((size_t) channels * (size_t) length);
            }
            catch (const std::bad_alloc&)
            {
                return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
            }

            // Full scale is 2^(bits-1). For 16-bit audio the scale is 1/32768, so 16384 becomes
            // 0.5 and -32768 becomes -1.
            const double scale = 1.0 / (double) (1ll << (bits - 1));
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < length; ++i)
                    reservoir[(size_t) (c * length + i)] = (float) (buffer[c][i] * scale);
            frameChannels = channels;
            frameLength = length;
            readPosition = 0;
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }

        static FLAC__StreamDecoderReadStatus readCallback (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* self)
        {
            auto& in = *static_cast<FlacReader*> (self)->input;
            // The request is capped at 1 MiB so it fits read()'s int. A read of zero bytes or
            // fewer reports end of stream with no bytes.
            const auto wanted = (int) std::min (*bytes, (size_t) (1 << 20));
            const auto got = wanted > 0 ? in.read (buffer, wanted) : 0;
            *bytes = (size_t) std::max (0, got);
            return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
        }

        static FLAC__bool eofCallback (const FLAC__StreamDecoder*, void* self)
        {
            return static_cast<FlacReader*> (self)->input->isExhausted();
        }

        static FLAC__StreamDecoderWriteStatus writeCallback (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                             const FLAC__int32* const buffer[], void* self)
        {
            return static_cast<FlacReader*> (self)->useFrame (*frame, buffer);
        }

        static void metadataCallback (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* self)
        {
            if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO)
                static_cast<FlacReader*> (self)->useInfo (metadata->data.stream_info);
        }

        // Damaged frames are skipped by the decoder; nothing to do but go on.
        static void errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

        FLAC__StreamDecoder* decoder = nullptr;
        bool haveInfo = false;
        std::vector<float> reservoir;
        int frameChannels = 0, frameLength = 0, readPosition = 0;
    };
}

juce::AudioFormatReader* FlacFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;
    return keepIfOpen (std::make_unique<FlacReader> (sourceStream, getFormatName()), deleteStreamIfOpeningFails);
}
}
