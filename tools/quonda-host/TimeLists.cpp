/*
 * Parses the command line's comma-separated event lists and NAME=VALUE assignments into plain
 * structs; each error names the item and what was expected. Every list goes through forEachItem,
 * which trims items, skips blank ones and stops at the first failure. Items parsed before that
 * failure stay in the output vector. Tempo and parameter changes are then stable-sorted by time,
 * even after a failure, while notes keep the order given. Parameter changes reuse parseAssignment,
 * which resolves the name through findParameter and the value through parameterValueFromText.
 */
#include "TimeLists.h"
#include "PluginHost.h"
#include "tools/common/Numbers.h"
#include <cmath>

namespace quondahost
{
    using quondatools::parseNumber;

    namespace
    {
        // Calls `read` for each non-empty item of a comma-separated list, until one fails.
        template <typename Read>
        juce::Result forEachItem (const juce::String& list, Read&& read)
        {
            // "1:60,,2:62" yields two items; a blank item between commas is not an error.
            for (const auto& item : juce::StringArray::fromTokens (list, ",", {}))
                if (item.trim().isNotEmpty())
                    if (const auto result = read (item.trim()); result.failed())
                        return result;

            return juce::Result::ok();
        }

        template <typename Event>
        void sortByTime (std::vector<Event>& events)
        {
            // A stable sort keeps events with equal times in the order they were listed.
            std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.time < b.time; });
        }
    }

    juce::Result parseNotes (const juce::String& list, std::vector<NoteEvent>& notes)
    {
        return forEachItem (list, [&] (const juce::String& item)
        {
            const auto fields = juce::StringArray::fromTokens (item, ":", {});
            const auto bad = [&] (const juce::String& why) { return juce::Result::fail ("bad note \"" + item + "\": " + why); };

            if (fields.size() < 2 || fields.size() > 4)
                return bad ("expected time_s:note[:velocity[:length_s]]");

            NoteEvent n;
            // Velocity starts at the struct's default of 100 and length stays at 0.25 s, so
            // "0.5:64" gives time 0.5, note 64 and both defaults.
            double note = 0.0, velocity = n.velocity;

            if (! parseNumber (fields[0], n.time) || n.time < 0.0)
                return bad ("time must be a number of seconds, 0 or more");

            // The floor check rejects fractional numbers such as 60.5 even though they parse.
            if (! parseNumber (fields[1], note) || note != std::floor (note) || note < 0.0 || note > 127.0)
                return bad ("note must be a MIDI note number 0 to 127");

            if (fields.size() > 2 && (! parseNumber (fields[2], velocity) || velocity != std::floor (velocity)
                                       || velocity < 1.0 || velocity > 127.0))
                return bad ("velocity must be 1 to 127");

            if (fields.size() > 3 && (! parseNumber (fields[3], n.length) || n.length <= 0.0))
                return bad ("length must be a positive number of seconds");

            // These casts are exact because both values were checked to be whole and in range.
            n.note = (int) note;
            n.velocity = (int) velocity;
            notes.push_back (n);
            return juce::Result::ok();
        });
    }

    juce::Result parseTempoChanges (const juce::String& list, std::vector<TempoChange>& changes)
    {
        const auto result = forEachItem (list, [&] (const juce::String& item)
        {
            const auto fields = juce::StringArray::fromTokens (item, ":", {});
            TempoChange change;

            if (fields.size() != 2 || ! parseNumber (fields[0], change.time) || change.time < 0.0
                || ! parseNumber (fields[1], change.bpm) || change.bpm < 1.0 || change.bpm > 999.0)
                return juce::Result::fail ("bad tempo change \"" + item
                                           + "\": expected time_s:bpm, a time of 0 or more and 1 to 999 BPM");

            changes.push_back (change);
            return juce::Result::ok();
        });

        // Sorting runs even when an item failed, on whatever was pushed before it.
        sortByTime (changes);
        return result;
    }

    juce::Result parseAssignment (juce::AudioPluginInstance& plugin, const juce::String& text,
                                  ParameterAssignment& assignment, bool& malformed)
    {
        // Only the first '=' splits: "a=b=c" gives the name "a" and the value text "b=c", while
        // "gain=" and "=3" are malformed.
        const auto name = text.upToFirstOccurrenceOf ("=", false, false).trim();
        assignment.text = text.fromFirstOccurrenceOf ("=", false, false).trim();
        malformed = ! text.contains ("=") || name.isEmpty() || assignment.text.isEmpty();

        if (malformed)
            return juce::Result::fail ("expected NAME=VALUE");

        // From here on a failure is the parameter's own complaint, so malformed stays false.
        assignment.parameter = findParameter (plugin, name);

        if (assignment.parameter == nullptr)
            return juce::Result::fail ("no parameter \"" + name + "\"");

        return parameterValueFromText (*assignment.parameter, assignment.text, assignment.value);
    }

    juce::Result parseParameterChanges (juce::AudioPluginInstance& plugin, const juce::String& list,
                                        std::vector<ParameterChange>& changes)
    {
        const auto result = forEachItem (list, [&] (const juce::String& item)
        {
            const auto bad = [&] (const juce::String& why) { return juce::Result::fail ("bad parameter change \"" + item + "\": " + why); };
            ParameterChange change;

            // The time is whatever comes before the first ':', so "1.5:cutoff=800" gives time 1.5
            // and passes "cutoff=800" on; a name may itself contain ':'.
            if (! item.contains (":") || ! parseNumber (item.upToFirstOccurrenceOf (":", false, false), change.time)
                || change.time < 0.0)
                return bad ("expected time_s:NAME=VALUE with a time of 0 or more");

            ParameterAssignment assignment;
            bool malformed = false;

            if (const auto parsed = parseAssignment (plugin, item.fromFirstOccurrenceOf (":", false, false), assignment, malformed);
                parsed.failed())
                return bad (malformed ? juce::String ("expected time_s:NAME=VALUE") : parsed.getErrorMessage());

            change.parameter = assignment.parameter;
            change.value = assignment.value;
            changes.push_back (change);
            return juce::Result::ok();
        });

        sortByTime (changes);
        return result;
    }
}
