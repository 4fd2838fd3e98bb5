#include "OpusAudioFormat.h"
#include "SampleReader.h"
#include <opusfile.h>
#include <vector>

namespace lorvex
{
namespace
{
    // Decodes Ogg Opus through libopusfile, which reads the JUCE input stream via read, seek and
    // tell callbacks. open() needs the total length of all links, so a stream that cannot give one
    // is closed. Chains whose links all have the same count of one or two channels are read as
    // they are; any other is read through the library's stereo downmix. The format class only
    // builds readers: it offers 48 kHz float and has no writer.
    const char* const opusFormatName = "Opus file";
    constexpr double opusRate = 48000.0;
    // The longest Opus packet is 120 ms; op_read_float wants room for one per call.
    constexpr int maxFramesPerRead = 5760;

    // libopusfile's stream callbacks on a JUCE input stream.
    int readCallback (void* stream, unsigned char* dest, int bytes)
    {
        return bytes > 0 ? static_cast<juce::InputStream*> (stream)->read (dest, bytes) : 0;
    }

    int seekCallback (void* stream, opus_int64 offset, int whence)
    {
        // libopusfile expects 0 for success and -1 for failure here.
        return seekStream (*static_cast<juce::InputStream*> (stream), offset, whence) ? 0 : -1;
    }

    opus_int64 tellCallback (void* stream)
    {
        return static_cast<juce::InputStream*> (stream)->getPosition();
    }

    class OpusReader : public SampleReader
    {
    public:
        explicit OpusReader (juce::InputStream* in) : SampleReader (in, opusFormatName)
        {
            // A failed open leaves the rate at zero.
            sampleRate = 0;
            open();
        }

        ~OpusReader() override { close(); }

        bool isOpen() const override { return file != nullptr; }

    protected:
        int decode (float* const* dest, int numDestChannels, int maxFrames) override
        {
            const int channels = (int) numChannels;
            while (file != nullptr)
            {
                const int wanted = std::min (maxFramesPerRead, maxFrames);
                // Buffer sizes are counted in floats for all channels, and both calls return
                // frames per channel. The interleaved buffer holds maxFramesPerRead frames of
                // numChannels.
                const int got = downmix
                    ? op_read_float_stereo (file, interleaved.data(), wanted * 2)
                    : op_read_float (file, interleaved.data(), wanted * channels, nullptr);

                if (got == OP_HOLE)
                {
                    if (stalled())
                        return -1;
                    continue;   // a damaged page was skipped; decoding goes on after it
                }
                // 0 is the end of all links; any other negative code is a failure.
                if (got <= 0)
                    return got == 0 ? 0 : -1;

                const int frames = std::min (got, wanted);
                copyToLayout (dest, numDestChannels, channels, channels, frames,
                              [this, channels] (int c, int i) { return interleaved[(size_t) (i * channels + c)]; });
                return frames;
            }
            return -1;
        }


    private:
        void open() override
        {
            // The stream stays owned by the base class: no close callback.
            const OpusFileCallbacks callbacks { readCallback, seekCallback, tellCallback, nullptr };
            int error = 0;
            // No bytes were read ahead, and the error code is not used beyond the null check.
            file = op_open_callbacks (input, &callbacks, nullptr, 0, &error);
            if (file == nullptr)
                return;

            // Link -1 asks for the length of the whole chain.
            const auto total = op_pcm_total (file, -1);
            if (total < 0)
            {
                close();
                return;
            }

            // Mono and stereo streams keep their channels; wider or mixed chains are
            // mixed to stereo by the library.
            const int links = op_link_count (file);
            const int firstChannels = op_channel_count (file, 0);
            bool uniform = firstChannels >= 1 && firstChannels <= 2;
            for (int li = 1; uniform && li < links; ++li)
                uniform = op_channel_count (file, li) == firstChannels;

            // For a chain of a stereo link and a mono link, or a single 6-channel link, uniform is
            // false, so both are read as two channels.
            downmix = ! uniform;
            numChannels = (unsigned int) (downmix ? 2 : firstChannels);
            lengthInSamples = total;
            sampleRate = opusRate;
            interleaved.resize ((size_t) maxFramesPerRead * numChannels);
        }

        void close() override
        {
            if (file != nullptr)
                op_free (file);
            file = nullptr;
        }

        OggOpusFile* file = nullptr;
        bool downmix = false;
        std::vector<float> interleaved;
    };
}

OpusAudioFormat::OpusAudioFormat() : juce::AudioFormat (opusFormatName, ".opus .ogg") {}
OpusAudioFormat::~OpusAudioFormat() = default;

juce::Array<int> OpusAudioFormat::getPossibleSampleRates() { return { 48000 }; }
juce::Array<int> OpusAudioFormat::getPossibleBitDepths() { return { 32 }; }

juce::AudioFormatReader* OpusAudioFormat::createReaderFor (juce::InputStream* sourceStream,
                                                           bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;
    return keepIfOpen (std::make_unique<OpusReader> (sourceStream), deleteStreamIfOpeningFails);
}

// Read only: no writer is ever made.
juce::AudioFormatWriter* OpusAudioFormat::createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                           const juce::StringPairArray&, int)
{
    return nullptr;
}
}
