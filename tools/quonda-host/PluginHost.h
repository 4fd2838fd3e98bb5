#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

// Loading a VST 3 bundle and talking to it through JUCE's own hosting, as a DAW does.
// Everything here runs on the host's message thread.
namespace quondahost
{
    struct LoadedPlugin
    {
        juce::PluginDescription description;
        std::unique_ptr<juce::AudioPluginInstance> instance;
    };

    // Loads the first plug-in class of a ".vst3" bundle.
    juce::Result loadPlugin (juce::VST3PluginFormat& format, const juce::File& bundle,
                             double sampleRate, int blockSize, LoadedPlugin& result);

    // The parameters a DAW offers for automation, in host order (JUCE's wrapper also
    // registers non-automatable parameters that carry MIDI controllers; those are left out).
    juce::Array<juce::AudioProcessorParameter*> getHostParameters (juce::AudioPluginInstance&);
    int countInternalParameters (juce::AudioPluginInstance&);

    // Finds a parameter by the plug-in's own parameter id (as JUCE's wrapper turns it into
    // a VST 3 id) or by its name, ignoring case.
    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance&, const juce::String& idOrName);

    // The normalised value of a value in the parameter's own units ("7", "-6.5") or its
    // text ("Vinyl", "Off"). Refuses values outside the range and unknown texts.
    juce::Result parameterValueFromText (juce::AudioProcessorParameter&, const juce::String& text, float& normalised);

    // Sets a parameter from such a value, as a host gesture.
    juce::Result setParameterFromText (juce::AudioProcessorParameter&, const juce::String& text);

    // A plain value as JSON: a number when the text is one, else the text.
    juce::var plainValue (const juce::String& text);

    // The parameter's name, id, label, default, range and steps as JSON.
    juce::var describeParameter (juce::AudioProcessorParameter&, int index, bool isBypass);

    // The plug-in's own state bytes, as its getStateInformation writes them: JUCE's hosting
    // wraps them in its own XML and JUCE's plug-in wrapper appends private data, both of
    // which are taken off here and put back on the way in.
    juce::MemoryBlock getRawState (juce::AudioPluginInstance&);
    void setRawState (juce::AudioPluginInstance&, const juce::MemoryBlock& rawState);

    // Strips the private block ("JUCEPrivateData") that JUCE's wrapper appends to a state.
    juce::MemoryBlock withoutWrapperData (const juce::MemoryBlock& componentState);
}
