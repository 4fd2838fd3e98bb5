// quonda-host: loads a VST 3 bundle through JUCE's own hosting, as a DAW does, and drives
// it from the command line; only `screenshot` needs an X display. JSON goes to stdout,
// errors to stderr.

#include "Numbers.h"
#include "PluginHost.h"
#include "Render.h"
#include "SampleState.h"
#include "Screenshot.h"
#include <iostream>

using namespace quondahost;

namespace
{
    const char* const usage =
        "usage:\n"
        "  quonda-host info BUNDLE\n"
        "  quonda-host render BUNDLE [--out OUT.wav] [--sample FILE [--grid N]] [--notes LIST] [--midi FILE.mid]\n"
        "                     [--seconds S] [--rate R] [--block B] [--host-bpm X] [--set NAME=VALUE]...\n"
        "                     [--state-in FILE] [--state-out FILE] [--settle S] [--offline | --fast]\n"
        "                     [--tempo-at T:BPM,...] [--set-at T:NAME=VALUE,...]\n"
        "  quonda-host state BUNDLE --state-in FILE [--settle S]\n"
        "  quonda-host screenshot BUNDLE --out OUT.png [--sample FILE [--grid N]] [--state-in FILE] [--state-out FILE]\n"
        "                         [--scale S] [--width W] [--settle S] [--fatal-x-errors]\n"
        "\n"
        "  LIST is time_s:note[:velocity[:length_s]],... (velocity 1-127, default 100; length 0.25 s)\n"
        "  --set takes a parameter id or name and a value in its own units or its text (pitch=7, Mode=Vinyl)\n"
        "  --sample loads and analyses FILE as a dropped file is, cuts the loop into N slices (1-32, default 16)\n"
        "           and hands that session to the plug-in as its stored state (not with --state-in)\n"
        "  --midi plays the channel events of a standard MIDI file, with --notes or alone\n"
        "  without --out the render is only measured (peak, RMS, non-finite and subnormal samples)\n"
        "  --settle is the real time the plug-in runs before rendering or answering (default 0.5 s)\n"
        "  screenshot opens the plug-in's window on the X display (DISPLAY) at S times its size (0.6-2.5,\n"
        "             default 1), writes its picture once painted; --state-out saves the state with the window open;\n"
        "             --width resizes the open window to W points wide at its aspect, as dragging its corner does\n"
        "             (within its limits, 0.6 to 2.5 times its size), S staying the pixels per point\n"
        "  --fatal-x-errors keeps Xlib's default X error handler, as some hosts do: any X error ends the\n"
        "           process (exit 1); without it X errors are counted (xErrors) and ignored\n"
        "  render plays at the pace of a sound card; --fast renders as fast as it can while reporting\n"
        "           real-time processing, --offline as fast as it can in non-realtime processing (as a DAW\n"
        "           exports; --settle then defaults to 0)\n"
        "  --tempo-at changes the host tempo, --set-at a parameter (as automation), at T seconds into the\n"
        "           render, from the first block that starts there\n";

    constexpr int exitFailure = 1;
    constexpr int exitUsage = 2;

    struct UsageError
    {
        juce::String message;
    };

    // The options after the bundle path, each "--name value" or a "--flag".
    struct Options
    {
        juce::StringPairArray single;
        juce::StringArray sets;
        juce::StringArray flags;

        bool has (const char* name) const { return single.containsKey (name); }
        bool isSet (const char* flag) const { return flags.contains (flag); }
        juce::String get (const char* name) const { return single[name]; }

        double number (const char* name, double fallback, double lowest, double highest) const
        {
            if (! has (name))
                return fallback;

            const auto text = get (name).trim();
            double value = 0.0;

            if (! parseNumber (text, value) || value < lowest || value > highest)
                throw UsageError { juce::String ("--") + name + " must be a number from " + juce::String (lowest)
                                   + " to " + juce::String (highest) + ", not \"" + text + "\"" };
            return value;
        }
    };

