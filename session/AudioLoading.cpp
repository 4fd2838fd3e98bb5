/*
 * Loads an audio file into a float buffer in stages. accessOf turns away missing, unreadable or
 * non-regular paths before any stream opens, openReader takes the first registered format that
 * yields a reader, and the header's rate, channels and length are checked before anything is sized
 * from them. decodeFrames then fills a buffer that grows only as frames arrive, pulling them
 * through a FrameSource lambda that hides whether the reader is the instrument's SampleReader or
 * any other JUCE reader. Samples are made safe before being handed out as a shared buffer, and
 * LoadFootprint records peak and decoded bytes along the way.
 */
#include "AudioLoading.h"
#include "FlacFormat.h"
#include "Mp3Format.h"
#include "OpusAudioFormat.h"
#include "PcmFormats.h"
#include "SampleReader.h"
#include "VorbisFormat.h"
#include <cmath>
#include <functional>
#include <limits>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace lorvex
{
void registerAudioFormats (juce::AudioFormatManager& formats)
{
    // WAV is registered as the manager's default format; the order of these calls is the order
    // openReader tries the formats in.
    formats.registerFormat (new WavFormat(), true);
    formats.registerFormat (new AiffFormat(), false);
    formats.registerFormat (new FlacFormat(), false);
    formats.registerFormat (new VorbisFormat(), false);
    formats.registerFormat (new Mp3Format(), false);
    formats.registerFormat (new OpusAudioFormat(), false);
}

namespace
{
    // readableLoadError rewrites the first two prefixes by matching their text, so their wording
    // must stay in step with it.
    constexpr const char* unsupportedPrefix = "Formato non supportato: ";
    constexpr const char* emptyPrefix = "File vuoto: ";
    constexpr const char* notFoundPrefix = "File not found: ";
    constexpr const char* unreadablePrefix = "Cannot read: ";
    constexpr const char* noMemoryPrefix = "Not enough memory to load: ";

    // Frames asked of a decoder per call.
    constexpr int framesPerRead = 65536;
    // The smallest first buffer for audio whose length is only claimed.
    constexpr juce::int64 minFirstCapacity = 4096;

    // notRegular covers directories, FIFOs and devices; loadAudioFile reports it as an unsupported
    // format.
    enum class Access { readable, missing, unreadable, notRegular };

    // Decided before any stream is opened: opening a FIFO blocks until a writer comes,
    // and a device never ends.
    Access accessOf (const juce::File& file)
    {
       #if JUCE_WINDOWS
        if (! file.exists())
            return Access::missing;
        if (! file.existsAsFile())
            return Access::notRegular;
        return file.hasReadAccess() ? Access::readable : Access::unreadable;
       #else
        const auto path = file.getFullPathName();
        struct stat info {};
        // ENOENT or ENOTDIR mean part of the path is absent; any other stat failure is reported as
        // unreadable.
        if (::stat (path.toRawUTF8(), &info) != 0)
            return errno == ENOENT || errno == ENOTDIR ? Access::missing : Access::unreadable;
        if (! S_ISREG (info.st_mode))
            return Access::notRegular;
        // The descriptor only proves read permission and is closed at once; O_NONBLOCK keeps this
        // probe from waiting.
        const int descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            return Access::unreadable;
        ::close (descriptor);
        return Access::readable;
       #endif
    }

    // The first reader any accepting format gives, trying the formats in registration order.
    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file, juce::AudioFormatManager& formats)
    {
        for (auto* format : formats)
        {
            if (! format->canHandleFile (file))
                continue;

            auto stream = std::make_unique<juce::FileInputStream> (file);
            if (! stream->openedOk())
                continue;

            // From here the format owns the stream: the reader keeps it, or it is deleted.
            if (auto* reader = format->createReaderFor (stream.release(), true))
                return std::unique_ptr<juce::AudioFormatReader> (reader);
        }
        return {};
    }

    juce::int64 bytesOf (const juce::AudioBuffer<float>& b)
    {
        // Widened before multiplying: 2 channels × 300 000 000 frames × 4 bytes is 2.4 GB, past
        // int's range.
        return (juce::int64) b.getNumChannels() * b.getNumSamples() * (juce::int64) sizeof (float);
    }

    // Decodes into `into` from frame `start` on, at most `frames` frames; returns the
    // frames written, 0 at the end of the audio, -1 on a decoding error.
    using FrameSource = std::function<int (juce::AudioBuffer<float>& into, int start, int frames)>;

    enum class Outcome { decoded, failed, outOfMemory };

    // Decodes up to `limit` frames. A buffer of `firstCapacity` frames is made first;
    // while audio keeps coming it doubles (up to `limit`), and at the end it is cut to
    // the frames decoded. So memory follows the audio the file really holds.
    Outcome decodeFrames (const FrameSource& next, int channels, juce::int64 limit, juce::int64 firstCapacity,
                          juce::AudioBuffer<float>& result, LoadFootprint& footprint)
    {
        // Keeps the largest byte count seen; callers pass the sum of both buffers whenever one is
        // being copied into another.
        const auto hold = [&footprint] (juce::int64 bytes) { footprint.peakSampleBytes = std::max (footprint.peakSampleBytes, bytes); };
        try
        {
            juce::AudioBuffer<float> storage (channels, (int) firstCapacity);
            hold (bytesOf (storage));

            juce::int64 written = 0;
            while (written < limit)
            {
                // Growth happens only when the buffer is full: with a limit of 100 000 and a first
                // capacity of 4096 it goes 4096, 8192, 16384, 32768, 65536, then 100 000.
                if (written == storage.getNumSamples())
                {
                    // The max with minFirstCapacity lets a tiny first buffer jump to 4096 frames
                    // instead of doubling from 1.
                    const auto grown = std::min (limit, std::max (written * 2, minFirstCapacity));
                    juce::AudioBuffer<float> larger (channels, (int) grown);
                    hold (bytesOf (storage) + bytesOf (larger));
                    for (int c = 0; c < channels; ++c)
                        larger.copyFrom (c, 0, storage, c, 0, (int) written);
                    storage = std::move (larger);
                }

                // At most 65 536 frames per call and never more than the free room, so a source
                // cannot write past the buffer.
                const auto room = (int) std::min ((juce::int64) framesPerRead, storage.getNumSamples() - written);
                const int got = next (storage, (int) written, room);
                if (got < 0)
                    return Outcome::failed;
                // Zero marks the end of the audio, which may come long before limit when the
                // header overstated the length.
                if (got == 0)
                    break;
                // Clamping to room keeps written inside the buffer even if a source reports more
                // frames than it was asked for.
                written += std::min (got, room);
                footprint.decodedSampleBytes = written * channels * (juce::int64) sizeof (float);
            }

            // Trims to exactly the decoded frames; a source that ended at once leaves a zero-frame
            // buffer, which the caller reports as empty.
            if (written < storage.getNumSamples())
            {
                juce::AudioBuffer<float> exact (channels, (int) written);
                hold (bytesOf (storage) + bytesOf (exact));
                for (int c = 0; c < channels; ++c)
                    exact.copyFrom (c, 0, storage, c, 0, (int) written);
                storage = std::move (exact);
            }
            // result is assigned only here, so a failed or out-of-memory decode leaves it as it
            // was.
            result = std::move (storage);
            return Outcome::decoded;
        }
        catch (const std::bad_alloc&)
        {
            return Outcome::outOfMemory;
        }
    }

    // NaN, infinity and absurd levels would reach the voices, the analysis and the
    // tools' JSON.
    void makeSamplesSafe (juce::AudioBuffer<float>& buffer)
    {
        // Non-finite samples become 0 and the rest are clamped to ±maxSampleMagnitude: 3000.0
        // becomes 1024.0, -5.0 stays.
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* samples = buffer.getWritePointer (c);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                samples[i] = std::isfinite (samples[i]) ? juce::jlimit (-maxSampleMagnitude, maxSampleMagnitude, samples[i]) : 0.0f;
        }
    }
}

