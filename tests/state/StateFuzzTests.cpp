// A bounded random-mutation fuzz of setStateInformation. Each input is a real state block
// damaged by a few random edits (bytes, XML tokens, length field). The instance must take
// it without a crash (the sanitizer build catches memory faults), keep playing, and then
// save a state that restores to exactly the same bytes.
//
// QUONDA_FUZZ_ITERATIONS and QUONDA_FUZZ_SEED run it longer or with another seed.

#include "StateFixtures.h"
#include "engine/StateBlock.h"
#include <cstdlib>

using namespace lorvex;
using namespace statetest;

namespace
{
    // juce::String::getIntValue gives 0 for text with no number, so a variable that is set but not
    // numeric yields 0 rather than the fallback.
    int fromEnvironment (const char* name, int fallback)
    {
        const auto* text = std::getenv (name);
        return text != nullptr ? juce::String (text).getIntValue() : fallback;
    }

    // One seeded juce::Random drives every choice, so a given seed repeats the same inputs.
    struct Mutator
    {
        explicit Mutator (juce::int64 seed) : random (seed) {}

        // These are fragments for inserts and value swaps: markup, numbers at float limits, broken
        // references, a recursive entity, elements with out-of-range attributes, and incomplete or
        // invalid UTF-8 bytes.
        static constexpr const char* tokens[] = {
            "<", ">", "/>", "</", "\"", "'", "=", "&", ";", " ", "nan", "inf", "-inf", "1e9", "-1e9", "1e999",
            "0", "-1", "99999999999999999999", "0.5", "&#x", "&#0;", "&#x10FFFF;", "&amp;", "&e;", "<!--", "-->",
            "<![CDATA[", "]]>", "<!DOCTYPE x [<!ENTITY e \"&e;\">]>", "<?x?>", "<M pos=\"5\" confirmed=\"1\"/>",
            "<PAD index=\"3\" pitch=\"99\" mode=\"7\"/>", "<PAD index=\"40\"/>", "<MARKERS>", "</MARKERS>",
            "<SESSION>", "</SESSION>", "<PARAMS>", "<PARAM id=\"gain\" value=\"nan\"/>", "<VARY gain=\"9\"/>",
            "file=\"C:\\loop.wav\"", "file=\"relative.wav\"", "file=\"/\"", "\xff", "\xc3", "\xe2\x82", "\t\n",
        };

        juce::MemoryBlock mutate (const juce::MemoryBlock& seedBlock)
        {
            // Seven inputs in ten keep a rebuilt header; the rest damage the raw block, header
            // included.
            const bool keepHeader = random.nextInt (10) < 7;
            std::string bytes (static_cast<const char*> (seedBlock.getData()), seedBlock.getSize());
            // The text is the bytes between the 8-byte header and the last byte, so a block of 9
            // bytes or fewer gives empty text.
            std::string text = bytes.size() > 9 ? bytes.substr (8, bytes.size() - 9) : std::string();
            auto& target = keepHeader ? text : bytes;

            // Most inputs keep the XML whole and damage values, to reach the readers behind
            // the block checks; the others damage anything.
            const bool valuesOnly = keepHeader && random.nextInt (10) < 6;
            // This runs 1 to 4 times: if nextInt (4) returns 0, edits starts at 1 and the test
            // passes once before reaching -1.
            for (int edits = 1 + random.nextInt (4); --edits >= 0;)
            {
                if (valuesOnly)
                    replaceValue (target);
                else
                    edit (target);
            }

            if (! keepHeader)
                return juce::MemoryBlock (bytes.data(), bytes.size());

            juce::MemoryOutputStream out;
            out.writeInt ((int) stateblock::magicNumber);
            // One header in 20 gets a random length field; the rest get the true text length.
            out.writeInt (random.nextInt (20) == 0 ? random.nextInt() : (int) text.size());
            out.write (text.data(), text.size());
            // One block in 10 lacks the trailing zero, which tests the read-to-the-end path.
            if (random.nextInt (10) != 0)
                out.writeByte (0);
            return out.getMemoryBlock();
        }

        void edit (std::string& s)
        {
            // The position can equal the size, so inserts may land at the end; in-place byte edits
            // take it modulo the size.
            const auto at = [&] { return s.empty() ? (size_t) 0 : (size_t) random.nextInt ((int) s.size() + 1); };
            switch (random.nextInt (8))
            {
                // This flips a single bit of one byte.
                case 0: if (! s.empty()) s[at() % s.size()] ^= (char) (1 << random.nextInt (8)); break;
                case 1: if (! s.empty()) s[at() % s.size()] = (char) random.nextInt (256); break;
                case 2: s.insert (at(), tokens[random.nextInt ((int) std::size (tokens))]); break;
                // The start is at most the size and std::string::erase clamps the count, so a span
                // past the end is cut short without throwing.
                case 3: { const auto from = at(); s.erase (from, (size_t) random.nextInt (64)); break; }
                case 4:
                {
                    const auto from = at();
                    const auto chunk = s.substr (from, (size_t) random.nextInt (200));
                    // The copy goes to a second, independent position, which can duplicate
                    // elements or cut them apart.
                    s.insert (at(), chunk);
                    break;
                }
                case 5: s.resize (at()); break;
                // Choices 6 and 7 both land here, so a value swap is picked two times in eight.
                default:
                {
                    // Any token in place of an attribute value.
                    const auto quote = s.find ("=\"", at());
                    const auto end = quote == std::string::npos ? quote : s.find ('"', quote + 2);
                    if (end != std::string::npos)
                        s.replace (quote + 2, end - quote - 2, tokens[random.nextInt ((int) std::size (tokens))]);
                    break;
                }
            }
        }

