/*
 * Implements the info command. It loads the bundle at 48 kHz with 512-sample blocks, gathers its
 * description, channel counts, parameters and layout support into one object, and prints it as
 * JSON. layoutSupport asks whether the first output bus would accept mono, stereo and 5.1.
 * parameterList numbers the host parameters in order and flags the bypass one.
 */
#include "CommandSupport.h"
#include "Commands.h"
#include "tools/common/Json.h"

namespace quondahost
{
    namespace
    {
        juce::var layoutSupport (juce::AudioPluginInstance& plugin)
        {
            auto* object = new juce::DynamicObject();
            const std::pair<const char*, juce::AudioChannelSet> sets[] = {
                { "mono", juce::AudioChannelSet::mono() },
                { "stereo", juce::AudioChannelSet::stereo() },
                { "5.1", juce::AudioChannelSet::create5point1() },
            };

            for (const auto& [name, set] : sets)
            {
                // Each probe starts from a fresh copy of the plug-in's current layout, so only the
                // first output bus differs from what it already has.
                auto layout = plugin.getBusesLayout();

                // With no output bus, every layout is reported as unsupported.
                if (layout.outputBuses.isEmpty())
                {
                    object->setProperty (name, false);
                    continue;
                }

                layout.outputBuses.getReference (0) = set;
                // This asks the plug-in whether the layout would be supported without applying it.
                object->setProperty (name, plugin.checkBusesLayoutSupported (layout));
            }

            return juce::var (object);
        }

        juce::var parameterList (juce::AudioPluginInstance& plugin)
        {
            juce::Array<juce::var> list;
            const auto* bypass = plugin.getBypassParameter();
            // Parameters are numbered from 0 in the order getHostParameters returns them.
            int index = 0;

            for (auto* p : getHostParameters (plugin))
                list.add (describeParameter (*p, index++, p == bypass));

            return list;
        }
    }

    int info (juce::VST3PluginFormat& format, const juce::String& bundle, const quondatools::Arguments&)
    {
        // The rate and block size are used only to prepare the plug-in; info does no rendering.
        auto plugin = load (format, bundle, 48000.0, 512);
        auto& instance = *plugin.instance;
        const auto& d = plugin.description;

        // The var built from this pointer holds the reference-counted object and keeps it alive.
        auto* object = new juce::DynamicObject();
        object->setProperty ("name", d.name);
        object->setProperty ("vendor", d.manufacturerName);
        object->setProperty ("version", d.version);
        object->setProperty ("category", d.category);
        object->setProperty ("format", d.pluginFormatName);
        object->setProperty ("isInstrument", d.isInstrument);
        object->setProperty ("acceptsMidi", instance.acceptsMidi());
        object->setProperty ("producesMidi", instance.producesMidi());
        object->setProperty ("inputChannels", instance.getTotalNumInputChannels());
        object->setProperty ("outputChannels", instance.getTotalNumOutputChannels());
        object->setProperty ("tailSeconds", instance.getTailLengthSeconds());
        object->setProperty ("programs", instance.getNumPrograms());
        object->setProperty ("hasEditor", instance.hasEditor());
        object->setProperty ("parameters", parameterList (instance));
        object->setProperty ("internalParameters", countInternalParameters (instance));
        object->setProperty ("layouts", layoutSupport (instance));
        quondatools::json::print (juce::var (object));
        return quondatools::exitSuccess;
    }
}
