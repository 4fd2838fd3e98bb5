// StoredState on its own, with the plug-in's parameter layout, a session and a vary model,
// where the rebuild flag it raises can be watched.

#include "StateFixtures.h"
#include "engine/StoredState.h"
#include "tools/support/FiveParameterProcessor.h"

using namespace lorvex;
using namespace statetest;

namespace
{
    // The fixture has no plug-in around it: StoredState works on a five-parameter processor's
    // parameters, a bare session, a format manager and a vary model attached to that processor.
    // Members are initialised in declaration order, and `state` holds references to the others, so
    // it must stay declared last.
    struct StoredStateParts : ::testing::Test
    {
        StoredStateParts() { vary.attachToProcessor (processor); }

        varytest::FiveParameterProcessor processor;
        tq::vary::Model vary;
        SampleSession session;
        Formats formats;
        // Shared with `state` as the alive token. A test resets it to show that work posted
        // earlier is dropped.
        std::shared_ptr<int> alive = std::make_shared<int> (0);
        std::atomic<bool> dirty { false };
        StoredState state { processor.parameters, session, formats.manager, vary, alive, dirty };
    };
}

TEST_F (StoredStateParts, EveryValidRestoreRaisesTheRebuildFlagAndNothingElseDoes)
{
    juce::MemoryBlock block;
    state.save (block);
    EXPECT_FALSE (dirty.load()) << "a save changes nothing";

    // A block whose root is only PARAMS is not accepted as a state, so it raises nothing.
    const auto foreign = blockOfXml ("<PARAMS/>");
    state.restore (foreign.getData(), (int) foreign.getSize());
    EXPECT_FALSE (dirty.load());

    state.restore (block.getData(), (int) block.getSize());
    // exchange(false) reads the flag and clears it, so the next check sees only a fresh raise.
    EXPECT_TRUE (dirty.exchange (false));

    // From a host thread the parameters change at once, and the session once more later.
    std::thread host ([&] { state.restore (block.getData(), (int) block.getSize()); });
    host.join();
    EXPECT_TRUE (dirty.exchange (false));
    // After a host-thread restore, the session part waits for the message loop. pumpUntil waits
    // for that second raise of the flag.
    EXPECT_TRUE (state.isSessionRestorePending());
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return dirty.load(); }));
    EXPECT_FALSE (state.isSessionRestorePending());
}

TEST_F (StoredStateParts, APostedRestoreDoesNothingOnceTheAliveTokenIsGone)
{
    session.bpm = 140.0;
    juce::MemoryBlock block;
    state.save (block);
    session.bpm = 99.0;

    std::thread host ([&] { state.restore (block.getData(), (int) block.getSize()); });
    host.join();
    // The flag is cleared after the parameter part raised it, so only the posted session part
    // could raise it again.
    dirty = false;
    alive.reset();
    testsupport::pumpMessages (8);
    // The session keeps 99, not the 140 in the saved block.
    EXPECT_DOUBLE_EQ (session.bpm, 99.0);
    EXPECT_FALSE (dirty.load());
}

TEST_F (StoredStateParts, CleanParametersIsCompleteAndKeepsWhatIsMissing)
{
    auto* pitch = processor.parameters.getParameter (paramIds::pitch);
    pitch->setValueNotifyingHost (pitch->convertTo0to1 (-4.0f));

    juce::ValueTree stored ("PARAMS");
    juce::ValueTree fine ("PARAM");
    fine.setProperty ("id", "fine", nullptr);
    // The value lies far below fine's range and comes back clamped to -100. pitch and sync are
    // absent from the stored tree, so they keep their current values, -4 and 1.
    fine.setProperty ("value", "-1e9", nullptr);
    stored.appendChild (fine, nullptr);

    const auto clean = state.cleanParameters (stored);
    ASSERT_EQ (clean.getNumChildren(), 5);
    EXPECT_EQ ((double) clean.getChildWithProperty ("id", "pitch")["value"], -4.0);
    EXPECT_EQ ((double) clean.getChildWithProperty ("id", "fine")["value"], -100.0);
    EXPECT_EQ ((double) clean.getChildWithProperty ("id", "sync")["value"], 1.0);
}
