/*
 * Exercises VoiceEngine voice allocation: choke groups, stealing when the pad voices are all busy,
 * and refusal of pads or regions with nothing to play. It also covers the preview voice, fading
 * out every voice, and the positions and levels the engine publishes. Each test builds a snapshot
 * from a SnapshotSpec, renders a Rig with timed note events, then inspects the output buffer and
 * the engine's voices array. The preview voice lives at previewVoiceIndex (slot 16 here); it is
 * requested with startPreview or stopPreview and only acts once servePreviewRequest runs.
 */
#include "VoiceRig.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace voicetest;
using lorvex::PadPlayMode;

namespace
{
    // Pad 0 hard left, pad 1 hard right, so each channel shows one voice.
    SnapshotSpec twoPads (int chokeA, int chokeB)
    {
        SnapshotSpec spec;
        spec.region = share (makeDc (2, 48000));
        spec.chops = equalChops (48000, 2);
        spec.chops[0].end = 48000;   // long enough for both to overlap
        spec.chops[1].start = 0;
        spec.pads[0].pan = -1.0f;
        spec.pads[1].pan = 1.0f;
        spec.pads[0].choke = chokeA;
        spec.pads[1].choke = chokeB;
        // End mode, with chop 1 starting at 0, lets both pads play over the same span, so a voice
        // only stops early if it is choked.
        spec.pads[0].mode = spec.pads[1].mode = PadPlayMode::end;
        return spec;
    }

    // Counts every active voice, including the preview and voices still fading.
    int activeCount (const lorvex::VoiceEngine& e)
    {
        int n = 0;
        for (const auto& v : e.voices)
            n += v.active ? 1 : 0;
        return n;
    }
}

TEST (VoiceChoke, SameGroupFadesTheEarlierVoiceIn4ms)
{
    Rig rig (build (twoPads (1, 1)));
    const auto& out = rig.run (3000, { rig.noteOn (0, 0), rig.noteOn (1000, 1) });
    // 4 ms at 48 kHz = 192 samples, linear.
    EXPECT_NEAR (lastSounding (out, 0), 1000 + 191, 1);
    const float before = out.getSample (0, 999);
    // Halfway through the 192-sample linear fade (96 samples in), the left channel is at half its
    // level just before the choke.
    EXPECT_NEAR (out.getSample (0, 1000 + 96) / before, 0.5f, 0.01f);
    // With DC input of 1 and a hard-right pan, the new voice reads sqrt(2) on the right, so the
    // value must stay above 1.
    EXPECT_GT (out.getSample (1, 2999), 1.0f) << "the new voice plays on";
    // Only the new voice remains, so the choked voice was deactivated once its fade ended.
    EXPECT_EQ (activeCount (rig.engine), 1);
}

TEST (VoiceChoke, GroupZeroAndOtherGroupsOverlap)
{
    // The pairs cover two group-0 pads, two different nonzero groups, and group 0 against a
    // nonzero group in either order; none of them chokes.
    for (auto [a, b] : { std::pair { 0, 0 }, std::pair { 1, 2 }, std::pair { 0, 1 }, std::pair { 3, 0 } })
    {
        SCOPED_TRACE (testing::Message() << a << " vs " << b);
        Rig rig (build (twoPads (a, b)));
        const auto& out = rig.run (3000, { rig.noteOn (0, 0), rig.noteOn (1000, 1) });
        EXPECT_EQ (lastSounding (out, 0), 2999);
        EXPECT_EQ (activeCount (rig.engine), 2);
    }
}

TEST (VoiceChoke, RetriggerInDefaultGroupFadesThePreviousVoiceOnAnotherVoice)
{
    auto spec = twoPads (1, 1);
    Rig rig (build (spec));
    // Pad 0 is struck again at 1000; the new note takes voice 1 while voice 0 fades out.
    const auto& out = rig.run (3000, { rig.noteOn (0, 0), rig.noteOn (1000, 0) });
    EXPECT_TRUE (rig.engine.voices[1].active);
    EXPECT_FALSE (rig.engine.voices[0].active);
    // One voice's level once the fade is over, two voices' during it.
    EXPECT_NEAR (out.getSample (0, 2000), std::sqrt (2.0f), 1.0e-5f);
    // Sample 1060 lies inside the 192-sample fade, so the old voice still adds to the new one.
    EXPECT_GT (out.getSample (0, 1060), std::sqrt (2.0f));
}

