#pragma once

#include "engine/PlaybackSnapshot.h"
#include "engine/ToneFilter.h"
#include <juce_audio_basics/juce_audio_basics.h>

namespace lorvex
{
    // One playing voice: a range of one buffer, read at a speed, through the tone filter,
    // an envelope, a choke fade and an end fade, panned into the output.
    struct Voice
    {
        bool active = false;
        juce::int32 pad = -1;                   // pad 0..31; -1 for the preview voice
        juce::int32 note = -1;                  // MIDI note that started it; -1 for the preview
        juce::int32 chokeGroup = 0;             // 0 = none
        PadPlayMode mode = PadPlayMode::gate;
        bool reverse = false;
        bool held = true;                       // the starting note has not been released yet
        SharedAudioBuffer buffer;               // the region or a rendered variant
        double timeScale = 1.0;                 // buffer positions per region position
        double position = 0.0;                  // read position in buffer samples
        double speed = 1.0;                     // position increment per output sample
        double start = 0.0;                     // played range [start, end) in buffer samples
        double end = 0.0;
        juce::ADSR envelope;
        float gainLeft = 1.0f;
        float gainRight = 1.0f;
        float fadeGain = 1.0f;                  // choke / all-notes-off fade, 1 down to 0
        float fadeStep = 0.0f;                  // subtracted per output sample; 0 = not fading
        juce::uint64 stamp = 0;                 // start order, for stealing
        ToneFilter filter;
        // The envelope has reached its sustain level (1) and holds it until released, so a
        // block need not step it sample by sample.
        bool sustaining = false;

        // Starts the envelope's release from its current level.
        void release() noexcept
        {
            sustaining = false;
            envelope.noteOff();
        }

        // Ends the voice and drops its buffer reference (never the last one: the processor's
        // keep-alive list holds every buffer a voice can reach).
        void stop() noexcept
        {
            active = false;
            buffer.reset();
        }
    };
}
