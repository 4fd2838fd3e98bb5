/*
 * Turns a loaded session into a JSON object in one of two documented shapes. The analysis shape
 * formats its numbers and adds tempo detection, downbeat and markers. The render shape keeps raw
 * values, a slice count and chop pairs. Keys are set in output order, so moving a setProperty call
 * changes the printed JSON.
 */
#include "tools/common/SessionSummary.h"
#include "tools/common/Json.h"

namespace quondatools
{
    namespace
    {
        juce::var markerList (const lorvex::SampleSession& s)
        {
            juce::Array<juce::var> markers;

            for (const auto& m : s.markers)
            {
                auto* marker = new juce::DynamicObject();
                marker->setProperty ("id", m.id);
                // Sample positions are cast to 64-bit integers, so the JSON shows them as
                // integers.
                marker->setProperty ("pos", (juce::int64) m.position);
                marker->setProperty ("score", json::fixed (m.score, 4));
                marker->setProperty ("confirmed", m.confirmed);
                marker->setProperty ("origin", lorvex::markerOriginName (m.origin));
                markers.add (juce::var (marker));
            }

            return markers;
        }

        juce::var chopList (const lorvex::SampleSession& s, SummaryShape shape)
        {
            juce::Array<juce::var> chops;

            for (const auto& chop : s.getChops())
            {
                if (shape == SummaryShape::render)
                {
                    chops.add (juce::Array<juce::var> { (juce::int64) chop.start, (juce::int64) chop.end });
                    continue;
                }

                auto* object = new juce::DynamicObject();
                object->setProperty ("start", (juce::int64) chop.start);
                object->setProperty ("end", (juce::int64) chop.end);
                chops.add (juce::var (object));
            }

            return chops;
        }
    }

    juce::var summariseSession (const lorvex::SampleSession& s, SummaryShape shape)
    {
        // Each analysis-only key is guarded by this flag at the place where it belongs in the key
        // order.
        const bool analysis = shape == SummaryShape::analysis;
        auto* object = new juce::DynamicObject();
        object->setProperty ("file", s.filePath);
        // In the analysis shape 44100 prints as 44100 and 44100.5 as 44100.500; the render shape
        // writes the double as juce::JSON formats it.
        object->setProperty ("sampleRate", analysis ? json::wholeOrFixed (s.sampleRate, 3) : juce::var (s.sampleRate));
        // A session with no buffer reports 0 channels instead of dereferencing null.
        object->setProperty ("channels", s.buffer != nullptr ? s.buffer->getNumChannels() : 0);
        object->setProperty ("length", (juce::int64) s.getSampleLength());
        // The render's tempo keeps every digit: hosts are driven at exactly that tempo.
        object->setProperty ("bpm", analysis ? json::fixed (s.bpm, 3) : juce::var (s.bpm));

        if (analysis)
        {
            object->setProperty ("detectedBpm", json::fixed (s.detectedBpm, 6));
            object->setProperty ("tempoConfidence", json::fixed (s.tempoConfidence, 4));
        }

        object->setProperty ("bars", s.bars);

        if (analysis)
            object->setProperty ("downbeat", (juce::int64) s.downbeat);

        object->setProperty ("loopStart", (juce::int64) s.loopStart);
        object->setProperty ("loopEnd", (juce::int64) s.loopEnd);

        // The analysis lists every marker, while the render gives only the number of chops as
        // slices.
        if (analysis)
            object->setProperty ("markers", markerList (s));
        else
            object->setProperty ("slices", (int) s.getChops().size());

        object->setProperty ("chops", chopList (s, shape));
        return juce::var (object);
    }
}
