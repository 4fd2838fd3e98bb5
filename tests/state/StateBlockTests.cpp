/*
 * Tests the state block codec and the element-depth measure that guards it. A block is the magic
 * number, a 32-bit length, single-line UTF-8 XML and a zero byte. The helpers build nested markup,
 * measure its depth, and hand-build blocks with any declared length, so each check inside
 * stateblock::read can be hit on its own. The depth cases fix which texts measureElementDepth
 * counts and which it refuses with -1. The block cases fix what read turns into an invalid
 * ValueTree and what it accepts, including the 32-level cap and the 64-megabyte limit.
 */
#include "engine/StateBlock.h"
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

using namespace lorvex;

namespace
{
    // Built in a stream: appending to a juce::String copies it every time.
    juce::String nested (int levels, const char* open, const char* close)
    {
        // The result is `levels` opens followed by `levels` closes, so nested (2, "<N>", "</N>")
        // gives "<N><N></N></N>", which is two levels deep.
        juce::MemoryOutputStream s;
        for (int i = 0; i < levels; ++i)
            s << open;
        for (int i = 0; i < levels; ++i)
            s << close;
        return s.toString();
    }

    int depthOf (const juce::String& text)
    {
        // The UTF-8 copy is held in a local so the pointer stays valid during the call, and strlen
        // keeps the terminator out of the byte count.
        const auto utf8 = text.toUTF8();
        return stateblock::measureElementDepth (utf8.getAddress(), std::strlen (utf8.getAddress()));
    }

    // A block around any text, with the length field the text's own unless given.
    juce::MemoryBlock blockOf (const juce::String& text, juce::int64 declared = -1)
    {
        juce::MemoryOutputStream out;
        // The header is two ints, the magic number and then the declared length;
        // MemoryOutputStream writes both little-endian.
        out.writeInt ((int) stateblock::magicNumber);
        const auto utf8 = text.toUTF8();
        const auto n = std::strlen (utf8.getAddress());
        // A given `declared` is cast to int, so 0x80000000 becomes a negative length and
        // 0xffffffff becomes -1, which lets tests aim at the length checks.
        out.writeInt ((int) (declared >= 0 ? declared : (juce::int64) n));
        out.write (utf8.getAddress(), n);
        // The length field counts only the text, so a block is always 8 + n + 1 bytes.
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    juce::ValueTree readBlock (const juce::MemoryBlock& b)
    {
        return stateblock::read (b.getData(), (int) b.getSize());
    }
}

TEST (StateBlockDepth, CountsElementsAsTheParserOpensThem)
{
    // A depth of -1 marks a text the measure must refuse.
    struct Case { juce::String text; int depth; const char* what; };
    const Case cases[] = {
        { "<A/>", 1, "empty root" },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <A b=\"1\"><B/><C><D x='2'/></C></A>", 3, "declaration, attributes" },
        { "<A><!-- <B><C><D> --><B/></A>", 2, "comment hides tags" },
        { "<A><![CDATA[<B><C><D>]]></A>", 1, "CDATA hides tags" },
        { "<A b=\"&lt;&amp;&quot;&apos;&gt;&#10;&#x1F600;\">text &amp; more</A>", 1, "references" },
        { "<A b=\"x>y/>\"><B/></A>", 2, "tag characters inside a value" },
        { "<A><B></B></A> trailing <C><D><E>", 2, "the parser stops after the root" },
        { nested (32, "<N>", "</N>"), 32, "32 levels" },
        { nested (33, "<N>", "</N>"), 33, "33 levels" },
        { "", -1, "empty" },
        { "just text", -1, "no root" },
        { "<A>", -1, "root never closes" },
        { "<A b></A>", -1, "attribute without value" },
        { "<A b=1></A>", -1, "unquoted value" },
        { "<A b=\"1></A>", -1, "value never closes" },
        { "< A></A>", -1, "blank before the name" },
        { "<A 0b=\"1\"/>", -1, "attribute name starting with a digit" },
        { "<-A/>", -1, "tag name starting with a dash" },
        { "<_A b.c-d:e=\"1\"/>", 1, "names with '_', '.', '-' and ':'" },
        { "<!DOCTYPE A [<!ENTITY e \"&e;\">]><A b=\"&e;\"/>", -1, "document type with a recursive entity" },
        { "<A b=\"&e;\"/>", -1, "unknown entity" },
        { "<A b=\"&#x\" c=\"><B><B></B></B>\"></A>", -1, "broken reference that would end a value early" },
        { "<A>&#x<B c=\"<B><B>\"/></A>", -1, "broken reference in text" },
        { "<A><!-- never closed <B></A>", -1, "open comment" },
        { "<A><B/></A", -1, "close tag cut off" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (depthOf (c.text), c.depth) << c.what;
}

TEST (StateBlockDepth, AHundredThousandLevelsAreMeasuredWithoutRecursion)
{
    // The count comes out exact at 100000, so the measure itself has no cap; the 32-level limit is
    // applied by read, as the block tests show.
    EXPECT_EQ (depthOf (nested (100000, "<N>", "</N>")), 100000);
}

TEST (StateBlock, WriteGivesMagicLengthSingleLineXmlAndAZero)
{
    juce::XmlElement root ("LORVEX");
    root.setAttribute ("version", 1);
    root.createNewChildElement ("PARAMS")->createNewChildElement ("PARAM")->setAttribute ("id", "gain");
    // Starting from 11 stale bytes shows that write replaces the block's contents rather than
    // appending to them.
    juce::MemoryBlock block ("stale bytes", 11);
    stateblock::write (root, block);

    const auto* bytes = static_cast<const char*> (block.getData());
    // Nine bytes is the smallest possible block: 4 of magic, 4 of length and the trailing zero.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length field equals the size minus 9, so it counts neither the header nor the zero.
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8), block.getSize() - 9);
    // The text is the XML declaration, one space, then the whole element tree on a single line.
    EXPECT_EQ (text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <LORVEX version=\"1\"><PARAMS><PARAM id=\"gain\"/></PARAMS></LORVEX>");

