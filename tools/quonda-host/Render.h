#pragma once

#include <functional>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

namespace quondahost
{
    // One note of the --notes list: "time_s:note[:velocity[:length_s]]".
    struct NoteEvent
    {
        double time = 0.0;
        int note = 60;
        int velocity = 100;     // MIDI velocity 1..127
        double length = 0.25;   // seconds until the note-off
    };

    // Parses a comma-separated note list.
    juce::Result parseNotes (const juce::String& list, std::vector<NoteEvent>& notes);

    // One event of a MIDI file, at its time in seconds.
    struct FileEvent
    {
        double time = 0.0;
        juce::MidiMessage message;
    };

    // Reads a standard MIDI file: the channel events of all its tracks, timed by its own
    // tempo map (meta events and system exclusive are left out).
    juce::Result readMidiFile (const juce::File& file, std::vector<FileEvent>& events);

    // A host tempo from `time` (seconds into the render) on.
    struct TempoChange
    {
        double time = 0.0;
        double bpm = 120.0;
    };

    // Parses "time_s:bpm,...", in time order.
    juce::Result parseTempoChanges (const juce::String& list, std::vector<TempoChange>& changes);

    // A parameter value (normalised) that the host automates from `time` on.
    struct ParameterChange
    {
        double time = 0.0;
        juce::AudioProcessorParameter* parameter = nullptr;
        float value = 0.0f;
    };

    // Parses "time_s:NAME=VALUE,..." for the plug-in's parameters (by id or name, the
    // value in the parameter's own units or its text), in time order.
    juce::Result parseParameterChanges (juce::AudioPluginInstance& plugin, const juce::String& list,
                                        std::vector<ParameterChange>& changes);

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

    struct Level
    {
        float peak = 0.0f;
        double rms = 0.0;
        juce::int64 nonFinite = 0;  // NaN or infinite samples, left out of peak and RMS
        juce::int64 subnormal = 0;  // values too small for a normal float, a sign of denormal slowdown
    };

    // Measures audio block by block.
    class LevelMeter
    {
    public:
        void add (const juce::AudioBuffer<float>& audio, int numSamples);
        Level result() const;

    private:
        Level level;
        double sumOfSquares = 0.0;
        juce::int64 count = 0;
    };

    Level measure (const juce::AudioBuffer<float>& audio);

    // Prepares the plug-in, runs silent blocks in real time for the settle time (a DAW's
    // audio callback never stops, so the plug-in sees the host tempo and finishes its
    // deferred work), then renders the notes at the job's pace. The processing runs on
    // its own thread while this, the message thread, keeps dispatching. The output is
    // measured into `level`; it is returned whole only when `keepAudio` is set.
    juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const RenderJob& job, Level& level,
                                     bool keepAudio = true);

    // Writes the buffer as a 32-bit float WAV file.
    juce::Result writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
}
