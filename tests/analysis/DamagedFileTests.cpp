// Files that once crashed, froze or exhausted the loader: each must give the right frames
// or the right error.
#include "AnalysisFixtures.h"
#include "DecodingFixtures.h"
#include <session/AudioLoading.h>
#include <session/SampleReader.h>
#include <support/TestSignals.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

using namespace lorvex;
using namespace analysisfixtures;

namespace
{
    constexpr const char* unsupported = "Formato non supportato: ";
    constexpr const char* empty = "File vuoto: ";

    // Frames of 16-bit stereo ramp data, each sample distinct.
    Bytes pcm16Frames (int frames, int channels = 2)
    {
        Bytes b;
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c)
                appendLittleEndian (b, (juce::uint64) (juce::uint16) (juce::int16) ((i * 37 + c * 1000) % 30000 - 15000), 2);
        return b;
    }

    Bytes concat (Bytes a, const Bytes& b)
    {
        a.insert (a.end(), b.begin(), b.end());
        return a;
    }

    bool wavWith (const juce::File& f, int tag, int channels, juce::uint32 rate, int bits, juce::uint32 declared, const Bytes& data)
    {
        return writeBytes (f, concat (wavHeader (tag, channels, rate, bits, declared), data));
    }

    // An RF64 file: ds64 with the given RIFF and data sizes, then fmt and a data chunk
    // whose 32-bit size is all ones, then `frames` frames of 16-bit stereo.
    bool rf64With (const juce::File& f, juce::uint64 riffSize, juce::uint64 dataSize, int frames)
    {
        Bytes b;
        appendText (b, "RF64");
        appendLittleEndian (b, 0xffffffffu, 4);
        appendText (b, "WAVE");
        appendText (b, "ds64");
        appendLittleEndian (b, 28, 4);
        appendLittleEndian (b, riffSize, 8);
        appendLittleEndian (b, dataSize, 8);
        appendLittleEndian (b, dataSize / 4, 8);
        appendLittleEndian (b, 0, 4);
        const auto header = wavHeader (1, 2, 44100, 16, 0xffffffffu);
        b.insert (b.end(), header.begin() + 12, header.end());
        return writeBytes (f, concat (b, pcm16Frames (frames)));
    }

    // Vorbis packs its headers least significant bit first.
    juce::uint32 bitsAt (const Bytes& bytes, size_t bit, int count)
    {
        juce::uint32 value = 0;
        for (int k = 0; k < count; ++k, ++bit)
            value |= (juce::uint32) ((bytes[bit >> 3] >> (bit & 7)) & 1) << k;
        return value;
    }

    void setBits (Bytes& bytes, size_t bit, int count, juce::uint32 value)
    {
        for (int k = 0; k < count; ++k, ++bit)
        {
            const auto mask = (juce::uint8) (1u << (bit & 7));
            bytes[bit >> 3] = (juce::uint8) (((value >> k) & 1) != 0 ? bytes[bit >> 3] | mask : bytes[bit >> 3] & ~mask);
        }
    }

    // libvorbis's own header checks, without decoding any audio.
    bool vorbisAcceptsHeaders (const juce::File& f)
    {
        auto* stream = std::fopen (f.getFullPathName().toRawUTF8(), "rb");
        if (stream == nullptr)
            return false;
        OggVorbis_File vf;
        if (ov_test (stream, &vf, nullptr, 0) != 0)
        {
            std::fclose (stream);
            return false;
        }
        const bool ok = ov_test_open (&vf) == 0;
        ov_clear (&vf);
        return ok;
    }

    // A stereo Ogg Vorbis file in which every codebook that can have its dimension set
    // to 0 while libvorbis still accepts the headers has it so, the residue books among
    // them: only the loader's own check stands between it and the decoder's division
    // by zero.
    bool oggWithZeroDimensionCodebooks (const juce::File& f)
    {
        if (! writeAudio (f, FileKind::ogg, testsupport::makeSine (2, 22050, 44100.0, 440.0), 44100.0))
            return false;
        auto bytes = readBytes (f);
        const auto setup = find (bytes, { 5, 'v', 'o', 'r', 'b', 'i', 's' });
        if (setup < 0)
            return false;

        // Codebooks start with the 24-bit sync 0x564342, then 16 bits of dimension, at
        // any bit position after the type, "vorbis" and the book count.
        const auto candidate = f.getSiblingFile ("candidate.ogg");
        int zeroed = 0;
        for (auto bit = ((size_t) setup + 8) * 8; bit + 64 < bytes.size() * 8; ++bit)
        {
            if (bitsAt (bytes, bit, 24) != 0x564342)
                continue;
            auto patched = bytes;
            setBits (patched, bit + 24, 16, 0);
            fixOggChecksums (patched);
            if (writeBytes (candidate, patched) && vorbisAcceptsHeaders (candidate))
            {
                bytes = patched;
                ++zeroed;
            }
        }
        candidate.deleteFile();
        return zeroed > 0 && writeBytes (f, bytes);
    }

    bool chainedOgg (const juce::File& f, const juce::AudioBuffer<float>& first, double firstRate,
                     const juce::AudioBuffer<float>& second, double secondRate)
    {
        const auto a = f.getSiblingFile ("link-a.ogg"), b = f.getSiblingFile ("link-b.ogg");
        const bool ok = writeAudio (a, FileKind::ogg, first, firstRate) && writeAudio (b, FileKind::ogg, second, secondRate)
                        && writeBytes (f, concat (readBytes (a), readBytes (b)));
        a.deleteFile();
        b.deleteFile();
        return ok;
    }

    // Every frame header of a joint-stereo MP3 switched to intensity and mid/side stereo.
    bool mp3WithIntensityStereo (const juce::File& f)
    {
        if (! writeAudio (f, FileKind::mp3, testsupport::makeNoise (2, 22050, 5, 0.3f), 44100.0))
            return false;
        auto bytes = readBytes (f);
        const auto headers = mp3FrameHeaders (bytes);
        if (headers.size() < 10)
            return false;
        for (auto h : headers)
            bytes[h + 3] = (juce::uint8) ((bytes[h + 3] & 0x0f) | 0x70);
        return writeBytes (f, bytes);
    }
}

