// quonda-analyse: loads one audio file into a sample session exactly as the plug-in does
// when a file is dropped on it, and prints what the analysis made of it as JSON.
//
//   quonda-analyse FILE [--grid N] [--sensitivity S] [--snap]
//
// Exit codes: 0 success, 1 the file could not be loaded, 2 bad arguments (the reason on
// stderr).

#include "session/AudioLoading.h"
#include "session/SampleSession.h"
#include "tools/common/Arguments.h"
#include "tools/common/Json.h"
#include "tools/common/SessionSummary.h"
#include "tools/common/ToolRun.h"
#include <iostream>

using namespace lorvex;

namespace
{
    const char* const usage = "usage: quonda-analyse FILE [--grid N] [--sensitivity S] [--snap]\n"
                              "  --grid N         after the analysis, cut the loop region into N equal slices (1-32)\n"
                              "  --sensitivity S  auto-chop sensitivity of the load, 0 to 1 (default 0.5)\n"
                              "  --snap           the load's auto chop snaps to sixteenth notes\n";

    int analyse (const quondatools::Arguments& args)
    {
        const auto grid = args.wholeNumber ("grid", 0, 1, 32);   // 0: no grid chop
        const auto sensitivity = args.number ("sensitivity", 0.5, 0.0, 1.0);

        juce::AudioFormatManager formats;
        registerAudioFormats (formats);
        SampleSession session;
        session.sensitivity = (float) sensitivity;
        session.snap = args.isSet ("snap");

        juce::String error;
        if (! session.loadAndAnalyse (quondatools::Arguments::fileFrom (args.plain()[0]), formats, error))
        {
            // The message the plug-in shows, alone on stderr.
            std::cerr << readableLoadError (error) << "\n";
            return quondatools::exitFailure;
        }

        if (grid > 0)
            session.gridChop (grid);

        quondatools::json::print (quondatools::summariseSession (session, quondatools::SummaryShape::analysis));
        return quondatools::exitSuccess;
    }
}

int main (int argc, char** argv)
{
    const auto args = quondatools::argumentsOf (argc, argv);
    // The session broadcasts its changes through the message queue; nothing listens here.
    juce::MessageManager::getInstance();
    const auto result = quondatools::runTool ("quonda-analyse", usage, args, [&]
    {
        return analyse (quondatools::Arguments (args, { { "grid", "sensitivity" }, {}, { "snap" }, 1, 1, "FILE is" }));
    });
    juce::MessageManager::deleteInstance();
    return result;
}
