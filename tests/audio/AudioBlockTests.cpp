/*
 * Drives the audio processor block by block through a `Rig` that loads stereo noise, renders with
 * sample-stamped MIDI and compares the output with the source by correlation. Notes from 36 select
 * pads and their slices, velocity and master gain scale the output, and events land on their exact
 * sample. All-off controllers silence everything, and a held loop survives removal of the sample.
 * Previews play between markers, a mono output mixes both channels, and the engine publishes play
 * positions and pad levels. Pad settings reach the audio side only through a snapshot, so `setPad`
 * waits for it before rendering.
 */
#include "AudioRig.h"

using namespace audiotest;

namespace
{
    // Two seconds of stereo noise at 120 BPM: one bar, sixteen slices of about 6000 samples.
    constexpr int sourceLength = 96000;
    // The part of a slice compared with the output: after the 1 ms attack, before the end.
    constexpr int compareFrom = 200, compareLength = 4000;

    // Pads are built from default settings with only the play mode and choke changed.
    lorvex::PadSettings padWith (lorvex::PadPlayMode mode, int choke = 1)
    {
        lorvex::PadSettings p;
        p.mode = mode;
        p.choke = choke;
        return p;
    }

    // Settings reach the audio side through a published snapshot, so this waits until the snapshot
    // holds them; rendering sooner could play with the old settings.
    void setPad (Rig& rig, int pad, const lorvex::PadSettings& settings)
    {
        rig.processor.session.setPadSettings (pad, settings);
        testsupport::pumpUntil ([&] { return rig.snapshot()->pads[(size_t) pad] == settings; });
    }
}

// A MIDI note number and the channel (1 to 16) it is sent on.
struct NoteRow
{
    int note;
    int channel;
};

// Noise slices are uncorrelated, so only the pad's own slice (note − 36, e.g. 43 → 7) should
// correlate above 0.999 while the other 15 stay below 0.1; the channels 10 and 16 show the channel
// is ignored.
TEST (AudioBlockNotes, EachNoteFrom36PlaysItsSliceOnAnyChannel)
{
    const NoteRow rows[] = { { 36, 1 }, { 37, 10 }, { 43, 16 }, { 51, 3 } };

    for (const auto& row : rows)
    {
        Rig rig;
        rig.load (makeNoise (sourceLength));
        const int pad = row.note - 36;
        const auto out = rig.render (8000, { noteOn (0, row.note, 127, row.channel) });

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int other = 0; other < 16; ++other)
            {
                // Comparing from 200 samples in skips the 1 ms attack ramp, so the fade cannot
                // lower the correlation.
                const auto c = correlation (out, compareFrom, rig.source, (int) rig.chop (other).start + compareFrom,
                                            compareLength, ch);
                if (other == pad)
                    EXPECT_GT (c, 0.999) << "note " << row.note << " channel " << ch;
                else
                    EXPECT_LT (std::abs (c), 0.1) << "note " << row.note << " against slice " << other;
            }
        }
    }
}

// Loaded with 4 as the last argument, pad 3 (note 39) sounds while pad 4 (note 40) and everything
// higher stays silent.
TEST (AudioBlockNotes, NotesBelow36AndPadsWithoutASliceAreSilent)
{
    Rig rig;
    rig.load (makeNoise (sourceLength), rate, 120.0, 4);
    for (int note : { 0, 20, 35, 40, 67, 127 })
    {
        const auto out = rig.render (2048, { noteOn (0, note) });
        EXPECT_EQ (testsupport::peak (out), 0.0f) << note;
    }
    EXPECT_GT (testsupport::peak (rig.render (2048, { noteOn (0, 39) })), 0.1f);
}

TEST (AudioBlockNotes, VelocityAndMasterGainScaleTheOutputExactly)
{
    const auto renderWith = [] (int velocity, float masterDb)
    {
        Rig rig;
        rig.load (makeNoise (sourceLength));
        rig.setParameter ("gain", masterDb);
        return rig.render (4000, { noteOn (0, 38, velocity) });
    };

    const auto full = renderWith (127, 0.0f);
    struct Row { int velocity; float masterDb; };
    for (const auto row : { Row { 64, 0.0f }, Row { 1, 0.0f }, Row { 127, -6.0f }, Row { 100, 7.5f }, Row { 127, -36.0f } })
    {
        const auto out = renderWith (row.velocity, row.masterDb);
        // The gain is 0.3 + 0.7 · velocity / 127 times the dB gain: velocity 64 gives 0.653,
        // velocity 1 gives 0.306, and −6 dB gives about 0.501.
        const double expected = (0.3 + 0.7 * row.velocity / 127.0) * std::pow (10.0, row.masterDb / 20.0);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); i += 7)
                ASSERT_NEAR (out.getSample (ch, i), full.getSample (ch, i) * expected,
                             1e-5 * std::abs (full.getSample (ch, i) * expected) + 1e-9)
                    << "velocity " << row.velocity << " master " << row.masterDb << " at " << i;
    }
}

