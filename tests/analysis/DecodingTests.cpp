/*
 * Tests the instrument's decoding path. A parameterised suite writes a two-tone stereo file in
 * each registered format and checks the decoded rate, channel count, length and waveform, and
 * further tests cover mono, six-channel and over-long files. Failure cases build bad files, some
 * by patching header bytes, and check that loadAudioFile reports the expected text and leaves its
 * outputs unchanged. A stub format covers read failures, and the last tests cover registry order,
 * mono mixing and reads in any order.
 */
#include "AnalysisFixtures.h"
#include "DecodingFixtures.h"
#include <session/AudioLoading.h>
#include <support/TestSignals.h>
#include <gtest/gtest.h>

using namespace lorvex;
using namespace analysisfixtures;

// Describes one format case: its kind, the rate written and expected back, whether decoding must
// keep the exact length, and the lowest correlation accepted on each channel.
struct FormatCase
{
    FileKind kind;
    double rate;
    bool exactLength;   // MP3 frames pad the end; the others keep the length
    double minCorrelation;
};

// Lets gtest print a case readably, as the extension followed by " at " and the rate.
void PrintTo (const FormatCase& c, std::ostream* os) { *os << extensionOf (c.kind) << " at " << c.rate; }

class DecodeFormat : public ::testing::TestWithParam<FormatCase> {};

// Every registered format decodes a stereo file whose channels differ, at its own rate.
TEST_P (DecodeFormat, DecodesStereoAtItsRate)
{
    const auto param = GetParam();
    ScratchDir scratch;
    // n equals the rate, so the file holds one second.
    const int n = (int) param.rate;   // one second
    juce::AudioBuffer<float> source (2, n);
    for (int i = 0; i < n; ++i)
    {
        // The two channels use different frequencies and levels, so a swapped or merged pair fails
        // the per-channel correlation.
        source.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / param.rate));
        source.setSample (1, i, 0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 1250.0 * i / param.rate));
    }
    const auto file = scratch.file (juce::String ("tone") + extensionOf (param.kind));
    ASSERT_TRUE (writeAudio (file, param.kind, source, param.rate));

    const auto d = decode (file);
    ASSERT_TRUE (d.ok) << d.error;
    EXPECT_TRUE (d.error.isEmpty());
    EXPECT_EQ (d.rate, param.rate);
    ASSERT_EQ (d.buffer->getNumChannels(), 2);
    if (param.exactLength)
        EXPECT_EQ (d.buffer->getNumSamples(), n);
    else
        EXPECT_NEAR (d.buffer->getNumSamples(), n, 3 * 1152);

    // Compares only the stretch both buffers have, since an MP3 may come back shorter or longer
    // than the source.
    const int common = std::min (n, d.buffer->getNumSamples());
    for (int c = 0; c < 2; ++c)
    {
        // MP3 output may be shifted, so lags up to 2400 samples either way are tried; every other
        // format must match at lag 0.
        const auto r = bestCorrelation (source.getReadPointer (c), d.buffer->getReadPointer (c), common,
                                        param.exactLength ? 0 : 2400);
        EXPECT_GT (r, param.minCorrelation) << "channel " << c;
    }
    // The 440 Hz tone must come through within 4 Hz, measured by zero crossings over the stretch
    // given by n / 4 and n / 2.
    EXPECT_NEAR (testsupport::zeroCrossingFrequency (*d.buffer, d.rate, n / 4, n / 2), 440.0, 4.0);
}

// Each test name joins the extension, minus its first character, with the rate, giving names such
// as wav44100. Opus is written only at 48000 Hz.
INSTANTIATE_TEST_SUITE_P (Formats, DecodeFormat, ::testing::Values (
    FormatCase { FileKind::wav, 44100.0, true, 0.9999 },
    FormatCase { FileKind::wav, 48000.0, true, 0.9999 },
    FormatCase { FileKind::aiff, 44100.0, true, 0.9999 },
    FormatCase { FileKind::flac, 48000.0, true, 0.9999 },
    FormatCase { FileKind::ogg, 44100.0, true, 0.99 },
    FormatCase { FileKind::mp3, 44100.0, false, 0.99 },
    FormatCase { FileKind::opus, 48000.0, true, 0.99 }),
    [] (const auto& tp) { return juce::String (extensionOf (tp.param.kind)).substring (1).toStdString()
                                   + std::to_string ((int) tp.param.rate); });

