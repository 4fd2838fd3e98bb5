/*
 * Implements the render command. It turns options into a RenderJob, loads the plug-in, hands over
 * any stored or generated state, applies --set values, renders, and prints a JSON report. Argument
 * errors, including bad time lists and assignments, throw UsageError before any rendering, while
 * file reads and writes are passed to quondatools::check. --set values are applied at once and,
 * when a state was handed over, again through afterSettle between the two settle phases.
 */
#include "CommandSupport.h"
#include "Commands.h"
#include "Render.h"
#include "SampleState.h"
#include "tools/common/AudioFileWriter.h"
#include "tools/common/Json.h"

namespace quondahost
{
    using quondatools::UsageError;

    namespace
    {
        // Maps each automatable parameter's name to its current displayed value, as a number when
        // the text parses; a later parameter with the same name replaces an earlier one.
        juce::var parameterValues (juce::AudioPluginInstance& plugin)
        {
            auto* object = new juce::DynamicObject();

            for (auto* p : getHostParameters (plugin))
                object->setProperty (p->getName (256), plainValue (p->getText (p->getValue(), 256)));

            return juce::var (object);
        }

        // A time list's parse failure is a bad argument.
        void usageCheck (const juce::Result& parsed)
        {
            if (parsed.failed())
                throw UsageError { parsed.getErrorMessage() };
        }
    }

    int render (juce::VST3PluginFormat& format, const juce::String& bundle, const quondatools::Arguments& options)
    {
        if (options.isSet ("offline") && options.isSet ("fast"))
            throw UsageError { "--offline and --fast are two paces: use one" };

        RenderJob job;
        job.pace = options.isSet ("offline") ? Pace::offline : options.isSet ("fast") ? Pace::fast : Pace::realtime;
        job.sampleRate = options.number ("rate", job.sampleRate, 8000.0, 384000.0);
        job.blockSize = (int) options.number ("block", job.blockSize, 1.0, 8192.0);
        job.seconds = options.number ("seconds", job.seconds, 0.001, 3600.0);
        // Offline defaults the settle to 0 s; settle blocks always run at real-time pace.
        job.settleSeconds = options.number ("settle", job.pace == Pace::offline ? 0.0 : job.settleSeconds, 0.0, 60.0);
        job.hostBpm = options.number ("host-bpm", 0.0, 1.0, 999.0);

        if (options.has ("tempo-at"))
            usageCheck (parseTempoChanges (options.get ("tempo-at"), job.tempoChanges));

        if (options.has ("notes"))
            usageCheck (parseNotes (options.get ("notes"), job.notes));

        const auto grid = sampleGrid (options);

        if (options.has ("midi"))
            quondatools::check (readMidiFile (options.file ("midi"), job.fileEvents));

        juce::MemoryBlock sampleState;
        juce::var session;

        if (options.has ("sample"))
            quondatools::check (makeSampleState (options.file ("sample"), grid, sampleState, session));

        const bool writesAudio = options.has ("out");
        const auto outFile = options.file ("out");
        auto plugin = load (format, bundle, job.sampleRate, job.blockSize);
        auto& instance = *plugin.instance;

        if (options.has ("state-in"))
            setRawState (instance, readFile (options.file ("state-in")));

        // When both are given, the sample state is handed over second, after --state-in.
        if (options.has ("sample"))
            setRawState (instance, sampleState);

        // Every assignment is checked now; the values are set now and, when a state was
        // handed over, set again after the plug-in has applied it, so the state's own
        // parameter values never win over --set.
        std::vector<ParameterAssignment> assignments;

        for (const auto& text : options.all ("set"))
        {
            ParameterAssignment assignment;
            bool malformed = false;

            // malformed chooses the message: a text without the NAME=VALUE form gets the usage
            // hint, and other failures keep parseAssignment's own message.
            if (const auto parsed = parseAssignment (instance, text, assignment, malformed); parsed.failed())
                throw UsageError { malformed ? "--set takes NAME=VALUE, not \"" + text + "\"" : parsed.getErrorMessage() };

            // Set immediately, so the value holds when no state is handed over and afterSettle
            // stays empty.
            setParameterFromText (*assignment.parameter, assignment.text);
            assignments.push_back (assignment);
        }

        if (options.has ("set-at"))
            usageCheck (parseParameterChanges (instance, options.get ("set-at"), job.parameterChanges));

        // The lambda captures assignments by reference; it only runs inside renderBlocks, while
        // this function's locals still exist.
        if (! assignments.empty() && (options.has ("state-in") || options.has ("sample")))
            job.afterSettle = [&assignments]
            {
                for (const auto& assignment : assignments)
                    setParameterFromText (*assignment.parameter, assignment.text);
            };

        Level level;
        // Audio is kept in memory only when a WAV is written; otherwise only the level is
        // measured.
        const auto audio = quondahost::renderBlocks (instance, job, level, writesAudio);

        // 32 is the bit depth passed to writeWav.
        if (writesAudio)
            quondatools::check (quondatools::writeWav (outFile, audio, job.sampleRate, 32));

        if (options.has ("state-out"))
            writeFile (options.file ("state-out"), getRawState (instance));

        auto* object = new juce::DynamicObject();
        if (writesAudio)
            object->setProperty ("out", outFile.getFullPathName());
        object->setProperty ("sampleRate", job.sampleRate);
        object->setProperty ("channels", instance.getTotalNumOutputChannels());
        // Uses the same rounding as the renderer uses for its length.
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
        quondatools::json::print (juce::var (object));
        return quondatools::exitSuccess;
    }
}