// The note at sample 0 sets the reference; 511 and 1023 each sit at the end of a 512-sample span
// and 767 in the middle of one, and the output shifted by `at` must match the reference sample for
// sample.
TEST (AudioBlockTiming, ANoteOnAtTheLastSampleOfABlockPlaysFromThatSample)
{
    Rig reference;
    reference.load (makeNoise (sourceLength));
    const auto expected = reference.render (4096, { noteOn (0, 36) });
    EXPECT_NE (expected.getSample (0, 0), 0.0f);   // a note at sample 0 sounds at sample 0

    for (int at : { 511, 512 + 255, 1023 })
    {
        Rig rig;
        rig.load (makeNoise (sourceLength));
        const auto out = rig.render (4096 + at, { noteOn (at, 36) });
        EXPECT_EQ (peakIn (out, 0, at), 0.0f) << at;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 4096; ++i)
                ASSERT_FLOAT_EQ (out.getSample (ch, at + i), expected.getSample (ch, i)) << "note at " << at << ", sample " << i;
    }
}

// Stamped at 700 inside a 512-sample block, the note cannot sound in that block; it starts at the
// first sample of the next block, matching the reference from its sample 0.
TEST (AudioBlockTiming, AnEventStampedBeyondTheBlockIsHandledAtItsEnd)
{
    Rig reference;
    reference.load (makeNoise (sourceLength));
    const auto expected = reference.render (1024, { noteOn (0, 36) });

    Rig rig;
    rig.load (makeNoise (sourceLength));
    juce::AudioBuffer<float> first (2, 512), second (2, 512);
    rig.processBlock (first, { noteOn (700, 36) });
    rig.processBlock (second);
    EXPECT_EQ (testsupport::peak (first), 0.0f);
    for (int i = 0; i < 512; ++i)
        ASSERT_FLOAT_EQ (second.getSample (0, i), expected.getSample (0, i)) << i;
}

// CC 120 (all sound off) and CC 123 (all notes off) are sent on channel 9, while the notes use
// channels 1 and 4, so these controllers must act on any channel; a loop pad, an end pad and a
// preview are all sounding.
TEST (AudioBlockControllers, AllSoundOffAndAllNotesOffSilenceEverythingWithin4ms)
{
    for (int number : { 120, 123 })
    {
        Rig rig;
        rig.load (makeNoise (sourceLength));
        setPad (rig, 0, padWith (lorvex::PadPlayMode::loop, 0));
        setPad (rig, 5, padWith (lorvex::PadPlayMode::end, 0));
        rig.processor.setPreviewRegion (30000);

        const int at = 4800;
        const auto out = rig.render (24000, { noteOn (0, 36), noteOn (100, 41, 90, 4), controller (at, number, 0, 9) });
        // Sound must be present in the 10 ms before the controller, so the later silence is not
        // just an empty render.
        EXPECT_GT (peakIn (out, at - 480, 480), 0.1f) << number;
        // 4 ms is 192 samples; the fade's float steps may leave one more below -120 dB.
        EXPECT_LT (peakIn (out, at + 192, 2), 1.0e-6f) << number;
        EXPECT_EQ (peakIn (out, at + 194, 24000 - at - 194), 0.0f) << number;
        for (const auto& v : rig.processor.voiceEngine.voices)
            EXPECT_FALSE (v.active);
    }
}