TEST (Decoding, MonoFileGivesOneChannel)
{
    ScratchDir scratch;
    const auto file = scratch.file ("mono.flac");
    // A 0.1 s mono 24-bit FLAC must decode to one channel of exactly 4410 samples.
    ASSERT_TRUE (writeAudio (file, FileKind::flac, testsupport::makeSine (1, 4410, 44100.0, 440.0), 44100.0, 24));
    const auto d = decode (file);
    ASSERT_TRUE (d.ok);
    EXPECT_EQ (d.buffer->getNumChannels(), 1);
    EXPECT_EQ (d.buffer->getNumSamples(), 4410);
}

TEST (Decoding, SixChannelsKeepTheFirstTwo)
{
    ScratchDir scratch;
    const int n = 8000;
    juce::AudioBuffer<float> six (6, n);
    for (int c = 0; c < 6; ++c)
        for (int i = 0; i < n; ++i)
            six.setSample (c, i, 0.1f * (float) (c + 1) * (float) std::sin (0.01 * (c + 1) * i));
    const auto file = scratch.file ("surround.wav");
    ASSERT_TRUE (testsupport::writeWav (file, six, 48000.0, 32));

    const auto d = decode (file);
    ASSERT_TRUE (d.ok) << d.error;
    ASSERT_EQ (d.buffer->getNumChannels(), 2);
    ASSERT_EQ (d.buffer->getNumSamples(), n);
    for (int c = 0; c < 2; ++c)
        EXPECT_GT (correlation (six.getReadPointer (c), d.buffer->getReadPointer (c), n), 0.99999);
}

TEST (Decoding, LongFileIsCutAtTwentyMinutes)
{
    ScratchDir scratch;
    const double rate = 1000.0;
    // 21 minutes at 1 kHz is 1,260,000 samples, and the loader must stop at 1,200,000, which is
    // twenty minutes.
    const int n = (int) (rate * 60 * 21);
    auto audio = testsupport::makeSine (1, n, rate, 50.0, 0.5f);
    // A distinct last sample marks the end, which must be cut off.
    audio.setSample (0, n - 1, 0.9f);
    const auto file = scratch.file ("long.wav");
    ASSERT_TRUE (testsupport::writeWav (file, audio, rate, 16));

    const auto d = decode (file);
    ASSERT_TRUE (d.ok) << d.error;
    EXPECT_EQ (d.buffer->getNumSamples(), 1200000);
    // Sample 1,199,999 is the last one kept and must match the source within 16-bit rounding.
    EXPECT_NEAR (d.buffer->getSample (0, 1199999), audio.getSample (0, 1199999), 1e-4f);
}

struct FailureCase
{
    // name is both the file created and the suffix expected in the error. make writes the file and
    // reports whether that succeeded.
    const char* name;
    std::function<bool (const juce::File&)> make;
    const char* expected;
};

void PrintTo (const FailureCase& c, std::ostream* os) { *os << c.name; }

class DecodeFailure : public ::testing::TestWithParam<FailureCase> {};

// Each failure reports its text with the file name and leaves the caller's buffer and rate alone.
TEST_P (DecodeFailure, ReportsTheErrorAndKeepsTheOutputs)
{
    ScratchDir scratch;
    const auto file = scratch.file (GetParam().name);
    ASSERT_TRUE (GetParam().make (file));

    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    // buffer starts as the same pointer as previous, so after a failed load it must still point to
    // that same object, not merely an equal one.
    auto previous = std::make_shared<juce::AudioBuffer<float>> (1, 10);
    auto buffer = previous;
    double rate = 12345.0;
    juce::String error;
    EXPECT_FALSE (loadAudioFile (file, formats, buffer, rate, error));
    // The error text is the case's expected prefix followed by the bare file name.
    EXPECT_EQ (error, juce::String (GetParam().expected) + GetParam().name);
    EXPECT_EQ (buffer, previous);
    EXPECT_EQ (rate, 12345.0);
}

namespace
{
    // A WAV of one second at 44.1 kHz whose header then claims another rate.
    bool wavClaimingRate (const juce::File& f, juce::uint32 claimedRate)
    {
        // Writes one second of 440 Hz at 44100 Hz, 16-bit, before the header is patched.
        if (! testsupport::writeWav (f, testsupport::makeSine (1, 44100, 44100.0, 440.0), 44100.0, 16))
            return false;
        juce::MemoryBlock data;
        f.loadFileAsData (data);
        auto* bytes = static_cast<juce::uint8*> (data.getData());
        // Searches from byte 12, past the RIFF size and WAVE id, for a fmt chunk with room for its
        // rate field, and returns false if there is none.
        for (size_t i = 12; i + 16 <= data.getSize(); ++i)
            if (std::memcmp (bytes + i, "fmt ", 4) == 0)
            {
                // fmt: id, size, format tag (2), channels (2), then the rate.
                for (int b = 0; b < 4; ++b)
                    bytes[i + 12 + (size_t) b] = (juce::uint8) (claimedRate >> (8 * b));
                // Only the four rate bytes, written low byte first at offset 12 of the chunk,
                // differ from what writeWav produced.
                return f.replaceWithData (data.getData(), data.getSize());
            }
        return false;
    }

