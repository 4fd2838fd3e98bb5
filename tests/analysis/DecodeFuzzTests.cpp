// Seeded mutants of small files of every format, each loaded in-process: every load
// ends, with audio that is safe to play and analyse or with one of the load errors, and
// never holds more memory than a small multiple of what it decoded.
#include "AnalysisFixtures.h"
#include "DecodingFixtures.h"
#include <session/AudioLoading.h>
#include <session/SampleSession.h>
#include <support/TestSignals.h>
#include <gtest/gtest.h>

using namespace lorvex;
using namespace analysisfixtures;

namespace
{
    // Each seed yields this many mutants, and every mutant is decoded and, when it loads, analysed
    // too, so the eleven seeds below give 2200 loads per run.
    constexpr int mutantsPerSeed = 200;

    // A short stereo phrase: two tones and a little noise, so every codec has work.
    juce::AudioBuffer<float> seedAudio (int channels, int frames, double rate)
    {
        // Each channel gets a sine of 440 Hz plus 220 Hz per channel index over the noise, so a
        // stereo seed has 440 Hz on the left and 660 Hz on the right, each at amplitude 0.4.
        auto audio = testsupport::makeNoise (channels, frames, 23, 0.05f);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                audio.addSample (c, i, 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * (440.0 + 220.0 * c) * i / rate));
        return audio;
    }

    // The name labels the test instance and feeds the random seed, the extension names the files,
    // and make writes a valid seed file and reports whether it managed to.
    struct Seed
    {
        const char* name;
        const char* extension;
        std::function<bool (const juce::File&)> make;
    };

    bool juceFile (const juce::File& f, FileKind kind, int channels, double rate, int bits)
    {
        // Every seed holds 0.15 seconds of audio: 6615 frames at 44100 Hz, or 3307 at 22050 Hz,
        // since the cast truncates.
        return writeAudio (f, kind, seedAudio (channels, (int) (rate * 0.15), rate), rate, bits);
    }

    const Seed seeds[] = {
        { "wav8", ".wav", [] (const juce::File& f) { return juceFile (f, FileKind::wav, 1, 22050.0, 8); } },
        { "wav16", ".wav", [] (const juce::File& f) { return juceFile (f, FileKind::wav, 2, 44100.0, 16); } },
        { "wav24", ".wav", [] (const juce::File& f) { return juceFile (f, FileKind::wav, 2, 48000.0, 24); } },
        { "wavfloat", ".wav", [] (const juce::File& f) { return juceFile (f, FileKind::wav, 2, 44100.0, 32); } },
        { "aiff", ".aiff", [] (const juce::File& f) { return juceFile (f, FileKind::aiff, 2, 44100.0, 16); } },
        { "flac", ".flac", [] (const juce::File& f) { return juceFile (f, FileKind::flac, 2, 44100.0, 16); } },
        { "vorbis", ".ogg", [] (const juce::File& f) { return juceFile (f, FileKind::ogg, 2, 44100.0, 16); } },
        { "vorbischain", ".ogg", [] (const juce::File& f)
          {
              // Two Ogg streams, stereo then mono, are written apart and joined byte for byte, so
              // the loader meets a chained stream whose channel count changes partway through; the
              // helper file is deleted before the result is reported.
              const auto second = f.getSiblingFile ("second.ogg");
              const bool ok = juceFile (f, FileKind::ogg, 2, 44100.0, 16) && juceFile (second, FileKind::ogg, 1, 44100.0, 16);
              auto bytes = readBytes (f);
              const auto more = readBytes (second);
              bytes.insert (bytes.end(), more.begin(), more.end());
              second.deleteFile();
              return ok && writeBytes (f, bytes);
          } },
        { "mp3", ".mp3", [] (const juce::File& f) { return juceFile (f, FileKind::mp3, 2, 44100.0, 16); } },
        { "opus", ".opus", [] (const juce::File& f) { return juceFile (f, FileKind::opus, 2, 48000.0, 16); } },
        { "opusinogg", ".ogg", [] (const juce::File& f)
          {
              // Opus audio is written under its own extension and then renamed, so the loader
              // meets Opus data behind an .ogg name.
              const auto opus = f.getSiblingFile ("seed.opus");
              const bool ok = juceFile (opus, FileKind::opus, 2, 48000.0, 16) && opus.moveFileTo (f);
              return ok;
          } },
    };

    // Values that sit on the edges of sizes, counts and signs.
    juce::uint32 interestingValue (juce::Random& rng)
    {
        static const juce::uint32 values[] = { 0, 1, 2, 0x7f, 0x80, 0xff, 0x7fff, 0x8000, 0xffff, 0x10000,
                                               0x7fffffff, 0x80000000u, 0xfffffffeu, 0xffffffffu };
        // One draw in four is a whole random word instead of a table entry, so plain values get
        // tried as well as edge ones.
        return rng.nextInt (4) == 0 ? (juce::uint32) rng.nextInt() : values[rng.nextInt ((int) std::size (values))];
    }

    // Returns an index in [0, size); mutate only calls this on a non-empty buffer, because its
    // round loop stops once a cut empties the bytes.
    size_t anywhere (juce::Random& rng, size_t size) { return size > 0 ? (size_t) rng.nextInt ((int) size) : 0; }
    // Headers, tables and the first frames live near the start.
    size_t nearTheStart (juce::Random& rng, size_t size) { return anywhere (rng, std::min<size_t> (size, 600)); }

    // Writes the low width bytes of value, most significant first when bigEndian; bytes past the
    // end are skipped, so a word near the end is written only in part. For 0x12345678 with width 2
    // the bytes are 0x56 0x78 big-endian and 0x78 0x56 little-endian.
    void writeWord (Bytes& bytes, size_t at, juce::uint32 value, int width, bool bigEndian)
    {
        for (int i = 0; i < width && at + (size_t) i < bytes.size(); ++i)
            bytes[at + (size_t) i] = (juce::uint8) (value >> (8 * (bigEndian ? width - 1 - i : i)));
    }

    // Offsets just after each chunk or page id, where sizes and header fields follow.
    std::vector<size_t> fieldOffsets (const Bytes& bytes)
    {
        // Every occurrence of each id is found, not just the first, and a negative result from
        // find ends that id's search.
        std::vector<size_t> offsets;
        for (const char* id : { "RIFF", "RF64", "WAVE", "fmt ", "data", "FORM", "COMM", "SSND", "fLaC", "OggS", "vorbis", "OpusHead", "Xing", "Info" })
        {
            const Bytes pattern (id, id + std::strlen (id));
            for (auto at = find (bytes, pattern); at >= 0; at = find (bytes, pattern, (size_t) at + 1))
                offsets.push_back ((size_t) at + pattern.size());
        }
        return offsets;
    }

    Bytes mutate (const Bytes& seed, const juce::String& extension, juce::Random& rng)
    {
        auto bytes = seed;
        // Both Ogg containers and raw Opus files get the page-aware mutation and the checksum
        // repair below.
        const bool ogg = extension == ".ogg" || extension == ".opus";
        // One to three mutations pile up on the same copy, each seeing what the earlier ones left.
        const int rounds = 1 + rng.nextInt (3);
        for (int round = 0; round < rounds && ! bytes.empty(); ++round)
        {
            // Kinds 0 to 6 are spelled out; 7 falls to the default.
            switch (rng.nextInt (8))
            {
                case 0:     // random bytes anywhere
                    // The countdown runs k times, from one to eight here.
                    for (int k = 1 + rng.nextInt (8); --k >= 0;)
                        bytes[anywhere (rng, bytes.size())] = (juce::uint8) rng.nextInt (256);
                    break;
                case 1:     // single bits near the start
                    for (int k = 1 + rng.nextInt (4); --k >= 0;)
                        bytes[nearTheStart (rng, bytes.size())] ^= (juce::uint8) (1 << rng.nextInt (8));
                    break;
                case 2:     // an edge value over a word near the start
                    writeWord (bytes, nearTheStart (rng, bytes.size()), interestingValue (rng), rng.nextBool() ? 4 : 2, rng.nextBool());
                    break;
                case 3:     // an edge value into a field that follows a chunk, page or header id
                {
                    // Offsets are found again on the current bytes because an earlier round may
                    // have moved, cut or copied the ids.
                    const auto fields = fieldOffsets (bytes);
                    if (! fields.empty())
                        writeWord (bytes, fields[anywhere (rng, fields.size())] + (size_t) rng.nextInt (24),
                                   interestingValue (rng), 1 + rng.nextInt (4), rng.nextBool());
                    break;
                }
                case 4:     // cut short
                    // The new size is always below the old one and may be zero, which ends the
                    // rounds.
                    bytes.resize (anywhere (rng, bytes.size()));
                    break;
                case 5:     // a stretch copied over another place
                {
                    const auto from = anywhere (rng, bytes.size()), to = anywhere (rng, bytes.size());
                    // The length is capped so neither the source nor the target runs past the end:
                    // with 1000 bytes, from 900 and to 100, a draw of 1500 becomes min(1500, 100,
                    // 900) = 100. The ranges may overlap, hence memmove.
                    const auto length = std::min ({ (size_t) rng.nextInt (2000), bytes.size() - from, bytes.size() - to });
                    std::memmove (bytes.data() + to, bytes.data() + from, length);
                    break;
                }
                case 6:     // a stretch inserted, or the file appended to itself
                {
                    const auto from = anywhere (rng, bytes.size());
                    // Half the time the whole file is copied, taken from offset 0; otherwise up to
                    // 2999 bytes starting at from.
                    const auto length = rng.nextBool() ? bytes.size() : std::min ((size_t) rng.nextInt (3000), bytes.size() - from);
                    // The stretch is copied out first, since inserting from a vector's own
                    // iterators into itself is not allowed.
                    const Bytes stretch (bytes.begin() + (juce::int64) (length == bytes.size() ? 0 : from),
                                         bytes.begin() + (juce::int64) ((length == bytes.size() ? 0 : from) + length));
                    // Half the time the stretch goes at the end, so a whole-file copy appends the
                    // file to itself.
                    const auto at = rng.nextBool() ? bytes.size() : anywhere (rng, bytes.size());
                    bytes.insert (bytes.begin() + (juce::int64) at, stretch.begin(), stretch.end());
                    break;
                }
                default:    // the format's own structures: audio pages, MPEG frame headers
                {
                    const auto headers = mp3FrameHeaders (bytes);
                    // Whichever marker was found wins the max, since find gives a negative value
                    // when a pattern is missing.
                    const auto tags = std::max (find (bytes, { 5, 'v', 'o', 'r', 'b', 'i', 's' }), find (bytes, { 'O', 'p', 'u', 's', 'T', 'a', 'g', 's' }));
                    // The first page after that header marker starts the audio, so only bytes from
                    // there on are changed and the stream headers stay whole.
                    const auto audio = tags >= 0 ? find (bytes, { 'O', 'g', 'g', 'S' }, (size_t) tags) : -1;
                    if (ogg && audio > 0)
                    {
                        for (int k = 1 + rng.nextInt (8); --k >= 0;)
                            bytes[(size_t) audio + anywhere (rng, bytes.size() - (size_t) audio)] = (juce::uint8) rng.nextInt (256);
                    }
                    else if (! headers.empty())
                    {
                        // Overwrites one of the three bytes after a chosen header offset, keeping
                        // the first byte of each header as it was.
                        for (int k = 1 + rng.nextInt (6); --k >= 0;)
                            bytes[headers[anywhere (rng, headers.size())] + 1 + (size_t) rng.nextInt (3)] = (juce::uint8) rng.nextInt (256);
                    }
                    else
                    {
                        // Files with neither Ogg audio pages nor MPEG headers just get one random
                        // byte.
                        bytes[anywhere (rng, bytes.size())] = (juce::uint8) rng.nextInt (256);
                    }
                    break;
                }
            }
        }
        // Mostly with valid page checksums, so damaged packets reach the decoders.
        if (ogg && rng.nextInt (4) != 0)
            fixOggChecksums (bytes);
        return bytes;
    }

    bool allFinite (const juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < b.getNumSamples(); ++i)
                if (! std::isfinite (b.getSample (c, i)))
                    return false;
        return true;
    }
}