    const auto tree = readBlock (block);
    EXPECT_EQ (tree.getType().toString(), "LORVEX");
    EXPECT_EQ (tree["version"].toString(), "1");
    EXPECT_EQ (tree.getChild (0).getChild (0)["id"].toString(), "gain");
}

TEST (StateBlock, EachCheckRefusesItsBlock)
{
    const juce::String good = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <LORVEX version=\"1\"/>";
    const auto valid = blockOf (good);

    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    auto reversedMagic = valid;
    std::reverse (static_cast<char*> (reversedMagic.getData()), static_cast<char*> (reversedMagic.getData()) + 4);
    auto truncated = valid;
    // Dropping 12 bytes removes the zero and the last 11 text bytes, so the root tag is left open
    // while the length field still claims the full text.
    truncated.setSize (valid.getSize() - 12);
    auto badUtf8 = blockOf ("<LORVEX a=\"..\"/>");
    // The text "<LORVEX a=\"" is 11 bytes, so offset 8 + 11 is the first '.' inside the value, and
    // 0xff is never valid in UTF-8.
    static_cast<juce::uint8*> (badUtf8.getData())[8 + 11] = 0xff;

    struct Case { juce::MemoryBlock block; const char* what; };
    const Case cases[] = {
        { juce::MemoryBlock(), "empty" },
        { juce::MemoryBlock (valid.getData(), 8), "header only" },
        { wrongMagic, "wrong magic" },
        { reversedMagic, "magic reversed" },
        { blockOf (good, 0), "length 0" },
        { blockOf (good, 0x80000000u), "negative length" },
        { blockOf (good, 0xffffffffu), "length -1" },
        { truncated, "cut inside the XML" },
        { blockOf ("not xml at all"), "not XML" },
        { blockOf ("<<<<<<<<"), "angle brackets" },
        { badUtf8, "invalid UTF-8" },
        { blockOf (nested (33, "<N>", "</N>")), "33 levels" },
        { blockOf (nested (200000, "<LORVEX>", "</LORVEX>")), "200000 levels" },
        { blockOf (nested (200000, "<A b=\"/>\">", "</A>")), "levels hidden from a naive count" },
        { blockOf ("<!DOCTYPE LORVEX [<!ENTITY e \"&e;&e;\">]><LORVEX v=\"&e;\"/>"), "recursive entity" },
    };
    // The cases cover the size, magic, length, text, UTF-8, depth and entity checks, one at a
    // time.
    for (const auto& c : cases)
        EXPECT_FALSE (readBlock (c.block).isValid()) << c.what;

    EXPECT_TRUE (readBlock (valid).isValid());
    // 32 levels pass while 33 fail, so the cap sits exactly at 32.
    EXPECT_TRUE (readBlock (blockOf (nested (32, "<N>", "</N>"))).isValid()) << "32 levels are allowed";
}

TEST (StateBlock, ALengthBeyondTheDataReadsToTheEnd)
{
    // The declared length runs far past the data, yet read still parses the text that is present.
    const auto block = blockOf ("<LORVEX version=\"1\"/>", 0x7fffffff);
    EXPECT_EQ (readBlock (block).getType().toString(), "LORVEX");

    // Without the trailing zero too.
    auto noZero = block;
    noZero.setSize (block.getSize() - 1);
    EXPECT_EQ (readBlock (noZero).getType().toString(), "LORVEX");
}

TEST (StateBlock, TheTextEndsAtAZeroByte)
{
    auto block = blockOf ("<LORVEX version=\"1\"/>GARBAGE");
    // The text "<LORVEX version=\"1\"/>" is 21 bytes, so this zero overwrites the 'G' and the
    // garbage after it is never parsed.
    static_cast<char*> (block.getData())[8 + 21] = 0;
    EXPECT_EQ (readBlock (block).getType().toString(), "LORVEX");
}

TEST (StateBlock, BlocksAbove64MegabytesAreRefusedUnread)
{
    auto block = blockOf ("<LORVEX version=\"1\"/>");
    const auto small = block.getSize();
    // setSize with true zero-fills the new bytes, so the XML at the start is unchanged and only
    // the size grows.
    block.setSize ((size_t) stateblock::maxBlockSize + 1, true);
    EXPECT_FALSE (stateblock::read (block.getData(), (int) block.getSize()).isValid());
    // The same bytes read with their real size are accepted, so the refusal above comes from the
    // size alone.
    EXPECT_TRUE (stateblock::read (block.getData(), (int) small).isValid());
}

TEST (StateBlock, TextContentIsDroppedAndElementsKept)
{
    // The text "hello", "x" and "tail" sits between elements; only the element and its attributes
    // must survive.
    const auto tree = readBlock (blockOf ("<LORVEX a=\"1\">hello<SESSION bpm=\"120\">x</SESSION>tail</LORVEX>"));
    ASSERT_EQ (tree.getType().toString(), "LORVEX");
    ASSERT_EQ (tree.getNumChildren(), 1);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "SESSION");
    EXPECT_EQ (tree.getChild (0).getNumChildren(), 0);
    EXPECT_EQ ((double) tree.getChild (0)["bpm"], 120.0);
}
