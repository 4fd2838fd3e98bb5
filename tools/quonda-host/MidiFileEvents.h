#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

namespace quondahost
{
    // One event of a MIDI file, at its time in seconds.
    struct FileEvent
    {
        double time = 0.0;
        juce::MidiMessage message;
    };

    // Reads a standard MIDI file: the channel events of all its tracks, timed by its own
    // tempo map (meta events and system exclusive are left out).
    juce::Result readMidiFile (const juce::File& file, std::vector<FileEvent>& events);
}