class DecodeFuzz : public ::testing::TestWithParam<Seed> {};

TEST_P (DecodeFuzz, EveryMutantLoadsSafelyOrFails)
{
    const auto& seed = GetParam();
    ScratchDir scratch;
    const auto seedFile = scratch.file (juce::String ("seed") + seed.extension);
    // The seed must be written, be over 100 bytes so the mutations have room, and load cleanly, so
    // a failing mutant points at the damage and not at the seed.
    ASSERT_TRUE (seed.make (seedFile));
    const auto original = readBytes (seedFile);
    ASSERT_GT (original.size(), 100u);
    ASSERT_TRUE (decode (seedFile).ok) << "the seed itself must load";

    // The session analysis later needs its own format manager; this one is registered the same way
    // decode is used for the raw load.
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    const auto name = juce::String ("mutant") + seed.extension;
    const auto file = scratch.file (name);
    // These three messages, each ending in the mutant's file name, are the only failures accepted;
    // any other error text fails the test.
    const juce::StringArray errors { "Formato non supportato: " + name, "File vuoto: " + name,
                                     "Not enough memory to load: " + name };
    int loaded = 0;

    for (int m = 0; m < mutantsPerSeed; ++m)
    {
        // The same mutants on every run: the seed name and the index make the seed.
        juce::Random rng ((juce::int64) juce::String (seed.name).hashCode64() + m);
        const auto bytes = mutate (original, seed.extension, rng);
        ASSERT_TRUE (writeBytes (file, bytes));
        SCOPED_TRACE (juce::String (seed.name) + " mutant " + juce::String (m) + ", " + juce::String ((int) bytes.size()) + " bytes");

        const auto d = decode (file);
        // The slack is eight times the file size, but at least 32768 bytes: a 10000-byte mutant
        // allows 80000, a 1000-byte one 32768. The memory check runs before the ok check, so
        // failed loads are held to it too.
        const auto allowance = 8 * std::max<juce::int64> (4096, (juce::int64) bytes.size());
        EXPECT_LE (d.footprint.peakSampleBytes, 3 * d.footprint.decodedSampleBytes + allowance);
        if (! d.ok)
        {
            EXPECT_TRUE (errors.contains (d.error)) << d.error;
            continue;
        }

        ++loaded;
        // A successful load must give a buffer within the channel, rate and length limits, with at
        // least one frame and only finite samples.
        ASSERT_NE (d.buffer, nullptr);
        EXPECT_GE (d.buffer->getNumChannels(), 1);
        EXPECT_LE (d.buffer->getNumChannels(), maxSampleChannels);
        EXPECT_GE (d.rate, minFileSampleRate);
        EXPECT_LE (d.rate, maxFileSampleRate);
        EXPECT_GE (d.buffer->getNumSamples(), 1);
        // The frame limit follows the decoded rate, so 44100 Hz allows 44100 times
        // maxSampleSeconds frames.
        EXPECT_LE (d.buffer->getNumSamples(), (juce::int64) (d.rate * maxSampleSeconds));
        EXPECT_TRUE (allFinite (*d.buffer));

        // The rest of the road of a dropped file: the analysis of what loaded.
        SampleSession session;
        juce::String error;
        // Loading the same file through the session path must also succeed, since the raw decode
        // already did.
        EXPECT_TRUE (session.loadAndAnalyse (file, formats, error)) << error;
        // Tempo, its confidence and every marker score must come out finite even on damaged audio.
        EXPECT_TRUE (std::isfinite (session.bpm) && std::isfinite (session.tempoConfidence));
        for (const auto& marker : session.markers)
            EXPECT_TRUE (std::isfinite (marker.score));
    }
    // Mutants that still load are part of the point: the analysis runs on damaged audio.
    EXPECT_GT (loaded, 0);
}

// Each instance is named after its seed, so a failure reads as the format that caused it.
INSTANTIATE_TEST_SUITE_P (Seeds, DecodeFuzz, ::testing::ValuesIn (seeds),
                          [] (const auto& tp) { return std::string (tp.param.name); });