TEST (VoiceChoke, PreviewVoiceIsNeverChoked)
{
    auto spec = twoPads (1, 1);
    Rig rig (build (spec));
    // The preview runs before either note; pad stays -1 and fadeStep stays 0, so neither note
    // replaced or choked it.
    rig.engine.startPreview (0, 40000);
    rig.engine.servePreviewRequest (rig.snapshot.get(), rig.settings);
    rig.run (2000, { rig.noteOn (500, 0), rig.noteOn (1000, 1) });
    const auto& preview = rig.engine.voices[lorvex::VoiceEngine::previewVoiceIndex];
    EXPECT_TRUE (preview.active);
    EXPECT_EQ (preview.fadeStep, 0.0f);
    EXPECT_EQ (preview.pad, -1);
}

// There are 20 looping chops in group 0, so no voice ends or chokes by itself, and 17 notes 10
// samples apart overflow the 16 pad voices.
TEST (VoiceSteal, SeventeenthNoteStealsTheOldestPadVoice)
{
    SnapshotSpec spec;
    spec.region = share (makeRampAndDc (48000));
    spec.chops = equalChops (48000, 20);
    for (auto& p : spec.pads)
    {
        p.choke = 0;
        p.mode = PadPlayMode::loop;
    }
    Rig rig (build (spec));
    rig.engine.startPreview (0, 48000);
    rig.engine.servePreviewRequest (rig.snapshot.get(), rig.settings);

    std::vector<Rig::Event> events;
    for (int pad = 0; pad < 17; ++pad)
        events.push_back (rig.noteOn (pad * 10, pad));
    rig.run (400, events);

    EXPECT_EQ (rig.engine.voices[0].pad, 16) << "the first-started voice was restarted in place";
    // Rig's noteOn gives pad n note 36 + n, so the restarted voice carries pad 16's note.
    EXPECT_EQ (rig.engine.voices[0].note, 36 + 16);
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ (rig.engine.voices[(size_t) i].pad, i);
    // Voice 16 is the preview slot, not available to pad notes.
    EXPECT_EQ (rig.engine.voices[16].pad, -1) << "the preview voice is never stolen";
    // 16 pad voices plus the preview.
    EXPECT_EQ (activeCount (rig.engine), 17);

    // The 18th steals the next oldest (pad 1's voice).
    rig.engine.noteOn (17, 36 + 17, 1.0f, *rig.snapshot, rig.settings);
    EXPECT_EQ (rig.engine.voices[1].pad, 17);
}

TEST (VoiceSteal, AFadingVoiceCountsAsActiveAndIsStolenByAge)
{
    SnapshotSpec spec;
    spec.region = share (makeDc (2, 48000));
    spec.chops = equalChops (48000, 20);
    for (auto& p : spec.pads)
        p.mode = PadPlayMode::loop;
    spec.pads[0].choke = 2;
    spec.pads[19].choke = 2;
    for (int i = 1; i < 19; ++i)
        spec.pads[(size_t) i].choke = 0;
    Rig rig (build (spec));
    // noteOn is called directly with no render in between, filling slots 0 to 15 in pad order, so
    // slot 0 is the oldest.
    for (int pad = 0; pad < 16; ++pad)
        rig.engine.noteOn (pad, 36 + pad, 1.0f, *rig.snapshot, rig.settings);
    // Pad 19 chokes pad 0's voice and, all 16 being busy, takes that oldest (fading) voice.
    rig.engine.noteOn (19, 36 + 19, 1.0f, *rig.snapshot, rig.settings);
    EXPECT_EQ (rig.engine.voices[0].pad, 19);
    // The stealing voice starts with fadeStep 0, so it does not inherit the choke fade of the
    // voice it replaced.
    EXPECT_EQ (rig.engine.voices[0].fadeStep, 0.0f);
}

