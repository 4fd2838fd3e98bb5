// A song exported through the built bundle, as a DAW exports it right after loading the
// project: faster than real time, with a tempo change and a step of automation in it.
// Every note must sound as the same note does once the plug-in has settled.

#include "HostAudioRig.h"

using namespace hostaudio;

namespace
{
    // Notes 36 to 51 every two beats: four at 100 BPM, then twelve at 130 BPM from bar 3
    // (4.8 s, a whole number of 512-sample blocks), each 0.3 s long.
    constexpr double changeAt = 4.8, pitchStepAt = 9.6;
    constexpr int beforeChange = 4, noteCount = 16;

    double noteTime (int k)
    {
        return k < beforeChange ? k * 1.2 : changeAt + (k - beforeChange) * 2.0 * 60.0 / 130.0;
    }

    juce::String songNotes()
    {
        juce::StringArray notes;
        for (int k = 0; k < noteCount; ++k)
            notes.add (juce::String (noteTime (k), 6) + ":" + juce::String (36 + k) + ":100:0.3");
        return notes.joinIntoString (",");
    }

    // Past the attack, 0.2 s of the note against the same stretch of another render.
    double noteCorrelation (const Render& a, const Render& b, double t)
    {
        const auto at = (int) std::llround (t * rate) + 64;
        return correlation (a.audio, at, b.audio, at, (int) (0.2 * rate));
    }

    juce::StringArray joined (juce::StringArray a, const juce::StringArray& b)
    {
        a.addArray (b);
        return a;
    }
}

TEST (HostExport, OfflineAndFastExportsPlayEveryNoteAfterATempoChangeOrAPitchStepAsSettled)
{
    Rig rig (4.0, 28);
    const juce::StringArray song { "--grid", "16", "--notes", songNotes(), "--seconds", "16.5" };

    // The references: the whole song at 130 BPM, rendered after the renders had settled.
    const juce::StringArray settled { "--fast", "--settle", "3", "--host-bpm", "130" };
    const auto reference = rig.render (joined (song, settled));
    const auto referencePitched = rig.render (joined (song, joined (settled, { "--set", "pitch=5" })));
    ASSERT_EQ (reference.audio.getNumSamples(), (int) (16.5 * rate));

    struct Row { const char* pace; bool pitchStep; };
    for (const auto& row : { Row { "--offline", false }, Row { "--offline", true }, Row { "--fast", false }, Row { "--fast", true } })
    {
        auto args = joined (song, { row.pace, "--settle", "0", "--host-bpm", "100", "--tempo-at", "4.8:130" });
        if (row.pitchStep)
            args.addArray ({ "--set-at", "9.6:pitch=5" });
        const auto exported = rig.render (args);
        ASSERT_EQ (exported.audio.getNumSamples(), reference.audio.getNumSamples()) << row.pace;

        for (int k = beforeChange; k < noteCount; ++k)
        {
            const auto t = noteTime (k);
            const auto& settledNote = row.pitchStep && t >= pitchStepAt ? referencePitched : reference;
            EXPECT_GE (noteCorrelation (exported, settledNote, t), 0.9)
                << row.pace << (row.pitchStep ? " with the pitch step" : "") << ", note " << 36 + k << " at " << t << " s";
        }

        // The export starts right after the state was handed in: its first note plays. (Without
        // the host saying so, the pace is only known after a second of audio.)
        if (juce::String (row.pace) == "--offline")
        {
            EXPECT_GT (peakIn (exported.audio, 0, (int) (0.2 * rate)), 0.05f) << row.pace;
        }
    }
}

TEST (HostExport, InRealTimeTheNoteRightAfterATempoChangeStillPlaysWhatWasThere)
{
    Rig rig (4.0, 28);
    // The change and the note at sample 51200, the start of a 512-sample block.
    const auto at = timeOf (51200);
    const juce::StringArray note { "--grid", "16", "--notes", at + ":40:100:0.3", "--seconds", "1.5" };
    const auto settled = rig.render (joined (note, { "--fast", "--settle", "3", "--host-bpm", "130" }));
    const auto realtime = rig.render (joined (note, { "--settle", "1", "--host-bpm", "100", "--tempo-at", at + ":130" }));
    const auto offline = rig.render (joined (note, { "--offline", "--host-bpm", "100", "--tempo-at", at + ":130" }));

    EXPECT_GT (peakIn (realtime.audio, 51200, (int) (0.2 * rate)), 0.05f);
    EXPECT_LT (noteCorrelation (realtime, settled, 51200 / rate), 0.5) << "the render at the old tempo plays";
    EXPECT_GE (noteCorrelation (offline, settled, 51200 / rate), 0.9);
}
