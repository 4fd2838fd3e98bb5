/*
 * Turns the font files embedded in the binary into typefaces on first use, keeping each one in a
 * function-local static so that later calls share one typeface object. Every load goes through
 * typefaceFromData, which checks the sfnt tag and, on Linux and BSD, first opens the data with
 * FreeType before handing it to JUCE. A load that fails gives a null pointer. The font makers then
 * fall back to a default font of the same height and style flags whenever a typeface is null, and
 * the display variants add extra kerning on top.
 */
#include "kit/Fonts.h"

#include "BinaryData.h"

#include <array>

#if JUCE_LINUX || JUCE_BSD
 #include <ft2build.h>
 #include FT_FREETYPE_H
#endif

namespace tq
{
    namespace
    {
        // Accepts only data longer than the 12-byte sfnt offset table whose first four bytes, read
        // big-endian, match one of three outline tags. Null or shorter data is refused before any
        // byte is read.
        bool looksLikeSfnt (const void* data, size_t size)
        {
            if (data == nullptr || size <= 12)
                return false;

            auto tag = juce::ByteOrder::bigEndianInt (data);
            return tag == 0x00010000u                          // TrueType outlines
                || tag == juce::ByteOrder::bigEndianInt ("OTTO") // CFF outlines
                || tag == juce::ByteOrder::bigEndianInt ("true"); // legacy Apple TrueType
        }

        // JUCE's FreeType loader dereferences the face without checking that FreeType could
        // open it, so data that passes the header test is opened once here first.
        bool freeTypeCanOpen (const void* data, size_t size)
        {
           #if JUCE_LINUX || JUCE_BSD
            // A private FreeType library is created and torn down for each check, so the probe
            // leaves no state behind. A failure to initialise counts as data that cannot be
            // opened.
            FT_Library library = nullptr;
            if (FT_Init_FreeType (&library) != 0)
                return false;

            FT_Face face = nullptr;
            // Opening is not enough: the face must also have at least one charmap and a family
            // name, or it is rejected.
            const bool ok = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0
                         && face != nullptr && face->num_charmaps > 0 && face->family_name != nullptr;
            // The face is freed before the library, on the success path and the failure path
            // alike.
            if (face != nullptr)
                FT_Done_Face (face);
            FT_Done_FreeType (library);
            return ok;
           #else
            // On other platforms no probe is made, so the sfnt tag test alone decides.
            juce::ignoreUnused (data, size);
            return true;
           #endif
        }

        // The four Sora weights, indexed 0 to 3 by weight, are all loaded together on the first
        // displayFont call. Any entry can be null independently of the others.
        const std::array<juce::Typeface::Ptr, 4>& soraTypefaces()
        {
            static const std::array<juce::Typeface::Ptr, 4> faces {
                typefaceFromData (BinaryData::SoraLight_ttf, BinaryData::SoraLight_ttfSize),
                typefaceFromData (BinaryData::SoraRegular_ttf, BinaryData::SoraRegular_ttfSize),
                typefaceFromData (BinaryData::SoraMedium_ttf, BinaryData::SoraMedium_ttfSize),
                typefaceFromData (BinaryData::SoraSemiBold_ttf, BinaryData::SoraSemiBold_ttfSize)
            };
            return faces;
        }

        // Takes the font by value, so the caller's font is left untouched.
        juce::Font spaced (juce::Font font, float kerning)
        {
            font.setExtraKerningFactor (kerning);
            return font;
        }
    }

    juce::Typeface::Ptr typefaceFromData (const void* data, size_t size)
    {
        // For example, PNG data fails the tag test and yields null without ever reaching FreeType
        // or JUCE.
        if (! looksLikeSfnt (data, size) || ! freeTypeCanOpen (data, size))
            return {};

        return juce::Typeface::createSystemTypefaceFor (data, size);
    }

    const juce::Typeface::Ptr& bodyTypeface()
    {
        static const juce::Typeface::Ptr face = typefaceFromData (BinaryData::ArchivoRegular_ttf, BinaryData::ArchivoRegular_ttfSize);
        return face;
    }

    const juce::Typeface::Ptr& bodyMediumTypeface()
    {
        static const juce::Typeface::Ptr face = typefaceFromData (BinaryData::ArchivoMedium_ttf, BinaryData::ArchivoMedium_ttfSize);
        return face;
    }

    const juce::Typeface::Ptr& bodyItalicTypeface()
    {
        static const juce::Typeface::Ptr face = typefaceFromData (BinaryData::ArchivoItalic_ttf, BinaryData::ArchivoItalic_ttfSize);
        return face;
    }

    const juce::Typeface::Ptr& monoTypeface()
    {
        static const juce::Typeface::Ptr face = typefaceFromData (BinaryData::JetBrainsMonoRegular_ttf, BinaryData::JetBrainsMonoRegular_ttfSize);
        return face;
    }

    // Has internal linkage, so only monoFont reaches the medium mono face.
    static const juce::Typeface::Ptr& monoMediumTypeface()
    {
        static const juce::Typeface::Ptr face = typefaceFromData (BinaryData::JetBrainsMonoMedium_ttf, BinaryData::JetBrainsMonoMedium_ttfSize);
        return face;
    }

    juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height, int styleFlags)
    {
        // When a typeface is given, styleFlags are ignored and the weight comes from the face
        // itself.
        if (typeface != nullptr)
            return juce::Font (typeface).withHeight (height);

        return juce::Font (height, styleFlags);
    }

    juce::Font displayFont (float height, int weight)
    {
        // For example, weight 7 clamps to 3 (SemiBold) and weight -1 clamps to 0 (Light).
        return makeFont (soraTypefaces()[(size_t) juce::jlimit (0, 3, weight)], height);
    }

    juce::Font wordmarkFont (float height)
    {
        // For height 20 this gives Sora Light at 14.8 with an extra kerning factor of 0.34.
        return spaced (displayFont (0.74f * height, 0), 0.34f);
    }

    juce::Font headerTitleFont (float height)
    {
        // For height 20 this gives Sora SemiBold at 17.2 with an extra kerning factor of 0.24.
        return spaced (displayFont (0.86f * height, 3), 0.24f);
    }

    juce::Font bodyFont (float height, bool medium)
    {
        // Medium maps to bold flags, which take effect only in the fallback font used when the
        // face is null.
        return makeFont (medium ? bodyMediumTypeface() : bodyTypeface(), height,
                         medium ? juce::Font::bold : juce::Font::plain);
    }

    juce::Font monoFont (float height, bool medium)
    {
        return makeFont (medium ? monoMediumTypeface() : monoTypeface(), height,
                         medium ? juce::Font::bold : juce::Font::plain);
    }
}
