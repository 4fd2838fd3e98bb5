#include "VorbisFormat.h"
#include "SampleReader.h"
#include "VorbisSetupCheck.h"
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace lorvex
{
namespace
{
    // libvorbisfile's stream callbacks on a JUCE input stream.
    size_t readCallback (void* dest, size_t size, size_t count, void* stream)
    {
        const auto bytes = std::min (size * count, (size_t) (1 << 20));
        if (size == 0 || bytes == 0)
            return 0;
        const auto got = static_cast<juce::InputStream*> (stream)->read (dest, (int) bytes);
        return got > 0 ? (size_t) got / size : 0;
    }

    int seekCallback (void* stream, ogg_int64_t offset, int whence)
    {
        return seekStream (*static_cast<juce::InputStream*> (stream), offset, whence) ? 0 : -1;
    }

    long tellCallback (void* stream)
    {
        return (long) static_cast<juce::InputStream*> (stream)->getPosition();
    }

    class VorbisReader : public SampleReader
    {
    public:
        VorbisReader (juce::InputStream* in, const juce::String& name) : SampleReader (in, name)
        {
            if (vorbisSetupHeadersAreSound (*input))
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
                int link = 0;
                const auto got = ov_read_float (&file, &pcm, maxFrames, &link);
                if (got == OV_HOLE)
                {
                    if (stalled())
                        return -1;
                    continue;   // a damaged page was skipped; decoding goes on after it
                }
                if (got <= 0)
                    return got == 0 ? 0 : -1;

                const auto* info = ov_info (&file, link);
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
        void open() override
        {
            const ov_callbacks callbacks { readCallback, seekCallback, nullptr, tellCallback };
            if (! input->setPosition (0) || ov_open_callbacks (input, &file, nullptr, 0, callbacks) != 0)
                return;
            opened = true;

            // Every link must play at the first one's rate; channel counts may differ.
            const auto* first = ov_info (&file, 0);
            const auto links = ov_streams (&file);
            bool usable = first != nullptr && first->channels >= 1 && first->rate > 0 && links >= 1;
            for (long link = 1; usable && link < links; ++link)
            {
                const auto* info = ov_info (&file, (int) link);
                usable = info != nullptr && info->channels >= 1 && info->rate == first->rate;
            }
            const auto total = ov_pcm_total (&file, -1);
            // The open leaves the read position after a first link held in a single
            // page, which would be skipped: start again from the first byte.
            if (! usable || total < 0 || ov_raw_seek (&file, 0) != 0)
            {
                close();
                return;
            }

            sampleRate = (double) first->rate;
            numChannels = (unsigned int) first->channels;
            lengthInSamples = total;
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
