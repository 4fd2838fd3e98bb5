// Rendering and state through quonda-host, with the plug-in loaded from its bundle.

#include "HostFixture.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

using namespace hosttest;

namespace
{
    // The extra options go after the bundle and the output path, which every render call shares.
    juce::StringArray renderArgs (const juce::File& out, juce::StringArray extra)
    {
        juce::StringArray args { "render", bundle().getFullPathName(), "--out", out.getFullPathName() };
        args.addArray (extra);
        return args;
    }
}

TEST (HostRender, SilenceBeforeAnySampleIsLoadedWrittenAsFloatWav)
{
    ScratchDir scratch;
    const auto out = scratch.file ("silence.wav");
    // Each note is time:note, optionally followed by velocity and length, as the error table below
    // shows; 0.1:37:127:0.3 is note 37 at 0.1 s with velocity 127, lasting 0.3 s.
    const auto v = runJson (renderArgs (out, { "--notes", "0:36,0.1:37:127:0.3,0.25:60,0.5:36:1",
                                               "--seconds", "1", "--rate", "44100", "--block", "300",
                                               "--settle", "0.3" }));

    // With no sample attached, every note must render true silence.
    EXPECT_EQ ((double) v["peak"], 0.0);
    EXPECT_EQ ((double) v["rms"], 0.0);
    EXPECT_EQ ((int) v["nonFinite"], 0);
    EXPECT_EQ ((int) v["notes"], 4);
    // The file is 1 s at 44100 = 44100 frames, so the 0.3 s settle is not written to it.
    EXPECT_EQ ((int) v["samples"], 44100);
    EXPECT_EQ ((int) v["channels"], 2);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (out), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->lengthInSamples, 44100);
    // The render is written as 32-bit float.
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
}

TEST (HostRender, ParametersSetByIdOrNameSurviveAStateRoundTrip)
{
    ScratchDir scratch;
    const auto state = scratch.file ("state.bin");
    // Parameters can be named by id (pitch, sync, fine) or by display name (Mode, Master); "off"
    // is matched to the Sync choice "Off", and the report keys every parameter by its display
    // name.
    const auto first = runJson (renderArgs (scratch.file ("a.wav"),
                                            { "--set", "pitch=7", "--set", "Mode=Vinyl", "--set", "sync=off",
                                              "--set", "Master=-6.5", "--set", "fine=-100", "--host-bpm", "128",
                                              "--seconds", "0.2", "--settle", "0.2",
                                              "--state-out", state.getFullPathName() }));

    const auto& set = first["parameters"];
    EXPECT_EQ (set["Pitch"], juce::var (7.0));
    EXPECT_EQ (set["Mode"].toString(), "Vinyl");
    EXPECT_EQ (set["Sync"].toString(), "Off");
    EXPECT_EQ (set["Master"], juce::var (-6.5));
    EXPECT_EQ (set["Fine"], juce::var (-100.0));

    juce::MemoryBlock saved;
    ASSERT_TRUE (state.loadFileAsData (saved));
    // More than the 8-byte header: a 4-byte magic, then a 4-byte length.
    ASSERT_GT (saved.getSize(), 8u);
    EXPECT_EQ (std::memcmp (saved.getData(), "VC2!", 4), 0) << "the file holds the plug-in's own block";

    const auto again = scratch.file ("again.bin");
    const auto second = runJson (renderArgs (scratch.file ("b.wav"),
                                             { "--state-in", state.getFullPathName(), "--seconds", "0.2",
                                               "--settle", "0.2", "--state-out", again.getFullPathName() }));
    // Comparing the JSON text checks every reported parameter and its order, not just the five set
    // above.
    EXPECT_EQ (juce::JSON::toString (second["parameters"]), juce::JSON::toString (first["parameters"]));

    juce::MemoryBlock resaved;
    ASSERT_TRUE (again.loadFileAsData (resaved));
    // A restore followed by a save must give back the very same bytes.
    EXPECT_EQ (resaved, saved);
}

