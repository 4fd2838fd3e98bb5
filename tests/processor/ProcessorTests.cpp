/*
 * Drives LorvexProcessor through the interface a host sees: its five parameters and their ranges,
 * the output layouts it accepts, its instrument traits, silence before any sample is loaded, and
 * the saved state block. Restore is checked in three ways: on the test thread, from a separate
 * host thread, and with the processor destroyed before posted work runs. From another thread,
 * parameters apply at once and the session waits for the message thread. The helpers set
 * parameters in plain units through the host notification path and read them back from the tree's
 * raw atomic values.
 */
#include "engine/LorvexProcessor.h"
#include "support/TestSignals.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace
{
    juce::RangedAudioParameter& param (LorvexProcessor& p, const char* id)
    {
        // Looks the id up in the processor's parameter tree. The expectation labels any failure
        // with the id.
        auto* result = p.parameters.getParameter (id);
        EXPECT_NE (result, nullptr) << id;
        return *result;
    }

    void setPlain (LorvexProcessor& p, const char* id, float plainValue)
    {
        auto& parameter = param (p, id);
        // convertTo0to1 maps the plain value into the normalised range the host uses. For pitch
        // (-24..24), 7 semitones becomes (7 + 24) / 48 ≈ 0.646.
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    }

    float plain (LorvexProcessor& p, const char* id)
    {
        // Reads the plain value from the atomic the tree keeps for each parameter, without going
        // through the parameter object.
        return p.parameters.getRawParameterValue (id)->load();
    }
}

//==============================================================================
struct ParameterRow
{
    const char* id;
    const char* name;
    const char* label;
    // lowest and highest are the plain range ends, defaultValue is in plain units, and interval is
    // the range's step size.
    float lowest, highest, defaultValue, interval;
};

TEST (ProcessorParameters, FiveParametersInHostOrderWithTheirRangesDefaultsAndLabels)
{
    // Rows follow the order in which the processor exposes parameters, so row i must match
    // getParameters()[i].
    const ParameterRow rows[] = {
        { "gain",  "Master", "dB", -36.0f,  12.0f, 0.0f, 0.1f },
        { "pitch", "Pitch",  "st", -24.0f,  24.0f, 0.0f, 1.0f },
        { "fine",  "Fine",   "ct", -100.0f, 100.0f, 0.0f, 1.0f },
        { "mode",  "Mode",   "",     0.0f,   1.0f, 0.0f, 1.0f },
        { "sync",  "Sync",   "",     0.0f,   1.0f, 1.0f, 1.0f },
    };

    LorvexProcessor p;
    const auto& all = p.getParameters();
    ASSERT_EQ (all.size(), 5);

    for (int i = 0; i < 5; ++i)
    {
        const auto& row = rows[i];
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (all[i]);
        ASSERT_NE (ranged, nullptr) << i;
        EXPECT_EQ (ranged->getParameterID(), row.id) << i;
        // Every parameter is expected to carry version hint 1.
        EXPECT_EQ (ranged->getVersionHint(), 1) << row.id;
        EXPECT_EQ (ranged->getName (64), row.name) << row.id;
        EXPECT_EQ (ranged->getLabel(), row.label) << row.id;

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.lowest) << row.id;
        EXPECT_FLOAT_EQ (range.end, row.highest) << row.id;
        EXPECT_FLOAT_EQ (range.interval, row.interval) << row.id;
        EXPECT_FLOAT_EQ (range.skew, 1.0f) << row.id;
        // getDefaultValue is normalised, so it is converted back to plain units before comparing.
        // Sync's default of 1 in a 0..1 range stays 1.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), row.defaultValue) << row.id;
        // Also checks that the tree's live value starts at the default, not only the declared
        // default.
        EXPECT_FLOAT_EQ (plain (p, row.id), row.defaultValue) << row.id;
    }

    // The concrete classes are checked: gain is a float, pitch and fine are ints, mode is a
    // two-way choice and sync is a bool.
    EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (all[0]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (all[1]), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (all[2]), nullptr);
    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (all[3]);
    ASSERT_NE (mode, nullptr);
    EXPECT_EQ (mode->choices, (juce::StringArray { "Warp", "Vinyl" }));
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (all[4]), nullptr);
    // The tree's root type is the tag that later appears as the first child of the saved state.
    EXPECT_EQ (p.parameters.state.getType().toString(), "PARAMS");
}

