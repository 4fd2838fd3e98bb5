#include "editor/LorvexEditor.h"
#include "editor/WindowManagerAtoms.h"

namespace
{
    // At load, before the host can ask JUCE's VST 3 factory for an instance: the factory
    // opens JUCE's display and looks up the window-manager atoms straight away. This object
    // file is always linked, since the wrappers call createPluginFilter.
    const bool windowManagerAtomsMade = (WindowManagerAtoms::createOnServer(), true);
}

// JUCE's plug-in wrappers create each instance through this function. The window's factory
// is installed here rather than by a static initialiser, which the linker would drop from
// the static library along with its unreferenced object file.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    juce::ignoreUnused (windowManagerAtomsMade);
    LorvexEditor::install();
    return new LorvexProcessor();
}
