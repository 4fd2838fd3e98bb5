#include "engine/StoredState.h"
#include "engine/MessageThread.h"
#include "engine/StateBlock.h"
#include "session/StoredValues.h"
#include <cmath>
#include <limits>

namespace lorvex
{
namespace
{
    const juce::Identifier sessionType { "SESSION" }, varyType { "VARY" },
                           versionProperty { StoredState::versionAttribute }, idProperty { "id" }, valueProperty { "value" };

    void addChild (juce::XmlElement& root, const juce::ValueTree& tree)
    {
        if (auto xml = tree.createXml())
            root.addChildElement (xml.release());
    }
}

StoredState::StoredState (juce::AudioProcessorValueTreeState& p, SampleSession& s, juce::AudioFormatManager& f,
                          tq::vary::Model& v, const std::shared_ptr<int>& aliveToken, std::atomic<bool>& d)
    : parameters (p), parametersType (p.state.getType()), session (s), formats (f), varyModel (v),
      alive (aliveToken), dirty (d)
{
    refreshSessionCopy();
    session.addChangeListener (this);
}

StoredState::~StoredState()
{
    session.removeChangeListener (this);
}

void StoredState::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshSessionCopy();
}

void StoredState::refreshSessionCopy()
{
    auto fresh = session.toValueTree();
    {
        const std::lock_guard<std::mutex> guard (lock);
        std::swap (sessionCopy, fresh);
    }
    // `fresh` now holds the old copy, released here outside the lock.
}

//==============================================================================
void StoredState::save (juce::MemoryBlock& destination)
{
    // On the message thread the session cannot change under us; an edit whose broadcast
    // has not been delivered yet is in the copy this way too.
    if (isMessageThread())
        refreshSessionCopy();

    juce::XmlElement root (rootType);
    root.setAttribute (versionProperty, version);

    {
        // A restore running on another thread is either wholly in this save or not at all.
        const std::lock_guard<std::mutex> applying (applyLock);

        juce::ValueTree pending, sessionTree;
        {
            const std::lock_guard<std::mutex> guard (lock);
            pending = pendingRestore;
            sessionTree = sessionCopy;
        }

        // A restore whose session the message thread has not applied yet is saved with the
        // session it will leave.
        const auto storedSession = pending.getChildWithName (sessionType);

        addChild (root, parameters.copyState());
        addChild (root, storedSession.isValid() ? storedSession : sessionTree);
        addChild (root, varyModel.toValueTree());
    }

    stateblock::write (root, destination);
}

void StoredState::restore (const void* data, int size)
{
    auto root = stateblock::read (data, size);
    if (! root.hasType (rootType))
        return;

    const bool here = isMessageThread();
    const auto sequence = applyImmediatePart (root, ! here);

    if (here)
    {
        applySession (root, sequence);
        return;
    }

    juce::MessageManager::callAsync ([this, root, sequence, token = alive]
    {
        if (token.lock() == nullptr)
            return;
        {
            const std::lock_guard<std::mutex> guard (lock);
            if (sequence != newestSequence)
                return;             // a newer restore has been accepted since
        }
        applySession (root, sequence);
    });
}

void StoredState::apply (const juce::ValueTree& root)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! root.hasType (rootType))
        return;

    applySession (root, applyImmediatePart (root, false));
}

// A host reads the parameters back right after a restore (and renders with them), so
// they and the vary ranges change before the restore returns, on whichever thread it
// came: both are safe to set from any thread. The parameter tree takes its own lock.
juce::uint64 StoredState::applyImmediatePart (const juce::ValueTree& root, bool sessionFollowsLater)
{
    const std::lock_guard<std::mutex> applying (applyLock);

    const auto storedParameters = root.getChildWithName (parametersType);
    if (storedParameters.isValid())
    {
        const auto clean = cleanParameters (storedParameters);
        parameters.replaceState (clean);
        settleParameters (clean);
    }

    varyModel.restoreFromState (root);
    dirty.exchange (true);

    const std::lock_guard<std::mutex> guard (lock);
    const auto sequence = ++newestSequence;
    if (sessionFollowsLater)
    {
        pendingRestore = root;
        pendingSequence = sequence;
        sessionPending.store (true);
    }
    return sequence;
}

void StoredState::applySession (const juce::ValueTree& root, juce::uint64 sequence)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // An invalid tree when there is no "SESSION" child: the session then stays as it is.
    session.fromValueTree (root.getChildWithName (sessionType), formats);
    dirty.exchange (true);

    auto fresh = session.toValueTree();
    juce::ValueTree retired;
    {
        const std::lock_guard<std::mutex> guard (lock);
        std::swap (sessionCopy, fresh);
        if (pendingRestore.isValid() && pendingSequence <= sequence)
        {
            std::swap (pendingRestore, retired);
            sessionPending.store (false);
        }
    }
}

// replaceState sets only the parameters whose plain value differs from the one the tree
// held. JUCE's bool parameter keeps the host's normalised value as sent (0.46, say), which
// is the same plain "off" as the stored one: left alone, it would go on reporting 0.46 to
// the host after the restore, and whatever the host sent last instead of the stored value.
// So every parameter that does not report exactly its stored value is set to it.
void StoredState::settleParameters (const juce::ValueTree& clean)
{
    for (auto child : clean)
    {
        auto* parameter = parameters.getParameter (child.getProperty (idProperty).toString());
        if (parameter == nullptr || ! child.hasProperty (valueProperty))
            continue;

        const auto target = parameter->convertTo0to1 ((float) (double) child.getProperty (valueProperty));
        if (parameter->getValue() != target)
            parameter->setValueNotifyingHost (target);
    }
}

juce::ValueTree StoredState::cleanParameters (const juce::ValueTree& stored) const
{
    auto clean = parameters.copyState();
    constexpr auto missing = std::numeric_limits<double>::quiet_NaN();

    for (auto child : clean)
    {
        const auto id = child.getProperty (idProperty).toString();
        auto* parameter = parameters.getParameter (id);
        const auto storedChild = stored.getChildWithProperty (idProperty, id);
        if (parameter == nullptr || ! storedChild.isValid())
            continue;

        const auto value = readStoredNumber (storedChild, valueProperty, missing);
        if (! std::isfinite (value))
            continue;

        const auto& range = parameter->getNormalisableRange();
        // As the parameter will hold it: a float inside its range.
        const auto inRange = (float) juce::jlimit ((double) range.start, (double) range.end, value);
        child.setProperty (valueProperty, (double) inRange, nullptr);
    }
    return clean;
}
}
