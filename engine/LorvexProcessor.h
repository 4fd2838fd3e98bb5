#pragma once

#include "engine/OfflineWait.h"
#include "engine/Parameters.h"
#include "engine/PlaybackSnapshot.h"
#include "engine/ProcessingPace.h"
#include "engine/RenderBookkeeping.h"
#include "engine/StoredState.h"
#include "engine/VoiceEngine.h"
#include "engine/vary/VaryModel.h"
#include "session/SampleSession.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The audio processor of one plug-in instance. It owns everything that lives as long as
// the instance: the host parameters with their randomiser, the sample session, the
// audio-format registry, the keyboard state shared with the pad grid, the voices and the
// playback data they play from.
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
    // The window createEditor builds. The engine knows no editor of its own: the plug-in's
    // entry point installs the instrument window's factory before the first instance is
    // made; without one the host gets JUCE's generic parameter editor.
    using EditorFactory = juce::AudioProcessorEditor* (*) (LorvexProcessor&);
    static void setEditorFactory (EditorFactory factory) noexcept;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    // The host's processing mode; leaving non-realtime processing ends any offline wait.
    void setNonRealtime (bool offline) noexcept override;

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

    // Brings the playback data in step with the session and the parameters: copies the loop
    // region when the session's revision moved, in "Warp" asks for the renders it lacks, then
    // publishes a new snapshot. Without a sample the snapshot slot is emptied. Message thread.
    void rebuild();
    // Builds a snapshot from the region copy, the renders and the session, and publishes it.
    void publishSnapshot();
    // The snapshot the next audio block will play; empty while no sample is loaded.
    std::shared_ptr<lorvex::PlaybackSnapshot> getPlaybackSnapshot() const;

    // Queues a background render of the region at pitch key `key` (cents) for the current
    // generation, unless it is rendered, pending, or there is no region. Message thread.
    void requestRender (juce::int32 key);
    // Warp renders queued or running; the top bar shows a note while this is above 0.
    int getPendingRenderCount() const noexcept { return (int) renderBook.getPendingKeys().size(); }
    // A render job is running on the worker right now.
    bool isRendering() const { return ! renderPool.getNamesOfAllJobs (true).isEmpty(); }
    // The render map, pending keys and generation, for the editor and tests. Message thread.
    const lorvex::RenderBookkeeping& getRenderBookkeeping() const noexcept { return renderBook; }

    // The waveform view's preview: plays the loaded sample from `position` (clamped into the
    // loop region) to the next marker. Message thread.
    void setPreviewRegion (juce::int64 position);
    void stopPreview() noexcept;

    //==============================================================================
    // Offline processing. While the host processes offline (non-realtime), or sustainedly
    // faster than real time without saying so, a block that starts pad voices first waits
    // for the work they need: a restored session not yet applied, a parameter, state or
    // tempo change not yet rebuilt (offline there is no debounce), and the "Warp" renders
    // of the pads it starts. The work runs where it always runs (message thread, render
    // thread); the audio thread only waits. In real time nothing waits.
    //
    // A block waits for as long as that work moves (the render thread works through its
    // renders, the message thread ticks or rebuilds), however long it takes on a slow or
    // busy machine. Only a stretch of the wait limit in which it did not move at all ends
    // the wait unfinished; later blocks then wait again only once that work has moved, so
    // that an export whose host blocks the message thread pays the limit once.

    // Blocks that waited for work, those whose wait ended with the work standing still,
    // and those that did not wait because the work still stood still since.
    int getOfflineWaitCount() const noexcept     { return offlineWaits.load(); }
    int getOfflineTimeoutCount() const noexcept  { return offlineTimeouts.load(); }
    int getOfflineSkipCount() const noexcept     { return offlineSkips.load(); }
    // The last block was processed as offline.
    bool isProcessingOffline() const noexcept    { return offlineActive.load(); }

    // How long, in milliseconds, the work a block waits for may stand still before the
    // block plays with what it has.
    void setOfflineWaitLimit (int milliseconds) noexcept { offlineWaitLimitMs = juce::jmax (0, milliseconds); }
    static constexpr int defaultOfflineWaitLimitMs = 5000;

    // Seconds of a monotonic clock, by which the audio thread measures the host's pace and
    // how long the work it waits for stands still. Replaceable while no block is being
    // processed (tests drive time with their own).
    using MonotonicClock = double (*)() noexcept;
    void setMonotonicClock (MonotonicClock clock) noexcept { monotonicClock = clock; }
    static double steadySeconds() noexcept;

    // The one worker the "Warp" renders run on, one job after another.
    juce::ThreadPool& getRenderPool() noexcept   { return renderPool; }

    // Host tempos outside this range (or not finite) are not taken from the play head.
    static constexpr double minHostBpm = 1.0, maxHostBpm = 999.0;
    // The debounced rebuild runs on the first tick more than this after a change was seen.
    static constexpr juce::uint32 rebuildDelayMs = 200;

    static constexpr const char* productName = "Velmora Quonda";
    // The name of the one program; hosts list it, and an empty name shows as a blank entry.
    static constexpr const char* programName = "Default";
    static constexpr int timerIntervalMs = 50;
    // While blocks are processed offline the timer ticks this often, so that a rebuild the
    // audio thread waits for starts at once.
    static constexpr int offlineTimerIntervalMs = 2;

    // The clock the debounce reads "now" from, in milliseconds: JUCE's monotonic millisecond
    // counter, unless a test steps time itself. Message thread.
    std::function<juce::uint32()> debounceClock { [] { return juce::Time::getMillisecondCounter(); } };
    // Handed to every render job queued from then on, so that tests can watch the worker.
    // Message thread.
    std::shared_ptr<lorvex::RenderJobProbe> renderProbe;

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
    // Plays the snapshot on the audio thread; its play positions and pad levels are what the
    // editor polls.
    lorvex::VoiceEngine voiceEngine;