struct DamagedCase
{
    const char* name;
    std::function<bool (const juce::File&)> make;
    const char* error;          // the expected error's prefix; nullptr when the file loads
    juce::int64 frames = 0;     // when it loads; 0 for any length
    int channels = 0;
};

void PrintTo (const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P (DamagedFile, GivesTheRightFramesOrTheRightError)
{
    const auto& param = GetParam();
    ScratchDir scratch;
    const auto file = scratch.file (param.name);
    ASSERT_TRUE (param.make (file));

    const auto d = decode (file);
    if (param.error != nullptr)
    {
        EXPECT_FALSE (d.ok);
        EXPECT_EQ (d.error, juce::String (param.error) + param.name);
        EXPECT_EQ (d.buffer, nullptr);
        return;
    }
    ASSERT_TRUE (d.ok) << d.error;
    EXPECT_EQ (d.buffer->getNumChannels(), param.channels);
    if (param.frames > 0)
    {
        EXPECT_EQ (d.buffer->getNumSamples(), param.frames);
    }
    EXPECT_GT (d.buffer->getNumSamples(), 0);
}

INSTANTIATE_TEST_SUITE_P (Files, DamagedFile, ::testing::Values (
    // Frames larger than any reader's block: 2,881 channels in a 44-byte file, 65 channels.
    DamagedCase { "2881-channels.wav", [] (const juce::File& f) { return wavWith (f, 1, 2881, 44100, 16, 0, {}); }, unsupported },
    DamagedCase { "65-channels.wav", [] (const juce::File& f) { return wavWith (f, 1, 65, 44100, 16, 65 * 2 * 100, pcm16Frames (100, 65)); }, unsupported },
    DamagedCase { "64-channels.wav", [] (const juce::File& f) { return wavWith (f, 1, 64, 44100, 16, 64 * 2 * 100, pcm16Frames (100, 64)); }, nullptr, 100, 2 },
    DamagedCase { "bits-65535.aiff", [] (const juce::File& f) { return writeBytes (f, concat (aiffHeader (1, 100, 65535, 44100.0, 200), pcm16Frames (50))); }, unsupported },
    DamagedCase { "bits-12.aiff", [] (const juce::File& f) { return writeBytes (f, concat (aiffHeader (1, 100, 12, 44100.0, 200), pcm16Frames (50))); }, unsupported },
    // Depths no copier handles, which used to load an uninitialised buffer.
    DamagedCase { "bits-12.wav", [] (const juce::File& f) { return wavWith (f, 1, 2, 44100, 12, 400, pcm16Frames (100)); }, unsupported },
    DamagedCase { "bits-20.wav", [] (const juce::File& f) { return wavWith (f, 1, 2, 44100, 20, 400, pcm16Frames (100)); }, unsupported },
    DamagedCase { "float-bits-16.wav", [] (const juce::File& f) { return wavWith (f, 3, 2, 44100, 16, 400, pcm16Frames (100)); }, unsupported },
    // A header promising 4 GB at 768 kHz with nothing behind it, and with one second.
    DamagedCase { "768k-4gb.wav", [] (const juce::File& f) { return wavWith (f, 1, 2, 768000, 16, 0xfffffffcu, {}); }, empty },
    DamagedCase { "768k-4gb-1s.wav", [] (const juce::File& f) { return wavWith (f, 1, 2, 768000, 16, 0xfffffffcu, pcm16Frames (768000)); }, nullptr, 768000, 2 },
    // A chunk before the samples that runs past the end of the file.
    DamagedCase { "overrun-chunk.wav", [] (const juce::File& f)
                  {
                      auto b = wavHeader (1, 2, 44100, 16, 400);
                      Bytes list;
                      appendText (list, "LIST");
                      appendLittleEndian (list, 0x7ffffff0u, 4);
                      b.insert (b.begin() + 12, list.begin(), list.end());
                      return writeBytes (f, concat (b, pcm16Frames (100)));
                  }, unsupported },
    DamagedCase { "rf64-huge.wav", [] (const juce::File& f) { return rf64With (f, ~0ull, ~0ull, 1000); }, nullptr, 1000, 2 },
    DamagedCase { "rf64-int64-max.wav", [] (const juce::File& f) { return rf64With (f, 0x7fffffffffffffffull, 0x7fffffffffffffffull, 1000); }, nullptr, 1000, 2 },
    DamagedCase { "rf64-empty.wav", [] (const juce::File& f) { return rf64With (f, ~0ull, ~0ull, 0); }, empty },
    // Setup headers whose codebooks would divide by zero in the decoder.
    DamagedCase { "zero-dimension.ogg", [] (const juce::File& f) { return oggWithZeroDimensionCodebooks (f); }, unsupported },
    DamagedCase { "rates-differ.ogg", [] (const juce::File& f)
                  {
                      return chainedOgg (f, testsupport::makeSine (2, 22050, 44100.0, 440.0), 44100.0,
                                         testsupport::makeSine (2, 11025, 22050.0, 440.0), 22050.0);
                  }, unsupported },
    DamagedCase { "intensity-stereo.mp3", mp3WithIntensityStereo, nullptr, 0, 2 },
    // Not regular files: a FIFO would block in open() forever, a folder is no audio.
    DamagedCase { "fifo.wav", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0644) == 0; }, unsupported },
    DamagedCase { "folder.wav", [] (const juce::File& f) { return f.createDirectory().wasOk(); }, unsupported },
    DamagedCase { "absent.wav", [] (const juce::File&) { return true; }, "File not found: " }),
    [] (const auto& tp) { return juce::String (tp.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789").toStdString(); });

TEST (DamagedFiles, ChainedOggReadsEachLinkInTheFirstLinksLayout)
{
    ScratchDir scratch;
    auto stereo = testsupport::makeSine (2, 22050, 44100.0, 440.0, 0.4f);
    for (int i = 0; i < 22050; ++i)
        stereo.setSample (1, i, 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * 950.0 * i / 44100.0));
    const auto mono = testsupport::makeSine (1, 22050, 44100.0, 330.0, 0.4f);

    // Stereo then mono: the mono link fills both channels.
    const auto stereoFirst = scratch.file ("stereo-mono.ogg");
    ASSERT_TRUE (chainedOgg (stereoFirst, stereo, 44100.0, mono, 44100.0));
    auto d = decode (stereoFirst);
    ASSERT_TRUE (d.ok) << d.error;
    ASSERT_EQ (d.buffer->getNumChannels(), 2);
    ASSERT_EQ (d.buffer->getNumSamples(), 44100);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_GT (testsupport::correlation (stereo, 1000, *d.buffer, 1000, 20000, c), 0.99) << "channel " << c;
        juce::AudioBuffer<float> channel (1, 20000);
        channel.copyFrom (0, 0, *d.buffer, c, 23050, 20000);
        EXPECT_GT (testsupport::correlation (mono, 1000, channel, 0, 20000), 0.99) << "channel " << c;
    }

    // Mono then stereo: the stereo link is mixed down to the mono layout.
    const auto monoFirst = scratch.file ("mono-stereo.ogg");
    ASSERT_TRUE (chainedOgg (monoFirst, mono, 44100.0, stereo, 44100.0));
    d = decode (monoFirst);
    ASSERT_TRUE (d.ok) << d.error;
    ASSERT_EQ (d.buffer->getNumChannels(), 1);
    ASSERT_EQ (d.buffer->getNumSamples(), 44100);
    juce::AudioBuffer<float> average (1, 22050);
    for (int i = 0; i < 22050; ++i)
        average.setSample (0, i, 0.5f * (stereo.getSample (0, i) + stereo.getSample (1, i)));
    EXPECT_GT (testsupport::correlation (average, 1000, *d.buffer, 23050, 20000), 0.99);
}

