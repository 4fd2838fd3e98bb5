// make-knob-bodies OUTDIR: draws the knob-body artwork, "knob-body.png" (256 x 256) and
// "knob-body-small.png" (512 x 512), that the kit embeds. Run it again and commit the
// output (resources/images/) after changing the look here.
//
// The body is a front view centred on a transparent square (sizes are fractions of the
// side): an opaque disc of radius 0.375 with a warm-grey metal rim from 0.35 outwards, lit
// from the upper left (brightest towards eleven o'clock, a weaker reflection towards half
// past four, darkest towards the lower left); a dark groove just inside the rim; a near-
// black face, lighter towards the upper left, with a faint conical brushed sheen; and a
// soft brown-black shadow around the disc that is gone by 0.42.
#include <juce_graphics/juce_graphics.h>
#include "tools/common/Arguments.h"
#include "tools/common/ToolRun.h"

#include <cmath>
#include <iostream>

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;

    struct Rgba { double r = 0, g = 0, b = 0, a = 0; };

    Rgba mix (Rgba x, Rgba y, double t)
    {
        return { x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t };
    }

    Rgba grey (double v, double warmth = 0) { return { v + warmth, v, v - warmth, 1 }; }
    Rgba hex (juce::uint32 rgb) { return { (double) ((rgb >> 16) & 255), (double) ((rgb >> 8) & 255), (double) (rgb & 255), 1 }; }

    double smoothstep (double e0, double e1, double x)
    {
        const double t = juce::jlimit (0.0, 1.0, (x - e0) / (e1 - e0));
        return t * t * (3 - 2 * t);
    }

    // A repeatable value in [-1, 1] for a fine angular bin: the brushed grain.
    double grain (int bin)
    {
        auto h = (juce::uint32) bin * 2654435761u;
        h ^= h >> 15; h *= 2246822519u; h ^= h >> 13;
        return (double) (h & 0xffff) / 32767.5 - 1.0;
    }

    // Light falling on the rim at angle a (0 at twelve o'clock, clockwise).
    double rimLight (double a)
    {
        const double main = std::pow (0.5 + 0.5 * std::cos (a + pi / 6), 1.5);       // eleven o'clock
        const double second = 0.45 * std::pow (0.5 + 0.5 * std::cos (a - 2.4), 6.0); // half past four
        return juce::jlimit (0.0, 1.0, main + second);
    }

    // The colour at a point, x and y in units of the side from the centre.
    Rgba shade (double x, double y)
    {
        const double rho = std::sqrt (x * x + y * y);
        const double angle = std::atan2 (x, -y);

        constexpr double disc = 0.375, rimInner = 0.35, grooveInner = 0.335, shadowEnd = 0.42;

        if (rho > disc)
        {
            if (rho >= shadowEnd)
                return {};
            const double t = (rho - disc) / (shadowEnd - disc);
            const double below = rho > 0 ? y / rho : 0;   // a little heavier under the disc
            Rgba shadow = hex (0x1c120b);
            shadow.a = 0.55 * (1 - t) * (1 - t) * (0.8 + 0.2 * below);
            return shadow;
        }

        if (rho >= rimInner)
        {
            const double b = rimLight (angle);
            const Rgba dark = hex (0x2b2722), metal = hex (0x8a8278), bright = hex (0xf6ead2);
            Rgba c = b < 0.5 ? mix (dark, metal, 2 * b) : mix (metal, bright, 2 * b - 1);
            const double bevel = 0.85 + 0.15 * std::sin (pi * (rho - rimInner) / (disc - rimInner));
            c.r *= bevel; c.g *= bevel; c.b *= bevel;
            // Soften the step into the groove.
            return mix (hex (0x0b0a09), c, smoothstep (rimInner, rimInner + 0.006, rho));
        }

        if (rho >= grooveInner)
            return mix (hex (0x161412), hex (0x0b0a09), std::sin (pi * (rho - grooveInner) / (rimInner - grooveInner)));   // deepest mid-groove

        // Face: grey 33 at the centre, lighter towards the upper left, a conical sheen with
        // two broad highlights and a fine brushed grain.
        const double towardsLight = -(x + y) / (std::sqrt (2.0) * grooveInner);
        const double radial = rho / grooveInner;
        double v = 33 + 9 * towardsLight;
        v += 5.0 * std::cos (2 * (angle + pi / 6)) * std::sqrt (radial);
        v += 1.2 * grain ((int) std::floor ((angle + pi) / (2 * pi) * 1440)) * radial;
        // Darken into the groove.
        v *= 1 - 0.35 * smoothstep (grooveInner - 0.02, grooveInner, rho);
        return grey (v, 1.5);
    }

    juce::Image drawBody (int side)
    {
        juce::Image image (juce::Image::ARGB, side, side, true);
        constexpr int sub = 4;   // 4 x 4 samples per pixel

        for (int py = 0; py < side; ++py)
            for (int px = 0; px < side; ++px)
            {
                Rgba sum;   // premultiplied
                for (int sy = 0; sy < sub; ++sy)
                    for (int sx = 0; sx < sub; ++sx)
                    {
                        const double x = (px + (sx + 0.5) / sub) / side - 0.5;
                        const double y = (py + (sy + 0.5) / sub) / side - 0.5;
                        const auto c = shade (x, y);
                        sum.r += c.r * c.a; sum.g += c.g * c.a; sum.b += c.b * c.a; sum.a += c.a;
                    }

                const double alpha = sum.a / (sub * sub);
                if (alpha <= 0)
                    continue;
                auto channel = [&] (double premultipliedSum) {
                    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (premultipliedSum / sum.a));
                };
                image.setPixelAt (px, py, juce::Colour (channel (sum.r), channel (sum.g), channel (sum.b), (float) alpha));
            }
        return image;
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

int main (int argc, char** argv)
{
    const auto args = quondatools::argumentsOf (argc, argv);
    return quondatools::runTool ("make-knob-bodies", "usage: make-knob-bodies OUTDIR\n", args, [&]
    {
        const quondatools::Arguments parsed (args, { {}, {}, {}, 1, 1, "OUTDIR is" });
        const auto dir = quondatools::Arguments::fileFrom (parsed.plain()[0]);
        dir.createDirectory();

        for (auto [name, side] : { std::pair { "knob-body.png", 256 }, std::pair { "knob-body-small.png", 512 } })
        {
            const auto file = dir.getChildFile (name);
            if (! writePng (drawBody (side), file))
                throw juce::Result::fail ("cannot write " + file.getFullPathName());
            std::cout << file.getFullPathName() << "\n";
        }
        return (int) quondatools::exitSuccess;
    });
}