TEST (HostRender, SetWinsOverTheParametersOfAStateHandedIn)
{
    // The plug-in applies a restored state later, on its own message thread: --set must
    // still be what the render plays with, never the state's stored values.
    ScratchDir scratch;
    const auto state = scratch.file ("state.bin");
    // The first render saves pitch 3; the second restores that state and then sets pitch to -5, so
    // reading 3 would mean the late restore overwrote --set.
    runJson (renderArgs (scratch.file ("a.wav"), { "--set", "pitch=3", "--seconds", "0.1", "--settle", "0.1",
                                                   "--state-out", state.getFullPathName() }));

    const auto second = runJson (renderArgs (scratch.file ("b.wav"),
                                             { "--state-in", state.getFullPathName(), "--set", "pitch=-5",
                                               "--set", "Mode=Vinyl", "--seconds", "0.1", "--settle", "0.1" }));
    EXPECT_EQ (second["parameters"]["Pitch"], juce::var (-5.0));
    EXPECT_EQ (second["parameters"]["Mode"].toString(), "Vinyl");
}

TEST (HostRender, BadArgumentsAreRefusedWithAMessage)
{
    ScratchDir scratch;
    const auto out = scratch.file ("x.wav").getFullPathName();
    const auto b = bundle().getFullPathName();

    // Argument errors exit with 2; a file or bundle that cannot be read exits with 1.
    struct Row { juce::StringArray args; const char* message; int exitCode; };
    const Row rows[] = {
        { { "render", b, "--out", out, "--notes", "0:200" },        "note must be a MIDI note number", 2 },
        { { "render", b, "--out", out, "--notes", "x:36" },         "time must be", 2 },
        { { "render", b, "--out", out, "--notes", "0:36:0" },       "velocity must be 1 to 127", 2 },
        { { "render", b, "--out", out, "--notes", "0:36:100:0" },   "length must be", 2 },
        { { "render", b, "--out", out, "--set", "pitch=30" },       "Pitch: 30 is outside -24 to 24", 2 },
        { { "render", b, "--out", out, "--set", "Mode=Vinly" },     "Mode does not take \"Vinly\"", 2 },
        { { "render", b, "--out", out, "--set", "volume=1" },       "no parameter \"volume\"", 2 },
        { { "render", b, "--out", out, "--set", "pitch" },          "--set takes NAME=VALUE", 2 },
        { { "render", b, "--out", out, "--block", "0" },            "--block must be a number", 2 },
        { { "render", b, "--out", out, "--grid", "8" },             "--grid needs --sample", 2 },
        { { "render", b, "--out", out, "--sample", "loop.wav", "--grid", "33" }, "--grid must be a number from 1 to 32", 2 },
        { { "render", b, "--out", out, "--sample", "loop.wav", "--grid", "2.5" }, "--grid must be a whole number", 2 },
        { { "render", b, "--out", out, "--sample", "loop.wav", "--state-in", "s.bin" }, "use one", 2 },
        { { "render", b, "--out", out, "--sample", scratch.file ("none.wav").getFullPathName() }, "File not found: none.wav", 1 },
        { { "render", b, "--out", out, "--midi", scratch.file ("none.mid").getFullPathName() }, "cannot read", 1 },
        { { "render", b, "--out", out, "--sample2", "loop.wav" },   "unknown option \"--sample2\"", 2 },
        { { "render", b, "--out", out, "--offline", "--fast" },     "two paces: use one", 2 },
        { { "render", b, "--out", out, "--fast", "--fast" },        "--fast given twice", 2 },
        { { "render", b, "--out", out, "--tempo-at", "1:0" },       "bad tempo change \"1:0\"", 2 },
        { { "render", b, "--out", out, "--tempo-at", "-1:120" },    "bad tempo change", 2 },
        { { "render", b, "--out", out, "--set-at", "1:pitch=30" },  "Pitch: 30 is outside -24 to 24", 2 },
        { { "render", b, "--out", out, "--set-at", "1:volume=1" },  "no parameter \"volume\"", 2 },
        { { "render", b, "--out", out, "--set-at", "pitch=3" },     "expected time_s:NAME=VALUE", 2 },
        { { "play", b },                                            "unknown command \"play\"", 2 },
        { { "state", b },                                           "state needs --state-in", 2 },
        { { "info", scratch.file ("missing.vst3").getFullPathName() }, "no such bundle", 1 },
        { { "state", b, "--state-in", scratch.file ("none.bin").getFullPathName() }, "cannot read", 1 },
    };

    for (const auto& row : rows)
    {
        // readErrors makes the run capture stderr, where these messages are written.
        const auto run = runHost (row.args, true);
        ASSERT_TRUE (run.finished) << row.args.joinIntoString (" ");
        EXPECT_EQ (run.exitCode, row.exitCode) << row.args.joinIntoString (" ");
        // Only a fragment of each message has to appear, so wording around it may change.
        EXPECT_TRUE (run.output.contains (row.message)) << row.args.joinIntoString (" ") << "\n" << run.output;
    }
}

