/*
 * Wraps JUCE's VST 3 hosting for the tool's commands. loadPlugin creates an instance from the
 * first class a bundle declares. The parameter helpers then work only on the automatable subset
 * that getHostParameters returns, so indexes, lookups and descriptions all follow the same host
 * order. Text values go through parameterValueFromText, which converts them with the parameter's
 * own text handling and refuses anything that does not come back as given or lies outside a
 * numeric range. getRawState and setRawState take off and put back the two layers JUCE adds around
 * a plug-in's own state bytes.
 */
#include "PluginHost.h"
#include "tools/common/Numbers.h"

namespace quondahost
{
    using quondatools::isNumber;
    using quondatools::parseNumber;

    namespace
    {
        // Child element of the host's state XML whose text holds the component state as base64;
        // getRawState reads it and setRawState writes it.
        const char* const componentStateTag = "IComponent";
        const char* const hostStateTag = "VST3PluginState";
        // Marker that withoutWrapperData looks for at the very end of a component state.
        const char* const wrapperDataMarker = "JUCEPrivateData";

        // Accepts common spellings of a toggle when the parameter's own text is On or Off: "true",
        // "yes" or "1" for On, and their opposites for Off. For any other shown text nothing
        // counts as an alias.
        bool isBooleanAlias (const juce::String& shown, const juce::String& text)
        {
            const auto t = text.trim().toLowerCase();

            if (shown.equalsIgnoreCase ("On"))
                return t == "true" || t == "yes" || t == "1";

            if (shown.equalsIgnoreCase ("Off"))
                return t == "false" || t == "no" || t == "0";

            return false;
        }
    }

    juce::Result loadPlugin (juce::VST3PluginFormat& format, const juce::File& bundle,
                             double sampleRate, int blockSize, LoadedPlugin& result)
    {
        if (! bundle.exists())
            return juce::Result::fail ("no such bundle: " + bundle.getFullPathName());

        // findAllTypesForFile lists every class the bundle declares, but only the first is used,
        // so a bundle with several plug-ins loads its first.
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle.getFullPathName());

