/*
 * Tests the tq font helpers against the embedded typefaces. Each accessor must give a face with
 * the expected family and style, display weights must clamp, and the wordmark and header title
 * fonts must scale and kern. makeFont and typefaceFromData must fall back cleanly when no face can
 * be made. The display faces come from displayFont; soraOf holds their pointers in a static array
 * so the case table can return references to them.
 */
#include "kit/Fonts.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
    // One table row: a label for the trace, a function that returns a reference to a typeface
    // pointer, and the family and style that face must report.
    struct FaceCase
    {
        const char* what;
        const juce::Typeface::Ptr& (*face)();
        const char* family;
        const char* style;
    };

    // Keeps displayFont's face for the given weight in a function-local static, so the returned
    // reference outlives the call. weight must be 0 to 3, the size of the array.
    const juce::Typeface::Ptr& soraOf (int weight)
    {
        static juce::Typeface::Ptr faces[4];
        faces[weight] = tq::displayFont (12.0f, weight).getTypefacePtr();
        return faces[weight];
    }

    const FaceCase faceCases[] {
        { "body", tq::bodyTypeface, "Archivo", "Regular" },
        { "body medium", tq::bodyMediumTypeface, "Archivo", "Medium" },
        { "body italic", tq::bodyItalicTypeface, "Archivo", "Italic" },
        { "mono", tq::monoTypeface, "JetBrains Mono", "Regular" },
        { "display 0", [] () -> const juce::Typeface::Ptr& { return soraOf (0); }, "Sora", "Light" },
        { "display 1", [] () -> const juce::Typeface::Ptr& { return soraOf (1); }, "Sora", "Regular" },
        { "display 2", [] () -> const juce::Typeface::Ptr& { return soraOf (2); }, "Sora", "Medium" },
        { "display 3", [] () -> const juce::Typeface::Ptr& { return soraOf (3); }, "Sora", "SemiBold" },
    };

    juce::String styleOf (const juce::Font& f) { return f.getTypefacePtr()->getStyle(); }
    juce::String familyOf (const juce::Font& f) { return f.getTypefacePtr()->getName(); }
}

TEST (Fonts, EachEmbeddedTypefaceLoadsWithItsFamilyAndStyle)
{
    for (const auto& c : faceCases)
    {
        SCOPED_TRACE (c.what);
        const auto& face = c.face();
        ASSERT_NE (face, nullptr);
        EXPECT_EQ (face->getName(), juce::String (c.family));
        EXPECT_EQ (face->getStyle(), juce::String (c.style));
    }
}

TEST (Fonts, MediumBodyAndMonoFontsUseTheMediumFaces)
{
    EXPECT_EQ (styleOf (tq::bodyFont (12.0f, true)), "Medium");
    EXPECT_EQ (styleOf (tq::bodyFont (12.0f, false)), "Regular");
    EXPECT_EQ (familyOf (tq::monoFont (12.0f, true)), "JetBrains Mono");
    EXPECT_EQ (styleOf (tq::monoFont (12.0f, true)), "Medium");
    EXPECT_EQ (styleOf (tq::monoFont (12.0f, false)), "Regular");
}

// Weights below 0 give Light and weights above 3 give SemiBold; the requested height is kept
// either way.
TEST (Fonts, DisplayWeightsAreClampedIntoLightToSemiBold)
{
    const std::pair<int, const char*> cases[] {
        { -2, "Light" }, { 0, "Light" }, { 1, "Regular" }, { 2, "Medium" }, { 3, "SemiBold" }, { 7, "SemiBold" }
    };
    for (auto [weight, style] : cases)
    {
        SCOPED_TRACE (weight);
        const auto font = tq::displayFont (20.0f, weight);
        EXPECT_EQ (familyOf (font), "Sora");
        EXPECT_EQ (styleOf (font), style);
        EXPECT_FLOAT_EQ (font.getHeight(), 20.0f);
    }
}

