// quonda-host: loads a VST 3 bundle through JUCE's own hosting, as a DAW does, and drives
// it from the command line; only `screenshot` needs an X display. JSON goes to stdout,
// errors to stderr; exit codes 0 success, 1 failed work (no such bundle, an unreadable
// file, no display), 2 bad arguments.

#include "Commands.h"
#include "XDisplay.h"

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
}

int main (int argc, char* argv[])
{
    // The raw words are scanned before any parsing. Only the screenshot command with
    // --fatal-x-errors anywhere among its words selects fatal X errors.
    const auto args = quondatools::argumentsOf (argc, argv);

    // Before any copy of JUCE opens the display, so before the options are read in full.
    prepareXlib (! args.isEmpty() && args[0] == "screenshot" && args.contains ("--fatal-x-errors")
                     ? XErrorHandling::fatal
                     : XErrorHandling::countAndIgnore);
    // JUCE is initialised after Xlib is prepared and stays up for all of main, around every
    // command.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    // One VST3 format object is passed to whichever command runs.
    juce::VST3PluginFormat format;

    return quondatools::runTool ("quonda-host", usage, args, [&]
    {
        // With no words at all, there is neither a command nor a bundle to read.
        if (args.isEmpty())
            throw quondatools::UsageError { "COMMAND and BUNDLE are needed" };

        // Commands are matched by exact name, in table order.
        for (const auto& command : commands())
            if (args[0] == command.name)
            {
                // The command name is dropped, and the remaining words are read against that
                // command's rules. Each set of rules asks for one plain argument, the bundle,
                // which plain()[0] reads.
                const quondatools::Arguments options (juce::StringArray (args.strings.begin() + 1, args.size() - 1), command.rules);
                return command.run (format, options.plain()[0], options);
            }

        // A first word that matches no command is a usage error.
        throw quondatools::UsageError { "unknown command \"" + args[0] + "\"" };
    });
}
