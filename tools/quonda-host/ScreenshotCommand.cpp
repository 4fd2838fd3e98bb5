/*
 * Runs the screenshot command. It reads the options, opens a connection to the X display and loads
 * the plug-in. If asked, it gives the plug-in a saved state or one built from a sample, then has
 * takeScreenshot open the editor and write the PNG. The picture's size, scale and colour count go
 * to stdout as JSON, with the X errors counted since Xlib was prepared. A width the window refuses
 * becomes a usage error rather than an ordinary failure.
 */
#include "CommandSupport.h"
#include "Commands.h"
#include "SampleState.h"
#include "Screenshot.h"
#include "tools/common/Json.h"

namespace quondahost
{
    int screenshot (juce::VST3PluginFormat& format, const juce::String& bundle, const quondatools::Arguments& options)
    {
        if (! options.has ("out"))
            throw quondatools::UsageError { "screenshot needs --out FILE.png" };

        const auto grid = sampleGrid (options);

        ScreenshotJob job;
        job.out = options.file ("out");
        job.scale = options.number ("scale", job.scale, 0.6, 2.5);
        // Checked against the window's own limits once it is open.
        job.width = options.wholeNumber ("width", 0, 1, 100000);
        job.settleSeconds = options.number ("settle", job.settleSeconds, 0.0, 60.0);

        XScreenReader screen;
        quondatools::check (screen.open());

        juce::MemoryBlock state;
        juce::var session;

        if (options.has ("state-in"))
            state = readFile (options.file ("state-in"));

        if (options.has ("sample"))
            quondatools::check (makeSampleState (options.file ("sample"), grid, state, session));

        auto plugin = load (format, bundle, 48000.0, 512);
        auto& instance = *plugin.instance;

        // The state is set before takeScreenshot, so the editor opens on it rather than on the
        // plug-in's defaults.
        if (options.has ("state-in") || options.has ("sample"))
            setRawState (instance, state);

        if (options.has ("state-out"))
            job.whileOpen = [&] { writeFile (options.file ("state-out"), getRawState (instance)); };

        Screenshot shot;

        if (const auto taken = takeScreenshot (instance, screen, job, shot); taken.failed())
        {
            // The widthRefused flag sorts a width outside the window's limits from other failures,
            // so it is reported like any other bad argument.
            if (shot.widthRefused)
                throw quondatools::UsageError { taken.getErrorMessage() };
            throw taken;
        }

        auto* object = new juce::DynamicObject();
        object->setProperty ("out", job.out.getFullPathName());
        object->setProperty ("width", shot.width);
        object->setProperty ("height", shot.height);
        object->setProperty ("scale", job.scale);
        object->setProperty ("colours", shot.colours);
        object->setProperty ("xErrors", xErrorCount());
        quondatools::json::print (juce::var (object));
        return quondatools::exitSuccess;
    }
}