TEST (Fonts, WordmarkAndHeaderTitleFontsScaleTheHeightAndSpreadTheLetters)
{
    const auto wordmark = tq::wordmarkFont (20.0f);
    EXPECT_EQ (styleOf (wordmark), "Light");
    // 14.8 is 0.74 of the 20 asked for; the title's 17.2 is 0.86 of it.
    EXPECT_NEAR (wordmark.getHeight(), 14.8f, 1e-4f);
    EXPECT_NEAR (wordmark.getExtraKerningFactor(), 0.34f, 1e-6f);

    const auto title = tq::headerTitleFont (20.0f);
    EXPECT_EQ (styleOf (title), "SemiBold");
    EXPECT_NEAR (title.getHeight(), 17.2f, 1e-4f);
    EXPECT_NEAR (title.getExtraKerningFactor(), 0.24f, 1e-6f);

    // The kerning widens the text by 0.34 of the height per character.
    const juce::String text ("VELMORA AUDIO");
    // Measures the same face at the wordmark's height with no kerning. The difference should be
    // 0.34 × 14.8 × 13 ≈ 65.4 for the 13 characters.
    const float plain = tq::displayFont (14.8f, 0).getStringWidthFloat (text);
    EXPECT_NEAR (wordmark.getStringWidthFloat (text) - plain, 0.34f * 14.8f * (float) text.length(), 0.01f);
}

TEST (Fonts, MakeFontKeepsTheTypefaceAndFallsBackWithoutOne)
{
    const auto font = tq::makeFont (tq::bodyTypeface(), 15.0f);
    EXPECT_EQ (font.getTypefacePtr(), tq::bodyTypeface());
    EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);
    EXPECT_GT (font.getStringWidthFloat ("Gain"), 0.0f);

    // A null typeface falls back to the default sans-serif font, keeping the height and the bold
    // flag.
    const auto fallback = tq::makeFont (nullptr, 15.0f, juce::Font::bold);
    EXPECT_FLOAT_EQ (fallback.getHeight(), 15.0f);
    EXPECT_TRUE (fallback.isBold());
    EXPECT_EQ (fallback.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
}

TEST (Fonts, DataThatIsNotAFontGivesNoTypefaceAndTheFallbackFont)
{
    // 4 KB of random bytes from a fixed seed, so every run sees the same data.
    juce::MemoryBlock garbage (4096);
    juce::Random random (7);
    random.fillBitsRandomly (garbage.getData(), garbage.getSize());

    // A true sfnt tag over a body that is cut short or scrambled.
    juce::MemoryBlock badBody (BinaryData::ArchivoRegular_ttf, 64);
    juce::MemoryBlock scrambled (BinaryData::ArchivoRegular_ttf, (size_t) BinaryData::ArchivoRegular_ttfSize);
    // Randomises every byte after the 4-byte tag of the real Archivo file.
    random.fillBitsRandomly (static_cast<char*> (scrambled.getData()) + 4, scrambled.getSize() - 4);

    const char tiny[] { 0x00, 0x01, 0x00, 0x00, 0x00, 0x01 };

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "random bytes", garbage },
        { "sfnt tag, truncated", badBody },
        { "sfnt tag, scrambled tables", scrambled },
        { "sfnt tag, shorter than a header", juce::MemoryBlock (tiny, sizeof (tiny)) },
        { "empty", juce::MemoryBlock() },
    };

    for (const auto& [what, data] : cases)
    {
        SCOPED_TRACE (what);
        const auto face = tq::typefaceFromData (data.getData(), data.getSize());
        // No case may yield a typeface, yet makeFont must still return a font that has a typeface
        // and the requested height.
        EXPECT_EQ (face, nullptr);

        const auto font = tq::makeFont (face, 13.0f);
        EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);
        EXPECT_NE (font.getTypefacePtr(), nullptr);
    }

    // A null pointer with a non-zero size also gives null, while the real Archivo data loads.
    EXPECT_EQ (tq::typefaceFromData (nullptr, 1000), nullptr);
    EXPECT_NE (tq::typefaceFromData (BinaryData::ArchivoRegular_ttf, (size_t) BinaryData::ArchivoRegular_ttfSize), nullptr);
}
