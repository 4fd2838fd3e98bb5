/*
 * Shared logic for the instrument's streaming decoders. decodeNext wraps each subclass's decode
 * step and keeps a count of frames already produced. stalled() notices a decoder that neither
 * outputs audio nor moves the stream. readSamples gives JUCE random access by decoding forward,
 * restarting from the first frame when asked to go backwards. Subclasses supply open, close,
 * decode and isOpen, and restart relies on open starting from the stream's current position.
 */
#include "SampleReader.h"
#include <cstdio>

namespace lorvex
{
namespace
{
    // Passes without audio or stream movement before a decoder counts as stuck. Decoders
    // report a skipped gap once, so a healthy stream never comes near this.
    constexpr int maxIdlePasses = 64;
    // Frames are skipped in passes of this size, which bounds the scratch buffer to 4096 floats
    // per channel.
    constexpr int discardFrames = 4096;
}

SampleReader::SampleReader (juce::InputStream* in, const juce::String& name)
    : juce::AudioFormatReader (in, name)
{
    // JUCE then treats the int buffers handed to readSamples as float storage, which is why they
    // are cast back below.
    usesFloatingPointData = true;
    bitsPerSample = 32;
}

int SampleReader::decodeNext (float* const* dest, int numDestChannels, int maxFrames)
{
    if (maxFrames <= 0)
        return 0;

    const int got = decode (dest, numDestChannels, maxFrames);
    if (got < 0)
        return -1;

    // Clamping keeps nextFrame in step with what could be written to the destination.
    const int frames = std::min (got, maxFrames);
    nextFrame += frames;
    if (frames > 0)
        idlePasses = 0;
    return frames;
}

bool SampleReader::restart()
{
    close();
    if (input == nullptr || ! input->setPosition (0))
        return false;
    open();
    return isOpen();
}

bool SampleReader::stalled()
{
    // Example: after the position stops changing, the 65th such call is the first to return true,
    // since the count must exceed 64.
    const auto position = input != nullptr ? input->getPosition() : -1;
    if (position != lastStreamPosition)
    {
        lastStreamPosition = position;
        idlePasses = 0;
        return false;
    }
    return ++idlePasses > maxIdlePasses;
}

bool SampleReader::readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                                juce::int64 startSampleInFile, int numSamples)
{
    // Zeroes the rest of every non-null channel, so an error or early end yields silence rather
    // than stale data.
    const auto silenceFrom = [&] (int done)
    {
        for (int c = 0; c < numDestChannels; ++c)
            if (destSamples[c] != nullptr)
                juce::zeromem (destSamples[c] + startOffsetInDestBuffer + done, sizeof (float) * (size_t) (numSamples - done));
    };

    // A decoder only moves forward, so going back means reopening it at the start.
    if (startSampleInFile < nextFrame)
    {
        if (! restart())
        {
            silenceFrom (0);
            return false;
        }
        nextFrame = 0;
    }

    // Skipped frames are decoded into a scratch buffer of the reader's channels.
    if (startSampleInFile > nextFrame)
    {
        // The scratch buffer covers every channel the reader has (at least one), so decode has
        // somewhere to write each of them.
        const int channels = std::max (1, (int) numChannels);
        discard.resize ((size_t) discardFrames * (size_t) channels);
        std::vector<float*> scratch ((size_t) channels);
        for (int c = 0; c < channels; ++c)
            scratch[(size_t) c] = discard.data() + (size_t) c * discardFrames;

        while (nextFrame < startSampleInFile)
        {
            // Example: moving from frame 0 to 10000 takes passes of 4096, 4096 and 1808 frames.
            const auto wanted = (int) std::min ((juce::int64) discardFrames, startSampleInFile - nextFrame);
            const int got = decodeNext (scratch.data(), channels, wanted);
            if (got <= 0)
            {
                silenceFrom (0);
                // Audio that ends before the requested start is silence, not an error; only a
                // decode failure returns false.
                return got == 0;
            }
        }
    }

    int done = 0;
    std::vector<float*> out ((size_t) numDestChannels);
    while (done < numSamples)
    {
        for (int c = 0; c < numDestChannels; ++c)
            out[(size_t) c] = destSamples[c] != nullptr
                ? reinterpret_cast<float*> (destSamples[c]) + startOffsetInDestBuffer + done
                : nullptr;

        const int got = decodeNext (out.data(), numDestChannels, numSamples - done);
        if (got < 0)
        {
            silenceFrom (done);
            return false;
        }
        // The audio has ended: the rest is silenced below and the read still succeeds.
        if (got == 0)
            break;
        done += got;
    }

    if (done < numSamples)
        silenceFrom (done);
    return true;
}

bool seekStream (juce::InputStream& in, juce::int64 offset, int whence)
{
    auto target = offset;
    if (whence == SEEK_CUR)
        target += in.getPosition();
    else if (whence == SEEK_END)
    {
        const auto total = in.getTotalLength();
        // Seeking from the end is impossible when the stream's length is unknown.
        if (total < 0)
            return false;
        target += total;
    }
    return target >= 0 && in.setPosition (target);
}
}
