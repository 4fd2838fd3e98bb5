#pragma once

#include "engine/vary/VaryModel.h"
#include "session/SampleSession.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <memory>
#include <mutex>

namespace lorvex
{
    /** The processor's stored state: the "LORVEX" tree with "PARAMS", "SESSION" and "VARY",
        written to and read from the host's block.

        Hosts save and restore from their own threads, while the session belongs to the
        message thread. So:
        - a save never reads the live session off the message thread: it serialises a copy of
          the "SESSION" tree that the message thread makes after every session change and
          every restore, swapped under a short lock (nobody waits on the message or audio
          thread, only for that swap);
        - a restore is checked and parsed on the calling thread, and what a host reads back
          at once (the parameters and the vary ranges) is applied there, before the call
          returns; the session, which re-opens and decodes its sample, is applied on the
          message thread (at once when the restore is called there, else through a posted
          call that only runs while the processor's alive token exists);
        - between accepting a restore and applying its session, a save returns the restored
          session;
        - only the newest accepted restore's session is applied: an older one still queued
          is dropped.
        Restores and saves never run their parameter and vary parts at the same time, so a
        save sees a restore whole. Nothing here is called on the audio thread.
    */
    class StoredState : private juce::ChangeListener
    {
    public:
        StoredState (juce::AudioProcessorValueTreeState& parameters, SampleSession& session,
                     juce::AudioFormatManager& formats, tq::vary::Model& varyModel,
                     const std::shared_ptr<int>& aliveToken, std::atomic<bool>& dirty);
        ~StoredState() override;

        // Any thread. Replaces the destination's contents with the block.
        void save (juce::MemoryBlock& destination);
        // Any thread but the audio thread. A block that fails a check, or whose root is not
        // "LORVEX", is ignored. When it returns, the parameters and vary ranges hold the block.
        void restore (const void* data, int size);
        // Message thread. Applies a "LORVEX" tree at once, as the newest restore.
        void apply (const juce::ValueTree& root);

        // The complete parameter tree to hand replaceState: the current tree with every
        // value that `stored` holds as a finite number, clamped to its parameter's range.
        // Values that are missing or not finite keep their current value.
        juce::ValueTree cleanParameters (const juce::ValueTree& stored) const;

        // A restore accepted off the message thread has not had its session applied yet.
        bool isSessionRestorePending() const noexcept { return sessionPending.load(); }

        static constexpr const char* rootType = "LORVEX";
        static constexpr const char* versionAttribute = "version";
        static constexpr int version = 1;

    private:
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        void refreshSessionCopy();
        // The parameters and vary ranges of `root`, on the calling thread, and a new sequence
        // number for its session part. Taken under applyLock.
        juce::uint64 applyImmediatePart (const juce::ValueTree& root, bool sessionFollowsLater);
        // Message thread: applies the session of the restore numbered `sequence` and retires
        // every pending one up to it.
        void applySession (const juce::ValueTree& root, juce::uint64 sequence);
        // Sets each parameter that does not report exactly the normalised value of its
        // entry in `clean` (a tree from cleanParameters, already handed to replaceState).
        void settleParameters (const juce::ValueTree& clean);

        juce::AudioProcessorValueTreeState& parameters;
        // Taken once: the tree itself is replaced on the message thread while saves run.
        const juce::Identifier parametersType;
        SampleSession& session;
        juce::AudioFormatManager& formats;
        tq::vary::Model& varyModel;
        std::weak_ptr<int> alive;
        std::atomic<bool>& dirty;

        // Serialises the immediate part of every restore with the others and with saves.
        // Never taken on the audio thread, and never held while the session loads.
        std::mutex applyLock;

        // Guards the four fields below. Held only to copy or swap tree references; trees
        // are never changed once stored here, so readers serialise them outside the lock.
        std::mutex lock;
        juce::ValueTree sessionCopy;
        juce::ValueTree pendingRestore;         // accepted, not yet applied; invalid when none
        juce::uint64 pendingSequence = 0;
        juce::uint64 newestSequence = 0;        // of the newest accepted restore
        std::atomic<bool> sessionPending { false };   // pendingRestore is valid; read by the audio thread

        JUCE_DECLARE_NON_COPYABLE (StoredState)
    };
}
