// Playback through the built bundle, driven by quonda-host: the right slices, levels,
// timing, controllers and speeds, measured on the rendered audio.

#include "HostAudioRig.h"

using namespace hostaudio;

namespace
{
    // Past the 1 ms attack, well inside a slice.
    constexpr int compareFrom = 200, compareLength = 3000;
}

// Each note must correlate with its own slice and with none of the other fifteen, whatever its
// channel. A note 35 sent after each release must add no sound.
TEST (HostPlayback, NotesFrom36PlayTheirSlicesOnAnyChannelAnd35IsSilent)
{
    Rig rig;
    const int notes[] = { 36, 37, 40, 45, 51 };
    const int channels[] = { 1, 16, 7, 10, 3 };
    const auto midi = rig.scratch.file ("notes.mid");
    std::vector<TimedMidi> events;
    // One note every half second, each on its own channel; note 35 between them.
    for (int k = 0; k < 5; ++k)
    {
        // Round k sends a note-on at 0.5k s, its note-off 0.2 s later, and note 35 at 0.3 s after
        // the note-on.
        events.push_back ({ 0.5 * k, juce::MidiMessage::noteOn (channels[k], notes[k], (juce::uint8) 127) });
        events.push_back ({ 0.5 * k + 0.2, juce::MidiMessage::noteOff (channels[k], notes[k]) });
        events.push_back ({ 0.5 * k + 0.3, juce::MidiMessage::noteOn (channels[k], 35, (juce::uint8) 127) });
    }
    writeMidiFile (midi, events);

    const auto r = rig.render ({ "--midi", midi.getFullPathName(), "--seconds", "2.5", "--set", "mode=Vinyl" });
    ASSERT_EQ (r.slices(), 16);
    // Five rounds of three messages make 15 events.
    EXPECT_EQ ((int) r.json["midiEvents"], 15);   // the tempo meta event is not sent

    for (int k = 0; k < 5; ++k)
    {
        // The output sample where note k starts: k = 2 gives 48000.
        const int at = (int) (0.5 * k * rate);
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int pad = 0; pad < 16; ++pad)
            {
                // Here the chop positions are offsets from loopStart, so the slice's source
                // position is their sum. compareFrom skips the attack on both sides.
                const auto c = correlation (r.audio, at + compareFrom, rig.source,
                                            r.loopStart() + r.chopStart (pad) + compareFrom, compareLength, ch);
                // Independent stretches of noise barely correlate, so only the note's own slice
                // comes near 1.
                if (pad == notes[k] - 36)
                    EXPECT_GT (c, 0.999) << "note " << notes[k] << " channel " << channels[k];
                else
                    EXPECT_LT (std::abs (c), 0.1) << "note " << notes[k] << " against slice " << pad;
            }
        }
        // Released after 0.2 s (40 ms release): note 35 at 0.3 s adds nothing.
        EXPECT_EQ (peakIn (r.audio, at + (int) (0.25 * rate), (int) (0.25 * rate)), 0.0f) << notes[k];
    }
}

// Each render must equal the full-velocity render times a gain. Velocity maps to 0.3 + 0.7 × v/127
// and Master is in decibels, so velocity 64 gives 0.6528 and -6 dB gives 0.5012.
TEST (HostPlayback, VelocityAndMasterGainAreExact)
{
    Rig rig;
    const auto full = rig.render ({ "--notes", "0:38:127", "--seconds", "0.2" });
    struct Row { int velocity; const char* master; double gain; };
    const Row rows[] = {
        { 64, "0", 0.3 + 0.7 * 64 / 127.0 },
        { 1, "0", 0.3 + 0.7 / 127.0 },
        { 127, "-6", std::pow (10.0, -6.0 / 20.0) },
        { 100, "4.5", (0.3 + 0.7 * 100 / 127.0) * std::pow (10.0, 4.5 / 20.0) },
    };
    for (const auto& row : rows)
    {
        const auto r = rig.render ({ "--notes", "0:38:" + juce::String (row.velocity), "--seconds", "0.2",
                                     "--set", juce::String ("Master=") + row.master });
        ASSERT_EQ (r.audio.getNumSamples(), full.audio.getNumSamples());
        // Every third sample is checked. The tolerance is 1e-5 of the reference sample, plus 1e-9
        // so that samples which are exactly zero still compare.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < r.audio.getNumSamples(); i += 3)
                ASSERT_NEAR (r.audio.getSample (ch, i), full.audio.getSample (ch, i) * row.gain,
                             1e-5 * std::abs (full.audio.getSample (ch, i)) + 1e-9)
                    << "velocity " << row.velocity << " master " << row.master << " sample " << i;
    }
}

// A note timed at sample 511, the last sample of the first 512-sample block, must start on that
// sample. It must sound the same as the note started one sample later, at the start of the next
// block.
TEST (HostPlayback, ANoteOnAtTheLastSampleOfABlockPlaysFromThatSample)
{
    Rig rig;
    // 512-sample blocks: 511 is the last sample of the first block, 512 the first of the next.
    const auto last = rig.render ({ "--notes", timeOf (511) + ":36", "--seconds", "0.2", "--block", "512" });
    const auto next = rig.render ({ "--notes", timeOf (512) + ":36", "--seconds", "0.2", "--block", "512" });

    // Silence before 511 and sound at 511 show the note was neither started early nor put off to
    // the next block.
    EXPECT_EQ (peakIn (last.audio, 0, 511), 0.0f);
    EXPECT_NE (last.audio.getSample (0, 511), 0.0f);
    // Shifted by one sample, the two renders must agree to float precision (within 4 ULP) for 8000
    // samples.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 8000; ++i)
            ASSERT_FLOAT_EQ (last.audio.getSample (ch, 511 + i), next.audio.getSample (ch, 512 + i)) << i;
}

