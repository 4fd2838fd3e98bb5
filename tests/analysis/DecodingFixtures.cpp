/*
 * Provides helpers for the decoding tests. decode runs the instrument's loader with a freshly
 * registered format manager, and correlation and bestCorrelation compare sample arrays. The byte
 * tools read, write, build and patch raw file images. Headers are assembled from appendText,
 * appendLittleEndian and appendBigEndian, while find locates byte patterns. fixOggChecksums uses
 * find to walk Ogg pages, and mp3FrameHeaders walks MP3 frames by their computed lengths.
 */
#include "DecodingFixtures.h"
#include <session/AudioLoading.h>
#include <array>
#include <cmath>
#include <cstring>

namespace analysisfixtures
{
Decoded decode (const juce::File& file)
{
    // A new manager is made on each call, so each decode sees exactly the formats that
    // registerAudioFormats adds.
    juce::AudioFormatManager formats;
    lorvex::registerAudioFormats (formats);
    Decoded d;
    d.ok = lorvex::loadAudioFile (file, formats, d.buffer, d.rate, d.error, d.footprint);
    return d;
}

double correlation (const float* a, const float* b, int n, int lag)
{
    double ab = 0, aa = 0, bb = 0;
    // Only indices where both a[i] and b[i + lag] lie inside [0, n) are summed. For n = 5 and lag
    // = 2 that is i = 0..2, and for lag = -2 it is i = 2..4.
    for (int i = std::max (0, -lag); i < n && i + lag < n; ++i)
    {
        ab += (double) a[i] * b[i + lag];
        aa += (double) a[i] * a[i];
        bb += (double) b[i + lag] * b[i + lag];
    }
    // Gives 0 rather than dividing by zero when either overlapping stretch is all zeros.
    return aa > 0 && bb > 0 ? ab / std::sqrt (aa * bb) : 0.0;
}

double bestCorrelation (const float* a, const float* b, int n, int maxLag)
{
    // Starts at -1, the lowest value a normalised correlation can take, so the result is the true
    // maximum. With maxLag 0 only lag 0 is tried.
    double best = -1.0;
    for (int lag = -maxLag; lag <= maxLag; ++lag)
        best = std::max (best, correlation (a, b, n, lag));
    return best;
}

Bytes readBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    const auto* p = static_cast<const juce::uint8*> (data.getData());
    return Bytes (p, p + data.getSize());
}

bool writeBytes (const juce::File& file, const Bytes& bytes)
{
    // replaceWithData deletes the file when there is nothing to write.
    if (bytes.empty())
        return file.deleteFile() && file.create().wasOk();
    return file.replaceWithData (bytes.data(), bytes.size());
}

void appendLittleEndian (Bytes& out, juce::uint64 value, int bytes)
{
    // Writes the lowest byte first, and bits beyond the requested byte count are dropped, so
    // 0x12345 written with 2 bytes gives 45 23.
    for (int i = 0; i < bytes; ++i)
        out.push_back ((juce::uint8) (value >> (8 * i)));
}

void appendBigEndian (Bytes& out, juce::uint64 value, int bytes)
{
    // Writes the highest of the requested bytes first, so 0x12345 written with 4 bytes gives 00 01
    // 23 45.
    for (int i = bytes; --i >= 0;)
        out.push_back ((juce::uint8) (value >> (8 * i)));
}

void appendText (Bytes& out, const char* fourCC)
{
    // Copies exactly four characters with no terminator, so the argument must hold at least four.
    for (int i = 0; i < 4; ++i)
        out.push_back ((juce::uint8) fourCC[i]);
}

Bytes wavHeader (int formatTag, int channels, juce::uint32 rate, int bits, juce::uint32 dataSize)
{
    Bytes b;
    // Bytes per frame: stereo 16-bit gives 4, which makes the byte rate written below 44100 * 4 =
    // 176400.
    const auto frameBytes = (juce::uint64) channels * (juce::uint64) bits / 8;
    appendText (b, "RIFF");
    // The RIFF size counts everything after this field: the 36 remaining header bytes plus the
    // data.
    appendLittleEndian (b, 36 + (juce::uint64) dataSize, 4);
    appendText (b, "WAVE");
    appendText (b, "fmt ");
    // 16 is the fmt chunk body size for the layout written below, which has no extension fields.
    appendLittleEndian (b, 16, 4);
    appendLittleEndian (b, (juce::uint64) formatTag, 2);
    appendLittleEndian (b, (juce::uint64) channels, 2);
    appendLittleEndian (b, rate, 4);
    appendLittleEndian (b, rate * frameBytes, 4);
    appendLittleEndian (b, frameBytes, 2);
    appendLittleEndian (b, (juce::uint64) bits, 2);
    appendText (b, "data");
    appendLittleEndian (b, dataSize, 4);
    return b;
}

