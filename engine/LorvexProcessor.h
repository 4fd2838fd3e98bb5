#pragma once

#include "engine/Parameters.h"
#include "engine/StoredState.h"
#include "engine/vary/VaryModel.h"
#include "session/SampleSession.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <memory>
#include <optional>

// The audio processor of one plug-in instance. It owns everything that lives as long as
// the instance: the host parameters with their randomiser, the sample session, the
// audio-format registry and the keyboard state shared with the pad grid.
//
// Threads: the host may construct, destroy, save and restore it on a thread that is not
// JUCE's message thread (on Linux the wrapper runs its own message thread). Everything
// that is not an atomic belongs to the message thread.
class LorvexProcessor : public juce::AudioProcessor,
                        public juce::ChangeListener,
                        public juce::Timer,
                        public juce::AudioProcessorValueTreeState::Listener
{
public:
    LorvexProcessor();
    ~LorvexProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    // Applies a "LORVEX" state tree. Message thread only.
    void applyState (const juce::ValueTree& state);

    // The host tempo while "sync" is on and the host reports one, else the session's tempo.
    // Message thread.
    double getEffectiveBpm() const;
    // "Warp" is choice index 0, "Vinyl" index 1.
    bool isWarpMode() const noexcept;

    static constexpr const char* productName = "Velmora Quonda";
    static constexpr int timerIntervalMs = 50;

private:
    // Keeps JUCE's message thread out of our code while a host destroys the instance from
    // another thread; declared first so that it is released after every other member.
    std::optional<juce::MessageManagerLock> teardownLock;

public:
    //==============================================================================
    // Members the editor reads or uses directly, all on the message thread.
    tq::vary::Model varyModel;
    juce::AudioProcessorValueTreeState parameters;
    lorvex::SampleSession session;
    juce::AudioFormatManager formatManager;
    juce::MidiKeyboardState keyboardState;

private:
    // Render results and posted state messages hold a weak reference to this token; it is
    // reset first in the destructor, so that whatever is still queued then does nothing.
    std::shared_ptr<int> aliveToken = std::make_shared<int> (0);

public:
    // Last tempo reported by the host's play head (audio thread writes, message thread reads).
    std::atomic<double> hostBpm { 0.0 };

private:
    // A parameter change or a restored state asks for a debounced rebuild.
    std::atomic<bool> dirty { false };

    // Save and restore of the host's block, safe on any thread.
    lorvex::StoredState storedState { parameters, session, formatManager, varyModel, aliveToken, dirty };

    std::atomic<float>* gainValue = nullptr;
    std::atomic<float>* pitchValue = nullptr;
    std::atomic<float>* fineValue = nullptr;
    std::atomic<float>* modeValue = nullptr;
    std::atomic<float>* syncValue = nullptr;

    // Vary slots of "gain", "pitch" and "fine", resolved once when the model is bound, so
    // that the audio callback applies offsets by index and never builds a juce::String.
    int varyGainSlot = -1;
    int varyPitchSlot = -1;
    int varyFineSlot = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LorvexProcessor)
};
