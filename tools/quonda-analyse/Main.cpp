// quonda-analyse: loads one audio file into a sample session exactly as the plug-in does
// when a file is dropped on it, and prints what the analysis made of it as JSON.
//
//   quonda-analyse FILE [--grid N] [--sensitivity S] [--snap]
//
// Exit codes: 0 success, 1 bad arguments, 2 the file could not be loaded (the reason on
// stderr).

#include <session/AudioLoading.h>
#include <session/SampleSession.h>
#include <cmath>
#include <iostream>

using namespace lorvex;

namespace
{
    const char* const usage = "usage: quonda-analyse FILE [--grid N] [--sensitivity S] [--snap]\n"
                              "  --grid N         after the analysis, cut the loop region into N equal slices (1-32)\n"
                              "  --sensitivity S  auto-chop sensitivity of the load, 0 to 1 (default 0.5)\n"
                              "  --snap           the load's auto chop snaps to sixteenth notes\n";

    struct Arguments
    {
        juce::String file;
        int grid = 0;               // 0: no grid chop
        float sensitivity = 0.5f;
        bool snap = false;
    };

    bool parseArguments (const juce::StringArray& args, Arguments& out, juce::String& problem)
    {
        for (int i = 1; i < args.size(); ++i)
        {
            const auto& a = args[i];
            const auto value = [&] (juce::String& text)
            {
                if (i + 1 >= args.size())
                    return false;
                text = args[++i].trim();
                return text.isNotEmpty();
            };
            juce::String text;
            if (a == "--snap")
                out.snap = true;
            else if (a == "--grid")
            {
                if (! value (text) || ! text.containsOnly ("0123456789") || text.getIntValue() < 1 || text.getIntValue() > 32)
                    return (problem = "--grid needs a whole number from 1 to 32"), false;
                out.grid = text.getIntValue();
            }
            else if (a == "--sensitivity")
            {
                if (! value (text) || ! text.containsOnly ("0123456789.") || text.getDoubleValue() > 1.0)
                    return (problem = "--sensitivity needs a number from 0 to 1"), false;
                out.sensitivity = (float) text.getDoubleValue();
            }
            else if (a.startsWith ("--") || out.file.isNotEmpty())
                return (problem = "unexpected argument \"" + a + "\""), false;
            else
                out.file = a;
        }
        if (out.file.isEmpty())
            return (problem = "no file given"), false;
        return true;
    }

    // JSON has no NaN or infinity: such a value is written as null.
    juce::String fixed (double value, int decimals) { return std::isfinite (value) ? juce::String (value, decimals) : juce::String ("null"); }
    juce::String rate (double value) { return std::isfinite (value) && value == std::floor (value) ? juce::String ((juce::int64) value) : fixed (value, 3); }

    juce::String toJson (const SampleSession& s)
    {
        juce::String out;
        out << "{\n"
            << "  \"file\": \"" << juce::JSON::escapeString (s.filePath) << "\",\n"
            << "  \"sampleRate\": " << rate (s.sampleRate) << ",\n"
            << "  \"channels\": " << s.buffer->getNumChannels() << ",\n"
            << "  \"length\": " << s.getSampleLength() << ",\n"
            << "  \"bpm\": " << fixed (s.bpm, 3) << ",\n"
            << "  \"detectedBpm\": " << fixed (s.detectedBpm, 6) << ",\n"
            << "  \"tempoConfidence\": " << fixed (s.tempoConfidence, 4) << ",\n"
            << "  \"bars\": " << s.bars << ",\n"
            << "  \"downbeat\": " << s.downbeat << ",\n"
            << "  \"loopStart\": " << s.loopStart << ",\n"
            << "  \"loopEnd\": " << s.loopEnd << ",\n"
            << "  \"markers\": [";
        for (size_t i = 0; i < s.markers.size(); ++i)
        {
            const auto& m = s.markers[i];
            out << (i == 0 ? "\n" : ",\n")
                << "    { \"id\": " << m.id << ", \"pos\": " << m.position << ", \"score\": " << fixed (m.score, 4)
                << ", \"confirmed\": " << (m.confirmed ? "true" : "false")
                << ", \"origin\": \"" << markerOriginName (m.origin) << "\" }";
        }
        out << (s.markers.empty() ? "],\n" : "\n  ],\n") << "  \"chops\": [";
        const auto chops = s.getChops();
        for (size_t i = 0; i < chops.size(); ++i)
            out << (i == 0 ? "\n" : ",\n") << "    { \"start\": " << chops[i].start << ", \"end\": " << chops[i].end << " }";
        out << (chops.empty() ? "]\n" : "\n  ]\n") << "}\n";
        return out;
    }
}

int main (int argc, char** argv)
{
    const juce::StringArray args (argv, argc);
    Arguments arguments;
    juce::String problem;
    if (! parseArguments (args, arguments, problem))
    {
        std::cerr << "quonda-analyse: " << problem << "\n" << usage;
        return 1;
    }

    // The session broadcasts its changes through the message queue; nothing listens here.
    juce::MessageManager::getInstance();
    int result = 0;
    {
        juce::AudioFormatManager formats;
        registerAudioFormats (formats);
        SampleSession session;
        session.sensitivity = arguments.sensitivity;
        session.snap = arguments.snap;

        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (arguments.file);
        juce::String error;
        if (! session.loadAndAnalyse (file, formats, error))
        {
            std::cerr << readableLoadError (error) << "\n";
            result = 2;
        }
        else
        {
            if (arguments.grid > 0)
                session.gridChop (arguments.grid);
            std::cout << toJson (session);
        }
    }
    juce::MessageManager::deleteInstance();
    return result;
}