TEST (VoiceAllocation, APadWithoutASliceDoesNothing)
{
    auto spec = twoPads (1, 1);
    Rig rig (build (spec));
    rig.run (100, { rig.noteOn (0, 0) });
    // Pad 2 and pad 31 have no chop, and 32 and -1 are outside the pad range; each call must
    // return without starting a voice or disturbing pad 0's voice.
    for (int pad : { 2, 31, 32, -1 })
        rig.engine.noteOn (pad, 36, 1.0f, *rig.snapshot, rig.settings);
    EXPECT_EQ (activeCount (rig.engine), 1);
    EXPECT_EQ (rig.engine.voices[0].fadeStep, 0.0f) << "nothing was choked";
}

TEST (VoiceAllocation, EmptyRegionStartsNoVoice)
{
    SnapshotSpec spec;
    // A one-sample region with one chop starts no voice, and the slot keeps a null buffer.
    spec.region = share (makeDc (2, 1));
    spec.chops = { { 0, 1 } };
    Rig rig (build (spec));
    rig.engine.noteOn (0, 36, 1.0f, *rig.snapshot, rig.settings);
    EXPECT_EQ (activeCount (rig.engine), 0);
    EXPECT_EQ (rig.engine.voices[0].buffer, nullptr);

    spec.region = nullptr;
    Rig noRegion (build (spec));
    noRegion.engine.noteOn (0, 36, 1.0f, *noRegion.snapshot, noRegion.settings);
    EXPECT_EQ (activeCount (noRegion.engine), 0);
}

TEST (VoicePreview, PlaysOnceFromStartToEndAtPreviewGain)
{
    SnapshotSpec spec;
    spec.region = share (makeRampAndDc (48000));
    Rig rig (build (spec));   // no chops: the preview needs none
    int notePitchCalls = 0;
    // The counter shows whether the preview ever asks for a per-note pitch.
    rig.settings.notePitch = [&notePitchCalls] { ++notePitchCalls; return 1200; };
    rig.engine.startPreview (1000, 3000);
    rig.engine.servePreviewRequest (rig.snapshot.get(), rig.settings);
    // Serving the request resets previewRequest to 0.
    EXPECT_EQ (rig.engine.previewRequest.load(), 0);
    const auto& out = rig.run (4000);

    // positionAt decodes the read position from the ramp channel; the preview reads sample 1000 at
    // output 0 and stops after 3000 - 1000 = 2000 samples.
    EXPECT_NEAR (positionAt (out, 0), 1000.0, 0.01);
    EXPECT_NEAR (positionAt (out, 1999), 2999.0, 0.01);
    EXPECT_EQ (soundingLength (out), 2000);
    // 0.3 + 0.7 * 0.85 is the velocity law from the level tests applied at 0.85; the preview plays
    // at that gain.
    EXPECT_NEAR (out.getSample (1, 500), 0.3f + 0.7f * 0.85f, 1.0e-5f);
    // 2 ms attack.
    EXPECT_LT (out.getSample (1, 94), 0.3f + 0.7f * 0.85f);
    EXPECT_NEAR (out.getSample (1, 96), 0.3f + 0.7f * 0.85f, 1.0e-5f);
    EXPECT_EQ (notePitchCalls, 0) << "the preview draws no per-note pitch";
}

