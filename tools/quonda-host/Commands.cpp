/*
 * Builds quonda-host's dispatch table once, on first call, as a function-local static, and returns
 * it by reference. Each entry pairs a command name with its argument rules and the function that
 * runs it.
 */
#include "Commands.h"

namespace quondahost
{
    const std::vector<Command>& commands()
    {
        // Every command asks for exactly one plain argument, the bundle. For render, set sits in
        // the second list, matching the repeated --set shown in the usage text.
        static const std::vector<Command> table {
            { "info", { {}, {}, {}, 1, 1, "BUNDLE is" }, info },
            { "render", { { "out", "notes", "seconds", "rate", "block", "host-bpm", "set", "state-in", "state-out",
                            "settle", "sample", "grid", "midi", "tempo-at", "set-at" },
                          { "set" }, { "offline", "fast" }, 1, 1, "BUNDLE is" }, render },
            { "state", { { "state-in", "settle" }, {}, {}, 1, 1, "BUNDLE is" }, state },
            { "screenshot", { { "out", "sample", "grid", "state-in", "state-out", "scale", "width", "settle" }, {},
                              { "fatal-x-errors" }, 1, 1, "BUNDLE is" }, screenshot },
        };
        return table;
    }
}
