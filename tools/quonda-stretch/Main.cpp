// quonda-stretch: runs the instrument's "Warp" render on an audio file, as the plug-in
// does for one pitch key, and writes the result as a WAV file. The file is decoded as
// the plug-in decodes a dropped sample (its first 20 minutes and two channels).
// JSON goes to stdout, errors to stderr; exit codes 0 success, 1 an unreadable file or a
// failed render or write, 2 bad arguments.

#include "engine/stretch/StretchRender.h"
#include "session/AudioLoading.h"
#include "tools/common/Arguments.h"
#include "tools/common/AudioFileWriter.h"
#include "tools/common/Json.h"
#include "tools/common/ToolRun.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>

namespace
{
const char* const usage =
    "usage: quonda-stretch IN OUT --ratio R [--semitones S] [--bits 16|24|32]\n"
    "\n"
    "  R is output length / input length (0.01 to 100); S the transposition in semitones\n"
    "  (-60 to 60, rounded to whole cents, default 0); OUT is a WAV file, 32-bit float by default\n";

using quondatools::json::compact;

int run (const quondatools::Arguments& args)
{
    // These are the first two plain arguments, IN and OUT, as given on the command line.
    const auto in = quondatools::Arguments::fileFrom (args.plain()[0]);
    const auto out = quondatools::Arguments::fileFrom (args.plain()[1]);

    if (! args.has ("ratio"))
        throw quondatools::UsageError { "--ratio is needed" };

    // The default 1.0 never applies, since --ratio was required just above; the bounds 0.01 to 100
    // are the ones the usage text gives.
    const auto ratio = args.number ("ratio", 1.0, 0.01, 100.0);
    const auto semitones = args.number ("semitones", 0.0, -60.0, 60.0);
    const auto bits = args.wholeNumber ("bits", 32, 16, 32);
    // wholeNumber only bounds the value to 16..32; this check narrows it to the three depths, so
    // 20 passes the bounds but fails here.
    if (bits != 16 && bits != 24 && bits != 32)
        throw quondatools::UsageError { "--bits must be 16, 24 or 32" };

    // A missing input is a Result failure rather than a usage error, so it counts as an unreadable
    // file.
    if (! in.existsAsFile())
        throw juce::Result::fail ("no such file: " + in.getFullPathName());

    juce::AudioFormatManager formats;
    lorvex::registerAudioFormats (formats);
    std::shared_ptr<juce::AudioBuffer<float>> source;
    double rate = 0.0;
    juce::String error;
    // loadAudioFile fills source and rate together; on failure, error carries the reason, which is
    // thrown as the tool's failure.
    if (! lorvex::loadAudioFile (in, formats, source, rate, error))
        throw juce::Result::fail (error);

    // Pitch keys are whole cents, as in the plug-in.
    const auto pitchCents = (int) std::lround (semitones * 100.0);
    // Only the render is timed; the decoding before it and the writing after it fall outside
    // elapsedMs.
    const double start = juce::Time::getMillisecondCounterHiRes();
    // lround rounds halves away from zero, so --semitones 7.125 renders at 713 cents, and the JSON
    // reports 7.13 semitones, taken from those cents rather than from the value typed.
    const auto result = lorvex::renderStretchedRegion (*source, ratio, pitchCents, rate);
    const double elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;
    // A null buffer means the render produced no audio; the message then carries the text of
    // result.path.
    if (result.buffer == nullptr)
        throw juce::Result::fail ("the render " + juce::String (lorvex::toString (result.path)));

    // The output is written at the input's sample rate.
    quondatools::check (quondatools::writeWav (out, *result.buffer, rate, bits));

    // Seconds are samples over the source rate: 96000 samples at 48 kHz is 2 s, and the output
    // uses the same rate.
    const double inSeconds = source->getNumSamples() / rate;
    const double outSeconds = result.buffer->getNumSamples() / rate;

    auto* input = new juce::DynamicObject();
    input->setProperty ("path", in.getFullPathName());
    input->setProperty ("sampleRate", compact (rate));
    input->setProperty ("channels", source->getNumChannels());
    input->setProperty ("samples", source->getNumSamples());
    input->setProperty ("seconds", compact (inSeconds));

    auto* output = new juce::DynamicObject();
    output->setProperty ("path", out.getFullPathName());
    output->setProperty ("channels", result.buffer->getNumChannels());
    output->setProperty ("samples", result.buffer->getNumSamples());
    output->setProperty ("seconds", compact (outSeconds));
    output->setProperty ("bits", bits);

    auto* object = new juce::DynamicObject();
    object->setProperty ("input", juce::var (input));
    object->setProperty ("output", juce::var (output));
    object->setProperty ("ratio", compact (ratio));
    object->setProperty ("semitones", compact (pitchCents / 100.0));
    object->setProperty ("pitchCents", pitchCents);
    object->setProperty ("method", juce::String (lorvex::toString (result.path)));
    // Rounded to tenths of a millisecond, so 123.456 ms is reported as 123.5.
    object->setProperty ("processingMs", compact (std::round (elapsedMs * 10.0) / 10.0));
    // Input seconds rendered per second of processing, to one decimal: 10 s of input in 500 ms
    // gives 10 * 1000 / 500 = 20.0. A zero elapsed time reports 0 so that nothing is divided by
    // zero.
    object->setProperty ("realtimeFactor", compact (elapsedMs > 0.0 ? std::round (inSeconds * 1000.0 / elapsedMs * 10.0) / 10.0 : 0.0));
    quondatools::json::print (juce::var (object));
    return quondatools::exitSuccess;
}
}

int main (int argc, char** argv)
{
    // The initialiser sets up JUCE's message system for the tool's whole run, before any argument
    // or audio work.
    juce::ScopedJuceInitialiser_GUI juce;
    const auto args = quondatools::argumentsOf (argc, argv);
    return quondatools::runTool ("quonda-stretch", usage, args, [&]
    {
        // run throws UsageError for bad arguments and juce::Result for other failures; the lambda
        // hands both to runTool.
        return run (quondatools::Arguments (args, { { "ratio", "semitones", "bits" }, {}, {}, 2, 2, "IN and OUT are" }));
    });
}