// Every event here, including CC 121 and the sustain, volume and modulation controllers, must
// leave the output bit-identical to the plain two-note render.
TEST (AudioBlockControllers, OtherControllersAndMessagesChangeNothing)
{
    const auto renderWith = [] (std::vector<TimedMidi> extra)
    {
        Rig rig;
        rig.load (makeNoise (sourceLength));
        std::vector<TimedMidi> events { noteOn (0, 36), noteOn (50, 37) };
        events.insert (events.end(), extra.begin(), extra.end());
        // The extra events are merged in by sample position, so the list stays in time order.
        std::sort (events.begin(), events.end(), [] (auto& a, auto& b) { return a.sample < b.sample; });
        return rig.render (8000, events);
    };

    const auto plain = renderWith ({});
    const std::vector<TimedMidi> others {
        controller (1000, 121), controller (1100, 64, 127), controller (1200, 7, 0), controller (1300, 1, 64),
        controller (1400, 122, 0), controller (1500, 124), controller (1600, 125), controller (1700, 126),
        { 1800, juce::MidiMessage::pitchWheel (1, 0) }, { 1900, juce::MidiMessage::channelPressureChange (1, 100) },
        { 2000, juce::MidiMessage::programChange (1, 5) }, { 2100, juce::MidiMessage::aftertouchChange (1, 37, 90) },
        { 2200, juce::MidiMessage::createSysExMessage ("0123456789abcdef0123456789abcdef", 32) },
    };
    const auto out = renderWith (others);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (ch, i), plain.getSample (ch, i)) << i;
}

// Pad 2 is a loop, so note 38 keeps it sounding after the first render.
TEST (AudioBlockWithoutSnapshot, NoteOnsDoNothingButAHeldLoopPadStillStops)
{
    Rig rig;
    rig.load (makeNoise (sourceLength));
    setPad (rig, 2, padWith (lorvex::PadPlayMode::loop));
    auto out = rig.render (4800, { noteOn (0, 38) });
    EXPECT_GT (peakIn (out, 4000, 800), 0.1f);

    // The sample goes; the held loop plays on from the buffer the processor keeps alive.
    rig.clearSample();
    out = rig.render (4800);
    EXPECT_GT (peakIn (out, 4000, 800), 0.1f);

    // A new note finds nothing to play; the note-off releases the loop (40 ms).
    out = rig.render (9600, { noteOn (0, 36), noteOff (0, 38) });
    // 48 · 45 = 2160 samples is 45 ms at 48 kHz, 5 ms past the 40 ms release.
    EXPECT_EQ (peakIn (out, 48 * 45, 9600 - 48 * 45), 0.0f);
    EXPECT_FALSE (rig.processor.voiceEngine.voices[0].active);
    EXPECT_EQ (rig.render (4800, { noteOn (0, 36) }).getMagnitude (0, 4800), 0.0f);
}

// Each of the three ways, after the sample is cleared, must still end the held loop and the
// preview: CC 120, CC 123, or a preview stop with a note-off.
TEST (AudioBlockWithoutSnapshot, AllOffControllersAndAPreviewStopStillSilence)
{
    for (int way = 0; way < 3; ++way)
    {
        Rig rig;
        rig.load (makeNoise (sourceLength));
        setPad (rig, 0, padWith (lorvex::PadPlayMode::loop));
        rig.processor.setPreviewRegion (0);
        rig.render (4800, { noteOn (0, 36) });
        rig.clearSample();

        std::vector<TimedMidi> events;
        if (way == 0) events.push_back (controller (0, 120));
        if (way == 1) events.push_back (controller (0, 123));
        if (way == 2) { rig.processor.stopPreview(); events.push_back (noteOff (0, 36)); }

        const auto out = rig.render (9600, events);
        EXPECT_EQ (peakIn (out, 48 * 45, 9600 - 48 * 45), 0.0f) << way;
        for (const auto& v : rig.processor.voiceEngine.voices)
            EXPECT_FALSE (v.active) << way;
    }
}

// The preview starts 1000 samples into the second slice and must run only up to the third slice's
// start.
TEST (AudioBlockPreview, PlaysFromThePositionToTheNextMarkerAndStopsOnRequest)
{
    Rig rig;
    rig.load (makeNoise (sourceLength), rate, 120.0, 8);
    const auto second = rig.chop (1), third = rig.chop (2);
    const auto from = (int) second.start + 1000;
    rig.processor.setPreviewRegion (from);

    auto out = rig.render (24000);
    EXPECT_GT (correlation (out, 200, rig.source, from + 200, 3000), 0.999);
    const auto length = (int) third.start - from;
    EXPECT_GT (peakIn (out, length - 400, 200), 0.05f);
    EXPECT_EQ (peakIn (out, length, 24000 - length), 0.0f);

    // Before the loop start it starts there; a stop releases it in 25 ms.
    rig.processor.setPreviewRegion (-5000);
    out = rig.render (2400);
    EXPECT_GT (correlation (out, 200, rig.source, 200, 2000), 0.999);
    rig.processor.stopPreview();
    out = rig.render (4800);
    EXPECT_EQ (peakIn (out, 48 * 30, 4800 - 48 * 30), 0.0f);

    // A start followed by a stop before the next block is only a stop.
    rig.processor.setPreviewRegion (0);
    rig.processor.stopPreview();
    EXPECT_EQ (testsupport::peak (rig.render (2400)), 0.0f);
}