TEST (VoicePreview, FollowsTheBlockPitchAndStopReleasesIn25ms)
{
    SnapshotSpec spec;
    spec.region = share (makeRampAndDc (96000));
    Rig rig (build (spec));
    // A 1200-cent block pitch gives speed 2.
    rig.settings.pitchKey = 1200;
    rig.engine.startPreview (0, 96000);
    rig.engine.servePreviewRequest (rig.snapshot.get(), rig.settings);
    const auto& out = rig.run (6000, { { 1000, [&] {
                                             rig.engine.stopPreview();
                                             rig.engine.servePreviewRequest (rig.snapshot.get(), rig.settings);
                                         } } });
    // At speed 2, 100 output samples advance 200 region samples.
    EXPECT_NEAR (positionAt (out, 600) - positionAt (out, 500), 200.0, 0.01);
    // 25 ms is 1200 samples, so the stop at 1000 leaves the last sound near sample 2199.
    EXPECT_NEAR (lastSounding (out) + 1, 1000 + 1200, 1);
}

TEST (VoicePreview, RequestWithoutSnapshotIsDroppedAndLastRequestWins)
{
    SnapshotSpec spec;
    spec.region = share (makeDc (2, 4800));
    Rig rig (build (spec));
    rig.engine.startPreview (0, 4800);
    // With no snapshot the request is still cleared, but no voice starts.
    rig.engine.servePreviewRequest (nullptr, rig.settings);
    EXPECT_EQ (rig.engine.previewRequest.load(), 0);
    EXPECT_FALSE (rig.engine.voices[16].active);

    rig.engine.startPreview (0, 4800);
    // The stop overwrites the pending start before it is served, so nothing plays.
    rig.engine.stopPreview();
    rig.engine.servePreviewRequest (rig.snapshot.get(), rig.settings);
    EXPECT_FALSE (rig.engine.voices[16].active);
}

TEST (VoiceFade, FadeOutAllSilencesEveryVoiceIn4ms)
{
    // Group 0 keeps both pads from choking each other, so the fade-out meets three voices,
    // including the preview.
    auto spec = twoPads (0, 0);
    Rig rig (build (spec));
    rig.engine.startPreview (0, 40000);
    rig.engine.servePreviewRequest (rig.snapshot.get(), rig.settings);
    const auto& out = rig.run (3000, { rig.noteOn (0, 0), rig.noteOn (0, 1),
                                        { 1000, [&] { rig.engine.fadeOutAll (rate); } } });
    EXPECT_NEAR (lastSounding (out, 0), 1000 + 191, 1);
    EXPECT_NEAR (lastSounding (out, 1), 1000 + 191, 1);
    EXPECT_EQ (activeCount (rig.engine), 0);
    // After the fade every slot has dropped its buffer, including the preview slot.
    for (const auto& v : rig.engine.voices)
        EXPECT_EQ (v.buffer, nullptr);
}

TEST (VoiceEngineState, PublishesPositionsAndPadLevels)
{
    SnapshotSpec spec;
    spec.region = share (makeRampAndDc (48000));
    // 8 chops of 6000 samples put pads 3 and 5 at 18000 and 30000.
    spec.chops = equalChops (48000, 8);
    for (auto& p : spec.pads)
        p.choke = 0;
    Rig rig (build (spec));
    rig.run (100, { rig.noteOn (0, 3), rig.noteOn (0, 5) });
    rig.engine.publishState();
    // After 100 samples at speed 1, the voice's position is the slice start plus 100.
    EXPECT_NEAR (rig.engine.voicePositions[0].load(), 3 * 6000 + 100, 1.0e-9);
    EXPECT_NEAR (rig.engine.voicePositions[1].load(), 5 * 6000 + 100, 1.0e-9);
    // -1 marks an idle voice slot.
    EXPECT_EQ (rig.engine.voicePositions[2].load(), -1.0);
    for (int p = 0; p < 32; ++p)
        EXPECT_EQ (rig.engine.padLevels[(size_t) p].load(), (p == 3 || p == 5) ? 1.0f : 0.0f);

    // reset() clears the voices, so the next publish reports -1 positions and zero levels.
    rig.engine.reset();
    rig.engine.publishState();
    EXPECT_EQ (rig.engine.voicePositions[0].load(), -1.0);
    EXPECT_EQ (rig.engine.padLevels[3].load(), 0.0f);
}
