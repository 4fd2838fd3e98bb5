// What a DAW sees of the built bundle, through quonda-host and JUCE's VST 3 hosting.

#include "HostFixture.h"

using namespace hosttest;

namespace
{
    // The info command runs once per test process, on the first call; every HostInfo test then
    // reads the same parsed JSON, so if that one run fails, its failures are reported in whichever
    // test asked first.
    const juce::var& info()
    {
        static const juce::var cached = runJson ({ "info", bundle().getFullPathName() });
        return cached;
    }

    // JUCE's wrapper turns a parameter id into a VST 3 id by hashing it, top bit cleared.
    juce::int64 vst3IdOf (const char* id)
    {
        // hashCode gives a signed int; going through uint32 and masking bit 31 keeps the id
        // non-negative, so a hash of 0x80000001 becomes 1, and widening to int64 matches how the
        // JSON value is read back.
        return (juce::int64) ((juce::uint32) juce::String (id).hashCode() & 0x7fffffffu);
    }
}

TEST (HostInfo, BundleSitsInTheBuildFolderWithItsLinuxLibrary)
{
    // A VST 3 bundle on Linux keeps its shared library under Contents, in a folder named for the
    // architecture.
    EXPECT_TRUE (bundle().getChildFile ("Contents/x86_64-linux/Velmora Quonda.so").existsAsFile());
}

TEST (HostInfo, IdentityIsVelmoraQuondaAnInstrumentWithMidiInput)
{
    const auto& v = info();
    EXPECT_EQ (v["name"].toString(), "Velmora Quonda");
    EXPECT_EQ (v["vendor"].toString(), "Velmora Audio");
    EXPECT_EQ (v["version"].toString(), "1.0.0");
    EXPECT_EQ (v["category"].toString(), "Instrument|Sampler");
    EXPECT_EQ (v["format"].toString(), "VST3");
    EXPECT_TRUE ((bool) v["isInstrument"]);
    EXPECT_TRUE ((bool) v["acceptsMidi"]);
    EXPECT_FALSE ((bool) v["producesMidi"]);
    EXPECT_EQ ((int) v["inputChannels"], 0);
    EXPECT_EQ ((int) v["outputChannels"], 2);
    EXPECT_EQ ((double) v["tailSeconds"], 0.0);
    EXPECT_TRUE ((bool) v["hasEditor"]);
}

TEST (HostInfo, FiveParametersInOrderThenTheWrappersBypass)
{
    // def, lo and hi are vars so one column can hold numbers for the continuous parameters and
    // choice names for Mode and Sync; steps is 0 for the continuous ones.
    struct Row { const char* id; const char* name; const char* label; juce::var def, lo, hi; int steps; };
    const Row rows[] = {
        { "gain",  "Master", "dB", 0.0,    -36.0,  12.0,    0 },
        { "pitch", "Pitch",  "st", 0.0,    -24.0,  24.0,    0 },
        { "fine",  "Fine",   "ct", 0.0,    -100.0, 100.0,   0 },
        { "mode",  "Mode",   "",   "Warp", "Warp", "Vinyl", 2 },
        { "sync",  "Sync",   "",   "On",   "Off",  "On",    2 },
    };

    const auto* params = info()["parameters"].getArray();
    ASSERT_NE (params, nullptr);
    // Six entries: the five parameters and, at index 5, the bypass parameter appended by the
    // wrapper.
    ASSERT_EQ (params->size(), 6);

    for (int i = 0; i < 5; ++i)
    {
        const auto& p = params->getReference (i);
        const auto& row = rows[i];
        EXPECT_EQ (p["name"].toString(), row.name) << i;
        // A DAW stores automation under this hashed id, so renaming a parameter id changes what
        // saved projects point to.
        EXPECT_EQ ((juce::int64) p["vst3Id"], vst3IdOf (row.id)) << row.id;
        EXPECT_EQ (p["label"].toString(), row.label) << row.id;
        EXPECT_EQ (p["default"], row.def) << row.id << ": " << p["default"].toString();
        EXPECT_EQ (p["min"], row.lo) << row.id << ": " << p["min"].toString();
        EXPECT_EQ (p["max"], row.hi) << row.id << ": " << p["max"].toString();
        EXPECT_EQ ((int) p["steps"], row.steps) << row.id;
        EXPECT_FALSE ((bool) p["bypass"]) << row.id;
    }

    EXPECT_EQ ((*params)[3]["choices"], juce::var (juce::Array<juce::var> { "Warp", "Vinyl" }));
    EXPECT_EQ ((*params)[5]["name"].toString(), "Bypass");
    EXPECT_TRUE ((bool) (*params)[5]["bypass"]);
}

TEST (HostInfo, MidiControllersReachThePlugInThroughJucesEmulation)
{
    // 16 channels of 130 controller parameters: how CC 120 and 123 arrive from a VST 3 host.
    EXPECT_EQ ((int) info()["internalParameters"], 16 * 130);
}

TEST (HostInfo, MonoAndStereoOutputsAcceptedSurroundRefused)
{
    const auto& layouts = info()["layouts"];
    EXPECT_TRUE ((bool) layouts["mono"]);
    EXPECT_TRUE ((bool) layouts["stereo"]);
    EXPECT_FALSE ((bool) layouts["5.1"]);
}
