// make-demo-loop: writes the project's own drum loop, the default sample of the demo.
//
//   make-demo-loop OUT.wav [--bpm B] [--bars N] [--rate R]
//
// Two bars (by default) of kick, snare, closed and open hi-hats and a clap at 100 BPM,
// stereo, 24-bit WAV. The loop starts with its first kick at sample 0 and lasts exactly
// the bars, so it loops seamlessly. Exit codes: 0 written, 1 not written, 2 bad arguments.

#include "tools/support/DrumKit.h"
#include "tools/common/Arguments.h"
#include "tools/common/AudioFileWriter.h"
#include "tools/common/Json.h"
#include "tools/common/ToolRun.h"

namespace
{
    const char* const usage = "usage: make-demo-loop OUT.wav [--bpm B] [--bars N] [--rate R]\n"
                              "  --bpm B   tempo, 60 to 200 (default 100)\n"
                              "  --bars N  length in 4/4 bars, 1 to 8 (default 2)\n"
                              "  --rate R  sample rate, 22050 to 192000 (default 44100)\n";

    int makeLoop (const quondatools::Arguments& args)
    {
        demoloop::Pattern pattern;
        pattern.bpm = args.number ("bpm", pattern.bpm, 60.0, 200.0);
        pattern.bars = args.wholeNumber ("bars", 2, 1, 8);
        pattern.sampleRate = args.number ("rate", pattern.sampleRate, 22050.0, 192000.0);

        const auto audio = demoloop::renderLoop (pattern);
        const auto file = quondatools::Arguments::fileFrom (args.plain()[0]);
        quondatools::check (quondatools::writeWav (file, audio, pattern.sampleRate, 24));

        auto* object = new juce::DynamicObject();
        object->setProperty ("out", file.getFullPathName());
        object->setProperty ("bpm", quondatools::json::compact (pattern.bpm));
        object->setProperty ("bars", pattern.bars);
        object->setProperty ("sampleRate", quondatools::json::compact (pattern.sampleRate));
        object->setProperty ("samples", audio.getNumSamples());
        quondatools::json::print (juce::var (object), true);
        return quondatools::exitSuccess;
    }
}

int main (int argc, char* argv[])
{
    const auto args = quondatools::argumentsOf (argc, argv);
    return quondatools::runTool ("make-demo-loop", usage, args, [&]
    {
        return makeLoop (quondatools::Arguments (args, { { "bpm", "bars", "rate" }, {}, {}, 1, 1, "OUT.wav is" }));
    });
}
