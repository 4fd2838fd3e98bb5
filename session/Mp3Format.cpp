#include "Mp3Format.h"
#include "SampleReader.h"
#include <mpg123.h>

namespace lorvex
{
namespace
{
    constexpr juce::int64 unknownLength = std::numeric_limits<juce::int64>::max() / 2;
    // An MPEG frame holds at most 1152 frames; the buffer takes a few.
    constexpr int bufferFrames = 4 * 1152;

    // Decodes MP3 with libmpg123, feeding it the JUCE input stream through read and seek callbacks
    // after a one-time library initialisation. open() allows 32-bit float output at every rate the
    // library supports, in mono or stereo, then takes rate, channels and a scanned length from the
    // first format. decode() reads interleaved floats into a buffer of four MPEG frames and hands
    // them out. A mid-stream format change is accepted only at the same rate; any other ends the
    // stream.
    mpg123_ssize_t readCallback (void* stream, void* dest, size_t bytes)
    {
        const auto wanted = (int) std::min (bytes, (size_t) (1 << 20));
        return wanted > 0 ? static_cast<juce::InputStream*> (stream)->read (dest, wanted) : 0;
    }

    off_t seekCallback (void* stream, off_t offset, int whence)
    {
        auto* in = static_cast<juce::InputStream*> (stream);
        // Returns the new position, or -1 when seekStream fails.
        return seekStream (*in, offset, whence) ? (off_t) in->getPosition() : (off_t) -1;
    }

    bool libraryReady()
    {
        // A function-local static, so mpg123_init runs once and its result, failure included, is
        // kept for every later reader.
        static const bool ready = mpg123_init() == MPG123_OK;
        return ready;
    }

    class Mp3Reader : public SampleReader
    {
    public:
        Mp3Reader (juce::InputStream* in, const juce::String& name) : SampleReader (in, name)
        {
            open();
        }

        ~Mp3Reader() override { close(); }

        bool isOpen() const override { return handle != nullptr; }

    protected:
        int decode (float* const* dest, int numDestChannels, int maxFrames) override
        {
            while (handle != nullptr && ! ended)
            {
                const int wanted = std::min (maxFrames, bufferFrames);
                size_t done = 0;
                // The byte count never exceeds the buffer, since streamChannels is at most 2. The
                // bytes done are turned into frames: stereo with 9216 bytes gives 9216 / 8 = 1152
                // frames.
                const int result = mpg123_read (handle, interleaved.data(), (size_t) (wanted * streamChannels) * sizeof (float), &done);
                const int frames = std::min (wanted, (int) (done / (sizeof (float) * (size_t) streamChannels)));
                if (frames > 0)
                {
                    const int channels = streamChannels;
                    // The channel count is captured before takeFormat can change it, so these
                    // samples are de-interleaved with the layout they were decoded in.
                    copyToLayout (dest, numDestChannels, (int) numChannels, channels, frames,
                                  [this, channels] (int c, int i) { return interleaved[(size_t) (i * channels + c)]; });
                }

                // A refused format returns whatever was copied. Later calls skip the loop, because
                // ended is set, and return 0.
                if (result == MPG123_NEW_FORMAT && ! takeFormat())
                {
                    ended = true;    // a stream of another rate: the audio ends here
                    return frames;
                }
                if (frames > 0)
                    return frames;
                if (result == MPG123_DONE)
                    return 0;
                // MPG123_OK with no output loops for more, until stalled() reports true.
                if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
                    return -1;
                if (stalled())
                    return -1;
            }
            return ended ? 0 : -1;
        }


    private:
        void open() override
        {
            ended = false;
            if (! libraryReady())
                return;
            int error = MPG123_OK;
            handle = mpg123_new (nullptr, &error);
            if (handle == nullptr)
                return;

            mpg123_param (handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_SKIP_ID3V2 | MPG123_NO_FRANKENSTEIN, 0.0);
            // Float output at whatever rate the stream has.
            mpg123_format_none (handle);
            // Clearing every format and then allowing each supported rate in mono or stereo float
            // fixes the encoding but not the rate.
            const long* rates = nullptr;
            size_t rateCount = 0;
            mpg123_rates (&rates, &rateCount);
            for (size_t i = 0; i < rateCount; ++i)
                mpg123_format (handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

            long rate = 0;
            int channels = 0, encoding = 0;
            // The stream handle passed to the callbacks is the input stream itself, with no
            // cleanup callback.
            if (mpg123_replace_reader_handle (handle, readCallback, seekCallback, nullptr) != MPG123_OK
                || mpg123_open_handle (handle, input) != MPG123_OK
                || mpg123_getformat (handle, &rate, &channels, &encoding) != MPG123_OK
                || encoding != MPG123_ENC_FLOAT_32 || rate <= 0 || channels < 1 || channels > 2)
            {
                close();
                return;
            }

            // A scan counts the frames really present, where a header may claim more.
            mpg123_scan (handle);
            const auto length = mpg123_length (handle);
            sampleRate = (double) rate;
            numChannels = (unsigned int) channels;
            streamChannels = channels;
            // A negative length from mpg123_length means the length is unknown.
            lengthInSamples = length >= 0 ? (juce::int64) length : unknownLength;
            // The buffer is sized for stereo, so a later change from mono to stereo still fits.
            interleaved.assign ((size_t) bufferFrames * 2, 0.0f);
        }

        // The format after a change: the same rate with any channel count goes on.
        bool takeFormat()
        {
            long rate = 0;
            int channels = 0, encoding = 0;
            if (mpg123_getformat (handle, &rate, &channels, &encoding) != MPG123_OK
                || (double) rate != sampleRate || encoding != MPG123_ENC_FLOAT_32 || channels < 1 || channels > 2)
                return false;
            streamChannels = channels;
            return true;
        }

        void close() override
        {
            if (handle != nullptr)
            {
                mpg123_close (handle);
                mpg123_delete (handle);
                handle = nullptr;
            }
        }

        mpg123_handle* handle = nullptr;
        int streamChannels = 1;
        bool ended = false;
        std::vector<float> interleaved;
    };
}

juce::AudioFormatReader* Mp3Format::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;
    return keepIfOpen (std::make_unique<Mp3Reader> (sourceStream, getFormatName()), deleteStreamIfOpeningFails);
}
}
