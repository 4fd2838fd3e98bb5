/*
 * Tests buildPlaybackSnapshot, which builds a PlaybackSnapshot either from SnapshotInputs or
 * directly from a SampleSession. The region and render buffers are shared by pointer. Renders
 * become variants sorted by key unless vinyl is set, and at most 32 chops are kept. Pad values are
 * clamped to editor ranges and non-finite ones are replaced by defaults, while the session's own
 * values stay unchanged. Built from a session, chops come from the markers inside the loop,
 * measured from the loop start.
 */
#include "VoiceRig.h"
#include "session/SampleSession.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>

using namespace voicetest;
using lorvex::PadPlayMode;
using lorvex::PadSettings;

TEST (PlaybackSnapshot, DefaultSnapshotHoldsTheDocumentedDefaults)
{
    // In a default-constructed snapshot, every chop and every pad must equal its own default.
    const lorvex::PlaybackSnapshot s;
    EXPECT_EQ (s.region, nullptr);
    EXPECT_TRUE (s.variants.empty());
    EXPECT_EQ (s.renderRatio, 1.0);
    EXPECT_FALSE (s.vinyl);
    EXPECT_EQ (s.sampleRate, 44100.0);
    EXPECT_EQ (s.bpm, 90.0);
    EXPECT_EQ (s.regionLength, 0);
    EXPECT_EQ (s.chopCount, 0);
    for (const auto& c : s.chops)
        EXPECT_EQ (c, lorvex::Chop {});
    for (const auto& p : s.pads)
        EXPECT_EQ (p, PadSettings {});
}