TEST (ProcessorParameters, ModeChoosesWarpOrVinyl)
{
    LorvexProcessor p;
    // Choice index 0 (Warp) is the default, and a plain value of 1 selects the second choice.
    EXPECT_TRUE (p.isWarpMode());
    setPlain (p, lorvex::paramIds::mode, 1.0f);
    EXPECT_FALSE (p.isWarpMode());
    setPlain (p, lorvex::paramIds::mode, 0.0f);
    EXPECT_TRUE (p.isWarpMode());
}

TEST (ProcessorParameters, EffectiveTempoFollowsTheHostOnlyWithSyncOnAndATempoReported)
{
    // Each row sets sync and a host tempo. A host tempo of 0 stands for none reported, so the
    // session's 90 BPM applies.
    struct Row { bool sync; double host; double expected; };
    const Row rows[] = {
        { true,  0.0,   90.0 },     // no host tempo yet: the session's
        { true,  128.0, 128.0 },
        { false, 128.0, 90.0 },
        { false, 0.0,   90.0 },
    };

    LorvexProcessor p;
    ASSERT_DOUBLE_EQ (p.session.bpm, 90.0);

    for (const auto& row : rows)
    {
        setPlain (p, lorvex::paramIds::sync, row.sync ? 1.0f : 0.0f);
        // hostBpm is written directly, so no play head or processBlock call is needed to feed it.
        p.hostBpm = row.host;
        EXPECT_DOUBLE_EQ (p.getEffectiveBpm(), row.expected) << "sync " << row.sync << ", host " << row.host;
    }

    p.hostBpm = 0.0;
    // With no host tempo, the session tempo is followed even after it changes, here to 140.
    p.session.bpm = 140.0;
    EXPECT_DOUBLE_EQ (p.getEffectiveBpm(), 140.0);
}

//==============================================================================
TEST (ProcessorBuses, OneStereoOutputNamedOutputAndNoInput)
{
    LorvexProcessor p;
    EXPECT_EQ (p.getBusCount (true), 0);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    // The single output bus starts stereo and enabled.
    EXPECT_EQ (p.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabled());
}

TEST (ProcessorBuses, MonoAndStereoAcceptedEverythingElseRefused)
{
    struct Row { juce::AudioChannelSet set; bool accepted; const char* what; };
    const Row rows[] = {
        { juce::AudioChannelSet::mono(),               true,  "mono" },
        { juce::AudioChannelSet::stereo(),             true,  "stereo" },
        { juce::AudioChannelSet::create5point1(),      false, "5.1" },
        { juce::AudioChannelSet::quadraphonic(),       false, "quad" },
        { juce::AudioChannelSet::createLCR(),          false, "LCR" },
        { juce::AudioChannelSet::discreteChannels (2), false, "two discrete channels" },
        { juce::AudioChannelSet::disabled(),           false, "disabled" },
    };

    LorvexProcessor p;

    for (const auto& row : rows)
    {
        auto layout = p.getBusesLayout();
        // Only output bus 0 is replaced; the rest of the current layout is kept.
        layout.outputBuses.getReference (0) = row.set;
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), row.accepted) << row.what;
    }

    auto mono = p.getBusesLayout();
    mono.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    // Mono is not only accepted by the check but actually applied, leaving one output channel.
    ASSERT_TRUE (p.setBusesLayout (mono));
    EXPECT_EQ (p.getTotalNumOutputChannels(), 1);
}

