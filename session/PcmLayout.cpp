/*
 * Reads the header of an uncompressed WAV/RF64 or AIFF/AIFF-C file into a PcmLayout using
 * positioned reads on a juce::InputStream. Each reader checks the container's magic bytes, then
 * walks the chunks in order, skipping a pad byte after each odd-sized chunk. It collects the
 * format fields into a local layout and copies that to the caller only on success, so a refused
 * file leaves the caller's layout as it was. The format fields must pass acceptedDepth and the
 * channel limit, and framesPresent clips the frame count to the bytes the file really holds. WAV
 * stops at its data chunk, which must come after fmt; AIFF stops once it has seen both COMM and
 * SSND, in either order.
 */
#include "PcmLayout.h"
#include <cmath>

namespace lorvex
{
namespace
{
    using Encoding = PcmLayout::Encoding;

    // Puts the first character in the top byte, so the result equals bigEndian32 of the same four
    // bytes read from a file.
    constexpr juce::uint32 fourCC (const char* id) noexcept
    {
        return (juce::uint32) (juce::uint8) id[0] << 24 | (juce::uint32) (juce::uint8) id[1] << 16
             | (juce::uint32) (juce::uint8) id[2] << 8 | (juce::uint32) (juce::uint8) id[3];
    }

    // Reads exactly `size` bytes at `position`.
    bool readAt (juce::InputStream& in, juce::int64 position, void* dest, int size)
    {
        // A short read from a cut-off file counts as failure, so no caller ever parses a partly
        // filled buffer.
        return in.setPosition (position) && in.read (dest, size) == size;
    }

    juce::uint32 bigEndian32 (const juce::uint8* p) noexcept { return juce::ByteOrder::bigEndianInt (p); }
    juce::uint32 littleEndian32 (const juce::uint8* p) noexcept { return juce::ByteOrder::littleEndianInt (p); }
    juce::uint16 littleEndian16 (const juce::uint8* p) noexcept { return juce::ByteOrder::littleEndianShort (p); }
    juce::uint16 bigEndian16 (const juce::uint8* p) noexcept { return juce::ByteOrder::bigEndianShort (p); }
    juce::uint64 littleEndian64 (const juce::uint8* p) noexcept { return juce::ByteOrder::littleEndianInt64 (p); }

    // Integer depths must be whole bytes, because callers store bits / 8 and a depth such as 12
    // would lose its remainder.
    bool acceptedDepth (Encoding encoding, int bits) noexcept
    {
        if (encoding == Encoding::floatingPoint)
            return bits == 32 || bits == 64;
        return bits == 8 || bits == 16 || bits == 24 || bits == 32;
    }

    // The sample data starting at `start`, `declared` bytes long by its header, holds the
    // frames that fit both the header and the file.
    juce::int64 framesPresent (juce::int64 start, juce::uint64 declared, juce::int64 fileLength, int bytesPerFrame)
    {
        // bytesPerFrame is zero when channels or the sample size is zero, so this also guards the
        // division below.
        if (bytesPerFrame <= 0 || start >= fileLength)
            return 0;
        // Example: data starts at 44, the header declares 1000 bytes and the file is 544 long, so
        // 500 bytes remain; at 4 bytes per frame that is 125 frames, and a partial trailing frame
        // is dropped by the division.
        const auto bytes = std::min (declared, (juce::uint64) (fileLength - start));
        return (juce::int64) (bytes / (juce::uint64) bytesPerFrame);
    }

    // An IEEE 754 80-bit extended number, as AIFF stores its rate; NaN when not finite.
    double extendedToDouble (const juce::uint8* p)
    {
        // The top bit is the sign and the next 15 bits are the biased exponent. The mantissa
        // carries an explicit leading bit, so the value is mantissa × 2^(exponent − 16383 − 63).
        const int exponent = ((p[0] & 0x7f) << 8) | p[1];
        const auto mantissa = juce::ByteOrder::bigEndianInt64 (p + 2);
        // An all-ones exponent encodes infinity or NaN; both come back as NaN.
        if (exponent == 0x7fff)
            return std::numeric_limits<double>::quiet_NaN();
        // Example: 44100 is stored with exponent 16398 and mantissa 44100 << 48, so ldexp gives
        // 44100 × 2^48 × 2^−48 = 44100.
        const double magnitude = std::ldexp ((double) mantissa, exponent - 16383 - 63);
        return (p[0] & 0x80) != 0 ? -magnitude : magnitude;
    }

