#pragma once

#include "LevelMeter.h"
#include "MidiFileEvents.h"
#include "TimeLists.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>
#include <vector>

namespace quondahost
{
    // How the host drives the blocks after the settle.
    enum class Pace
    {
        realtime,   // at the pace of a sound card, as a DAW plays
        fast,       // as fast as it can, reporting real-time processing (as some DAWs export)
        offline     // as fast as it can, in non-realtime processing (a DAW's export)
    };

    struct RenderJob
    {
        double sampleRate = 48000.0;
        int blockSize = 512;
        double seconds = 2.0;
        double settleSeconds = 0.5;
        double hostBpm = 0.0;       // 0: the host reports no tempo
        Pace pace = Pace::realtime;
        // Each takes effect from the first block that starts at or after its time.
        std::vector<TempoChange> tempoChanges;
        std::vector<ParameterChange> parameterChanges;
        std::vector<NoteEvent> notes;
        std::vector<FileEvent> fileEvents;
        // Runs on the message thread once the plug-in has settled, followed by a second
        // settle: parameters set here are not overwritten by a restored state that the
        // plug-in applies asynchronously.
        std::function<void()> afterSettle;
    };

    // Keeps the host's message loop running for a while, so that the plug-in's timers,
    // posted calls and state application happen as they would in a DAW.
    void runMessageLoopFor (double seconds);

    // Prepares the plug-in, runs silent blocks in real time for the settle time (a DAW's
    // audio callback never stops, so the plug-in sees the host tempo and finishes its
    // deferred work), then renders the notes at the job's pace. The processing runs on
    // its own thread while this, the message thread, keeps dispatching. The output is
    // measured into `level`; it is returned whole only when `keepAudio` is set.
    juce::AudioBuffer<float> renderBlocks (juce::AudioPluginInstance& plugin, const RenderJob& job, Level& level,
                                           bool keepAudio = true);

}