        // A value that keeps the XML well formed in place of an attribute value.
        void replaceValue (std::string& s)
        {
            // None of these values contains a double quote, so the attribute still ends where it
            // did and only its contents change.
            static constexpr const char* values[] = {
                "nan", "inf", "-inf", "1e9", "-1e9", "1e999", "1e-320", "0", "-0", "-1", "1", "2", "3", "31", "32",
                "33", "99999999999999999999", "-99999999999999999999", "0.5", "1.5", "abc", "", " 7 ", "&amp;",
                "&#0;", "&#x10FFFF;", "&#xD800;", "C:\\loop.wav", "relative.wav", "/", "~/loop.wav",
                "grid", "auto", "manual", "true", "false", "base64:AAAA",
            };
            // The search starts at a random offset; if no `="` follows it, the string is left
            // unchanged.
            const auto quote = s.find ("=\"", s.empty() ? 0 : (size_t) random.nextInt ((int) s.size()));
            const auto end = quote == std::string::npos ? quote : s.find ('"', quote + 2);
            if (end != std::string::npos)
                s.replace (quote + 2, end - quote - 2, values[random.nextInt ((int) std::size (values))]);
        }

        juce::Random random;
    };
}

TEST (StateFuzz, DamagedBlocksNeverCrashAndSaveAStableState)
{
    ScratchDir scratch;
    const auto sample = scratch.writeSine ("loop.wav", 4800);

    std::vector<juce::MemoryBlock> seeds;
    {
        // There are two seeds, the default state and a session with a sample, chops, an added
        // marker, pad settings, a pitch change and a vary range.
        LorvexProcessor source;
        seeds.push_back (stateOf (source));
        ASSERT_TRUE (source.session.attachSampleFile (sample.getFullPathName(), source.formatManager));
        source.session.fitLoopToBars();
        source.session.gridChop (6);
        source.session.markers.push_back ({ 99, 700, 0.3f, false, MarkerOrigin::autoDetected });
        source.session.sortMarkers();
        source.session.setPadSettings (1, { 3, 10, -2.0f, -0.5f, 5.0f, 80.0f, 0.2f, true, PadPlayMode::loop, 4 });
        setPlain (source, paramIds::pitch, -3.0f);
        source.varyModel.setRange (source.varyModel.indexOf (paramIds::gain), 0.2f);
        // The second seed is taken only after queued messages have been handled.
        testsupport::pumpMessages();
        seeds.push_back (stateOf (source));
    }

    const auto iterations = fromEnvironment ("QUONDA_FUZZ_ITERATIONS", 1500);
    Mutator mutator (fromEnvironment ("QUONDA_FUZZ_SEED", 20240613));
    // target takes every damaged input in turn, while check only ever restores what target saved.
    LorvexProcessor target, check;
    int accepted = 0, unstable = 0;

    for (int i = 0; i < iterations; ++i)
    {
        const auto input = mutator.mutate (seeds[(size_t) i % seeds.size()]);
        const auto revision = target.session.revision;
        restore (target, input);
        // An input counts as accepted when restoring it changes the session's revision.
        accepted += target.session.revision != revision ? 1 : 0;

        const auto saved = stateOf (target);
        // Whatever was fed in, the saved state must read back as a LORVEX tree.
        ASSERT_TRUE (stateblock::read (saved.getData(), (int) saved.getSize()).hasType ("LORVEX"));

        restore (check, saved);
        // Restoring a saved state into another instance and saving again must give the same bytes.
        if (stateOf (check) != saved)
        {
            ++unstable;
            ADD_FAILURE() << "iteration " << i << ": a saved state does not restore to itself\n"
                          << xmlOf (saved) << "\n" << xmlOf (stateOf (check));
        }

        // Playback is checked on iteration 0 and then every 100th iteration.
        if (i % 100 == 0)
        {
            ASSERT_TRUE (playsFinite (target)) << "iteration " << i;
            testsupport::pumpMessages (1);
        }
        // The run stops after four unstable states to keep the failure output short.
        if (unstable > 3)
            break;
    }

    // The mutations must reach the session reader, not only bounce off the block checks.
    EXPECT_GT (accepted, iterations / 4);
}