        if (types.isEmpty())
            return juce::Result::fail ("no VST 3 plug-in in " + bundle.getFullPathName());

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);

        if (instance == nullptr)
            return juce::Result::fail ("cannot create the plug-in: " + error);

        // result is only written on success, so a failed load leaves the caller's LoadedPlugin as
        // it was.
        result.description = *types[0];
        result.instance = std::move (instance);
        return juce::Result::ok();
    }

    juce::Array<juce::AudioProcessorParameter*> getHostParameters (juce::AudioPluginInstance& plugin)
    {
        juce::Array<juce::AudioProcessorParameter*> result;

        // Non-automatable parameters are dropped here, so every index and lookup in these helpers
        // counts only the automatable ones.
        for (auto* p : plugin.getParameters())
            if (p->isAutomatable())
                result.add (p);

        return result;
    }

    int countInternalParameters (juce::AudioPluginInstance& plugin)
    {
        // The parameters that getHostParameters drops; for example, 40 in all with 8 automatable
        // gives 32.
        return plugin.getParameters().size() - getHostParameters (plugin).size();
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& idOrName)
    {
        // JUCE's wrapper makes the VST 3 id from the hash of the parameter id, top bit cleared.
        const auto hash = (juce::uint32) idOrName.hashCode();
        // Both forms are compared because the id may appear with or without the top bit; a hash of
        // 0x80000005 matches "5" or "2147483653".
        const juce::String vst3Id (hash & 0x7fffffffu);
        const juce::String vst3IdWithTopBit (hash);

        // Ids are tried on every parameter before any name is compared, so an id match wins over a
        // parameter whose name equals the text.
        for (auto* p : getHostParameters (plugin))
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
                if (hosted->getParameterID() == vst3Id || hosted->getParameterID() == vst3IdWithTopBit)
                    return p;

        // The name fallback compares up to 256 characters of each name with the trimmed input,
        // ignoring case, and returns the first match in host order.
        for (auto* p : getHostParameters (plugin))
            if (p->getName (256).equalsIgnoreCase (idOrName.trim()))
                return p;

        return nullptr;
    }

    juce::Result parameterValueFromText (juce::AudioProcessorParameter& parameter, const juce::String& text, float& normalised)
    {
        const auto name = parameter.getName (256);
        // normalised is written before any check, so on failure it still holds what
        // getValueForText made of the text. shown is that value turned back into text, and the
        // checks compare it with the input.
        normalised = parameter.getValueForText (text.trim());
        const auto shown = parameter.getText (normalised, 256);

        if (isNumber (text))
        {
            // A numeric input is range-checked only when both ends of the range display as plain
            // numbers.
            const auto lowest = parameter.getText (0.0f, 256);
            const auto highest = parameter.getText (1.0f, 256);

            if (isNumber (lowest) && isNumber (highest))
            {
                const auto value = text.getDoubleValue();
                const auto lo = lowest.getDoubleValue(), hi = highest.getDoubleValue();
                // A relative tolerance keeps display rounding from refusing an end value: with -24
                // to 24 it is 2.4e-5, so "24.00001" passes and "24.1" fails.
                const auto tolerance = 1.0e-6 * juce::jmax (1.0, std::abs (lo), std::abs (hi));

                if (value < juce::jmin (lo, hi) - tolerance || value > juce::jmax (lo, hi) + tolerance)
                    return juce::Result::fail (name + ": " + text + " is outside " + lowest + " to " + highest);
            }
            else if (! isBooleanAlias (shown, text) && ! shown.equalsIgnoreCase (text.trim()))
            {
                // A number given to a parameter whose ends are texts, such as "1" for a toggle,
                // must map back to the same text or be a boolean alias.
                return juce::Result::fail (name + " does not take \"" + text + "\"");
            }
        }
        else if (! shown.equalsIgnoreCase (text.trim()) && ! isBooleanAlias (shown, text))
        {
            // Text input must come back unchanged from the parameter's own conversion, ignoring
            // case, or be an alias; "vinyl" passes when Vinyl is shown, but an unknown word fails.
            return juce::Result::fail (name + " does not take \"" + text + "\"");
        }

        return juce::Result::ok();
    }

    juce::Result setParameterFromText (juce::AudioProcessorParameter& parameter, const juce::String& text)
    {
        float normalised = 0.0f;

        // Nothing is sent to the plug-in when the text is refused.
        if (const auto parsed = parameterValueFromText (parameter, text, normalised); parsed.failed())
            return parsed;

        // The begin and end calls bracket the change as one gesture, the way a host sends a single
        // edit.
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (normalised);
        parameter.endChangeGesture();
        return juce::Result::ok();
    }

    juce::var plainValue (const juce::String& text)
    {
        double value = 0.0;
        // For example, "-6.5" becomes the number -6.5, while "-6.5 dB" or "Off" stays text.
        return parseNumber (text, value) ? juce::var (value) : juce::var (text);
    }

    juce::var describeParameter (juce::AudioProcessorParameter& parameter, int index, bool isBypass)
    {
        // The returned var takes ownership of the DynamicObject through its reference count.
        auto* object = new juce::DynamicObject();
        object->setProperty ("index", index);
        object->setProperty ("name", parameter.getName (256));

        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
            object->setProperty ("vst3Id", hosted->getParameterID().getLargeIntValue());

        object->setProperty ("label", parameter.getLabel());

        const auto defaultValue = parameter.getDefaultValue();
        // The default, min and max are the parameter's own texts at the default, 0 and 1, given as
        // numbers where plainValue can parse them.
        object->setProperty ("default", plainValue (parameter.getText (defaultValue, 256)));
        object->setProperty ("defaultNormalised", defaultValue);
        object->setProperty ("min", plainValue (parameter.getText (0.0f, 256)));
        object->setProperty ("max", plainValue (parameter.getText (1.0f, 256)));

        const auto discrete = parameter.isDiscrete();
        // Continuous parameters report 0 steps.
        const auto steps = discrete ? parameter.getNumSteps() : 0;
        object->setProperty ("steps", steps);

        // The texts of a short list of choices ("Warp", "Vinyl"; "Off", "On").
        if (discrete && steps >= 2 && steps <= 16)
        {
            juce::Array<juce::var> choices;

            // Choice i is the text at i/(steps-1); with 3 steps these are the texts at 0, 0.5 and
            // 1. Lists with more than 16 steps get no choices.
            for (int i = 0; i < steps; ++i)
                choices.add (parameter.getText ((float) i / (float) (steps - 1), 256));

            object->setProperty ("choices", choices);
        }

        object->setProperty ("bypass", isBypass);
        return juce::var (object);
    }

    juce::MemoryBlock withoutWrapperData (const juce::MemoryBlock& componentState)
    {
        // [state][int64 0][private data][int64 size of private data]["JUCEPrivateData"]
        const auto markerLength = std::strlen (wrapperDataMarker);
        const auto size = componentState.getSize();
        const auto* bytes = static_cast<const char*> (componentState.getData());

        // If the block is too short to hold the marker and both 8-byte fields, or the marker is
        // not at the end, the state is returned unchanged.
        if (size < markerLength + 2 * sizeof (juce::uint64)
             || std::memcmp (bytes + size - markerLength, wrapperDataMarker, markerLength) != 0)
            return componentState;

        juce::uint64 privateSize = 0;
        // The private size sits in the 8 bytes just before the marker and is stored little-endian.
        std::memcpy (&privateSize, bytes + size - markerLength - sizeof (juce::uint64), sizeof (privateSize));
        privateSize = juce::ByteOrder::swapIfBigEndian (privateSize);

        // Example: a 1000-byte state whose trailer records 50 private bytes loses 15 + 16 + 50 =
        // 81 bytes, leaving 919.
        const auto trailer = (juce::uint64) markerLength + 2 * sizeof (juce::uint64) + privateSize;

        // A recorded size larger than the block leaves the state unchanged rather than cutting
        // into it.
        if (trailer > size)
            return componentState;

        return juce::MemoryBlock (bytes, (size_t) (size - trailer));
    }

    juce::MemoryBlock getRawState (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);

        // Either failure below, unreadable XML or a missing component child, gives an empty block.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

        if (xml == nullptr)
            return {};

        auto* component = xml->getChildByName (componentStateTag);

        if (component == nullptr)
            return {};

        juce::MemoryBlock componentState;
        componentState.fromBase64Encoding (component->getAllSubText());
        // Base64 decoding and then stripping yields the bytes the plug-in's own
        // getStateInformation wrote.
        return withoutWrapperData (componentState);
    }

    void setRawState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& rawState)
    {
        // Only the component child is built, with rawState as its whole content, so the plug-in
        // receives the bare bytes in the form getRawState returns them.
        juce::XmlElement hostState (hostStateTag);
        hostState.createNewChildElement (componentStateTag)->addTextElement (rawState.toBase64Encoding());

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (hostState, block);
        plugin.setStateInformation (block.getData(), (int) block.getSize());
    }
}
