#pragma once

#include <juce_graphics/juce_graphics.h>

// The kit's typefaces, embedded in the binary and created on first use. Every font of the
// kit is made from an explicit typeface through these functions; when a typeface could not
// be loaded the platform's default font of the requested height stands in for it.
namespace tq
{
    // Archivo Regular, Medium and Italic, and JetBrains Mono Regular. Null when the embedded
    // data could not be turned into a typeface.
    const juce::Typeface::Ptr& bodyTypeface();
    const juce::Typeface::Ptr& bodyMediumTypeface();
    const juce::Typeface::Ptr& bodyItalicTypeface();
    const juce::Typeface::Ptr& monoTypeface();

    // A font of the typeface at the height; without a typeface, the platform default font of
    // that height and style flags (juce::Font::bold etc.).
    juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height, int styleFlags = juce::Font::plain);

    // Sora: weight 0 Light, 1 Regular, 2 Medium, 3 SemiBold; other weights are clamped.
    juce::Font displayFont (float height, int weight);
    // The maker's wordmark: Sora Light at 0.74 of the height, widely spaced.
    juce::Font wordmarkFont (float height);
    // Header and caption titles: Sora SemiBold at 0.86 of the height, spaced.
    juce::Font headerTitleFont (float height);
    // Archivo Regular, or Archivo Medium when medium is set.
    juce::Font bodyFont (float height, bool medium = false);
    // JetBrains Mono Regular, or Medium when medium is set.
    juce::Font monoFont (float height, bool medium = false);

    // Makes a typeface from TrueType or OpenType data in memory, or returns null when the
    // data does not start with an sfnt header (the font loader does not survive other data).
    juce::Typeface::Ptr typefaceFromData (const void* data, size_t size);
}