bool loadAudioFile (const juce::File& file, juce::AudioFormatManager& formats,
                    std::shared_ptr<juce::AudioBuffer<float>>& buffer,
                    double& sampleRate, juce::String& error)
{
    LoadFootprint footprint;
    return loadAudioFile (file, formats, buffer, sampleRate, error, footprint);
}

bool loadAudioFile (const juce::File& file, juce::AudioFormatManager& formats,
                    std::shared_ptr<juce::AudioBuffer<float>>& buffer,
                    double& sampleRate, juce::String& error, LoadFootprint& footprint)
{
    const auto name = file.getFileName();
    // Reset first so each load reports only its own figures, even when it fails early.
    footprint = {};
    switch (accessOf (file))
    {
        case Access::missing:    error = juce::String (notFoundPrefix) + name; return false;
        case Access::unreadable: error = juce::String (unreadablePrefix) + name; return false;
        case Access::notRegular: error = juce::String (unsupportedPrefix) + name; return false;
        case Access::readable:   break;
    }

    auto reader = openReader (file, formats);
    if (reader == nullptr)
    {
        error = juce::String (unsupportedPrefix) + name;
        return false;
    }

    // A damaged header may claim any rate or length: refuse what cannot be real audio
    // before sizing anything from it.
    const auto rate = reader->sampleRate;
    // The negated isfinite test also catches NaN, for which both range comparisons would be false.
    if (! std::isfinite (rate) || rate < minFileSampleRate || rate > maxFileSampleRate
        || reader->numChannels == 0)
    {
        error = juce::String (unsupportedPrefix) + name;
        return false;
    }

    // The cap follows the file's rate: at 48 000 Hz it is 57 600 000 frames. The smaller of cap
    // and claimed length bounds the decode.
    const auto cap = (juce::int64) (rate * maxSampleSeconds);
    const auto limit = std::min (reader->lengthInSamples, cap);
    if (limit <= 0)
    {
        error = juce::String (emptyPrefix) + name;
        return false;
    }
    // AudioBuffer sizes and FrameSource positions are int, so a larger limit is refused.
    if (limit > std::numeric_limits<int>::max())
    {
        error = juce::String (unsupportedPrefix) + name;
        return false;
    }

    // Files with more than two channels load only their first two.
    const int channels = juce::jlimit (1, maxSampleChannels, (int) reader->numChannels);

    // The instrument's readers say where the audio ends; their length is trusted only
    // where it counts frames present. Any other reader is read to its stated length.
    FrameSource next;
    // By default the first buffer spans the whole limit, which suits readers whose length counts
    // frames present.
    juce::int64 firstCapacity = limit;
    if (auto* own = dynamic_cast<SampleReader*> (reader.get()))
    {
        next = [own] (juce::AudioBuffer<float>& into, int start, int frames)
        {
            float* dest[maxSampleChannels] = {};
            for (int c = 0; c < into.getNumChannels(); ++c)
                dest[c] = into.getWritePointer (c, start);
            return own->decodeNext (dest, into.getNumChannels(), frames);
        };
        // A SampleReader whose length is not exact starts from the file's byte count, at least
        // 4096 frames: a 10 000-byte file claiming a million frames starts with 10 000 and grows
        // only while audio keeps coming.
        if (! own->lengthIsExact())
            firstCapacity = std::min (limit, std::max (minFirstCapacity, file.getSize()));
    }
    else
    {
        // reader is captured by reference; next is only called within this function, while reader
        // still lives.
        next = [&reader, limit] (juce::AudioBuffer<float>& into, int start, int frames)
        {
            // Keeps the last read inside limit: with limit 100 000 and start 98 304, a request for
            // 65 536 becomes 1 696.
            const auto count = (int) std::min ((juce::int64) frames, limit - start);
            // A failed read becomes -1 so the whole load fails; this source never returns 0, and
            // the loop ends when written reaches limit.
            return reader->read (&into, start, count, start, true, true) ? count : -1;
        };
    }

    juce::AudioBuffer<float> decoded;
    switch (decodeFrames (next, channels, limit, firstCapacity, decoded, footprint))
    {
        case Outcome::failed:      error = juce::String (unsupportedPrefix) + name; return false;
        case Outcome::outOfMemory: error = juce::String (noMemoryPrefix) + name; return false;
        case Outcome::decoded:     break;
    }
    if (decoded.getNumSamples() == 0)
    {
        error = juce::String (emptyPrefix) + name;
        return false;
    }
    makeSamplesSafe (decoded);

    try
    {
        // make_shared may throw std::bad_alloc; buffer and sampleRate are then left untouched.
        buffer = std::make_shared<juce::AudioBuffer<float>> (std::move (decoded));
    }
    catch (const std::bad_alloc&)
    {
        error = juce::String (noMemoryPrefix) + name;
        return false;
    }
    sampleRate = rate;
    return true;
}

juce::String readableLoadError (const juce::String& error)
{
    // The phrases are replaced wherever they occur; errors with other prefixes pass through
    // unchanged.
    return error.replace ("Formato non supportato", "Unsupported format").replace ("File vuoto", "Empty file");
}

std::vector<float> mixToMono (const juce::AudioBuffer<float>& buffer, juce::int64 frames)
{
    // frames is clamped to the buffer length; a negative value gives an empty vector, and no
    // channels gives all zeros.
    const auto count = (size_t) juce::jlimit ((juce::int64) 0, (juce::int64) buffer.getNumSamples(), frames);
    std::vector<float> mono (count, 0.0f);
    const auto channels = buffer.getNumChannels();
    if (channels <= 0)
        return mono;

    // Scaling each channel before summing gives the mean: a left sample of 0.8 and a right of 0.2
    // give 0.5.
    const float scale = 1.0f / (float) channels;
    for (int c = 0; c < channels; ++c)
    {
        const auto* src = buffer.getReadPointer (c);
        for (size_t i = 0; i < count; ++i)
            mono[i] += src[i] * scale;
    }
    return mono;
}
}
