#pragma once

#include <juce_core/juce_core.h>

namespace quondatools
{
    // What a command line may hold: options that take a value ("--name value"), the ones of
    // them that may be given more than once, flags ("--name") and how many plain arguments
    // (files, a command) stand among them.
    struct ArgumentRules
    {
        juce::StringArray options;
        juce::StringArray repeatable;
        juce::StringArray flags;
        int fewestPlain = 0;
        int mostPlain = 0;
        juce::String plainNames;   // what the plain arguments are, for "FILE is needed"
    };

    // One tool's command line, read by its rules; anything the rules do not allow is a
    // UsageError: an unknown option, a missing value, an option given twice, too many or too
    // few plain arguments.
    class Arguments
    {
    public:
        Arguments (const juce::StringArray& args, const ArgumentRules& rules);

        const juce::StringArray& plain() const noexcept { return plainArgs; }
        bool has (const juce::String& option) const { return values.containsKey (option); }
        bool isSet (const juce::String& flag) const { return setFlags.contains (flag); }
        juce::String get (const juce::String& option) const { return values[option]; }
        // Every value of a repeatable option, in the order given.
        juce::StringArray all (const juce::String& option) const;

        // The option's number (its fallback when it is not given), checked against the range.
        double number (const juce::String& option, double fallback, double lowest, double highest) const;
        int wholeNumber (const juce::String& option, int fallback, int lowest, int highest) const;

        // A path as given, from the current folder.
        static juce::File fileFrom (const juce::String& path);
        juce::File file (const juce::String& option) const { return fileFrom (get (option)); }

    private:
        juce::StringArray plainArgs;
        juce::StringPairArray values;
        juce::StringArray repeated;   // "name=value" of the repeatable options, in order
        juce::StringArray setFlags;
    };
}
