#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

// The command line's lists of timed events (--notes, --tempo-at, --set-at) and its parameter
// assignments (--set), read in one place so that each is checked and worded alike.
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

    // A host tempo from `time` (seconds into the render) on.
    struct TempoChange
    {
        double time = 0.0;
        double bpm = 120.0;
    };

    // Parses "time_s:bpm,...", in time order.
    juce::Result parseTempoChanges (const juce::String& list, std::vector<TempoChange>& changes);

    // "NAME=VALUE" for one of the plug-in's parameters (by id or name, the value in the
    // parameter's own units or its text).
    struct ParameterAssignment
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        juce::String text;      // the value as given
        float value = 0.0f;     // normalised
    };

    // Reads one assignment. `malformed` is set when the text is not "NAME=VALUE" at all (the
    // caller says what it expected); otherwise a failure names the parameter's complaint.
    juce::Result parseAssignment (juce::AudioPluginInstance& plugin, const juce::String& text,
                                  ParameterAssignment& assignment, bool& malformed);

    // A parameter value (normalised) that the host automates from `time` on.
    struct ParameterChange
    {
        double time = 0.0;
        juce::AudioProcessorParameter* parameter = nullptr;
        float value = 0.0f;
    };

    // Parses "time_s:NAME=VALUE,...", in time order.
    juce::Result parseParameterChanges (juce::AudioPluginInstance& plugin, const juce::String& list,
                                        std::vector<ParameterChange>& changes);
}