private:
    // Written on the message thread, loaded once per block by the audio thread.
    std::atomic<std::shared_ptr<lorvex::PlaybackSnapshot>> currentSnapshot;
    // Every snapshot and buffer handed to playback stays here until nothing else holds it,
    // so that its memory is released by the timer's sweep, never on the audio thread.
    std::vector<std::shared_ptr<lorvex::PlaybackSnapshot>> snapshotKeepAlive;
    std::vector<lorvex::SharedAudioBuffer> bufferKeepAlive;

    // Runs the "Warp" renders one after another on one worker thread named "Pool".
    juce::ThreadPool renderPool { 1 };

    // Copy of the session's loop region, and the session revision it was copied from.
    lorvex::SharedAudioBuffer regionBuffer;
    juce::int32 regionRevision = 0;
    // Rendered copies of the region by pitch key with their revision, ratio and generation,
    // and the keys whose renders are queued or running.
    lorvex::RenderBookkeeping renderBook;

    // Render results and posted state messages hold a weak reference to this token; it is
    // reset first in the destructor, so that whatever is still queued then does nothing.
    std::shared_ptr<int> aliveToken = std::make_shared<int> (0);

public:
    // Last tempo reported by the host's play head (audio thread writes, message thread reads).
    std::atomic<double> hostBpm { 0.0 };