//==============================================================================
TEST (ProcessorHostFacing, AnInstrumentWithMidiInOneProgramNamedDefaultAndNoTail)
{
    LorvexProcessor p;
    EXPECT_EQ (p.getName(), "Velmora Quonda");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    // No tail, one program named Default, and no double precision, so hosts use the float
    // processBlock.
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_TRUE (p.hasEditor());
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
}

TEST (ProcessorHostFacing, SilentBeforeAnySampleIsLoadedEvenWithNotes)
{
    LorvexProcessor p;
    // No sample has been loaded before this block loop.
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);

    for (int block = 0; block < 8; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.7f, 256);

        juce::MidiBuffer midi;
        // A different note each block at offset 10, so no single note is relied on to stay silent.
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block, (juce::uint8) 100), 10);
        p.processBlock (buffer, midi);
        EXPECT_EQ (testsupport::peak (buffer), 0.0f) << "block " << block;
    }
}

TEST (ProcessorHostFacing, PrepareToPlayResetsTheKeyboardState)
{
    LorvexProcessor p;
    p.keyboardState.noteOn (1, 40, 0.8f);
    ASSERT_TRUE (p.keyboardState.isNoteOn (1, 40));
    p.prepareToPlay (44100.0, 512);
    // 0xffff is a mask of all 16 MIDI channels, so no channel may still hold note 40 after
    // prepareToPlay.
    EXPECT_FALSE (p.keyboardState.isNoteOnForChannels (0xffff, 40));
}

//==============================================================================
namespace
{
    juce::MemoryBlock stateOf (LorvexProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }
}

TEST (ProcessorState, BlockIsVC2WithLengthAndZeroAndALorvexRoot)
{
    LorvexProcessor p;
    const auto block = stateOf (p);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    // Over 9 bytes: the 4-byte magic, 4-byte length and a trailing zero leave at least one payload
    // byte.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length field counts only the payload: total size minus 4 magic, 4 length and 1 trailing
    // byte. A 109-byte block must store 100.
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // getXmlFromBinary must be able to parse the block back, so the block follows the JUCE binary
    // XML layout.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "LORVEX");
    EXPECT_EQ (xml->getIntAttribute ("version"), 1);
    ASSERT_NE (xml->getFirstChildElement(), nullptr);
    EXPECT_EQ (xml->getFirstChildElement()->getTagName(), "PARAMS");
}

TEST (ProcessorState, RestoreOnTheMessageThreadAppliesAtOnce)
{
    LorvexProcessor source;
    setPlain (source, lorvex::paramIds::pitch, 7.0f);
    setPlain (source, lorvex::paramIds::mode, 1.0f);
    setPlain (source, lorvex::paramIds::gain, -6.5f);
    const auto block = stateOf (source);

    LorvexProcessor target;
    // Restored on the test's own thread, with no message pumping, so the values must already be in
    // place when the call returns.
    target.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (plain (target, lorvex::paramIds::pitch), 7.0f);
    EXPECT_FLOAT_EQ (plain (target, lorvex::paramIds::mode), 1.0f);
    EXPECT_FLOAT_EQ (plain (target, lorvex::paramIds::gain), -6.5f);
    // Saving the restored processor must reproduce the source block byte for byte.
    EXPECT_EQ (stateOf (target), block);
}

