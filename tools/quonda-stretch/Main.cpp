// quonda-stretch: runs the instrument's "Warp" render on an audio file, as the plug-in
// does for one pitch key, and writes the result as a WAV file. The file is decoded as
// the plug-in decodes a dropped sample (its first 20 minutes and two channels).
// JSON goes to stdout, errors to stderr.

#include "engine/stretch/StretchRender.h"
#include "session/AudioLoading.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>

namespace
{
const char* const usage =
    "usage: quonda-stretch IN OUT --ratio R [--semitones S] [--bits 16|24|32]\n"
    "\n"
    "  R is output length / input length (0.01 to 100); S the transposition in semitones\n"
    "  (-60 to 60, rounded to whole cents, default 0); OUT is a WAV file, 32-bit float by default\n";

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

struct UsageError
{
    juce::String message;
};

double parseNumber (const juce::String& name, const juce::String& text, double lowest, double highest)
{
    const auto t = text.trim();
    const bool numeric = t.isNotEmpty() && t.containsOnly ("0123456789.-+eE")
                         && t.getDoubleValue() == t.getDoubleValue();
    const double value = t.getDoubleValue();
    if (! numeric || ! std::isfinite (value) || value < lowest || value > highest)
        throw UsageError { "--" + name + " must be a number from " + juce::String (lowest) + " to "
                           + juce::String (highest) + ", not \"" + text + "\"" };
    return value;
}

juce::String jsonNumber (double v)
{
    if (! std::isfinite (v))
        return "null";   // JSON has no NaN or infinity
    if (std::floor (v) == v && std::abs (v) < 1e15)
        return juce::String ((juce::int64) v);
    return juce::String (v, 6).trimCharactersAtEnd ("0");
}

juce::String jsonString (const juce::String& s)
{
    return "\"" + juce::JSON::escapeString (s) + "\"";
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate, int bits, juce::String& error)
{
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream());
    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, (unsigned) buffer.getNumChannels(), bits, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot write a WAV file with these settings";
        return false;
    }
    stream.release(); // the writer owns it now
    if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
    {
        error = "writing " + file.getFullPathName() + " failed";
        return false;
    }
    return true;
}

int run (const juce::StringArray& args)
{
    if (args.size() < 2 || args[0].startsWith ("--") || args[1].startsWith ("--"))
        throw UsageError { "IN and OUT are needed" };
    const juce::File in = juce::File::getCurrentWorkingDirectory().getChildFile (args[0]);
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);

    double ratio = -1.0, semitones = 0.0;
    int bits = 32;
    juce::StringArray seen;
    for (int i = 2; i < args.size(); i += 2)
    {
        const auto option = args[i];
        if (! option.startsWith ("--"))
            throw UsageError { "unexpected \"" + option + "\"" };
        const auto name = option.substring (2);
        if (i + 1 >= args.size())
            throw UsageError { option + " needs a value" };
        if (seen.contains (name))
            throw UsageError { option + " given twice" };
        seen.add (name);
        const auto value = args[i + 1];
        if (name == "ratio")
            ratio = parseNumber (name, value, 0.01, 100.0);
        else if (name == "semitones")
            semitones = parseNumber (name, value, -60.0, 60.0);
        else if (name == "bits")
        {
            bits = (int) parseNumber (name, value, 16.0, 32.0);
            if (bits != 16 && bits != 24 && bits != 32)
                throw UsageError { "--bits must be 16, 24 or 32" };
        }
        else
            throw UsageError { "unknown option \"" + option + "\"" };
    }
    if (ratio < 0.0)
        throw UsageError { "--ratio is needed" };

    juce::AudioFormatManager formats;
    lorvex::registerAudioFormats (formats);
    std::shared_ptr<juce::AudioBuffer<float>> source;
    double rate = 0.0;
    juce::String error;
    if (! in.existsAsFile())
    {
        std::cerr << "quonda-stretch: no such file: " << in.getFullPathName() << "\n";
        return exitFailure;
    }
    if (! lorvex::loadAudioFile (in, formats, source, rate, error))
    {
        std::cerr << "quonda-stretch: " << error << "\n";
        return exitFailure;
    }

    // Pitch keys are whole cents, as in the plug-in.
    const auto pitchCents = (int) std::lround (semitones * 100.0);
    const double start = juce::Time::getMillisecondCounterHiRes();
    const auto result = lorvex::renderStretchedRegion (*source, ratio, pitchCents, rate);
    const double elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;
    if (result.buffer == nullptr)
    {
        std::cerr << "quonda-stretch: the render " << lorvex::toString (result.path) << "\n";
        return exitFailure;
    }
    if (! writeWav (out, *result.buffer, rate, bits, error))
    {
        std::cerr << "quonda-stretch: " << error << "\n";
        return exitFailure;
    }

    const double inSeconds = source->getNumSamples() / rate;
    const double outSeconds = result.buffer->getNumSamples() / rate;
    std::cout << "{\n"
              << "  \"input\": { \"path\": " << jsonString (in.getFullPathName()) << ", \"sampleRate\": " << jsonNumber (rate)
              << ", \"channels\": " << source->getNumChannels() << ", \"samples\": " << source->getNumSamples()
              << ", \"seconds\": " << jsonNumber (inSeconds) << " },\n"
              << "  \"output\": { \"path\": " << jsonString (out.getFullPathName()) << ", \"channels\": "
              << result.buffer->getNumChannels() << ", \"samples\": " << result.buffer->getNumSamples()
              << ", \"seconds\": " << jsonNumber (outSeconds) << ", \"bits\": " << bits << " },\n"
              << "  \"ratio\": " << jsonNumber (ratio) << ",\n"
              << "  \"semitones\": " << jsonNumber (pitchCents / 100.0) << ",\n"
              << "  \"pitchCents\": " << pitchCents << ",\n"
              << "  \"method\": " << jsonString (lorvex::toString (result.path)) << ",\n"
              << "  \"processingMs\": " << jsonNumber (std::round (elapsedMs * 10.0) / 10.0) << ",\n"
              << "  \"realtimeFactor\": " << jsonNumber (elapsedMs > 0.0 ? std::round (inSeconds * 1000.0 / elapsedMs * 10.0) / 10.0 : 0.0) << "\n"
              << "}\n";
    return 0;
}
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << usage;
        return 0;
    }
    try
    {
        return run (args);
    }
    catch (const UsageError& e)
    {
        std::cerr << "quonda-stretch: " << e.message << "\n\n" << usage;
        return exitUsage;
    }
}
