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

    struct RenderJob
    {
        double sampleRate = 48000.0;
        int blockSize = 512;
        double seconds = 2.0;
        double settleSeconds = 0.5;
        double hostBpm = 0.0;       // 0: the host reports no tempo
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
    // deferred work), then renders the notes as fast as it can. The processing runs on
    // its own thread while this, the message thread, keeps dispatching. The output is
    // measured into `level`; it is returned whole only when `keepAudio` is set.
    juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const RenderJob& job, Level& level,
                                     bool keepAudio = true);

    // Writes the buffer as a 32-bit float WAV file.
    juce::Result writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
}
