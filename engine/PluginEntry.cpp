#include "engine/LorvexProcessor.h"

// JUCE's plug-in wrappers create each instance through this function.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LorvexProcessor();
}