TEST (ProcessorState, BlocksThatAreNotALorvexStateChangeNothing)
{
    LorvexProcessor source;
    setPlain (source, lorvex::paramIds::pitch, 5.0f);
    const auto valid = stateOf (source);

    // A valid block whose root is the parameter tree itself, not "LORVEX".
    juce::MemoryBlock foreign;
    // copyXmlToBinary writes a correct header and length, so only the root tag sets this block
    // apart from a valid one.
    juce::AudioProcessor::copyXmlToBinary (*source.parameters.copyState().createXml(), foreign);

    auto reversedMagic = valid;
    // Reversing the first four bytes breaks the magic but leaves the length and payload intact.
    std::reverse (static_cast<char*> (reversedMagic.getData()), static_cast<char*> (reversedMagic.getData()) + 4);
    auto zeroLength = valid;
    // Bytes 4 to 7 hold the length; zeroing them keeps the magic but claims an empty payload.
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);

    const std::pair<juce::MemoryBlock, const char*> blocks[] = {
        { juce::MemoryBlock(), "empty" },
        { juce::MemoryBlock (valid.getData(), 8), "8 bytes" },
        { reversedMagic, "magic reversed" },
        { zeroLength, "length 0" },
        { foreign, "PARAMS root" },
    };

    for (const auto& [block, what] : blocks)
    {
        LorvexProcessor target;
        target.setStateInformation (block.getData(), (int) block.getSize());
        // Messages are pumped so that any restore work posted to the message thread would also
        // have run before the check.
        testsupport::pumpMessages();
        // Pitch must still be its default of 0, where the valid block would have set 5.
        EXPECT_FLOAT_EQ (plain (target, lorvex::paramIds::pitch), 0.0f) << what;
    }
}

TEST (ProcessorState, RestoreFromAnotherThreadSetsParametersAtOnceAndTheSessionOnTheMessageThread)
{
    LorvexProcessor source;
    setPlain (source, lorvex::paramIds::pitch, -12.0f);
    source.session.bpm = 140.0;
    const auto block = stateOf (source);

    LorvexProcessor target;
    float pitchOnReturn = 0.0f;
    // setStateInformation runs on a separate thread, as a host may call it off the message thread.
    std::thread host ([&]
    {
        target.setStateInformation (block.getData(), (int) block.getSize());
        // Read on that same thread right after the call returns, to show parameters are applied
        // synchronously.
        pitchOnReturn = plain (target, lorvex::paramIds::pitch);
    });
    host.join();

    EXPECT_FLOAT_EQ (pitchOnReturn, -12.0f);
    // Right after join and before any pumping, the session tempo must not be 140 yet.
    EXPECT_NE (target.session.bpm, 140.0) << "the session waits for the message thread";
    // pumpUntil dispatches messages until the predicate holds, so the session update arrives only
    // here.
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return target.session.bpm == 140.0; }));
}

TEST (ProcessorState, RestorePostedBeforeTheProcessorIsDestroyedDoesNothing)
{
    LorvexProcessor source;
    setPlain (source, lorvex::paramIds::fine, 33.0f);
    const auto block = stateOf (source);

    // Repeated five times. Each round posts a restore from another thread and then destroys the
    // processor before the posted work can run.
    for (int i = 0; i < 5; ++i)
    {
        auto target = std::make_unique<LorvexProcessor>();
        std::thread host ([&] { target->setStateInformation (block.getData(), (int) block.getSize()); });
        host.join();
        // Destroyed before messages are pumped, so the posted restore is dispatched after the
        // processor is gone.
        target.reset();
        testsupport::pumpMessages();     // the posted call finds the token gone
    }
}

TEST (ProcessorLifetime, DestroyedOnAHostThreadWhileTheMessageThreadRuns)
{
    for (int i = 0; i < 5; ++i)
    {
        auto p = std::make_unique<LorvexProcessor>();
        // Each of the five rounds prepares a processor, runs one block on a host thread and
        // destroys it there. Meanwhile this thread keeps dispatching messages until the flag is
        // set.
        p->prepareToPlay (48000.0, 128);
        std::atomic<bool> gone { false };

        std::thread host ([&]
        {
            juce::AudioBuffer<float> buffer (2, 128);
            juce::MidiBuffer midi;
            p->processBlock (buffer, midi);
            p.reset();
            // Atomic because the host thread writes it while pumpUntil reads it on this thread.
            gone = true;
        });

        EXPECT_TRUE (testsupport::pumpUntil ([&] { return gone.load(); }));
        host.join();
    }
}