// Controllers 120 and 123 are sent on channel 5, a channel with no notes, yet they must stop the
// notes on channels 1 and 2.
TEST (HostPlayback, AllSoundOffAndAllNotesOffSilenceEverythingWithin4ms)
{
    for (int number : { 120, 123 })
    {
        Rig rig;
        const auto midi = rig.scratch.file ("off.mid");
        const double at = 0.25;
        writeMidiFile (midi, { { 0.0, juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127) },
                               { 0.01, juce::MidiMessage::noteOn (2, 41, (juce::uint8) 100) },
                               { at, juce::MidiMessage::controllerEvent (5, number, 0) } });
        const auto r = rig.render ({ "--midi", midi.getFullPathName(), "--seconds", "0.6" });
        // The controller's sample: 0.25 × 48000 = 12000.
        const int cc = (int) std::lround (at * rate);
        // The 480 samples (10 ms) before the controller must still carry sound, so the silence
        // that follows comes from the controller.
        EXPECT_GT (peakIn (r.audio, cc - 480, 480), 0.1f) << number;
        // 4 ms is 192 samples; the fade's float steps may leave one more below -120 dB.
        EXPECT_LT (peakIn (r.audio, cc + 192, 2), 1.0e-6f) << number;
        // From 194 samples after the controller to the end, the output must be exactly zero.
        EXPECT_EQ (peakIn (r.audio, cc + 194, r.audio.getNumSamples() - cc - 194), 0.0f) << number;
    }
}

// Any other controller, a pitch bend and channel pressure must leave the output sample-for-sample
// equal to the same notes played alone.
TEST (HostPlayback, OtherControllersChangeNothing)
{
    Rig rig;
    std::vector<TimedMidi> notes { { 0.0, juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127) },
                                   { 0.1, juce::MidiMessage::noteOn (1, 39, (juce::uint8) 90) } };
    const auto plainMidi = rig.scratch.file ("plain.mid");
    writeMidiFile (plainMidi, notes);

    auto withControllers = notes;
    int k = 0;
    // Nine controllers, one every 10 ms from 20 ms, all at value 64. They include sustain (64) and
    // reset all controllers (121).
    for (int number : { 1, 7, 10, 11, 64, 121, 122, 124, 127 })
        withControllers.push_back ({ 0.02 + 0.01 * k++, juce::MidiMessage::controllerEvent (1, number, 64) });
    withControllers.push_back ({ 0.15, juce::MidiMessage::pitchWheel (1, 12000) });
    withControllers.push_back ({ 0.16, juce::MidiMessage::channelPressureChange (1, 90) });
    const auto busyMidi = rig.scratch.file ("busy.mid");
    writeMidiFile (busyMidi, withControllers);

    const auto plain = rig.render ({ "--midi", plainMidi.getFullPathName(), "--seconds", "0.4" });
    const auto busy = rig.render ({ "--midi", busyMidi.getFullPathName(), "--seconds", "0.4" });
    // The plain render must contain sound, or two silent renders would pass the comparison.
    EXPECT_GT (peakIn (plain.audio, 0, plain.audio.getNumSamples()), 0.1f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < plain.audio.getNumSamples(); ++i)
            ASSERT_EQ (busy.audio.getSample (ch, i), plain.audio.getSample (ch, i)) << i;
}

// In Vinyl mode the read speed is the host tempo over the sample's analysed tempo, scaled by pitch
// in semitones (+12 doubles it). With sync off the host tempo is ignored. Each row's step is the
// expected speed.
TEST (HostPlayback, VinylFollowsTheHostTempoAndThePitch)
{
    Rig rig (6.0);
    const auto base = rig.render ({ "--notes", "0:36", "--seconds", "0.1" });
    // The sample's analysed tempo comes from a first render, so the host tempo can be set to
    // exactly twice it.
    const double bpm = (double) base.json["session"]["bpm"];

    struct Row { juce::StringArray args; int step; };
    const Row rows[] = {
        // Sync on (the default) with the host at twice the sample's tempo: twice as fast.
        { { "--host-bpm", juce::String (2.0 * bpm, 6) }, 2 },
        // "pitch" +12 at the sample's own tempo: twice as fast too.
        { { "--host-bpm", juce::String (bpm, 6), "--set", "pitch=12" }, 2 },
        // Sync off: the host's tempo does not matter.
        { { "--host-bpm", juce::String (2.0 * bpm, 6), "--set", "sync=off" }, 1 },
    };

    for (const auto& row : rows)
    {
        auto args = row.args;
        args.addArray ({ "--notes", "0:37:127:1", "--seconds", "0.3", "--set", "mode=Vinyl" });
        const auto r = rig.render (args);
        const auto from = r.loopStart() + r.chopStart (1);
        for (int ch = 0; ch < 2; ++ch)
        {
            // Output sample i reads source sample from + step x i.
            EXPECT_GT (correlation (r.audio, compareFrom, rig.source, from + row.step * compareFrom, compareLength, ch, row.step),
                       0.999) << args.joinIntoString (" ");
            // For the double-speed rows, the output must also fail to match the source read at
            // normal speed. That shows the step-2 match is not a coincidence.
            if (row.step != 1)
            {
                EXPECT_LT (std::abs (correlation (r.audio, compareFrom, rig.source, from + compareFrom, compareLength, ch)), 0.1);
            }
        }
    }
}
