/*
 * Reads a standard MIDI file into time-stamped channel events. Every track's non-meta, non-SysEx
 * messages of at most three bytes are appended with their times in seconds. The whole list,
 * including any events already in it, is then stable-sorted by time.
 */
#include "MidiFileEvents.h"
#include <cmath>

namespace quondahost
{
    juce::Result readMidiFile (const juce::File& file, std::vector<FileEvent>& events)
    {
        juce::FileInputStream in (file);
        juce::MidiFile midi;

        if (! file.existsAsFile() || ! in.openedOk())
            return juce::Result::fail ("cannot read " + file.getFullPathName());

        // A file that JUCE cannot parse, or one whose time format is zero, is refused.
        if (! midi.readFrom (in) || midi.getTimeFormat() == 0)
            return juce::Result::fail ("not a standard MIDI file: " + file.getFullPathName());

        midi.convertTimestampTicksToSeconds();

        for (int t = 0; t < midi.getNumTracks(); ++t)
        {
            for (const auto* holder : *midi.getTrack (t))
            {
                const auto& m = holder->message;

                // Events with a non-finite time are also skipped, since they could not be ordered
                // or scheduled.
                if (m.isMetaEvent() || m.isSysEx() || m.getRawDataSize() > 3 || ! std::isfinite (m.getTimeStamp()))
                    continue;

                // Negative times are clamped to 0.
                events.push_back ({ juce::jmax (0.0, m.getTimeStamp()), m });
            }
        }

        // A stable sort keeps file order among equal times: track by track, and within a track in
        // the order events appear.
        std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.time < b.time; });
        return juce::Result::ok();
    }
}