    Options parseOptions (const juce::StringArray& args, int first, const juce::StringArray& allowed,
                          const juce::StringArray& allowedFlags = {})
    {
        Options options;

        for (int i = first; i < args.size(); ++i)
        {
            const auto& arg = args[i];

            if (arg.startsWith ("--") && allowedFlags.contains (arg.substring (2)))
            {
                if (options.isSet (arg.substring (2).toRawUTF8()))
                    throw UsageError { arg + " given twice" };

                options.flags.add (arg.substring (2));
                continue;
            }

            if (! arg.startsWith ("--") || ! allowed.contains (arg.substring (2)))
                throw UsageError { "unknown option \"" + arg + "\"" };

            if (i + 1 >= args.size())
                throw UsageError { arg + " needs a value" };

            const auto name = arg.substring (2);
            const auto value = args[++i];

            if (name == "set")
                options.sets.add (value);
            else if (options.single.containsKey (name))
                throw UsageError { arg + " given twice" };
            else
                options.single.set (name, value);
        }

        return options;
    }

    void printJson (const juce::var& value)
    {
        std::cout << juce::JSON::toString (value).toStdString() << std::endl;
    }

    juce::var layoutSupport (juce::AudioPluginInstance& plugin)
    {
        auto* object = new juce::DynamicObject();
        const std::pair<const char*, juce::AudioChannelSet> sets[] = {
            { "mono", juce::AudioChannelSet::mono() },
            { "stereo", juce::AudioChannelSet::stereo() },
            { "5.1", juce::AudioChannelSet::create5point1() },
        };

        for (const auto& [name, set] : sets)
        {
            auto layout = plugin.getBusesLayout();

            if (layout.outputBuses.isEmpty())
            {
                object->setProperty (name, false);
                continue;
            }

            layout.outputBuses.getReference (0) = set;
            object->setProperty (name, plugin.checkBusesLayoutSupported (layout));
        }

        return juce::var (object);
    }

    juce::var parameterList (juce::AudioPluginInstance& plugin)
    {
        juce::Array<juce::var> list;
        const auto* bypass = plugin.getBypassParameter();
        int index = 0;

        for (auto* p : getHostParameters (plugin))
            list.add (describeParameter (*p, index++, p == bypass));

        return list;
    }

    juce::var parameterValues (juce::AudioPluginInstance& plugin)
    {
        auto* object = new juce::DynamicObject();

        for (auto* p : getHostParameters (plugin))
            object->setProperty (p->getName (256), plainValue (p->getText (p->getValue(), 256)));

        return juce::var (object);
    }

    juce::MemoryBlock readFile (const juce::File& file)
    {
        juce::FileInputStream in (file);

        if (! file.existsAsFile() || ! in.openedOk())
            throw juce::Result::fail ("cannot read " + file.getFullPathName());

        juce::MemoryBlock data;
        in.readIntoMemoryBlock (data);
        return data;
    }

    void writeFile (const juce::File& file, const juce::MemoryBlock& data)
    {
        if (! file.replaceWithData (data.getData(), data.getSize()))
            throw juce::Result::fail ("cannot write " + file.getFullPathName());
    }

    // The slice count of --grid, checked with --sample and --state-in: the plug-in's state
    // comes from one of them.
    int sampleGrid (const Options& options)
    {
        if (options.has ("grid") && ! options.has ("sample"))
            throw UsageError { "--grid needs --sample" };

        if (options.has ("sample") && options.has ("state-in"))
            throw UsageError { "--sample and --state-in both give the plug-in its state: use one" };

        const auto grid = options.number ("grid", 16.0, 1.0, 32.0);

        if (grid != std::floor (grid))
            throw UsageError { "--grid must be a whole number from 1 to 32" };

        return (int) grid;
    }

