// The audio callback of LorvexProcessor. It runs on the host's audio thread and never
// allocates, frees or locks anything but the keyboard state's lock and the snapshot
// slot's short internal one (an offline block may also wait, LorvexProcessorOffline.cpp).
#include "engine/LorvexProcessor.h"
#include "engine/BlockMidi.h"
#include <cmath>

namespace
{
    using lorvex::blockmidi::firstPadNote;
    constexpr double fallbackSampleRate = 44100.0;

    // Counts the audio thread in and out of processBlock, for the destructor.
    struct BlockInProgress
    {
        explicit BlockInProgress (std::atomic<int>& c) noexcept : count (c) { ++count; }
        ~BlockInProgress() { --count; }
        std::atomic<int>& count;
    };
}

void LorvexProcessor::prepareToPlay (double sampleRate, int)
{
    voiceEngine.prepare (sampleRate);
    keyboardState.reset();
    // No block runs now: the pace is measured afresh from the first one.
    pace.reset();
    waitedSeconds = 0.0;
}

void LorvexProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const BlockInProgress inProgress (blocksInProgress);

    const int numSamples = buffer.getNumSamples();
    const bool offline = updateProcessingMode (numSamples);

    readHostTempo();
    buffer.clear();
    takeKeyboardNotes (midi, numSamples);

    if (offline)
        awaitBlockWork (midi);

    // The block's own reference: a snapshot replaced meanwhile plays on to the block's end,
    // and the keep-alive list makes sure that dropping it here never frees it.
    const auto snapshot = currentSnapshot.load();

    lorvex::RenderSettings settings;
    settings.sampleRate = getSampleRate() > 0.0 ? getSampleRate() : fallbackSampleRate;
    settings.hostBpm = hostBpm.load (std::memory_order_relaxed);
    settings.sync = syncValue->load() > 0.5f;

    drawBlockOffsets (midi);
    const auto* offsets = varyModel.currentOffsets;
    settings.pitchKey = lorvex::pitchKeyOf (varyModel.applyOffset (varyPitchSlot, pitchValue->load(), offsets),
                                            varyModel.applyOffset (varyFineSlot, fineValue->load(), offsets));
    const float gainDb = varyModel.applyOffset (varyGainSlot, gainValue->load(), offsets);
    settings.outputGain = std::pow (10.0f, 0.05f * gainDb);
    // A pointer and an int: small enough for std::function to hold without allocating.
    settings.notePitch = [this, key = settings.pitchKey] { return rollNotePitch (key); };

    voiceEngine.sampleRate = settings.sampleRate;
    voiceEngine.servePreviewRequest (snapshot.get(), settings);

    int done = 0;
    lorvex::blockmidi::forEachMerged (midi, padGridNotes, [&] (int position, const juce::uint8* data, int numBytes)
    {
        const int p = juce::jlimit (0, numSamples, position);
        if (p > done)
        {
            voiceEngine.renderActiveVoices (buffer, done, p - done);
            done = p;
        }
        handleMidiEvent (data, numBytes, snapshot.get(), settings);
    });

    if (done < numSamples)
        voiceEngine.renderActiveVoices (buffer, done, numSamples - done);

    buffer.applyGain (settings.outputGain);
    voiceEngine.publishState();
}

void LorvexProcessor::readHostTempo() noexcept
{
    auto* head = getPlayHead();
    if (head == nullptr)
        return;

    const auto position = head->getPosition();
    if (! position.hasValue())
        return;

    // A tempo that no music has (0, negative, absurdly fast or not a number) would stall
    // or race synced voices: the last usable one stays in force.
    if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm)
                                             && *bpm >= minHostBpm && *bpm <= maxHostBpm)
        hostBpm.store (*bpm, std::memory_order_relaxed);
}

// The host's notes update the keyboard state's note table, and the notes the pad grid
// queued are taken into padGridNotes, spread over the block; the block then plays both
// buffers as one. The host's buffer is left as it came, so nothing is added to it (which
// could make it grow) and no juce::MidiMessage is built for a long system-exclusive one.
void LorvexProcessor::takeKeyboardNotes (const juce::MidiBuffer& hostMidi, int numSamples) noexcept
{
    padGridNotes.clear();

    for (const auto event : hostMidi)
        if (event.numBytes >= 1 && event.numBytes <= 3)   // it reads notes and controllers only
            keyboardState.processNextMidiEvent (juce::MidiMessage (event.data, event.numBytes, event.samplePosition));

    // A block without samples has nowhere to put the queued notes: they wait for the next.
    if (numSamples > 0)
        keyboardState.processNextMidiBuffer (padGridNotes, 0, numSamples, true);
}

void LorvexProcessor::drawBlockOffsets (const juce::MidiBuffer& hostMidi) noexcept
{
    if (varyModel.activeCount.load() <= 0)
    {
        tq::vary::Model::clearOffsets (varyModel.currentOffsets);
        return;
    }

    // New offsets at a block's first note-on; without one the last draw stays in force.
    if (lorvex::blockmidi::anyNoteOn (hostMidi, padGridNotes))
    {
        varyModel.rollOffsets (varyModel.currentOffsets, varyModel.rngState);
        varyModel.publishLiveOffsets (varyModel.currentOffsets);
    }
}

// Every pad voice gets a draw of its own for pitch and fine; the block's draw (and the
// master gain drawn with it) is left alone.
int LorvexProcessor::rollNotePitch (int blockPitchKey) noexcept
{
    if (varyModel.activeCount.load() <= 0)
        return 0;

    float offsets[tq::vary::Model::maxSlots];
    tq::vary::Model::clearOffsets (offsets);
    varyModel.rollOffsets (offsets, varyModel.rngState);
    varyModel.publishLiveOffsets (offsets);

    return lorvex::pitchKeyOf (varyModel.applyOffset (varyPitchSlot, pitchValue->load(), offsets),
                               varyModel.applyOffset (varyFineSlot, fineValue->load(), offsets))
           - blockPitchKey;
}

// Note-ons need a snapshot to play from. Note-offs and the all-off controllers are served
// without one too, so that a held pad still stops after the sample was cleared or a
// restore left it missing.
void LorvexProcessor::handleMidiEvent (const juce::uint8* data, int numBytes, const lorvex::PlaybackSnapshot* snapshot,
                                       const lorvex::RenderSettings& settings) noexcept
{
    using namespace lorvex::blockmidi;

    if (isNoteOn (data, numBytes))
    {
        const int note = data[1];
        if (snapshot != nullptr && note >= firstPadNote)
            voiceEngine.noteOn (note - firstPadNote, note, (float) data[2] * (1.0f / 127.0f), *snapshot, settings);
    }
    else if (isNoteOff (data, numBytes))
    {
        voiceEngine.noteOff (data[1]);
    }
    else if (isAllOff (data, numBytes))
    {
        voiceEngine.fadeOutAll (settings.sampleRate);
    }
}