    // Fields sit at fixed offsets: tag at 0, channels at 2, rate at 4, bits at 14. The caller
    // guarantees 16 valid bytes and a zero-filled buffer of 40.
    bool parseWavFormat (const juce::uint8* fmt, juce::uint32 size, PcmLayout& layout)
    {
        auto tag = littleEndian16 (fmt);
        layout.channels = littleEndian16 (fmt + 2);
        layout.sampleRate = (double) littleEndian32 (fmt + 4);
        const int bits = littleEndian16 (fmt + 14);

        // WAVE_FORMAT_EXTENSIBLE names the real format in the first bytes of its subformat.
        if (tag == 0xfffe)
        {
            // The subformat starts at offset 24, so a chunk shorter than 40 bytes cannot hold it.
            if (size < 40)
                return false;
            const auto subFormat = littleEndian32 (fmt + 24);
            // A value that does not fit in 16 bits is not a format tag, so the file is refused.
            if (subFormat > 0xffff)
                return false;
            tag = (juce::uint16) subFormat;
        }

        // Tag 1 is integer PCM and tag 3 is IEEE float. WAV's 8-bit PCM is unsigned, while all
        // wider integer depths are signed.
        if (tag == 1)
            layout.encoding = bits == 8 ? Encoding::unsignedInt : Encoding::signedInt;
        else if (tag == 3)
            layout.encoding = Encoding::floatingPoint;
        else
            return false;

        layout.littleEndian = true;
        layout.bytesPerSample = bits / 8;
        return acceptedDepth (layout.encoding, bits)
            && layout.channels >= 1 && layout.channels <= maxPcmChannels;
    }
}

// The RIFF size field at bytes 4 to 7 is never read. All lengths come from the chunk headers and
// the stream's total length.
bool readWavLayout (juce::InputStream& in, PcmLayout& layout)
{
    const auto fileLength = in.getTotalLength();
    juce::uint8 head[12];
    // This also refuses a stream whose total length is unknown, since getTotalLength then returns
    // a negative value.
    if (fileLength < 12 || ! readAt (in, 0, head, 12) || bigEndian32 (head + 8) != fourCC ("WAVE"))
        return false;

    const auto riff = bigEndian32 (head);
    if (riff != fourCC ("RIFF") && riff != fourCC ("RF64"))
        return false;
    const bool rf64 = riff == fourCC ("RF64");

    PcmLayout found;
    bool haveFormat = false;
    juce::uint64 rf64DataSize = 0;
    bool haveDs64 = false;

    // Each chunk is at least its 8-byte header, so the walk ends within the file.
    juce::int64 position = 12;
    // Trailing bytes too few for a chunk header are ignored, and a file without a data chunk falls
    // through to false.
    while (position + 8 <= fileLength)
    {
        juce::uint8 chunk[8];
        if (! readAt (in, position, chunk, 8))
            return false;
        const auto id = bigEndian32 (chunk);
        // The size is widened to 64 bits so that start + size + pad cannot overflow.
        const juce::uint64 size = littleEndian32 (chunk + 4);
        const auto start = position + 8;

        if (id == fourCC ("data"))
        {
            // Sample data that comes before fmt has no frame size to count it with, so the file is
            // refused.
            if (! haveFormat)
                return false;
            // RF64 keeps the real size in its ds64 chunk and writes all ones here.
            const auto declared = rf64 && size == 0xffffffffu ? (haveDs64 ? rf64DataSize : 0) : size;
            // The data chunk is handled before the overrun test below, so a cut-off data chunk is
            // accepted and only its present frames are counted.
            found.dataStart = start;
            found.frames = framesPresent (start, declared, fileLength, found.bytesPerFrame());
            layout = found;
            return true;
        }

        // Every chunk before the sample data must lie inside the file.
        if (size > (juce::uint64) (fileLength - start))
            return false;

        if (id == fourCC ("fmt "))
        {
            // A fmt chunk shorter than 16 bytes lacks the bits field at offset 14.
            if (size < 16)
                return false;
            juce::uint8 fmt[40] = {};
            if (! readAt (in, start, fmt, (int) std::min<juce::uint64> (size, sizeof (fmt)))
                || ! parseWavFormat (fmt, (juce::uint32) size, found))
                return false;
            haveFormat = true;
        }
        else if (id == fourCC ("ds64") && rf64)
        {
            juce::uint8 ds64[24];
            if (size < 24 || ! readAt (in, start, ds64, 24))
                return false;
            // The 64-bit data size sits at offset 8 of ds64, after the 64-bit RIFF size.
            rf64DataSize = littleEndian64 (ds64 + 8);
            haveDs64 = true;
        }

        // Example: a 17-byte chunk at 12 puts the next header at 12 + 8 + 17 + 1 = 38.
        position = start + (juce::int64) size + (juce::int64) (size & 1);
    }
    return false;
}

bool readAiffLayout (juce::InputStream& in, PcmLayout& layout)
{
    const auto fileLength = in.getTotalLength();
    juce::uint8 head[12];
    if (fileLength < 12 || ! readAt (in, 0, head, 12) || bigEndian32 (head) != fourCC ("FORM"))
        return false;
    const auto form = bigEndian32 (head + 8);
    if (form != fourCC ("AIFF") && form != fourCC ("AIFC"))
        return false;

    PcmLayout found;
    bool haveCommon = false, haveSound = false;
    juce::uint32 declaredFrames = 0;
    juce::int64 soundStart = 0;
    juce::uint64 soundSize = 0;

    juce::int64 position = 12;
    // The walk ends as soon as both chunks are known, so later chunks are never read or checked.
    while (position + 8 <= fileLength && ! (haveCommon && haveSound))
    {
        juce::uint8 chunk[8];
        if (! readAt (in, position, chunk, 8))
            return false;
        const auto id = bigEndian32 (chunk);
        const juce::uint64 size = bigEndian32 (chunk + 4);
        const auto start = position + 8;

        if (id == fourCC ("SSND"))
        {
            juce::uint8 sound[8];
            // SSND starts with an offset and a block size of 4 bytes each; the offset skips
            // padding before the first sample.
            if (size < 8 || ! readAt (in, start, sound, 8))
                return false;
            const juce::uint64 offset = bigEndian32 (sound);
            // size − 8 cannot wrap here, because size ≥ 8 was checked first.
            if (offset > size - 8)
                return false;
            haveSound = true;
            // Example: an SSND header at 100 with size 1008 and offset 0 gives samples starting at
            // 116, 1000 bytes long.
            soundStart = start + 8 + (juce::int64) offset;
            soundSize = size - 8 - offset;
            // Sample data cut off by the end of the file ends the walk.
            if (size > (juce::uint64) (fileLength - start))
                break;
        }
        else if (size > (juce::uint64) (fileLength - start))
        {
            return false;
        }
        else if (id == fourCC ("COMM"))
        {
            // COMM holds 18 bytes: channels, frames, bits and the 10-byte rate. AIFF-C adds a
            // 4-byte compression type, which is read only when the chunk is large enough.
            juce::uint8 common[22] = {};
            if (size < 18 || ! readAt (in, start, common, size >= 22 ? 22 : 18))
                return false;

            found.channels = bigEndian16 (common);
            declaredFrames = bigEndian32 (common + 2);
            const int bits = bigEndian16 (common + 6);
            found.sampleRate = extendedToDouble (common + 8);
            found.encoding = Encoding::signedInt;   // AIFF's 8-bit samples are signed too
            found.littleEndian = false;
            int floatBits = 0;

            // AIFF-C names its sample format; plain AIFF is big-endian integer.
            if (size > 18)
            {
                // The sowt type is little-endian integer, the fl types are float, and NONE and
                // twos are plain big-endian integer. Any other type names a compressed format and
                // is refused.
                const auto type = bigEndian32 (common + 18);
                if (type == fourCC ("sowt"))
                    found.littleEndian = true;
                else if (type == fourCC ("fl32") || type == fourCC ("FL32"))
                    floatBits = 32;
                else if (type == fourCC ("fl64") || type == fourCC ("FL64"))
                    floatBits = 64;
                else if (type != fourCC ("NONE") && type != fourCC ("twos"))
                    return false;
            }
            if (floatBits != 0)
            {
                // The float type must agree with the declared sample size.
                if (bits != floatBits)
                    return false;
                found.encoding = Encoding::floatingPoint;
            }

            found.bytesPerSample = bits / 8;
            if (! acceptedDepth (found.encoding, bits) || found.channels < 1 || found.channels > maxPcmChannels)
                return false;
            haveCommon = true;
        }

        position = start + (juce::int64) size + (juce::int64) (size & 1);
    }

    if (! haveCommon || ! haveSound)
        return false;

    found.dataStart = soundStart;
    // Example: COMM declares 10000 frames of 16-bit stereo, but SSND holds only 20000 bytes, so
    // 5000 frames are kept.
    found.frames = std::min ((juce::int64) declaredFrames,
                             framesPresent (soundStart, soundSize, fileLength, found.bytesPerFrame()));
    layout = found;
    return true;
}
}