TEST (PlaybackSnapshot, CopiesSessionDataAndSharesBuffersWithoutCopyingAudio)
{
    auto region = share (makeDc (2, 1000));
    // The three renders have keys 300, -200 and 0, and the snapshot must list them as -200, 0,
    // 300.
    lorvex::RenderMap renders { { 300, share (makeDc (2, 1500)) },
                                { -200, share (makeDc (2, 1500)) },
                                { 0, share (makeDc (2, 1500)) } };
    std::vector<lorvex::Chop> chops = equalChops (1000, 4);
    std::array<PadSettings, 32> pads {};
    pads[2].pitch = 7;
    pads[2].reverse = true;
    pads[2].mode = PadPlayMode::loop;

    lorvex::SnapshotInputs in;
    in.region = region;
    in.renders = &renders;
    in.renderRatio = 1.5;
    in.sampleRate = 44100.0;
    in.bpm = 128.0;
    in.loopStart = 5000;
    in.loopEnd = 6000;
    in.chops = chops;
    in.pads = pads;
    const auto s = lorvex::buildPlaybackSnapshot (in);

    // It is the same buffer object, so no audio was copied.
    EXPECT_EQ (s->region.get(), region.get());
    ASSERT_EQ (s->variants.size(), 3u);
    EXPECT_EQ (s->variants[0].key, -200);
    EXPECT_EQ (s->variants[1].key, 0);
    EXPECT_EQ (s->variants[2].key, 300);
    EXPECT_EQ (s->variants[2].buffer.get(), renders.at (300).get());
    EXPECT_EQ (s->renderRatio, 1.5);
    EXPECT_FALSE (s->vinyl);
    EXPECT_EQ (s->sampleRate, 44100.0);
    EXPECT_EQ (s->bpm, 128.0);
    EXPECT_EQ (s->regionLength, 1000);
    EXPECT_EQ (s->chopCount, 4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (s->chops[i], chops[i]);
    EXPECT_EQ (s->pads[2], pads[2]);
}

TEST (PlaybackSnapshot, VinylCarriesNoVariantsAndMissingRatioMeansOne)
{
    lorvex::RenderMap renders { { 0, share (makeDc (1, 100)) } };
    lorvex::SnapshotInputs in;
    in.renders = &renders;
    in.vinyl = true;
    // A ratio of 0 is read as 1.
    in.renderRatio = 0.0;
    const auto vinyl = lorvex::buildPlaybackSnapshot (in);
    EXPECT_TRUE (vinyl->vinyl);
    EXPECT_TRUE (vinyl->variants.empty());
    EXPECT_EQ (vinyl->renderRatio, 1.0);

    in.vinyl = false;
    // Without vinyl, the single render becomes one variant.
    EXPECT_EQ (lorvex::buildPlaybackSnapshot (in)->variants.size(), 1u);
}

TEST (PlaybackSnapshot, KeepsAtMost32Chops)
{
    // 40 chops are offered and only the first 32 fit.
    const auto chops = equalChops (4000, 40);
    lorvex::SnapshotInputs in;
    in.chops = chops;
    const auto s = lorvex::buildPlaybackSnapshot (in);
    EXPECT_EQ (s->chopCount, 32);
    EXPECT_EQ (s->chops[31], chops[31]);
}

TEST (PlaybackSnapshot, PadValuesAreClampedToTheEditorRangesAndNonFiniteBecomeDefaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::function<void (PadSettings&)> set;
        std::function<void (const PadSettings&)> check;
    };
    // The default pad is the expected value for the non-finite cases.
    const PadSettings d;
    // The limits shown by the cases are: pitch -24..24, fine up to 100, gain up to 12 with very
    // low values kept, pan -1..1, attack 0..500, release 3..3000, tone up to 1 and choke 0..4. An
    // unknown mode becomes gate.
    const std::vector<Case> cases {
        { "pitch high", [] (auto& p) { p.pitch = 1000; }, [] (auto& p) { EXPECT_EQ (p.pitch, 24); } },
        { "pitch low", [] (auto& p) { p.pitch = std::numeric_limits<int>::min(); }, [] (auto& p) { EXPECT_EQ (p.pitch, -24); } },
        { "fine", [] (auto& p) { p.fine = 5000; }, [] (auto& p) { EXPECT_EQ (p.fine, 100); } },
        { "gain high", [] (auto& p) { p.gain = 40.0f; }, [] (auto& p) { EXPECT_EQ (p.gain, 12.0f); } },
        { "gain silent stays", [] (auto& p) { p.gain = -500.0f; }, [] (auto& p) { EXPECT_EQ (p.gain, -500.0f); } },
        { "gain nan", [=] (auto& p) { p.gain = nan; }, [=] (auto& p) { EXPECT_EQ (p.gain, d.gain); } },
        { "gain -inf", [=] (auto& p) { p.gain = -inf; }, [=] (auto& p) { EXPECT_EQ (p.gain, d.gain); } },
        { "pan", [] (auto& p) { p.pan = -3.0f; }, [] (auto& p) { EXPECT_EQ (p.pan, -1.0f); } },
        { "pan nan", [=] (auto& p) { p.pan = nan; }, [=] (auto& p) { EXPECT_EQ (p.pan, d.pan); } },
        { "attack", [] (auto& p) { p.attack = 1.0e9f; }, [] (auto& p) { EXPECT_EQ (p.attack, 500.0f); } },
        { "attack negative", [] (auto& p) { p.attack = -5.0f; }, [] (auto& p) { EXPECT_EQ (p.attack, 0.0f); } },
        { "attack inf", [=] (auto& p) { p.attack = inf; }, [=] (auto& p) { EXPECT_EQ (p.attack, d.attack); } },
        { "release low", [] (auto& p) { p.release = 0.0f; }, [] (auto& p) { EXPECT_EQ (p.release, 3.0f); } },
        { "release high", [] (auto& p) { p.release = 1.0e6f; }, [] (auto& p) { EXPECT_EQ (p.release, 3000.0f); } },
        { "release nan", [=] (auto& p) { p.release = nan; }, [=] (auto& p) { EXPECT_EQ (p.release, d.release); } },
        { "tone", [] (auto& p) { p.tone = 7.0f; }, [] (auto& p) { EXPECT_EQ (p.tone, 1.0f); } },
        { "tone nan", [=] (auto& p) { p.tone = nan; }, [=] (auto& p) { EXPECT_EQ (p.tone, d.tone); } },
        { "choke", [] (auto& p) { p.choke = 9; }, [] (auto& p) { EXPECT_EQ (p.choke, 4); } },
        { "choke negative", [] (auto& p) { p.choke = -1; }, [] (auto& p) { EXPECT_EQ (p.choke, 0); } },
        { "mode", [] (auto& p) { p.mode = static_cast<PadPlayMode> (99); }, [] (auto& p) { EXPECT_EQ (p.mode, PadPlayMode::gate); } },
        { "in range kept", [] (auto& p) { p = { -24, 100, -36.0f, 1.0f, 500.0f, 3.0f, -1.0f, true, PadPlayMode::end, 4 }; },
          [] (auto& p) { EXPECT_EQ (p, (PadSettings { -24, 100, -36.0f, 1.0f, 500.0f, 3.0f, -1.0f, true, PadPlayMode::end, 4 })); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Only pad 5 is changed; the other pads keep their defaults.
        std::array<PadSettings, 32> session {};
        c.set (session[5]);
        const auto stored = session[5];
        lorvex::SnapshotInputs in;
        in.pads = session;
        const auto s = lorvex::buildPlaybackSnapshot (in);
        c.check (s->pads[5]);
        // memcmp is used rather than == because a stored NaN never compares equal to itself.
        EXPECT_EQ (std::memcmp (&session[5], &stored, sizeof stored), 0) << "the session keeps its own values";
    }
}

TEST (PlaybackSnapshot, BuiltFromASessionCarriesItsSlicesAndPads)
{
    lorvex::SampleSession session;
    session.buffer = share (makeNoise (2, 48000));
    session.sampleRate = 48000.0;
    session.bpm = 120.0;
    session.loopStart = 6000;
    session.loopEnd = 42000;
    // Only markers whose flag is true divide the loop, so the one at 9000 adds nothing. Measured
    // from the loop start, 12000 and 30000 give boundaries at 6000 and 24000, and the marker at
    // 6000 falls on the start itself.
    session.markers = { { 1, 6000, 1.0f, true, lorvex::MarkerOrigin::grid },
                        { 2, 9000, 0.4f, false, lorvex::MarkerOrigin::autoDetected },
                        { 3, 12000, 1.0f, true, lorvex::MarkerOrigin::manual },
                        { 4, 30000, 1.0f, true, lorvex::MarkerOrigin::manual } };
    // 50 is above the gain limit, so the snapshot holds 12 while the session keeps 50.
    session.pads[1].gain = 50.0f;
    session.pads[2].mode = PadPlayMode::end;

    // The region passed in holds exactly the loop, 42000 − 6000 = 36000 samples.
    auto region = share (makeNoise (2, 36000));
    lorvex::RenderMap renders { { 0, share (makeNoise (2, 36000)) } };
    const auto s = lorvex::buildPlaybackSnapshot (session, region, &renders, 1.0, false);

    EXPECT_EQ (s->region, region);
    EXPECT_EQ (s->variants.size(), 1u);
    EXPECT_EQ (s->sampleRate, 48000.0);
    EXPECT_EQ (s->bpm, 120.0);
    EXPECT_EQ (s->regionLength, 36000);
    // The three chops run from the region start to 6000, from 6000 to 24000, and from 24000 to the
    // end at 36000.
    ASSERT_EQ (s->chopCount, 3);
    EXPECT_EQ (s->chops[0], (lorvex::Chop { 0, 6000 }));
    EXPECT_EQ (s->chops[1], (lorvex::Chop { 6000, 24000 }));
    EXPECT_EQ (s->chops[2], (lorvex::Chop { 24000, 36000 }));
    EXPECT_EQ (s->pads[1].gain, 12.0f);
    EXPECT_EQ (session.pads[1].gain, 50.0f);
    EXPECT_EQ (s->pads[2].mode, PadPlayMode::end);

    // The vinyl flag drops the variants here too.
    EXPECT_TRUE (lorvex::buildPlaybackSnapshot (session, region, &renders, 1.0, true)->variants.empty());

    // A region whose stored end lies past the sample never claims more audio than the
    // sample holds.
    session.loopEnd = 48000 + 5000;
    // The end is cut back to the 48000-sample buffer, so the length is 48000 − 6000 rather than
    // 47000.
    EXPECT_EQ (lorvex::buildPlaybackSnapshot (session, region, &renders, 1.0, true)->regionLength, 48000 - 6000);
}