Bytes aiffHeader (int channels, juce::uint32 frames, int bits, double rate, juce::uint32 soundBytes)
{
    Bytes b;
    appendText (b, "FORM");
    // The FORM size adds the AIFF id (4), the COMM chunk with its 8-byte header and 18-byte body
    // (26), and the SSND header with its offset and block size (16), plus the sample bytes.
    appendBigEndian (b, 4 + 26 + 16 + (juce::uint64) soundBytes, 4);
    appendText (b, "AIFF");
    appendText (b, "COMM");
    appendBigEndian (b, 18, 4);
    appendBigEndian (b, (juce::uint64) channels, 2);
    appendBigEndian (b, frames, 4);
    appendBigEndian (b, (juce::uint64) bits, 2);
    // The rate as an 80-bit extended number: exponent, then a 64-bit mantissa.
    int exponent = 0;
    const double mantissa = std::frexp (rate, &exponent);
    // frexp returns a mantissa in [0.5, 1), so the biased exponent is 16382 + exponent. For
    // example 44100 = 0.673 * 2^16 gives 16398, and ldexp by 64 turns the mantissa into an integer
    // with its top bit set.
    appendBigEndian (b, (juce::uint64) (16382 + exponent), 2);
    appendBigEndian (b, (juce::uint64) std::ldexp (mantissa, 64), 8);
    appendText (b, "SSND");
    // The SSND size covers the zero offset and block size fields written below plus the samples.
    appendBigEndian (b, 8 + (juce::uint64) soundBytes, 4);
    appendBigEndian (b, 0, 4);
    appendBigEndian (b, 0, 4);
    return b;
}

juce::int64 find (const Bytes& bytes, const Bytes& pattern, size_t from)
{
    // An empty pattern or a buffer shorter than the pattern yields -1. A `from` past the last
    // possible start also falls through to -1.
    if (pattern.empty() || bytes.size() < pattern.size())
        return -1;
    for (size_t i = from; i + pattern.size() <= bytes.size(); ++i)
        if (std::memcmp (bytes.data() + i, pattern.data(), pattern.size()) == 0)
            return (juce::int64) i;
    return -1;
}

namespace
{
    juce::uint32 oggCrc (const juce::uint8* data, size_t size)
    {
        // The table is built once, on first use. Each entry is its byte value shifted to the top
        // and run through eight shift-and-divide steps, so the loop below processes a whole byte
        // at a time, most significant bit first, starting from zero.
        static const auto table = []
        {
            std::array<juce::uint32, 256> t {};
            for (juce::uint32 i = 0; i < 256; ++i)
            {
                auto r = i << 24;
                for (int k = 0; k < 8; ++k)
                    r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;
                t[i] = r;
            }
            return t;
        }();
        juce::uint32 crc = 0;
        for (size_t i = 0; i < size; ++i)
            crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
        return crc;
    }
}

void fixOggChecksums (Bytes& bytes)
{
    const Bytes capture { 'O', 'g', 'g', 'S' };
    // Each match is taken as a page start, and the next search begins one byte later rather than
    // after the page.
    for (auto at = find (bytes, capture); at >= 0; at = find (bytes, capture, (size_t) at + 1))
    {
        const auto start = (size_t) at;
        // 27 is the fixed page header length; byte 26 holds the segment count, and the segment
        // sizes follow it. A page cut short ends the whole pass, leaving that page and any later
        // ones untouched.
        if (start + 27 > bytes.size())
            return;
        const int segments = bytes[start + 26];
        if (start + 27 + (size_t) segments > bytes.size())
            return;
        size_t body = 0;
        for (int s = 0; s < segments; ++s)
            body += bytes[start + 27 + (size_t) s];
        const auto length = 27 + (size_t) segments + body;
        if (start + length > bytes.size())
            return;

        // The checksum field at bytes 22..25 must be zero while the page is summed; it then
        // receives the result, low byte first.
        std::memset (bytes.data() + start + 22, 0, 4);
        const auto crc = oggCrc (bytes.data() + start, length);
        for (int i = 0; i < 4; ++i)
            bytes[start + 22 + (size_t) i] = (juce::uint8) (crc >> (8 * i));
    }
}

std::vector<size_t> mp3FrameHeaders (const Bytes& bytes)
{
    // MPEG-1 Layer III: bit rates by index, in kbit/s, and sample rates by index.
    static const int bitRates[16] = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 };
    static const int rates[4] = { 44100, 48000, 32000, 0 };

    std::vector<size_t> headers;
    size_t at = 0;
    // Skip a leading ID3v2 tag: "ID3", version, flags, then a 28-bit syncsafe size.
    if (bytes.size() > 10 && std::memcmp (bytes.data(), "ID3", 3) == 0)
        at = 10 + (size_t) ((bytes[6] << 21) | (bytes[7] << 14) | (bytes[8] << 7) | bytes[9]);

    while (at + 4 <= bytes.size())
    {
        // Accepts 0xFF followed by 0xFA or 0xFB, ignoring the low bit of the second byte. Any
        // position that fails this check, or has a zero table entry for its bit rate or sample
        // rate, advances the scan by one byte.
        const bool sync = bytes[at] == 0xff && (bytes[at + 1] & 0xfe) == 0xfa;
        const int bitRate = bitRates[bytes[at + 2] >> 4];
        const int rate = rates[(bytes[at + 2] >> 2) & 3];
        if (! sync || bitRate == 0 || rate == 0)
        {
            ++at;
            continue;
        }
        headers.push_back (at);
        // Frame length is 144 * bit rate / sample rate plus the padding bit. For example, 128
        // kbit/s at 44100 Hz gives 417 bytes, or 418 when padded.
        at += (size_t) (144 * bitRate * 1000 / rate + ((bytes[at + 2] >> 1) & 1));
    }
    return headers;
}
}
