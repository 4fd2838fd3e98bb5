#include "tools/quonda-host/XDisplay.h"

// Before main, so before either copy of JUCE in this process (the suite's and the hosted
// plug-in's) opens the display.
namespace
{
    const bool xlibPrepared = (quondahost::prepareXlib(), true);
}
