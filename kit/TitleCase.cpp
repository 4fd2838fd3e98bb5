/*
 * Converts a label by lower-casing it, splitting it at single spaces, upper-casing the first
 * letter of each word that starts with a letter (or the whole word when it is a listed
 * abbreviation), and joining the words with single spaces again.
 */
#include "kit/TitleCase.h"

namespace tq
{
    juce::String toTitleCase (const juce::String& s)
    {
        // A string with any lower-case letter differs from its upper-case form and is returned as
        // given, so mixed-case labels keep their spelling; an empty string returns at once.
        if (s.isEmpty() || s != s.toUpperCase())
            return s;

        static const juce::StringArray keepUpper { "lfo", "lp", "hp", "bp", "fx", "daw", "bpm", "adsr" };

        const auto lower = s.toLowerCase();
        juce::StringArray words;
        // Each single space ends a word, so a run of spaces yields empty words and joining with "
        // " restores it: "A  B" gives "a", "", "b" and then "A  B".
        for (int start = 0;;)
        {
            const int blank = lower.indexOfChar (start, ' ');
            words.add (lower.substring (start, blank < 0 ? lower.length() : blank));
            if (blank < 0)
                break;
            start = blank + 1;
        }

        for (auto& word : words)
        {
            // Words that start with a digit or a symbol stay lower case, so "8TH" becomes "8th".
            if (word.isEmpty() || ! juce::CharacterFunctions::isLetter (word[0]))
                continue;

            if (keepUpper.contains (word))   // case-sensitive: the words are already lower case
                word = word.toUpperCase();
            else
                word = word.substring (0, 1).toUpperCase() + word.substring (1);
        }

        return words.joinIntoString (" ");
    }
}
