/*
 * Tests for RenderBookkeeping, which tracks stretched renders keyed by pitch. They check the set
 * of keys the pads want and the clamped warp ratio. They check that a change of region revision or
 * ratio empties the map and starts a new generation. They check that take accepts, drops or fails
 * results depending on their generation and buffer, and that prune keeps wanted keys while
 * bounding the unwanted ones. The helpers below build results stamped with the book's current
 * generation.
 */
#include "engine/RenderBookkeeping.h"
#include <gtest/gtest.h>

using lorvex::RenderBookkeeping;

namespace
{
    // The contents are irrelevant; the tests only compare the buffer's identity and whether it is
    // present.
    lorvex::SharedAudioBuffer bufferOf (int samples)
    {
        auto b = std::make_shared<juce::AudioBuffer<float>> (1, samples);
        b->clear();
        return b;
    }

    lorvex::RenderResult resultFor (const RenderBookkeeping& book, juce::int32 key, lorvex::SharedAudioBuffer buffer)
    {
        // The result is stamped with the book's current generation, so take treats it as current;
        // the first field is left null.
        return { nullptr, book.getGeneration(), key, std::move (buffer), {} };
    }
}

TEST (WarpBookkeeping, WantedKeysAreTheBaseAndEachPlayingPadsPitch)
{
    std::array<lorvex::PadSettings, lorvex::maxPads> pads {};
    pads[0].pitch = 1;
    pads[1].pitch = 2;
    pads[2].pitch = 3;
    pads[5].pitch = 7;      // beyond the chops: plays nothing, wants nothing

    // Each key is the base plus 100 per semitone of every pad below the chop count. Pads 0 to 3
    // give 100, 200 and 300, and pad 3's zero pitch repeats the base, which the set merges. Base
    // -50 with one chop gives -50 and 50, and zero chops leave only the base.
    EXPECT_EQ (RenderBookkeeping::wantedKeys (0, 4, pads), (std::set<juce::int32> { 0, 100, 200, 300 }));
    EXPECT_EQ (RenderBookkeeping::wantedKeys (-50, 1, pads), (std::set<juce::int32> { -50, 50 }));
    EXPECT_EQ (RenderBookkeeping::wantedKeys (0, 0, pads), (std::set<juce::int32> { 0 }));

    pads[3].pitch = 99;     // limited as playback limits it
    pads[3].fine = -300;
    // Pitch 99 with fine -300 passes through the same limits playback applies, and the expected
    // set shows they give 2300 here.
    EXPECT_EQ (RenderBookkeeping::wantedKeys (0, 4, pads), (std::set<juce::int32> { 0, 100, 200, 300, 2300 }));
}

TEST (WarpBookkeeping, RatioIsSessionTempoOverALimitedEffectiveTempo)
{
    struct Row { double session, effective, ratio; };
    // The ratio is session over effective tempo, with effective clamped to [1, 999] BPM; NaN or
    // infinite tempos give 1.0. For example, 120 over 240 gives 0.5, and 90 over a clamped 999
    // gives 90/999.
    const Row rows[] = {
        { 120.0, 120.0, 1.0 },
        { 120.0, 240.0, 0.5 },
        { 90.0, 0.0, 90.0 },            // at least 1 BPM
        { 90.0, 5000.0, 90.0 / 999.0 }, // at most 999 BPM
        { 90.0, std::numeric_limits<double>::quiet_NaN(), 1.0 },
        { 90.0, std::numeric_limits<double>::infinity(), 1.0 },
    };
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ (RenderBookkeeping::warpRatio (r.session, r.effective), r.ratio) << r.effective;
}

TEST (WarpBookkeeping, NewRegionOrRatioDiscardsTheMapAndStartsAGeneration)
{
    RenderBookkeeping book;
    // The first keepFor reports a change and starts a generation, and the atomic shared with
    // workers mirrors it.
    EXPECT_TRUE (book.keepFor (3, 1.0));
    const auto first = book.getGeneration();
    EXPECT_EQ (book.generationForWorkers()->load(), first);

    book.markPending (0);
    EXPECT_EQ (book.take (resultFor (book, 0, bufferOf (10))), RenderBookkeeping::Outcome::accepted);
    book.markPending (100);

    // A drift of 0.9e-6 keeps the map while 2e-6 discards it, so the tolerance lies between the
    // two.
    EXPECT_FALSE (book.keepFor (3, 1.0 + 0.9e-6));   // within the tolerance: same map
    EXPECT_EQ (book.getRenders().size(), 1u);
    EXPECT_EQ (book.getPendingKeys().size(), 1u);
    EXPECT_EQ (book.getGeneration(), first);

    EXPECT_TRUE (book.keepFor (3, 1.0 + 2e-6));
    EXPECT_TRUE (book.getRenders().empty());
    EXPECT_TRUE (book.getPendingKeys().empty());
    EXPECT_EQ (book.getGeneration(), first + 1);
    EXPECT_EQ (book.generationForWorkers()->load(), first + 1);

    // A new revision alone also starts a generation, even at an unchanged ratio.
    EXPECT_TRUE (book.keepFor (4, 1.0 + 2e-6));
    EXPECT_EQ (book.getGeneration(), first + 2);
    EXPECT_EQ (book.getRevision(), 4);
}