struct TruncationCase
{
    FileKind kind;
    double rate;
    double kept;    // the fraction of the file's bytes left
};

void PrintTo (const TruncationCase& c, std::ostream* os) { *os << extensionOf (c.kind); }

class TruncatedFile : public ::testing::TestWithParam<TruncationCase> {};

// A file cut short loads about the share of its audio that is left, not the full length
// with the rest made up of zeros, and holds no more memory than that.
TEST_P (TruncatedFile, LoadsTheAudioThatIsThere)
{
    const auto param = GetParam();
    const bool lossless = param.kind == FileKind::wav || param.kind == FileKind::aiff || param.kind == FileKind::flac;
    ScratchDir scratch;
    const int n = (int) param.rate * 4;
    // Noise keeps a lossless file's bytes in step with its frames; lossy codecs get tones.
    auto source = testsupport::makeNoise (2, n, 17, 0.5f);
    if (! lossless)
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                source.setSample (c, i, 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * (300.0 + 250.0 * c) * i / param.rate));

    const auto file = scratch.file (juce::String ("cut") + extensionOf (param.kind));
    ASSERT_TRUE (writeAudio (file, param.kind, source, param.rate));
    auto bytes = readBytes (file);
    const auto whole = bytes.size();
    bytes.resize ((size_t) ((double) whole * param.kept));
    ASSERT_TRUE (writeBytes (file, bytes));

    const auto d = decode (file);
    ASSERT_TRUE (d.ok) << d.error;
    ASSERT_EQ (d.buffer->getNumChannels(), 2);
    const int frames = d.buffer->getNumSamples();
    // Lossy codecs lose up to a page or a frame at the cut.
    EXPECT_GT (frames, (int) (0.4 * param.kept * n));
    EXPECT_LT (frames, (int) (1.1 * param.kept * n) + 4096);
    if (param.kind == FileKind::wav || param.kind == FileKind::aiff)
    {
        const auto samples = find (bytes, param.kind == FileKind::wav ? Bytes { 'd', 'a', 't', 'a' } : Bytes { 'S', 'S', 'N', 'D' });
        ASSERT_GT (samples, 0);
        const auto dataStart = samples + (param.kind == FileKind::wav ? 8 : 16);
        EXPECT_EQ (frames, ((juce::int64) bytes.size() - dataStart) / 4);
    }

    // What loaded is the start of the audio, up to its last frame.
    const int span = std::min (4000, frames / 2);
    for (int c = 0; c < 2; ++c)
    {
        const auto* original = source.getReadPointer (c);
        const auto* loaded = d.buffer->getReadPointer (c);
        if (lossless)
        {
            EXPECT_GT (correlation (original, loaded, span), 0.9999);
            EXPECT_GT (correlation (original + frames - span, loaded + frames - span, span), 0.9999);
        }
        else
        {
            EXPECT_GT (bestCorrelation (original + span, loaded + span, span, 2400), 0.95);
            EXPECT_GT (bestCorrelation (original + frames - 2 * span, loaded + frames - 2 * span, span, 2400), 0.95);
        }
    }
    EXPECT_LE (d.footprint.peakSampleBytes, 3 * (juce::int64) frames * 2 * 4 + 8 * std::max<juce::int64> (4096, (juce::int64) bytes.size()));
}