    LoadedPlugin load (juce::VST3PluginFormat& format, const juce::String& bundlePath, double rate, int block)
    {
        LoadedPlugin plugin;
        const auto result = loadPlugin (format, juce::File::getCurrentWorkingDirectory().getChildFile (bundlePath),
                                        rate, block, plugin);
        if (result.failed())
            throw result;

        return plugin;
    }

    //==============================================================================
    int info (juce::VST3PluginFormat& format, const juce::String& bundle, const Options&)
    {
        auto plugin = load (format, bundle, 48000.0, 512);
        auto& instance = *plugin.instance;
        const auto& d = plugin.description;

        auto* object = new juce::DynamicObject();
        object->setProperty ("name", d.name);
        object->setProperty ("vendor", d.manufacturerName);
        object->setProperty ("version", d.version);
        object->setProperty ("category", d.category);
        object->setProperty ("format", d.pluginFormatName);
        object->setProperty ("isInstrument", d.isInstrument);
        object->setProperty ("acceptsMidi", instance.acceptsMidi());
        object->setProperty ("producesMidi", instance.producesMidi());
        object->setProperty ("inputChannels", instance.getTotalNumInputChannels());
        object->setProperty ("outputChannels", instance.getTotalNumOutputChannels());
        object->setProperty ("tailSeconds", instance.getTailLengthSeconds());
        object->setProperty ("programs", instance.getNumPrograms());
        object->setProperty ("hasEditor", instance.hasEditor());
        object->setProperty ("parameters", parameterList (instance));
        object->setProperty ("internalParameters", countInternalParameters (instance));
        object->setProperty ("layouts", layoutSupport (instance));
        printJson (juce::var (object));
        return 0;
    }

    int render (juce::VST3PluginFormat& format, const juce::String& bundle, const Options& options)
    {
        if (options.isSet ("offline") && options.isSet ("fast"))
            throw UsageError { "--offline and --fast are two paces: use one" };

        RenderJob job;
        job.pace = options.isSet ("offline") ? Pace::offline : options.isSet ("fast") ? Pace::fast : Pace::realtime;
        job.sampleRate = options.number ("rate", job.sampleRate, 8000.0, 384000.0);
        job.blockSize = (int) options.number ("block", job.blockSize, 1.0, 8192.0);
        job.seconds = options.number ("seconds", job.seconds, 0.001, 3600.0);
        job.settleSeconds = options.number ("settle", job.pace == Pace::offline ? 0.0 : job.settleSeconds, 0.0, 60.0);
        job.hostBpm = options.number ("host-bpm", 0.0, 1.0, 999.0);

        if (options.has ("tempo-at"))
            if (const auto parsed = parseTempoChanges (options.get ("tempo-at"), job.tempoChanges); parsed.failed())
                throw UsageError { parsed.getErrorMessage() };

        if (options.has ("notes"))
            if (const auto parsed = parseNotes (options.get ("notes"), job.notes); parsed.failed())
                throw UsageError { parsed.getErrorMessage() };

        const auto grid = sampleGrid (options);

        if (options.has ("midi"))
            if (const auto read = readMidiFile (juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("midi")),
                                                job.fileEvents); read.failed())
                throw read;

        juce::MemoryBlock sampleState;
        juce::var session;

