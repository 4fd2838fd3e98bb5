/*
 * Parses a tool's arguments in one pass against its rules and throws UsageError at the first
 * breach. Later queries are answered from the plain arguments, option values, repeated entries and
 * flags gathered here.
 */
#include "tools/common/Arguments.h"
#include "tools/common/Numbers.h"
#include "tools/common/ToolRun.h"

namespace quondatools
{
    Arguments::Arguments (const juce::StringArray& args, const ArgumentRules& rules)
    {
        for (int i = 0; i < args.size(); ++i)
        {
            const auto& arg = args[i];

            if (! arg.startsWith ("--"))
            {
                // Counted before adding, so with mostPlain 1 a second plain argument is rejected.
                if (plainArgs.size() >= rules.mostPlain)
                    throw UsageError { "unexpected argument \"" + arg + "\"" };

                plainArgs.add (arg);
                continue;
            }

            const auto name = arg.substring (2);

            if (rules.flags.contains (name))
            {
                if (setFlags.contains (name))
                    throw UsageError { arg + " given twice" };

                setFlags.add (name);
                continue;
            }

            if (! rules.options.contains (name))
                throw UsageError { "unknown option \"" + arg + "\"" };

            // The next argument is taken as the value even when it starts with "--".
            if (i + 1 >= args.size())
                throw UsageError { arg + " needs a value" };

            const auto value = args[++i];

            if (rules.repeatable.contains (name))
            {
                // A repeatable option keeps every occurrence in order, while values holds only the
                // last one for has and get.
                repeated.add (name + "=" + value);
                values.set (name, value);
            }
            else if (values.containsKey (name))
                throw UsageError { arg + " given twice" };
            else
                values.set (name, value);
        }

        // Checked only after every argument is read, since plain arguments can come anywhere among
        // the options.
        if (plainArgs.size() < rules.fewestPlain)
            throw UsageError { (rules.plainNames.isNotEmpty() ? rules.plainNames : juce::String ("an argument")) + " needed" };
    }

    juce::StringArray Arguments::all (const juce::String& option) const
    {
        juce::StringArray list;

        for (const auto& entry : repeated)
            if (entry.upToFirstOccurrenceOf ("=", false, false) == option)
                list.add (entry.fromFirstOccurrenceOf ("=", false, false));

        return list;
    }

    double Arguments::number (const juce::String& option, double fallback, double lowest, double highest) const
    {
        // The fallback is returned unchecked; only a given value is held to the range.
        return has (option) ? numberInRange (option, get (option), lowest, highest) : fallback;
    }

    int Arguments::wholeNumber (const juce::String& option, int fallback, int lowest, int highest) const
    {
        return has (option) ? wholeNumberInRange (option, get (option), lowest, highest) : fallback;
    }

    juce::File Arguments::fileFrom (const juce::String& path)
    {
        // A relative path resolves against the current working directory at the time of the call.
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }
}
