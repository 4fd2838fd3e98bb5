#pragma once

#include <juce_core/juce_core.h>

namespace quondatools::json
{
    // The tools' JSON is built of juce::var and juce::DynamicObject (keys in the order they
    // are set) and written by juce::JSON, which writes a non-finite double as null. The
    // values below carry a tool's documented number format; they too write null for NaN and
    // infinity, so every output parses with a strict JSON parser.

    // Exactly `decimals` decimals ("120.000").
    juce::var fixed (double value, int decimals);

    // A whole value as an integer ("44100"), any other with `decimals` decimals ("44100.500").
    juce::var wholeOrFixed (double value, int decimals);

    // A whole value as an integer, any other with up to six decimals, trailing zeros dropped
    // ("1.25").
    juce::var compact (double value);

    // The JSON text: indented, or all on one line.
    juce::String toText (const juce::var& value, bool oneLine = false);

    // Writes the JSON text and a newline to stdout.
    void print (const juce::var& value, bool oneLine = false);
}