        if (options.has ("sample"))
            if (const auto made = makeSampleState (juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("sample")),
                                                   grid, sampleState, session); made.failed())
                throw made;

        const bool writesAudio = options.has ("out");
        const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("out"));
        auto plugin = load (format, bundle, job.sampleRate, job.blockSize);
        auto& instance = *plugin.instance;

        if (options.has ("state-in"))
            setRawState (instance, readFile (juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("state-in"))));

        if (options.has ("sample"))
            setRawState (instance, sampleState);

        // Every assignment is checked now; the values are set now and, when a state was
        // handed over, set again after the plug-in has applied it, so the state's own
        // parameter values never win over --set.
        std::vector<std::pair<juce::AudioProcessorParameter*, juce::String>> assignments;

        for (const auto& assignment : options.sets)
        {
            const auto name = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
            const auto value = assignment.fromFirstOccurrenceOf ("=", false, false).trim();

            if (! assignment.contains ("=") || name.isEmpty() || value.isEmpty())
                throw UsageError { "--set takes NAME=VALUE, not \"" + assignment + "\"" };

            auto* parameter = findParameter (instance, name);

            if (parameter == nullptr)
                throw UsageError { "no parameter \"" + name + "\"" };

            if (const auto result = setParameterFromText (*parameter, value); result.failed())
                throw UsageError { result.getErrorMessage() };

            assignments.emplace_back (parameter, value);
        }

        if (options.has ("set-at"))
            if (const auto parsed = parseParameterChanges (instance, options.get ("set-at"), job.parameterChanges); parsed.failed())
                throw UsageError { parsed.getErrorMessage() };

        if (! assignments.empty() && (options.has ("state-in") || options.has ("sample")))
            job.afterSettle = [&assignments]
            {
                for (const auto& [parameter, value] : assignments)
                    setParameterFromText (*parameter, value);
            };

        Level level;
        const auto audio = quondahost::render (instance, job, level, writesAudio);

        if (writesAudio)
            if (const auto written = writeFloatWav (outFile, audio, job.sampleRate); written.failed())
                throw written;

        if (options.has ("state-out"))
            writeFile (juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("state-out")),
                       getRawState (instance));

        auto* object = new juce::DynamicObject();
        if (writesAudio)
            object->setProperty ("out", outFile.getFullPathName());
        object->setProperty ("sampleRate", job.sampleRate);
        object->setProperty ("channels", instance.getTotalNumOutputChannels());
        object->setProperty ("samples", (juce::int64) std::llround (job.seconds * job.sampleRate));
        object->setProperty ("notes", (int) job.notes.size());
        object->setProperty ("midiEvents", (int) job.fileEvents.size());
        object->setProperty ("peak", level.peak);
        object->setProperty ("rms", level.rms);
        object->setProperty ("nonFinite", level.nonFinite);
        object->setProperty ("subnormal", level.subnormal);

        if (options.has ("sample"))
            object->setProperty ("session", session);

        object->setProperty ("parameters", parameterValues (instance));
        printJson (juce::var (object));
        return 0;
    }

    int state (juce::VST3PluginFormat& format, const juce::String& bundle, const Options& options)
    {
        if (! options.has ("state-in"))
            throw UsageError { "state needs --state-in FILE" };

        const auto input = readFile (juce::File::getCurrentWorkingDirectory().getChildFile (options.get ("state-in")));
        const auto settle = options.number ("settle", 0.5, 0.0, 60.0);
        auto plugin = load (format, bundle, 48000.0, 512);

        setRawState (*plugin.instance, input);
        runMessageLoopFor (settle);
        const auto output = getRawState (*plugin.instance);

        auto* object = new juce::DynamicObject();
        object->setProperty ("inputSize", (juce::int64) input.getSize());
        object->setProperty ("size", (juce::int64) output.getSize());

        const auto* bytes = static_cast<const juce::uint8*> (output.getData());

        if (output.getSize() >= 8)
        {
            juce::String magic;

            for (int i = 0; i < 4; ++i)
                magic << (bytes[i] >= 32 && bytes[i] < 127 ? juce::String::charToString ((juce::juce_wchar) bytes[i])
                                                           : "\\x" + juce::String::toHexString (bytes[i]).paddedLeft ('0', 2));

            object->setProperty ("magic", magic);
            object->setProperty ("xmlLength", (juce::int64) juce::ByteOrder::littleEndianInt (bytes + 4));
        }

        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (output.getData(), (int) output.getSize()))
        {
            object->setProperty ("root", xml->getTagName());
            object->setProperty ("version", xml->getStringAttribute ("version"));

            juce::Array<juce::var> children;

            for (auto* child : xml->getChildIterator())
                children.add (child->getTagName());

            object->setProperty ("children", children);
        }

        printJson (juce::var (object));
        return 0;
    }

    int screenshot (juce::VST3PluginFormat& format, const juce::String& bundle, const Options& options)
    {
        if (! options.has ("out"))
            throw UsageError { "screenshot needs --out FILE.png" };

        const auto grid = sampleGrid (options);

        const auto here = juce::File::getCurrentWorkingDirectory();
        ScreenshotJob job;
        job.out = here.getChildFile (options.get ("out"));
        job.scale = options.number ("scale", job.scale, 0.6, 2.5);

        if (options.has ("width"))
        {
            const auto width = options.number ("width", 0.0, 1.0, 100000.0);

            if (width != std::floor (width))
                throw UsageError { "--width must be a whole number of points" };

            job.width = (int) width;
        }
        job.settleSeconds = options.number ("settle", job.settleSeconds, 0.0, 60.0);

        XScreenReader screen;

        if (const auto opened = screen.open(); opened.failed())
            throw opened;

        juce::MemoryBlock state;
        juce::var session;

        if (options.has ("state-in"))
            state = readFile (here.getChildFile (options.get ("state-in")));

        if (options.has ("sample"))
            if (const auto made = makeSampleState (here.getChildFile (options.get ("sample")), grid, state, session);
                made.failed())
                throw made;

        auto plugin = load (format, bundle, 48000.0, 512);
        auto& instance = *plugin.instance;

        if (options.has ("state-in") || options.has ("sample"))
            setRawState (instance, state);

        if (options.has ("state-out"))
            job.whileOpen = [&] { writeFile (here.getChildFile (options.get ("state-out")), getRawState (instance)); };

        Screenshot shot;

        if (const auto taken = takeScreenshot (instance, screen, job, shot); taken.failed())
        {
            if (shot.widthRefused)
                throw UsageError { taken.getErrorMessage() };
            throw taken;
        }

        auto* object = new juce::DynamicObject();
        object->setProperty ("out", job.out.getFullPathName());
        object->setProperty ("width", shot.width);
        object->setProperty ("height", shot.height);
        object->setProperty ("scale", job.scale);
        object->setProperty ("colours", shot.colours);
        object->setProperty ("xErrors", xErrorCount());
        printJson (juce::var (object));
        return 0;
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.size() < 2)
    {
        std::cerr << usage;
        return exitUsage;
    }

    const auto command = args[0];
    const auto bundle = args[1];

    // Before any copy of JUCE opens the display, so before the options are read in full.
    prepareXlib (command == "screenshot" && args.contains ("--fatal-x-errors") ? XErrorHandling::fatal
                                                                               : XErrorHandling::countAndIgnore);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::VST3PluginFormat format;

    try
    {
        if (command == "info")
            return info (format, bundle, parseOptions (args, 2, {}));

        if (command == "render")
            return render (format, bundle, parseOptions (args, 2, { "out", "notes", "seconds", "rate", "block", "host-bpm",
                                                                     "set", "state-in", "state-out", "settle",
                                                                     "sample", "grid", "midi", "tempo-at", "set-at" },
                                                         { "offline", "fast" }));

        if (command == "state")
            return state (format, bundle, parseOptions (args, 2, { "state-in", "settle" }));

        if (command == "screenshot")
            return screenshot (format, bundle, parseOptions (args, 2, { "out", "sample", "grid", "state-in", "state-out",
                                                                         "scale", "width", "settle" },
                                                         { "fatal-x-errors" }));

        throw UsageError { "unknown command \"" + command + "\"" };
    }
    catch (const UsageError& e)
    {
        std::cerr << "quonda-host: " << e.message << "\n\n" << usage;
        return exitUsage;
    }
    catch (const juce::Result& failure)
    {
        std::cerr << "quonda-host: " << failure.getErrorMessage() << std::endl;
        return exitFailure;
    }
}
