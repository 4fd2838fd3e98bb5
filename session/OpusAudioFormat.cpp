#include "OpusAudioFormat.h"
#include <opusfile.h>
#include <vector>

namespace lorvex
{
namespace
{
    const char* const opusFormatName = "Opus file";
    constexpr double opusRate = 48000.0;
    // The longest Opus packet is 120 ms; op_read_float wants room for one per call.
    constexpr int maxFramesPerRead = 5760;

    // libopusfile's stream callbacks on a JUCE input stream.
    int readCallback (void* stream, unsigned char* dest, int bytes)
    {
        return static_cast<juce::InputStream*> (stream)->read (dest, bytes);
    }

    int seekCallback (void* stream, opus_int64 offset, int whence)
    {
        auto* in = static_cast<juce::InputStream*> (stream);
        juce::int64 target = offset;
        if (whence == SEEK_CUR)
            target += in->getPosition();
        else if (whence == SEEK_END)
        {
            const auto total = in->getTotalLength();
            if (total < 0)
                return -1;
            target += total;
        }
        return target >= 0 && in->setPosition (target) ? 0 : -1;
    }

    opus_int64 tellCallback (void* stream)
    {
        return static_cast<juce::InputStream*> (stream)->getPosition();
    }

    class OpusReader : public juce::AudioFormatReader
    {
    public:
        explicit OpusReader (juce::InputStream* in) : juce::AudioFormatReader (in, opusFormatName)
        {
            sampleRate = 0;
            usesFloatingPointData = true;
            bitsPerSample = 32;

            // The stream stays owned by the base class: no close callback.
            const OpusFileCallbacks callbacks { readCallback, seekCallback, tellCallback, nullptr };
            int error = 0;
            file = op_open_callbacks (input, &callbacks, nullptr, 0, &error);
            if (file == nullptr)
                return;

            const auto total = op_pcm_total (file, -1);
            if (total < 0)
            {
                close();
                return;
            }

            const int links = op_link_count (file);
            const int firstChannels = op_channel_count (file, 0);
            bool uniform = firstChannels >= 1 && firstChannels <= 2;
            for (int li = 1; uniform && li < links; ++li)
                uniform = op_channel_count (file, li) == firstChannels;

            downmix = ! uniform;
            numChannels = (unsigned int) (downmix ? 2 : firstChannels);
            lengthInSamples = total;
            sampleRate = opusRate;
            interleaved.resize ((size_t) maxFramesPerRead * numChannels);
        }

        ~OpusReader() override { close(); }

        bool isOpen() const noexcept { return file != nullptr; }

        bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override
        {
            if (file == nullptr)
                return false;

            if (op_pcm_tell (file) != startSampleInFile && op_pcm_seek (file, startSampleInFile) != 0)
                return false;

            const int channels = (int) numChannels;
            int written = 0;
            bool ok = true;
            while (written < numSamples)
            {
                const int wanted = std::min (maxFramesPerRead, numSamples - written);
                const int got = downmix
                    ? op_read_float_stereo (file, interleaved.data(), wanted * 2)
                    : op_read_float (file, interleaved.data(), wanted * channels, nullptr);

                if (got == OP_HOLE)
                    continue;   // a damaged page was skipped; decoding goes on after it
                if (got < 0)
                {
                    ok = false;
                    break;
                }
                if (got == 0)
                    break;      // end of stream: the rest stays silent

                const int frames = std::min (got, numSamples - written);
                for (int c = 0; c < std::min (numDestChannels, channels); ++c)
                {
                    if (destSamples[c] == nullptr)
                        continue;
                    auto* dest = reinterpret_cast<float*> (destSamples[c]) + startOffsetInDestBuffer + written;
                    for (int i = 0; i < frames; ++i)
                        dest[i] = interleaved[(size_t) (i * channels + c)];
                }
                written += frames;
            }

            if (written < numSamples)
                for (int c = 0; c < numDestChannels; ++c)
                    if (destSamples[c] != nullptr)
                        juce::zeromem (destSamples[c] + startOffsetInDestBuffer + written,
                                       sizeof (int) * (size_t) (numSamples - written));
            return ok;
        }

    private:
        void close()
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
    auto reader = std::make_unique<OpusReader> (sourceStream);
    if (reader->isOpen())
        return reader.release();

    if (! deleteStreamIfOpeningFails)
        reader->input = nullptr;
    return nullptr;
}

juce::AudioFormatWriter* OpusAudioFormat::createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                           const juce::StringPairArray&, int)
{
    return nullptr;
}
}