// A tenth of these Ogg Vorbis and Opus files would end inside their headers or their
// first audio page (Opus pages hold up to a second).
INSTANTIATE_TEST_SUITE_P (Formats, TruncatedFile, ::testing::Values (
    TruncationCase { FileKind::wav, 44100.0, 0.1 }, TruncationCase { FileKind::aiff, 44100.0, 0.1 },
    TruncationCase { FileKind::flac, 44100.0, 0.1 }, TruncationCase { FileKind::ogg, 44100.0, 0.5 },
    TruncationCase { FileKind::mp3, 44100.0, 0.1 }, TruncationCase { FileKind::opus, 48000.0, 0.5 }),
    [] (const auto& tp) { return juce::String (extensionOf (tp.param.kind)).substring (1).toStdString(); });

// A 44-byte header claiming 4 GB of 768 kHz stereo allocates nothing; with one second of
// data behind it, that second and no more.
TEST (DamagedFiles, HugeHeaderCostsOnlyTheDataPresent)
{
    ScratchDir scratch;
    const auto bare = scratch.file ("claims-4gb.wav");
    ASSERT_TRUE (wavWith (bare, 1, 2, 768000, 16, 0xfffffffcu, {}));
    ASSERT_EQ (bare.getSize(), 44);
    const auto d = decode (bare);
    EXPECT_FALSE (d.ok);
    EXPECT_LT (d.footprint.peakSampleBytes, 32ll << 20);
    EXPECT_EQ (d.footprint.peakSampleBytes, 0);

    const auto second = scratch.file ("claims-4gb-holds-1s.wav");
    ASSERT_TRUE (wavWith (second, 1, 2, 768000, 16, 0xfffffffcu, pcm16Frames (768000)));
    const auto e = decode (second);
    ASSERT_TRUE (e.ok) << e.error;
    EXPECT_EQ (e.buffer->getNumSamples(), 768000);
    EXPECT_EQ (e.footprint.peakSampleBytes, 768000ll * 2 * 4);
    EXPECT_LT (e.footprint.peakSampleBytes, 32ll << 20);
}

