/*
 * Colour helpers on juce::Colour: a wrapping palette lookup, per-channel lightening and darkening,
 * alpha scaling, and a weighted brightness that picks readable text.
 */
#include "kit/Colours.h"

#include <array>
#include <cmath>

namespace tq
{
    juce::Colour paletteColour (int index)
    {
        static const std::array<juce::Colour, 6> palette {
            juce::Colour (0xffa596d6), juce::Colour (0xff79a8b8), juce::Colour (0xff8fb88d),
            juce::Colour (0xffeaa964), juce::Colour (0xffdc8a88), juce::Colour (0xffd2c08a)
        };
        const int n = (int) palette.size();
        // The double modulo keeps negative indices in range: -1 % 6 is -1 in C++, and (-1 + 6) % 6
        // is 5.
        return palette[(size_t) (((index % n) + n) % n)];
    }

    juce::Colour lightened (juce::Colour c, float k)
    {
        // k of 1 keeps a channel and 0 gives white; 100 with k 0.5 becomes 255 - 77.5 = 177.5,
        // truncated to 177.
        auto channel = [k] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, (int) (255.0f - (255.0f - (float) v) * k)); };
        return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
    }

    juce::Colour darkened (juce::Colour c, float k)
    {
        // A k above 1 brightens instead, clamped at 255.
        auto channel = [k] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, (int) ((float) v * k)); };
        return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
    }

    juce::Colour alphaTimes (juce::Colour c, float factor)
    {
        return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt ((float) c.getAlpha() * factor)));
    }

    float perceivedBrightness (juce::Colour c)
    {
        const float r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
        return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    }

    juce::Colour readableTextOn (juce::Colour face)
    {
        // Pure white scores 1.0 and takes the dark text.
        return perceivedBrightness (face) > 0.55f ? juce::Colour (0xff111215) : colours::ink;
    }
}