TEST (WarpBookkeeping, ResultsOfTheCurrentGenerationEnterTheMapOthersAreDropped)
{
    RenderBookkeeping book;
    book.keepFor (1, 1.0);
    book.markPending (100);
    book.markPending (200);
    const auto stale = book.getGeneration() - 1;

    // A stale result is dropped and leaves its key pending.
    EXPECT_EQ (book.take ({ nullptr, stale, 100, bufferOf (8), {} }), RenderBookkeeping::Outcome::dropped);
    EXPECT_EQ (book.getPendingKeys().count (100), 1u);

    // A failed key leaves the pending set and stays out of the map, so it can be asked again.
    EXPECT_EQ (book.take (resultFor (book, 200, nullptr)), RenderBookkeeping::Outcome::failed);
    EXPECT_EQ (book.getPendingKeys().count (200), 0u);
    EXPECT_TRUE (book.needsRender (200));

    const auto buffer = bufferOf (8);
    // The accepted buffer is stored as the same shared pointer and its key leaves the pending set.
    EXPECT_EQ (book.take (resultFor (book, 100, buffer)), RenderBookkeeping::Outcome::accepted);
    EXPECT_EQ (book.getRenders().at (100), buffer);
    EXPECT_FALSE (book.needsRender (100));
    EXPECT_TRUE (book.getPendingKeys().empty());
}

TEST (WarpBookkeeping, PruningKeepsWantedRendersAndAtMostEightOthers)
{
    RenderBookkeeping book;
    book.keepFor (1, 1.0);

    // The global pitch moves through ten values; each time the pads' keys follow it.
    std::set<juce::int32> wanted;
    // Keys run 0 to 900 and 700 to 1600, and they overlap: 700 is step 0's upper key and step 7's
    // base. needsRender therefore skips keys still held.
    for (int step = 0; step < 10; ++step)
    {
        const juce::int32 base = step * 100;
        wanted = { base, base + 700 };
        // Pruning comes before the new wanted keys are rendered, so the checks below see up to
        // pruneAbove leftovers beside the wanted ones.
        book.prune (wanted);
        for (auto key : wanted)
            if (book.needsRender (key))
            {
                book.markPending (key);
                book.take (resultFor (book, key, bufferOf (4)));
            }

        size_t unwanted = 0;
        for (const auto& [key, buffer] : book.getRenders())
            unwanted += wanted.count (key) == 0 ? 1u : 0u;
        EXPECT_LE (book.getRenders().size(), RenderBookkeeping::pruneAbove + wanted.size()) << step;
        EXPECT_LE (unwanted, RenderBookkeeping::pruneAbove) << step;
        for (auto key : wanted)
            EXPECT_EQ (book.getRenders().count (key), 1u) << step << " " << key;
    }

    // More wanted keys than eight: every one of them stays, every unwanted one goes.
    std::set<juce::int32> many;
    for (int k = 0; k < 12; ++k)
        many.insert (5000 + k);
    for (auto key : many)
    {
        book.markPending (key);
        book.take (resultFor (book, key, bufferOf (4)));
    }
    book.prune (many);
    // An exact count of twelve means none of the earlier keys survive once the wanted keys alone
    // exceed pruneAbove.
    EXPECT_EQ (book.getRenders().size(), many.size());
}

TEST (WarpBookkeeping, DiscardingStartsAGenerationThatOlderResultsCannotEnter)
{
    RenderBookkeeping book;
    book.keepFor (1, 1.0);
    book.markPending (0);
    const auto before = book.getGeneration();
    // This result is stamped with the generation from before the discard.
    const lorvex::RenderResult late { nullptr, before, 0, bufferOf (4), {} };

    // Discard empties the pending set and moves the generation on by one, so the late result no
    // longer matches and the map stays empty.
    book.discard();
    EXPECT_TRUE (book.getPendingKeys().empty());
    EXPECT_EQ (book.take (late), RenderBookkeeping::Outcome::dropped);
    EXPECT_TRUE (book.getRenders().empty());
    EXPECT_EQ (book.generationForWorkers()->load(), before + 1);
}