private:
    // A parameter change or a restored state asks for a debounced rebuild.
    std::atomic<bool> dirty { false };
    // Effective tempo of the last rebuild, and when the timer first saw a pending change
    // (0 = none). Message thread.
    double lastEffectiveBpm = 0.0;
    juce::uint32 changeSinceMs = 0;

    // Save and restore of the host's block, safe on any thread.
    lorvex::StoredState storedState { parameters, session, formatManager, varyModel, aliveToken, dirty };

    // Offline waits (LorvexProcessorOffline.cpp). The audio thread asks for a rebuild by
    // raising rebuildRequests; the timer serves the newest request and stores it in
    // rebuildsServed. rebuiltBpm and pendingRenders mirror what the last rebuild or render
    // result left, stored after the snapshot they belong to.
    lorvex::OfflineWait offlineWait;
    lorvex::ProcessingPace pace;                        // audio thread
    MonotonicClock monotonicClock = &steadySeconds;
    double waitedSeconds = 0.0;                         // audio thread: taken out of the pace
    std::atomic<bool> hostOffline { false };            // as the host last set it
    std::atomic<bool> paceResetWanted { false };
    std::atomic<bool> offlineActive { false };
    std::atomic<juce::uint32> rebuildRequests { 0 }, rebuildsServed { 0 };
    std::atomic<double> rebuiltBpm { 0.0 };
    std::atomic<int> pendingRenders { 0 };
    std::atomic<int> blocksInProgress { 0 };
    std::atomic<int> offlineWaits { 0 }, offlineTimeouts { 0 }, offlineSkips { 0 };
    // What shows a waiting block that its work moves: every timer tick (which serves the
    // rebuilds asked for) and the start and end of every rebuild count on the message
    // thread, and the time inside a rebuild counts as moving; every block of render work,
    // every job's end and every result taken count for the renders.
    std::atomic<juce::uint32> messageThreadProgress { 0 };
    std::atomic<bool> messageThreadRebuilding { false };
    std::shared_ptr<lorvex::RenderProgressCounter> renderProgress = std::make_shared<lorvex::RenderProgressCounter> (0);
    // Audio thread: the last wait ended with its work standing still, and how far both
    // kinds of work had come then.
    bool workStoodStill = false;
    juce::uint32 stillMessageProgress = 0, stillRenderProgress = 0;
    juce::uint32 rebuildLooks = 0;
    std::atomic<int> offlineWaitLimitMs { defaultOfflineWaitLimitMs };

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

    // The notes the pad grid queued in the keyboard state, taken once per block. Sized up
    // front so that taking them never allocates on the audio thread.
    juce::MidiBuffer padGridNotes;

    // Audio-thread steps of processBlock.
    void readHostTempo() noexcept;
    void takeKeyboardNotes (const juce::MidiBuffer& hostMidi, int numSamples) noexcept;
    void drawBlockOffsets (const juce::MidiBuffer& hostMidi) noexcept;
    int rollNotePitch (int blockPitchKey) noexcept;
    void handleMidiEvent (const juce::uint8* data, int numBytes, const lorvex::PlaybackSnapshot* snapshot,
                          const lorvex::RenderSettings& settings) noexcept;

    // Audio-thread steps of an offline block.
    struct RebuildTicket
    {
        bool taken = false;
        juce::uint32 number = 0;
    };
    // What a block's voices still wait for: a restored session to be applied, a rebuild
    // (which the message thread's next tick serves), or renders.
    enum class BlockWork : juce::uint8 { done, restore, rebuild, renders };
    bool updateProcessingMode (int numSamples) noexcept;
    void awaitBlockWork (const juce::MidiBuffer& hostMidi) noexcept;
    bool isRebuildStale() const noexcept;
    RebuildTicket requestRebuildIfStale() noexcept;
    BlockWork blockWorkLeft (juce::uint32 pads, RebuildTicket& ticket) noexcept;
    juce::uint64 progressOf (BlockWork work) noexcept;
    bool hasMovedSinceItStoodStill (BlockWork work) const noexcept;
    void waitForBlocksToEnd() noexcept;

    // Message-thread steps of rebuild and the timer.
    void copyRegionIfChanged();
    void updateWarpRenders (double effectiveBpm);
    void handleRenderResult (const lorvex::RenderResult& result);
    void sweepKeepAliveLists();
    void runDebouncedRebuild();
    // Message-thread side of the offline waits.
    void serveOfflineRebuild();
    void publishRenderProgress() noexcept;
    void keepTimerInterval();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LorvexProcessor)
};