TEST (HostState, HostileBlocksLeaveTheDefaultState)
{
    ScratchDir scratch;

    juce::MemoryBlock valid;
    // JUCE's binary XML block is a 4-byte magic, a little-endian 32-bit length, the XML text and a
    // terminating null; this one is an empty LORVEX root.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("LORVEX"), valid);

    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    auto hugeLength = valid;
    // Byte 7 is the top byte of the length: 0x7f makes it at least 0x7f000000, far beyond the
    // data, and 0x80 makes it negative when read as a signed int.
    static_cast<juce::uint8*> (hugeLength.getData())[7] = 0x7f;
    auto negativeLength = valid;
    static_cast<juce::uint8*> (negativeLength.getData())[7] = 0x80;

    juce::MemoryBlock notXml;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("X"), notXml);
    // Fills everything after the 8-byte header, up to but not including the final null, with '<',
    // so the length stays right but the text is not XML.
    std::memset (static_cast<char*> (notXml.getData()) + 8, '<', notXml.getSize() - 9);

    juce::MemoryBlock otherRoot;
    // Well-formed XML, but under a root other than LORVEX.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("PARAMS"), otherRoot);

    const std::pair<juce::MemoryBlock, const char*> inputs[] = {
        { juce::MemoryBlock(), "empty" },
        { juce::MemoryBlock ("VC2!", 4), "magic only" },
        { juce::MemoryBlock (valid.getData(), 8), "header only" },
        { wrongMagic, "wrong magic" },
        { hugeLength, "length beyond the data" },
        { negativeLength, "negative length" },
        { notXml, "not XML" },
        { otherRoot, "foreign root" },
        { juce::MemoryBlock ("JUCEPrivateData", 15), "wrapper marker only" },
    };

    juce::var reference;

    for (const auto& [bytes, what] : inputs)
    {
        const auto file = scratch.file ("in.bin");
        file.deleteFile();
        // appendData adds to an existing file, so the file is deleted and recreated to hold only
        // this input's bytes.
        ASSERT_TRUE (file.create().wasOk() && file.appendData (bytes.getData(), bytes.getSize()));
        const auto v = runJson ({ "state", bundle().getFullPathName(), "--state-in", file.getFullPathName(), "--settle", "0.1" });

        // Only inputSize describes the input; every other field describes the state saved
        // afterwards, which must be the default one.
        EXPECT_EQ ((juce::int64) v["inputSize"], (juce::int64) bytes.getSize()) << what;
        EXPECT_EQ (v["magic"].toString(), "VC2!") << what;
        // The 9 bytes are the 8-byte header plus the terminating null.
        EXPECT_EQ ((juce::int64) v["xmlLength"], (juce::int64) v["size"] - 9) << what;
        EXPECT_EQ (v["root"].toString(), "LORVEX") << what;
        EXPECT_EQ (v["version"].toString(), "1") << what;
        ASSERT_NE (v["children"].getArray(), nullptr) << what;
        EXPECT_EQ (v["children"][0].toString(), "PARAMS") << what;

        // The first input's saved size becomes the reference that every later input must match.
        if (reference.isVoid())
            reference = v["size"];

        EXPECT_EQ (v["size"], reference) << what << ": the default state has one size";
    }
}
