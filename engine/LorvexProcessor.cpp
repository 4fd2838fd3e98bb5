#include "engine/LorvexProcessor.h"
#include "engine/MessageThread.h"
#include "session/AudioLoading.h"

namespace
{
    // Parameters whose change asks for a rebuild of the playback data. The master gain is
    // read by the audio callback every block and needs none.
    constexpr const char* rebuildParameterIds[] = { lorvex::paramIds::pitch, lorvex::paramIds::fine,
                                                    lorvex::paramIds::mode, lorvex::paramIds::sync };

    const juce::Identifier parametersStateType { "PARAMS" };
}

LorvexProcessor::LorvexProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, parametersStateType, lorvex::createParameterLayout())
{
    lorvex::registerAudioFormats (formatManager);
    // The pad grid queues a few notes per block at most; this holds hundreds.
    padGridNotes.ensureSize (8192);
    varyModel.attachToProcessor (*this);
    varyGainSlot  = varyModel.indexOf (lorvex::paramIds::gain);
    varyPitchSlot = varyModel.indexOf (lorvex::paramIds::pitch);
    varyFineSlot  = varyModel.indexOf (lorvex::paramIds::fine);

    gainValue  = parameters.getRawParameterValue (lorvex::paramIds::gain);
    pitchValue = parameters.getRawParameterValue (lorvex::paramIds::pitch);
    fineValue  = parameters.getRawParameterValue (lorvex::paramIds::fine);
    modeValue  = parameters.getRawParameterValue (lorvex::paramIds::mode);
    syncValue  = parameters.getRawParameterValue (lorvex::paramIds::sync);

    for (auto* id : rebuildParameterIds)
        parameters.addParameterListener (id, this);

    session.addChangeListener (this);
    startTimer (timerIntervalMs);
}

LorvexProcessor::~LorvexProcessor()
{
    // An offline block waiting for work ends its wait now, and no later block waits.
    offlineWait.close();
    waitForBlocksToEnd();

    // A host may release the instance on its own thread while JUCE's message thread is in
    // one of our callbacks: hold that thread off until every member is gone.
    if (! lorvex::isMessageThread())
        teardownLock.emplace();

    stopTimer();
    aliveToken.reset();
    // The running render sees the token gone (or the pool's stop request) between two
    // stretcher blocks and returns; queued ones are removed unstarted.
    renderPool.removeAllJobs (true, 10000);
    session.removeChangeListener (this);

    for (auto* id : rebuildParameterIds)
        parameters.removeParameterListener (id, this);
}

//==============================================================================
const juce::String LorvexProcessor::getName() const       { return productName; }

void LorvexProcessor::releaseResources() {}

double LorvexProcessor::getTailLengthSeconds() const      { return 0.0; }
bool LorvexProcessor::acceptsMidi() const                 { return true; }
bool LorvexProcessor::producesMidi() const                { return false; }
bool LorvexProcessor::isMidiEffect() const                { return false; }

namespace
{
    std::atomic<LorvexProcessor::EditorFactory> editorFactory { nullptr };
}

void LorvexProcessor::setEditorFactory (EditorFactory factory) noexcept
{
    editorFactory.store (factory);
}

juce::AudioProcessorEditor* LorvexProcessor::createEditor()
{
    if (auto factory = editorFactory.load())
        return factory (*this);
    return new juce::GenericAudioProcessorEditor (*this);
}

bool LorvexProcessor::hasEditor() const                   { return true; }
int LorvexProcessor::getNumPrograms()                     { return 1; }
int LorvexProcessor::getCurrentProgram()                  { return 0; }
void LorvexProcessor::setCurrentProgram (int)             {}
const juce::String LorvexProcessor::getProgramName (int)  { return programName; }
void LorvexProcessor::changeProgramName (int, const juce::String&) {}

bool LorvexProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

//==============================================================================
void LorvexProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    storedState.save (destData);
}

void LorvexProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    storedState.restore (data, sizeInBytes);
}

void LorvexProcessor::applyState (const juce::ValueTree& state)
{
    storedState.apply (state);
}

//==============================================================================
void LorvexProcessor::parameterChanged (const juce::String&, float)
{
    dirty.store (true);
}

double LorvexProcessor::getEffectiveBpm() const
{
    const auto host = hostBpm.load (std::memory_order_relaxed);
    return syncValue->load() > 0.5f && host > 0.0 ? host : session.bpm;
}

bool LorvexProcessor::isWarpMode() const noexcept
{
    return modeValue->load() < 0.5f;
}
