// make-demo-loop: writes the project's own drum loop, the default sample of the demo.
//
//   make-demo-loop OUT.wav [--bpm B] [--bars N] [--rate R]
//
// Two bars (by default) of kick, snare, closed and open hi-hats and a clap at 100 BPM,
// stereo, 24-bit WAV. The loop starts with its first kick at sample 0 and lasts exactly
// the bars, so it loops seamlessly. Exit codes: 0 written, 1 bad arguments, 2 not written.

#include "DrumKit.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <iostream>

namespace
{
    const char* const usage = "usage: make-demo-loop OUT.wav [--bpm B] [--bars N] [--rate R]\n"
                              "  --bpm B   tempo, 60 to 200 (default 100)\n"
                              "  --bars N  length in 4/4 bars, 1 to 8 (default 2)\n"
                              "  --rate R  sample rate, 22050 to 192000 (default 44100)\n";

    bool readNumber (const juce::StringArray& args, int& i, double lowest, double highest, double& out)
    {
        if (i + 1 >= args.size())
            return false;
        const auto text = args[++i].trim();
        if (text.isEmpty() || ! text.containsOnly ("0123456789."))
            return false;
        out = text.getDoubleValue();
        return out >= lowest && out <= highest;
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    juce::String outPath;
    demoloop::Pattern pattern;
    double bars = 2.0;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        bool ok = true;
        if (a == "--bpm")
            ok = readNumber (args, i, 60.0, 200.0, pattern.bpm);
        else if (a == "--bars")
            ok = readNumber (args, i, 1.0, 8.0, bars) && bars == std::floor (bars);
        else if (a == "--rate")
            ok = readNumber (args, i, 22050.0, 192000.0, pattern.sampleRate);
        else if (a.startsWith ("--") || outPath.isNotEmpty())
            ok = false;
        else
            outPath = a;

        if (! ok)
        {
            std::cerr << "make-demo-loop: bad argument \"" << a << "\"\n" << usage;
            return 1;
        }
    }

    if (outPath.isEmpty())
    {
        std::cerr << usage;
        return 1;
    }

    pattern.bars = (int) bars;
    const auto audio = demoloop::renderLoop (pattern);

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (outPath);
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (stream->openedOk())
        writer.reset (wav.createWriterFor (stream.get(), pattern.sampleRate, 2, 24, {}, 0));

    if (writer == nullptr)
    {
        std::cerr << "make-demo-loop: cannot write " << file.getFullPathName() << "\n";
        return 2;
    }
    stream.release();   // the writer owns it

    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
    {
        std::cerr << "make-demo-loop: cannot write " << file.getFullPathName() << "\n";
        return 2;
    }

    std::cout << "{ \"out\": " << juce::JSON::toString (file.getFullPathName()).toStdString()
              << ", \"bpm\": " << pattern.bpm << ", \"bars\": " << pattern.bars
              << ", \"sampleRate\": " << pattern.sampleRate << ", \"samples\": " << audio.getNumSamples() << " }\n";
    return 0;
}
