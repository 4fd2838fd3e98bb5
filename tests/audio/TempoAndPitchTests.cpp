/*
 * Checks playback speed by measuring the pitch of a looping 500 Hz tone across modes, sync, host
 * tempo, pitch and fine settings, and checks which host tempos the processor keeps. Each case
 * builds a fresh Rig and sets its parameters before loading. loadTone then switches pad 0 to loop
 * mode and waits for the snapshot to show it, and playedFrequency renders one note and counts zero
 * crossings.
 */
#include "AudioRig.h"

using namespace audiotest;

namespace
{
    constexpr double toneHz = 500.0;

    // A 500 Hz tone at 120 BPM over two seconds; pad 0 loops its first slice, so the pitch
    // of the output is the playback speed times 500 Hz.
    void loadTone (Rig& rig, double sourceRate = rate)
    {
        // Two seconds in four slices gives half-second slices, for example 24000 samples each at
        // 48 kHz.
        rig.load (testsupport::makeSine (2, (int) (sourceRate * 2.0), sourceRate, toneHz), sourceRate, 120.0, 4);
        auto pad = rig.processor.session.pads[0];
        pad.mode = lorvex::PadPlayMode::loop;
        rig.processor.session.setPadSettings (0, pad);
        // setPadSettings reaches the snapshot only through a rebuild, so the test waits for the
        // loop mode to appear.
        testsupport::pumpUntil ([&] { return rig.snapshot()->pads[0].mode == lorvex::PadPlayMode::loop; });
    }

    double playedFrequency (Rig& rig)
    {
        const auto out = rig.render (24000, { noteOn (0, 36) });
        // Half a second is rendered, and measurement runs from sample 2400 to 19200, skipping the
        // first 50 ms after the note-on.
        return testsupport::zeroCrossingFrequency (out, rate, 2400, 19200);
    }

    struct SpeedRow
    {
        const char* mode;
        bool sync;
        std::optional<double> hostBpm;
        int pitch;
        // The expected playback speed as a factor of 500 Hz.
        double speed;
    };
}

TEST (AudioBlockTempo, VinylFollowsTheHostTempoAndThePitchAndWarpThePitch)
{
    const SpeedRow rows[] = {
        { "Vinyl", true,  240.0,        0,  2.0 },    // host at twice the sample's tempo
        { "Vinyl", true,  60.0,         0,  0.5 },
        { "Vinyl", false, 240.0,        0,  1.0 },    // sync off: the session's tempo rules
        { "Vinyl", true,  std::nullopt, 0,  1.0 },    // a host without a tempo
        { "Vinyl", true,  std::nullopt, 12, 2.0 },    // +12 semitones doubles the speed
        { "Vinyl", true,  240.0,        -12, 1.0 },
        { "Vinyl", false, std::nullopt, 7,  std::pow (2.0, 7.0 / 12.0) },
        // Warp plays its renders: the host tempo changes the length, not the pitch.
        { "Warp",  true,  240.0,        0,  1.0 },
        { "Warp",  false, std::nullopt, 12, 2.0 },
    };

    for (const auto& row : rows)
    {
        Rig rig;
        // std::nullopt makes the play head report no tempo.
        rig.playHead.bpm = row.hostBpm;
        rig.setParameter ("mode", std::string (row.mode) == "Vinyl" ? 1.0f : 0.0f);
        rig.setParameter ("sync", row.sync ? 1.0f : 0.0f);
        rig.setParameter ("pitch", (float) row.pitch);
        loadTone (rig);
        EXPECT_EQ (rig.snapshot()->vinyl, std::string (row.mode) == "Vinyl");
        // The tolerance is 1 % of the expected frequency.
        EXPECT_NEAR (playedFrequency (rig), toneHz * row.speed, toneHz * row.speed * 0.01)
            << row.mode << " sync " << row.sync << " pitch " << row.pitch;
    }
}

TEST (AudioBlockTempo, TheSourceRateIsPlayedAtTheOutputRate)
{
    Rig rig;
    rig.setParameter ("mode", 1.0f);
    loadTone (rig, 44100.0);
    // A 44.1 kHz source played at 48 kHz must still sound at 500 Hz.
    EXPECT_NEAR (playedFrequency (rig), toneHz, toneHz * 0.01);
}

TEST (AudioBlockTempo, FineTuneMovesThePitchInCents)
{
    Rig rig;
    rig.setParameter ("mode", 1.0f);
    rig.setParameter ("fine", -100.0f);
    loadTone (rig);
    // −100 cents is one semitone down: 500 · 2^(−1/12) ≈ 471.9 Hz, within 3 Hz.
    EXPECT_NEAR (playedFrequency (rig), toneHz * std::pow (2.0, -1.0 / 12.0), 3.0);
}

TEST (AudioBlockTempo, OnlyAFiniteHostTempoWithin1To999IsTaken)
{
    struct Row { double reported; double kept; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Row rows[] = {
        { 1.0, 1.0 }, { 999.0, 999.0 }, { 174.5, 174.5 },
        { 0.0, 120.0 }, { 0.999, 120.0 }, { 999.01, 120.0 }, { -120.0, 120.0 },
        { nan, 120.0 }, { inf, 120.0 }, { -inf, 120.0 }, { 1.0e12, 120.0 },
    };

    for (const auto& row : rows)
    {
        Rig rig;
        juce::AudioBuffer<float> block (2, 512);
        rig.playHead.bpm = 120.0;
        // This first block sets the kept tempo to 120, so a rejected report shows up as 120
        // remaining.
        rig.processBlock (block);
        rig.playHead.bpm = row.reported;
        rig.processBlock (block);
        EXPECT_EQ (rig.processor.hostBpm.load(), row.kept) << row.reported;
    }

    Rig silent;
    juce::AudioBuffer<float> block (2, 512);
    silent.processBlock (block);
    // A play head whose tempo was never set leaves hostBpm at 0.
    EXPECT_EQ (silent.processor.hostBpm.load(), 0.0);
}

TEST (AudioBlockTempo, AnAbsurdHostTempoNeverReachesTheVoices)
{
    Rig rig;
    rig.setParameter ("mode", 1.0f);
    rig.playHead.bpm = 240.0;
    loadTone (rig);
    // The valid 240 BPM is taken first; the absurd value that follows must leave the speed at 2×,
    // which is 1000 Hz.
    rig.render (512);
    rig.playHead.bpm = 1.0e9;
    EXPECT_NEAR (playedFrequency (rig), 2.0 * toneHz, 10.0);
}
