#pragma once

#include "session/SampleSession.h"

namespace quondatools
{
    // Which tool's documented summary of a loaded session.
    enum class SummaryShape
    {
        analysis,   // quonda-analyse: the analysis in full, markers, chops as { "start", "end" }
        render      // quonda-host's "session": what the plug-in plays, chops as [start, end] pairs
    };

    // A loaded and analysed session as JSON, its keys in the documented order.
    juce::var summariseSession (const lorvex::SampleSession& session, SummaryShape shape);
}
