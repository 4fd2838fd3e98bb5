#pragma once

#include "kit/layout/LayoutSolver.h"

namespace lorvex
{
    // The four entries of the window's source strip: load, file, clear and trim.
    std::vector<tq::layout::SourceItem> instrumentSourceItems();

    // The instrument window's layout description, before solving: the global and pad
    // sections in the left column, tempo above chop and output in the right one, the source
    // strip and a workspace of waveform and pad grid. The layout tests and the gallery use
    // it as it stands.
    tq::layout::Spec instrumentSpec();

    // The instrument window's description, solved once and then given the window's fixed
    // moves: the two tempo fields side by side on the tempo section's centre, the play-mode
    // and reverse rows 8 down and the choke caption 2 up. The views find their controls'
    // cells in it by id.
    tq::layout::Result buildInstrumentLayout();
}
