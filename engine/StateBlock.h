#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The plug-in's stored-state block as a host keeps it: the 4-byte magic "VC2!", a 4-byte
// little-endian length N, N bytes of single-line UTF-8 XML, then one zero byte. This is the
// layout of juce::AudioProcessor::copyXmlToBinary; the reader is our own, because a host's
// project is outside input and JUCE's recursive XML parser must never see a text nested
// deeper than the state can be.
namespace lorvex::stateblock
{
    inline constexpr juce::uint32 magicNumber = 0x21324356;      // "VC2!" in file order
    inline constexpr int headerSize = 8;
    inline constexpr int maxBlockSize = 64 * 1024 * 1024;
    // The real state nests four levels (LORVEX, SESSION, MARKERS, M); this leaves room.
    inline constexpr int maxElementDepth = 32;

    // Writes `root` as a block, replacing the destination's contents.
    void write (const juce::XmlElement& root, juce::MemoryBlock& destination);

    // The tree of the block's XML document, or an invalid tree when the block fails a check:
    // a size of 9 bytes to 64 MB, the magic, a length above 0 as a signed 32-bit number,
    // valid UTF-8 text (the smaller of the length and the bytes after the header, up to a
    // zero byte), a plain document nested at most 32 elements deep, which JUCE then parses.
    // Text content, which a value tree cannot hold, is dropped.
    juce::ValueTree read (const void* data, int size);

    // The element depth of an XML text as JUCE's parser would reach it, or -1 when the text
    // is not a plain document: a document type or entity definitions, malformed tags or
    // entity references, text before the root, a root that never closes.
    int measureElementDepth (const char* text, size_t length);
}
