/*
 * Round-trips a saved state through the plug-in: it loads the state, lets the message loop run for
 * the settle time, then reads the state back. It prints JSON with both sizes and the first eight
 * bytes of the result. When the result parses as JUCE's binary XML, the JSON also gives its root
 * tag, version attribute and child tag names.
 */
#include "CommandSupport.h"
#include "Commands.h"
#include "Render.h"
#include "engine/StoredState.h"
#include "tools/common/Json.h"

namespace quondahost
{
    int state (juce::VST3PluginFormat& format, const juce::String& bundle, const quondatools::Arguments& options)
    {
        if (! options.has ("state-in"))
            throw quondatools::UsageError { "state needs --state-in FILE" };

        const auto input = readFile (options.file ("state-in"));
        const auto settle = options.number ("settle", 0.5, 0.0, 60.0);
        auto plugin = load (format, bundle, 48000.0, 512);

        setRawState (*plugin.instance, input);
        // The message loop runs so that work the plug-in defers after setRawState can finish
        // before its state is read back.
        runMessageLoopFor (settle);
        const auto output = getRawState (*plugin.instance);

        auto* object = new juce::DynamicObject();
        object->setProperty ("inputSize", (juce::int64) input.getSize());
        object->setProperty ("size", (juce::int64) output.getSize());

        const auto* bytes = static_cast<const juce::uint8*> (output.getData());

        if (output.getSize() >= 8)
        {
            juce::String magic;

            // Each of the first four bytes shows as itself when it is printable ASCII, otherwise
            // as an escape: a byte of 1 becomes "\x01", since toHexString gives "1" and it is
            // padded to two digits.
            for (int i = 0; i < 4; ++i)
                magic << (bytes[i] >= 32 && bytes[i] < 127 ? juce::String::charToString ((juce::juce_wchar) bytes[i])
                                                           : "\\x" + juce::String::toHexString (bytes[i]).paddedLeft ('0', 2));

            object->setProperty ("magic", magic);
            // Bytes 4 to 7 are read as a little-endian 32-bit integer, the length field that
            // follows the magic in JUCE's binary XML header.
            object->setProperty ("xmlLength", (juce::int64) juce::ByteOrder::littleEndianInt (bytes + 4));
        }

        // The result is null when the bytes are not JUCE's binary XML; then only the sizes and the
        // header fields above are reported.
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (output.getData(), (int) output.getSize()))
        {
            object->setProperty ("root", xml->getTagName());
            object->setProperty ("version", xml->getStringAttribute (lorvex::StoredState::versionAttribute));

            juce::Array<juce::var> children;

            for (auto* child : xml->getChildIterator())
                children.add (child->getTagName());

            object->setProperty ("children", children);
        }

        quondatools::json::print (juce::var (object));
        return quondatools::exitSuccess;
    }
}