    // An AIFF whose 80-bit sample rate in the COMM chunk has an all-ones exponent (inf/NaN).
    bool aiffWithNonFiniteRate (const juce::File& f)
    {
        if (! writeAudio (f, FileKind::aiff, testsupport::makeSine (1, 44100, 44100.0, 440.0), 44100.0))
            return false;
        juce::MemoryBlock data;
        f.loadFileAsData (data);
        auto* bytes = static_cast<juce::uint8*> (data.getData());
        // Starts past the FORM header and AIFF id, and needs room for the COMM fields up to the
        // end of the 10-byte rate.
        for (size_t i = 12; i + 26 <= data.getSize(); ++i)
            if (std::memcmp (bytes + i, "COMM", 4) == 0)
            {
                // COMM: id, size, channels (2), frames (4), bits (2), then the rate.
                auto* rate = bytes + i + 16;
                // 0x7f then 0xff clears the sign bit and sets the exponent to all ones; the
                // mantissa bytes after them stay as they were for the real rate.
                rate[0] = 0x7f;
                rate[1] = 0xff;
                return f.replaceWithData (data.getData(), data.getSize());
            }
        return false;
    }
}

// The cases cover text under an audio extension, valid WAV data under an unregistered extension,
// zero-length WAV and FLAC, four patched WAV rates and a non-finite AIFF rate. The name lambda
// keeps only lowercase letters and digits, so "header-only.wav" becomes headeronlywav.
INSTANTIATE_TEST_SUITE_P (Files, DecodeFailure, ::testing::Values (
    FailureCase { "notes.wav", [] (const juce::File& f) { return f.replaceWithText ("these are not samples\n"); },
                  "Formato non supportato: " },
    FailureCase { "noformat.xyz", [] (const juce::File& f) { return testsupport::writeWav (f, testsupport::makeSine (1, 100, 44100.0, 440.0), 44100.0); },
                  "Formato non supportato: " },
    FailureCase { "header-only.wav", [] (const juce::File& f) { return testsupport::writeWav (f, juce::AudioBuffer<float> (1, 0), 44100.0); },
                  "File vuoto: " },
    FailureCase { "empty.flac", [] (const juce::File& f) { return writeAudio (f, FileKind::flac, juce::AudioBuffer<float> (2, 0), 44100.0); },
                  "File vuoto: " },
    FailureCase { "rate-zero.wav", [] (const juce::File& f) { return wavClaimingRate (f, 0); }, "Formato non supportato: " },
    FailureCase { "rate-500.wav", [] (const juce::File& f) { return wavClaimingRate (f, 500); }, "Formato non supportato: " },
    FailureCase { "rate-1m.wav", [] (const juce::File& f) { return wavClaimingRate (f, 1000000); }, "Formato non supportato: " },
    FailureCase { "rate-4g.wav", [] (const juce::File& f) { return wavClaimingRate (f, 4000000000u); }, "Formato non supportato: " },
    FailureCase { "rate-nan.aiff", aiffWithNonFiniteRate, "Formato non supportato: " }),
    [] (const auto& tp) { return juce::String (tp.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789").toStdString(); });

namespace
{
    // A format whose reader opens but fails every read, as a damaged stream would.
    struct FailingFormat : juce::AudioFormat
    {
        // The reader claims 1000 stereo samples of 32-bit float at 44100 Hz, so opening succeeds
        // and only reading fails.
        FailingFormat() : juce::AudioFormat ("Failing", ".broken") {}
        juce::Array<int> getPossibleSampleRates() override { return { 44100 }; }
        juce::Array<int> getPossibleBitDepths() override { return { 32 }; }
        bool canDoStereo() override { return true; }
        bool canDoMono() override { return true; }

        struct Reader : juce::AudioFormatReader
        {
            explicit Reader (juce::InputStream* in) : juce::AudioFormatReader (in, "Failing")
            {
                sampleRate = 44100.0;
                numChannels = 2;
                lengthInSamples = 1000;
                bitsPerSample = 32;
                usesFloatingPointData = true;
            }
            // Every read reports failure.
            bool readSamples (int* const*, int, int, juce::int64, int) override { return false; }
        };

        // Accepts any stream, whatever its contents.
        juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool) override { return new Reader (in); }
        // Writing is not supported. The using declaration keeps the base class's other
        // createWriterFor overloads visible instead of hiding them behind this override.
        juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                  const juce::StringPairArray&, int) override { return nullptr; }
        using juce::AudioFormat::createWriterFor;
    };
}

TEST (Decoding, FailedReadIsAnError)
{
    ScratchDir scratch;
    const auto file = scratch.file ("damaged.broken");
    ASSERT_TRUE (file.replaceWithText ("x"));
    juce::AudioFormatManager formats;
    // The stub is the only registered format and the default one, so the one-byte .broken file
    // reaches its reader.
    formats.registerFormat (new FailingFormat(), true);
    std::shared_ptr<juce::AudioBuffer<float>> buffer;
    double rate = 44100.0;
    juce::String error;
    EXPECT_FALSE (loadAudioFile (file, formats, buffer, rate, error));
    // A read that fails after the file opens gives the same text as an unrecognised format, and
    // the null buffer stays null.
    EXPECT_EQ (error, "Formato non supportato: damaged.broken");
    EXPECT_EQ (buffer, nullptr);
}

TEST (Decoding, RegistryListsOpusAfterTheBasicFormats)
{
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    // The wildcard lists every registered extension, and each of the six must appear in it.
    const auto wildcard = formats.getWildcardForAllFormats();
    for (auto ext : { "*.wav", "*.aiff", "*.flac", "*.ogg", "*.mp3", "*.opus" })
        EXPECT_TRUE (wildcard.contains (ext)) << ext;
    // Opus must be the last format registered.
    EXPECT_EQ (formats.getKnownFormat (formats.getNumKnownFormats() - 1)->getFormatName(), "Opus file");
}

TEST (MonoMix, AveragesChannelsAndStopsAtTheFrameCount)
{
    juce::AudioBuffer<float> stereo (2, 4);
    const float left[] = { 1.0f, 0.5f, -1.0f, 0.25f }, right[] = { 0.0f, 0.5f, 1.0f, -0.75f };
    stereo.copyFrom (0, 0, left, 4);
    stereo.copyFrom (1, 0, right, 4);
    // Each output is the mean of the two channels: (1 + 0) / 2 = 0.5, (-1 + 1) / 2 = 0 and (0.25 -
    // 0.75) / 2 = -0.25.
    EXPECT_EQ (mixToMono (stereo, 4), (std::vector<float> { 0.5f, 0.5f, 0.0f, -0.25f }));
    EXPECT_EQ (mixToMono (stereo, 2), (std::vector<float> { 0.5f, 0.5f }));
    // A frame count above the buffer length is clamped to 4, and a count of 0 gives an empty
    // vector.
    EXPECT_EQ (mixToMono (stereo, 99).size(), 4u);
    EXPECT_TRUE (mixToMono (stereo, 0).empty());

    juce::AudioBuffer<float> mono (1, 3);
    const float m[] = { 0.1f, -0.2f, 0.3f };
    mono.copyFrom (0, 0, m, 3);
    // A single channel passes through unchanged.
    EXPECT_EQ (mixToMono (mono, 3), (std::vector<float> { 0.1f, -0.2f, 0.3f }));
}

// JUCE's callers may read any stretch in any order: the instrument's readers give the
// same samples as one read from the start.
TEST (Decoding, ReadersGiveTheSameSamplesInAnyOrder)
{
    ScratchDir scratch;
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    for (const auto kind : { FileKind::wav, FileKind::aiff, FileKind::flac, FileKind::ogg, FileKind::mp3, FileKind::opus })
    {
        SCOPED_TRACE (extensionOf (kind));
        const auto file = scratch.file (juce::String ("order") + extensionOf (kind));
        // Opus is written at 48000 Hz and the others at 44100 Hz. The reads below cover only the
        // first 20000 of the 30000 samples.
        ASSERT_TRUE (writeAudio (file, kind, testsupport::makeNoise (2, 30000, 9, 0.4f), kind == FileKind::opus ? 48000.0 : 44100.0));
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        ASSERT_NE (reader, nullptr);
        const int n = 20000;
        juce::AudioBuffer<float> whole (2, n);
        // The reference is one read of the first 20000 samples, starting from sample 0.
        ASSERT_TRUE (reader->read (&whole, 0, n, 0, true, true));

        // Forward past a gap, then back to an earlier stretch.
        for (const int start : { 15000, 3000, 3000, 17000 })
        {
            juce::AudioBuffer<float> part (2, 2000);
            // The starts 15000, 3000, 3000 and 17000 jump forward, go back, repeat a stretch and
            // jump forward again. Each stretch ends by sample 19000, inside the reference.
            ASSERT_TRUE (reader->read (&part, 0, 2000, start, true, true));
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 2000; i += 97)
                    ASSERT_EQ (part.getSample (c, i), whole.getSample (c, start + i)) << "from " << start << " channel " << c;
        }
    }
}
