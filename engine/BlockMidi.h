#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace lorvex::blockmidi
{
    // MIDI note 36 (C1) plays pad 0; lower notes play nothing.
    inline constexpr int firstPadNote = 36;

    // The MIDI messages the instrument acts on, read from raw bytes so that no
    // juce::MidiMessage (which allocates for long messages) is built on the audio thread.
    // The channel is ignored throughout.
    inline bool isNoteOn (const juce::uint8* d, int n) noexcept
    {
        return n >= 3 && (d[0] & 0xf0) == 0x90 && d[2] > 0;
    }

    // A note-off, or a note-on with velocity 0.
    inline bool isNoteOff (const juce::uint8* d, int n) noexcept
    {
        return n >= 3 && ((d[0] & 0xf0) == 0x80 || ((d[0] & 0xf0) == 0x90 && d[2] == 0));
    }

    // Controller 120 (all sound off) or 123 (all notes off).
    inline bool isAllOff (const juce::uint8* d, int n) noexcept
    {
        return n >= 3 && (d[0] & 0xf0) == 0xb0 && (d[1] == 120 || d[1] == 123);
    }

    // Calls fn (position, data, numBytes) for every event of two sorted buffers as one
    // sequence in time order; at equal positions the events of `first` come first, as if
    // `second` had been added into `first` with MidiBuffer::addEvent.
    template <typename Fn>
    void forEachMerged (const juce::MidiBuffer& first, const juce::MidiBuffer& second, Fn&& fn)
    {
        auto a = first.cbegin(), aEnd = first.cend();
        auto b = second.cbegin(), bEnd = second.cend();

        while (a != aEnd || b != bEnd)
        {
            const bool takeFirst = b == bEnd || (a != aEnd && (*a).samplePosition <= (*b).samplePosition);
            const auto event = takeFirst ? *a : *b;
            fn (event.samplePosition, event.data, event.numBytes);
            if (takeFirst)
                ++a;
            else
                ++b;
        }
    }

    // True when either buffer holds a note-on with velocity above 0.
    inline bool anyNoteOn (const juce::MidiBuffer& first, const juce::MidiBuffer& second) noexcept
    {
        for (const auto* buffer : { &first, &second })
            for (const auto event : *buffer)
                if (isNoteOn (event.data, event.numBytes))
                    return true;
        return false;
    }

    // The pads that note-ons of either buffer start, one bit for each of the 32 pads.
    inline juce::uint32 padsStarted (const juce::MidiBuffer& first, const juce::MidiBuffer& second) noexcept
    {
        juce::uint32 pads = 0;
        for (const auto* buffer : { &first, &second })
            for (const auto event : *buffer)
                if (isNoteOn (event.data, event.numBytes) && event.data[1] >= firstPadNote && event.data[1] - firstPadNote < 32)
                    pads |= juce::uint32 { 1 } << (event.data[1] - firstPadNote);
        return pads;
    }
}