// Not-a-number and infinity load as silence, values far past full scale as its limit.
TEST (DamagedFiles, NonFiniteAndAbsurdSamplesAreMadeSafe)
{
    ScratchDir scratch;
    const int n = 1000;
    const float special[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 3.0e38f, -1.0e30f, 1000.0f };
    const float safe[] = { 0.0f, 0.0f, 0.0f, maxSampleMagnitude, -maxSampleMagnitude, 1000.0f };
    const auto sampleAt = [&] (int i, const float* table)
    {
        return i >= 100 && i < 106 ? table[i - 100] : 0.25f * (float) std::sin (0.05 * i);
    };
    Bytes data;
    for (int i = 0; i < n; ++i)
    {
        const float value = sampleAt (i, special);
        juce::uint32 word;
        std::memcpy (&word, &value, 4);
        appendLittleEndian (data, word, 4);
    }
    const auto file = scratch.file ("nan.wav");
    ASSERT_TRUE (wavWith (file, 3, 1, 44100, 32, (juce::uint32) data.size(), data));

    const auto d = decode (file);
    ASSERT_TRUE (d.ok) << d.error;
    ASSERT_EQ (d.buffer->getNumSamples(), n);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ (d.buffer->getSample (0, i), sampleAt (i, safe)) << "frame " << i;
}