TEST (AudioBlockPreview, WithoutASampleAPreviewRequestChangesNothing)
{
    Rig rig;
    rig.processor.setPreviewRegion (100);
    // With no sample loaded the request is not even stored.
    EXPECT_EQ (rig.processor.voiceEngine.previewRequest.load(), 0);
    EXPECT_EQ (testsupport::peak (rig.render (2400)), 0.0f);
}

// The mono sample must equal half the sum of the stereo left and right at the same index.
TEST (AudioBlockOutput, AMonoOutputMixesBothChannelsAtHalfGain)
{
    Rig stereo;
    stereo.load (makeNoise (sourceLength));
    const auto s = stereo.render (4000, { noteOn (0, 37) });

    Rig mono (1);
    mono.load (makeNoise (sourceLength));
    const auto m = mono.render (4000, { noteOn (0, 37) });
    ASSERT_EQ (m.getNumChannels(), 1);
    for (int i = 0; i < 4000; i += 3)
        ASSERT_NEAR (m.getSample (0, i), 0.5f * (s.getSample (0, i) + s.getSample (1, i)), 1e-6f) << i;
}

// Both loop pads sound; 1024 samples after note 39 and 512 after note 45, their levels read 1 and
// every other pad reads 0.
TEST (AudioBlockPublication, PlayPositionsAndPadLevelsFollowTheSoundingPads)
{
    Rig rig;
    rig.load (makeNoise (sourceLength));
    setPad (rig, 3, padWith (lorvex::PadPlayMode::loop, 0));
    setPad (rig, 9, padWith (lorvex::PadPlayMode::loop, 0));
    auto& engine = rig.processor.voiceEngine;

    rig.render (1024, { noteOn (0, 39), noteOn (512, 45) });
    EXPECT_EQ (engine.padLevels[3].load(), 1.0f);
    EXPECT_EQ (engine.padLevels[9].load(), 1.0f);
    int lit = 0;
    for (const auto& level : engine.padLevels)
        lit += level.load() > 0.0f ? 1 : 0;
    EXPECT_EQ (lit, 2);
    // Region-relative positions: the slice start plus what has been played.
    EXPECT_NEAR (engine.voicePositions[0].load(), (double) rig.chop (3).start + 1024, 1e-6);
    EXPECT_NEAR (engine.voicePositions[1].load(), (double) rig.chop (9).start + 512, 1e-6);
    EXPECT_EQ (engine.voicePositions[2].load(), -1.0);
    EXPECT_EQ (engine.voicePositions[16].load(), -1.0);

    // After CC 120 and 100 ms every level returns to 0 and every position to −1.
    rig.render (4800, { controller (0, 120) });
    for (const auto& level : engine.padLevels)
        EXPECT_EQ (level.load(), 0.0f);
    for (const auto& position : engine.voicePositions)
        EXPECT_EQ (position.load(), -1.0);
}

// A note put straight into the keyboard state (note 40, pad 4) plays in the next rendered block
// and stays on in that state.
TEST (AudioBlockPublication, PadGridNotesFromTheKeyboardStatePlayInTheNextBlock)
{
    Rig rig;
    rig.load (makeNoise (sourceLength));
    rig.processor.keyboardState.noteOn (1, 40, 1.0f);
    auto out = rig.render (512);
    EXPECT_EQ (rig.processor.voiceEngine.padLevels[4].load(), 1.0f);
    EXPECT_GT (correlation (out, 100, rig.source, (int) rig.chop (4).start + 100, 400), 0.999);
    EXPECT_TRUE (rig.processor.keyboardState.isNoteOn (1, 40));

    // A host note also lights the keyboard state's note table.
    rig.render (512, { noteOn (0, 50, 100, 2) });
    EXPECT_TRUE (rig.processor.keyboardState.isNoteOn (2, 50));
    rig.render (512, { noteOff (0, 50, 2) });
    EXPECT_FALSE (rig.processor.keyboardState.isNoteOn (2, 50));
}
