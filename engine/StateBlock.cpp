#include "engine/StateBlock.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <cstring>

namespace lorvex::stateblock
{
namespace
{
    bool isSpace (char c) noexcept       { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    bool isDigit (char c) noexcept       { return c >= '0' && c <= '9'; }
    bool isHexDigit (char c) noexcept    { return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
    // A name starts with a letter, '_' or ':' as in XML; JUCE's parser takes any other start
    // too, but only after a failed assertion, and the state never writes one.
    bool isNameStart (char c) noexcept   { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }
    bool isNameChar (char c) noexcept    { return isNameStart (c) || isDigit (c) || c == '-' || c == '.'; }

    // A forward-only reader over the text. The rules are those of JUCE's XmlDocument, cut
    // down to what a plain document needs; wherever the two could read a text differently
    // (so that JUCE would open elements the count misses) the text is refused instead.
    struct Scanner
    {
        const char* p;
        const char* end;

        bool at (const char* s) const noexcept
        {
            const auto n = std::strlen (s);
            return (size_t) (end - p) >= n && std::memcmp (p, s, n) == 0;
        }

        bool atIgnoringCase (const char* s) const noexcept
        {
            const auto n = std::strlen (s);
            if ((size_t) (end - p) < n)
                return false;
            for (size_t i = 0; i < n; ++i)
                if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) p[i]) != (juce::juce_wchar) s[i])
                    return false;
            return true;
        }

        bool skipPast (const char* s) noexcept
        {
            const auto n = std::strlen (s);
            for (auto q = p; (size_t) (end - q) >= n; ++q)
            {
                if (std::memcmp (q, s, n) == 0)
                {
                    p = q + n;
                    return true;
                }
            }
            return false;
        }

        void skipSpaces() noexcept
        {
            while (p < end && isSpace (*p))
                ++p;
        }

        bool name() noexcept
        {
            if (p >= end || ! isNameStart (*p))
                return false;
            while (p < end && isNameChar (*p))
                ++p;
            return true;
        }

        // At '&': one of the five named references or a numeric one, ended by ';'. JUCE
        // searches onwards for the ';' of anything else and may skip over markup.
        bool reference() noexcept
        {
            ++p;
            for (const auto* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                if (atIgnoringCase (named))
                {
                    p += std::strlen (named);
                    return true;
                }
            }
            if (p >= end || *p != '#')
                return false;
            ++p;
            const bool hex = p < end && (*p == 'x' || *p == 'X');
            if (hex)
                ++p;
            int digits = 0;
            while (p < end && (hex ? isHexDigit (*p) : isDigit (*p)))
            {
                ++p;
                ++digits;
            }
            if (digits == 0 || digits > (hex ? 8 : 12) || p >= end || *p != ';')
                return false;
            ++p;
            return true;
        }

        // At a quote: the attribute value up to the same quote.
        bool quotedValue() noexcept
        {
            const char quote = *p++;
            while (p < end && *p != quote)
            {
                if (*p == '&')
                {
                    if (! reference())
                        return false;
                }
                else
                {
                    ++p;
                }
            }
            if (p >= end)
                return false;
            ++p;
            return true;
        }

        // After '<' and the tag name: attributes, then '>' (returns 1) or "/>" (returns 0);
        // -1 for anything else.
        int restOfOpeningTag() noexcept
        {
            for (;;)
            {
                skipSpaces();
                if (at ("/>"))
                {
                    p += 2;
                    return 0;
                }
                if (at (">"))
                {
                    ++p;
                    return 1;
                }
                if (! name())
                    return -1;
                skipSpaces();
                if (! at ("="))
                    return -1;
                ++p;
                skipSpaces();
                if (p >= end || (*p != '"' && *p != '\''))
                    return -1;
                if (! quotedValue())
                    return -1;
            }
        }
    };

    // A value tree of the element and its children; text elements have no place in one.
    juce::ValueTree toTree (const juce::XmlElement& xml)
    {
        juce::ValueTree tree (xml.getTagName());
        juce::NamedValueSet properties;           // read as ValueTree::fromXml reads them
        properties.setFromXmlAttributes (xml);
        for (int i = 0; i < properties.size(); ++i)
            tree.setProperty (properties.getName (i), properties.getValueAt (i), nullptr);

        for (auto* child : xml.getChildIterator())
            if (! child->isTextElement())
                tree.appendChild (toTree (*child), nullptr);
        return tree;
    }
}

int measureElementDepth (const char* text, size_t length)
{
    Scanner s { text, text + length };
    int depth = 0, deepest = 0;

    while (s.p < s.end)
    {
        if (*s.p != '<')
        {
            if (depth == 0 && ! isSpace (*s.p))
                return -1;                      // text outside the root
            if (*s.p == '&')
            {
                if (! s.reference())
                    return -1;
            }
            else
            {
                ++s.p;
            }
            continue;
        }

        if (s.at ("<!--"))
        {
            s.p += 4;
            if (! s.skipPast ("-->"))
                return -1;
            continue;
        }
        if (s.at ("<?"))
        {
            s.p += 2;
            if (! s.skipPast ("?>"))
                return -1;
            continue;
        }
        if (s.at ("<![CDATA["))
        {
            if (depth == 0)
                return -1;
            s.p += 9;
            if (! s.skipPast ("]]>"))
                return -1;
            continue;
        }
        if (s.at ("<!"))
            return -1;                          // a document type and its entity definitions

        if (s.at ("</"))
        {
            if (depth == 0)
                return -1;
            s.p += 2;
            if (! s.skipPast (">"))
                return -1;
            if (--depth == 0)
                return deepest;                 // the root is complete; the parser stops here
            continue;
        }

        ++s.p;
        if (! s.name())
            return -1;
        const auto opened = s.restOfOpeningTag();
        if (opened < 0)
            return -1;
        deepest = juce::jmax (deepest, depth + 1);
        if (opened == 0 && depth == 0)
            return deepest;                     // an empty root element
        depth += opened;
    }
    return -1;                                  // the root never closed
}

void write (const juce::XmlElement& root, juce::MemoryBlock& destination)
{
    juce::AudioProcessor::copyXmlToBinary (root, destination);
}

juce::ValueTree read (const void* data, int size)
{
    if (data == nullptr || size <= headerSize || size > maxBlockSize)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magicNumber)
        return {};

    const auto declared = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (declared <= 0)
        return {};

    const auto* text = bytes + headerSize;
    auto length = (size_t) juce::jmin (declared, size - headerSize);
    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, length)))
        length = (size_t) (zero - text);

    if (length == 0 || ! juce::CharPointer_UTF8::isValidString (text, (int) length))
        return {};

    const auto depth = measureElementDepth (text, length);
    if (depth < 1 || depth > maxElementDepth)
        return {};

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int) length));
    if (xml == nullptr || xml->isTextElement())
        return {};
    return toTree (*xml);
}
}
