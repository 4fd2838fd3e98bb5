// Saves hammered from host threads while the message thread edits and restores and an
// audio thread plays. Run it under ThreadSanitizer to see the threads keep apart.

#include "StateFixtures.h"
#include "engine/StateBlock.h"
#include <thread>

using namespace lorvex;
using namespace statetest;

// Four threads share one processor: a host-style saver, a host-style restorer, an audio thread and
// this message thread. A save counts as bad if it comes out with a part missing or miscounted.
TEST (StateHammer, SavesFromHostThreadsStayWholeWhileTheMessageThreadEditsAndRestores)
{
    ScratchDir scratch;
    const auto sample = scratch.writeSine ("loop.wav", 9600);

    // Two complete states to restore, one with the sample and one without.
    juce::MemoryBlock withSample, without;
    {
        LorvexProcessor source;
        ASSERT_TRUE (source.session.attachSampleFile (sample.getFullPathName(), source.formatManager));
        source.session.fitLoopToBars();
        source.session.gridChop (16);
        setPlain (source, paramIds::pitch, 5.0f);
        withSample = stateOf (source);
        source.session.clear();
        setPlain (source, paramIds::pitch, -5.0f);
        // Pumps the message loop so the second snapshot is taken after any queued work from the
        // clear and the parameter change has run.
        testsupport::pumpMessages();
        without = stateOf (source);
    }

    LorvexProcessor p;
    // The processor is prepared before the audio thread starts calling processBlock.
    p.prepareToPlay (48000.0, 128);
    std::atomic<bool> done { false };
    std::atomic<int> saves { 0 }, badSaves { 0 }, restores { 0 };

    std::thread saver ([&]
    {
        // The saver keeps going until the other work is done, and until at least 50 saves have
        // been checked, even if everything else finishes early.
        while (! done.load() || saves.load() < 50)
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);
            const auto root = stateblock::read (block.getData(), (int) block.getSize());
            const auto sessionTree = root.getChildWithName ("SESSION");
            // A whole save has the LORVEX root with exactly three children, all five parameters,
            // every pad slot and a MARKERS node. A save taken halfway through a restore would fail
            // one of these counts.
            const bool whole = root.hasType ("LORVEX") && root.getNumChildren() == 3
                               && root.getChildWithName ("PARAMS").getNumChildren() == 5
                               && sessionTree.getChildWithName ("PADS").getNumChildren() == maxPads
                               && sessionTree.getChildWithName ("MARKERS").isValid();
            badSaves += whole ? 0 : 1;
            ++saves;
        }
    });

    std::thread restorer ([&]
    {
        for (int i = 0; i < 200; ++i)
        {
            // Even passes restore the state with the sample and odd passes the one without, so
            // each restore swaps the sample in or out.
            const auto& block = (i % 2) == 0 ? withSample : without;
            p.setStateInformation (block.getData(), (int) block.getSize());
            ++restores;
        }
    });

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        while (! done.load())
        {
            juce::MidiBuffer midi;
            // Each block carries a note-on at its first sample, so playback keeps starting while
            // the state underneath changes.
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 90), 0);
            p.processBlock (buffer, midi);
        }
    });

    for (int i = 0; i < 300; ++i)
    {
        switch (i % 6)
        {
            case 0: p.session.gridChop (1 + i % 32); break;
            case 1: p.session.setPadSettings (i % maxPads, { i % 24, 0, -1.0f, 0.0f, 1.0f, 40.0f, 0.0f, false, PadPlayMode::gate, 1 }); break;
            case 2: p.session.setBpm (80.0 + i % 100); break;
            case 3: p.session.addMarker (i * 17); break;
            // The message thread also restores, so restores reach the processor from two threads
            // at once.
            case 4: p.setStateInformation (withSample.getData(), (int) withSample.getSize()); break;
            case 5: setPlain (p, paramIds::fine, (float) (i % 200 - 100)); break;
        }
        // Pumping between edits lets work posted by the host-thread restores run interleaved with
        // these edits.
        testsupport::pumpMessages (1);
    }

    // The restorer is joined before `done` is set, so the saver and the audio thread run through
    // every restore.
    restorer.join();
    done = true;
    saver.join();
    audio.join();
    // Drains work still queued by late host-thread restores before the final checks.
    testsupport::pumpMessages (8);

    EXPECT_EQ (badSaves.load(), 0) << "of " << saves.load() << " saves";
    // Counts only the restorer thread's restores, not the message thread's own.
    EXPECT_EQ (restores.load(), 200);

    // Afterwards the instance still restores and saves exactly.
    restore (p, without);
    EXPECT_EQ (stateOf (p), without);
}