// 64-bit float is read (big- and little-endian), not left as uninitialised memory.
TEST (DamagedFiles, SixtyFourBitFloatIsRead)
{
    ScratchDir scratch;
    const int n = 500;
    Bytes little, big;
    for (int i = 0; i < n; ++i)
    {
        const double value = 0.5 * std::sin (0.03 * i) + 1.0e-9;
        juce::uint64 word;
        std::memcpy (&word, &value, 8);
        appendLittleEndian (little, word, 8);
        appendBigEndian (big, word, 8);
    }
    const auto wav = scratch.file ("double.wav");
    ASSERT_TRUE (wavWith (wav, 3, 1, 48000, 64, (juce::uint32) little.size(), little));

    // AIFF-C with "fl64" samples.
    auto aiff = aiffHeader (1, (juce::uint32) n, 64, 48000.0, (juce::uint32) big.size());
    aiff[8 + 3] = 'C';                          // AIFF -> AIFC
    Bytes type;
    appendText (type, "fl64");
    type.push_back (0);                         // an empty name, padded to even length
    type.push_back (0);
    const auto common = (size_t) find (aiff, { 'C', 'O', 'M', 'M' });
    aiff[common + 7] = 24;                      // COMM grows by the type and the name
    aiff.insert (aiff.begin() + (juce::int64) common + 26, type.begin(), type.end());
    const auto formSize = aiff.size() - 8 + big.size();
    for (int i = 0; i < 4; ++i)
        aiff[4 + (size_t) i] = (juce::uint8) (formSize >> (8 * (3 - i)));
    const auto aiffFile = scratch.file ("double.aiff");
    ASSERT_TRUE (writeBytes (aiffFile, concat (aiff, big)));

    for (const auto& f : { wav, aiffFile })
    {
        const auto d = decode (f);
        ASSERT_TRUE (d.ok) << f.getFileName() << ": " << d.error;
        EXPECT_EQ (d.rate, 48000.0);
        ASSERT_EQ (d.buffer->getNumSamples(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (d.buffer->getSample (0, i), (float) (0.5 * std::sin (0.03 * i) + 1.0e-9)) << f.getFileName() << " frame " << i;
    }
}

TEST (DamagedFiles, UnreadableFileIsNamedSo)
{
    ScratchDir scratch;
    const auto file = scratch.file ("locked.wav");
    ASSERT_TRUE (testsupport::writeWav (file, testsupport::makeSine (1, 4410, 44100.0, 440.0), 44100.0));
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);

    // Root reads everything: the load then runs as an ordinary user.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot && ::seteuid (65534) != 0)
        GTEST_SKIP() << "running as root without the right to become another user";
    const auto d = decode (file);
    if (asRoot)
    {
        ASSERT_EQ (::seteuid (0), 0);
    }

    EXPECT_FALSE (d.ok);
    EXPECT_EQ (d.error, "Cannot read: locked.wav");
    EXPECT_EQ (readableLoadError (d.error), "Cannot read: locked.wav");
    ::chmod (file.getFullPathName().toRawUTF8(), 0644);
}

namespace
{
    // A format whose reader claims a long length and decodes `frames` frames of 0.5
    // before the end, or whose decoder spins without output when `frames` is negative.
    struct ScriptedFormat : juce::AudioFormat
    {
        explicit ScriptedFormat (int framesToGive) : juce::AudioFormat ("Scripted", ".scripted"), frames (framesToGive) {}
        juce::Array<int> getPossibleSampleRates() override { return { 44100 }; }
        juce::Array<int> getPossibleBitDepths() override { return { 32 }; }
        bool canDoStereo() override { return true; }
        bool canDoMono() override { return true; }

        struct Reader : SampleReader
        {
            Reader (juce::InputStream* in, int framesToGive) : SampleReader (in, "Scripted"), left (framesToGive)
            {
                sampleRate = 44100.0;
                numChannels = 2;
                lengthInSamples = 44100 * 600;
            }
            bool isOpen() const override { return true; }
            void open() override {}
            void close() override {}

            int decode (float* const* dest, int numDestChannels, int maxFrames) override
            {
                while (left < 0)
                    if (stalled())
                        return -1;
                const int n = std::min (left, maxFrames);
                for (int c = 0; c < numDestChannels; ++c)
                    std::fill (dest[c], dest[c] + n, 0.5f);
                left -= n;
                return n;
            }
            int left;
        };

        juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool) override { return new Reader (in, frames); }
        juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                  const juce::StringPairArray&, int) override { return nullptr; }
        using juce::AudioFormat::createWriterFor;
        int frames;
    };

    Decoded decodeScripted (const juce::File& file, int frames)
    {
        juce::AudioFormatManager formats;
        formats.registerFormat (new ScriptedFormat (frames), true);
        Decoded d;
        d.ok = loadAudioFile (file, formats, d.buffer, d.rate, d.error, d.footprint);
        return d;
    }
}

// The claimed ten minutes are never allocated: memory follows the frames decoded.
TEST (DamagedFiles, ClaimedLengthIsNotTrusted)
{
    ScratchDir scratch;
    const auto file = scratch.file ("short.scripted");
    ASSERT_TRUE (file.replaceWithText ("x"));
    for (const int frames : { 10, 5000, 200000 })
    {
        const auto d = decodeScripted (file, frames);
        ASSERT_TRUE (d.ok) << d.error;
        ASSERT_EQ (d.buffer->getNumSamples(), frames);
        EXPECT_EQ (d.buffer->getSample (1, frames - 1), 0.5f);
        const juce::int64 decodedBytes = (juce::int64) frames * 2 * 4;
        EXPECT_LE (d.footprint.peakSampleBytes, 3 * decodedBytes + 8 * 4096) << frames << " frames";
    }
}

TEST (DamagedFiles, DecoderThatMakesNoProgressEndsTheLoad)
{
    ScratchDir scratch;
    const auto file = scratch.file ("stuck.scripted");
    ASSERT_TRUE (file.replaceWithText ("x"));
    const auto d = decodeScripted (file, -1);
    EXPECT_FALSE (d.ok);
    EXPECT_EQ (d.error, "Formato non supportato: stuck.scripted");
}
