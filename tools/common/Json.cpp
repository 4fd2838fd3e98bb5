/*
 * Builds JSON number values that write themselves as preformatted text, which keeps a tool's
 * fixed, whole-or-fixed or compact decimals, and renders a var tree as JSON text.
 */
#include "tools/common/Json.h"
#include <cmath>
#include <iostream>

namespace quondatools::json
{
    namespace
    {
        // A number written as the text it was given; juce::JSON asks an object to write
        // itself, which lets a tool keep its documented decimals.
        class FormattedNumber final : public juce::DynamicObject
        {
        public:
            explicit FormattedNumber (juce::String textIn) : text (std::move (textIn)) {}

            // The text is written unquoted, so it parses as a number; the indentation arguments
            // are not needed.
            void writeAsJSON (juce::OutputStream& out, int, bool, int) override { out << text; }

        private:
            const juce::String text;
        };

        juce::var formatted (double value, const std::function<juce::String()>& write)
        {
            // NaN or infinity becomes the literal null, and the formatting lambda is not called.
            return juce::var (new FormattedNumber (std::isfinite (value) ? write() : juce::String ("null")));
        }

        // Below 1e15 a whole double fits int64 exactly; larger values take the decimal form.
        bool isWhole (double value) { return std::floor (value) == value && std::abs (value) < 1e15; }
    }

    juce::var fixed (double value, int decimals)
    {
        return formatted (value, [&] { return juce::String (value, decimals); });
    }

    juce::var wholeOrFixed (double value, int decimals)
    {
        return formatted (value, [&] { return isWhole (value) ? juce::String ((juce::int64) value) : juce::String (value, decimals); });
    }

    juce::var compact (double value)
    {
        return formatted (value, [&]
        {
            if (isWhole (value))
                return juce::String ((juce::int64) value);

            // 1.25 gives "1.250000" and then "1.25"; 100.0000001 gives "100.000000", then "100."
            // and then "100".
            const auto text = juce::String (value, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
            // -0.0000001 rounds to "-0.000000" and trims to "-0", which is written as "0".
            return text == "-0" ? juce::String ("0") : text;
        });
    }

    juce::String toText (const juce::var& value, bool oneLine)
    {
        return juce::JSON::toString (value, oneLine);
    }

    void print (const juce::var& value, bool oneLine)
    {
        std::cout << toText (value, oneLine).toStdString() << std::endl;
    }
}
