#include "editor/LorvexEditor.h"

// JUCE's plug-in wrappers create each instance through this function. The window's factory
// is installed here rather than by a static initialiser, which the linker would drop from
// the static library along with its unreferenced object file.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    LorvexEditor::install();
    return new LorvexProcessor();
}
