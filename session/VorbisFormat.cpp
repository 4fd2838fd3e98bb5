/*
 * Decodes Ogg Vorbis through libvorbisfile as a forward-only stream. The reader's constructor
 * first runs the header scan over the whole input to check that every chained link shares one
 * sample rate. It then rewinds and only then opens the decoder, where the first link sets the rate
 * and channel count. decode pulls float blocks link by link and hands them to the shared layout
 * copier. close releases the decoder at most once, whether it is called on a failure in open or
 * from the destructor.
 */
#include "VorbisFormat.h"
#include "SampleReader.h"
#include "VorbisHeaderScan.h"
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace lorvex
{
namespace
{
    constexpr juce::int64 unknownLength = std::numeric_limits<juce::int64>::max() / 2;

    // libvorbisfile's stream callbacks on a JUCE input stream.
    size_t readCallback (void* dest, size_t size, size_t count, void* stream)
    {
        // Each call asks for at most 1 MiB, so the byte count fits the int that InputStream::read
        // takes. The result is counted in whole items of `size` bytes, and a size of 0 returns
        // before the division.
        const auto bytes = std::min (size * count, (size_t) (1 << 20));
        if (size == 0 || bytes == 0)
            return 0;
        const auto got = static_cast<juce::InputStream*> (stream)->read (dest, (int) bytes);
        return got > 0 ? (size_t) got / size : 0;
    }

    class VorbisReader : public SampleReader
    {
    public:
        VorbisReader (juce::InputStream* in, const juce::String& name) : SampleReader (in, name)
        {
            // Every link must play at the first one's rate; channel counts may differ.
            std::vector<VorbisStreamInfo> streams;
            if (! scanVorbisHeaders (*input, streams) || streams.empty() || ! input->setPosition (0))
                return;
            for (const auto& stream : streams)
                if (stream.sampleRate != streams.front().sampleRate)
                    return;
            open();
        }

        ~VorbisReader() override { close(); }

        bool isOpen() const override { return opened; }

    protected:
        int decode (float* const* dest, int numDestChannels, int maxFrames) override
        {
            while (opened)
            {
                float** pcm = nullptr;
                const auto got = ov_read_float (&file, &pcm, maxFrames, nullptr);
                if (got == OV_HOLE)
                {
                    if (stalled())
                        return -1;
                    continue;   // a damaged page or the start of the next link
                }
                if (got <= 0)
                    return got == 0 ? 0 : -1;

                // The layout is fetched for every block because the current link can change inside
                // a chained stream. A link at another rate ends decoding as if the stream were
                // done.
                const auto* info = ov_info (&file, -1);
                if (info == nullptr || info->channels < 1 || (double) info->rate != sampleRate)
                    return 0;
                const int frames = (int) std::min ((long) maxFrames, got);
                copyToLayout (dest, numDestChannels, (int) numChannels, info->channels, frames,
                              [pcm] (int c, int i) { return pcm[c][i]; });
                return frames;
            }
            return -1;
        }

    private:
        // Read as a stream, front to back: no seeking, so nothing of the file's index is
        // trusted, and the length is what decoding finds.
        void open() override
        {
            // With only a read callback, libvorbisfile treats the input as unseekable and never
            // closes it itself.
            const ov_callbacks callbacks { readCallback, nullptr, nullptr, nullptr };
            if (ov_open_callbacks (input, &file, nullptr, 0, callbacks) != 0)
                return;
            // This is set before the info check so that close() clears the file when that check
            // fails.
            opened = true;

            const auto* first = ov_info (&file, -1);
            if (first == nullptr || first->channels < 1 || first->rate <= 0)
            {
                close();
                return;
            }
            sampleRate = (double) first->rate;
            numChannels = (unsigned int) first->channels;
            lengthInSamples = unknownLength;
        }

        void close() override
        {
            if (opened)
                ov_clear (&file);
            opened = false;
        }

        OggVorbis_File file {};
        bool opened = false;
    };
}

juce::AudioFormatReader* VorbisFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;
    return keepIfOpen (std::make_unique<VorbisReader> (sourceStream, getFormatName()), deleteStreamIfOpeningFails);
}
}
