// make-backdrop OUTDIR: paints the window backdrop, "backdrop.jpg" (1536 x 1024, baseline
// JPEG with three components), that the editor embeds. Run it again and commit the output
// (resources/images/) after changing the picture here. The picture is computed from fixed
// seeds alone, so every run writes the same bytes.
//
// A dark landscape at dusk: a cool, near-black sky warming towards an amber glow low on
// the upper part of the picture, thin clouds lit by it, three mountain ridges fading from
// a warm haze in the distance to a near-black foreground, a faint cool mist in the
// valleys, a fine film grain and a vignette.
#include <juce_graphics/juce_graphics.h>
#include "tools/common/Arguments.h"
#include "tools/common/ToolRun.h"

#include <cmath>
#include <iostream>

namespace
{
    constexpr int width = 1536, height = 1024;

    struct Rgb { double r = 0, g = 0, b = 0; };

    Rgb operator+ (Rgb a, Rgb b) { return { a.r + b.r, a.g + b.g, a.b + b.b }; }
    Rgb operator* (Rgb a, double k) { return { a.r * k, a.g * k, a.b * k }; }
    Rgb mix (Rgb a, Rgb b, double t) { return a * (1 - t) + b * t; }

    double smoothstep (double e0, double e1, double x)
    {
        const double t = juce::jlimit (0.0, 1.0, (x - e0) / (e1 - e0));
        return t * t * (3 - 2 * t);
    }

    // A repeatable value in [0, 1) for a lattice point and a seed.
    double hash (int x, int y, juce::uint32 seed)
    {
        auto h = (juce::uint32) x * 374761393u + (juce::uint32) y * 668265263u + seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        h ^= h >> 16;
        return (double) (h & 0xffffff) / 16777216.0;
    }

    // Smooth value noise in [0, 1).
    double noise (double x, double y, juce::uint32 seed)
    {
        const double fx = std::floor (x), fy = std::floor (y);
        const int ix = (int) fx, iy = (int) fy;
        const double tx = x - fx, ty = y - fy;
        const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
        const double top = hash (ix, iy, seed) + (hash (ix + 1, iy, seed) - hash (ix, iy, seed)) * sx;
        const double bottom = hash (ix, iy + 1, seed) + (hash (ix + 1, iy + 1, seed) - hash (ix, iy + 1, seed)) * sx;
        return top + (bottom - top) * sy;
    }

    // Fractal noise of a few octaves, in [0, 1).
    double fbm (double x, double y, juce::uint32 seed, int octaves)
    {
        double sum = 0, amplitude = 0.5, total = 0;
        for (int i = 0; i < octaves; ++i)
        {
            sum += amplitude * noise (x, y, seed + (juce::uint32) i * 101u);
            total += amplitude;
            x *= 2.03;
            y *= 2.03;
            amplitude *= 0.5;
        }
        return sum / total;
    }

    // The height of a ridge (as a fraction of the picture height from the top) at u in 0..1.
    double ridge (double u, double base, double amplitude, double frequency, juce::uint32 seed)
    {
        const double n = fbm (u * frequency, 0.5, seed, 6);
        const double peaks = std::abs (2 * fbm (u * frequency * 0.5, 3.5, seed + 7u, 3) - 1);
        return base - amplitude * (0.65 * n + 0.55 * peaks);
    }

    Rgb shade (double u, double v)   // u, v in 0..1 across and down
    {
        const Rgb zenith { 13, 15, 22 }, horizon { 58, 40, 34 }, glowColour { 236, 160, 98 };
        const double glowX = 0.6, glowY = 0.3;

        // Sky: cool at the top, warm brown towards the horizon, an amber glow above it.
        Rgb sky = mix (zenith, horizon, std::pow (smoothstep (0.0, 0.4, v), 1.6));
        const double dx = (u - glowX) * 1.5, dy = v - glowY;
        const double d2 = dx * dx + dy * dy;
        const double glow = 0.5 * std::exp (-d2 / 0.003) + 0.4 * std::exp (-d2 / 0.025) + 0.22 * std::exp (-d2 / 0.14);
        sky = mix (sky, glowColour, juce::jlimit (0.0, 1.0, glow));

        // Thin clouds, stretched sideways, lit warm near the glow and dark elsewhere.
        const double cloud = smoothstep (0.48, 0.72, fbm (u * 4.0, v * 16.0, 11u, 5)) * (1 - smoothstep (0.18, 0.4, v));
        const Rgb cloudColour = mix (Rgb { 22, 21, 26 }, Rgb { 190, 120, 78 }, juce::jlimit (0.0, 1.0, 1.6 * glow));
        Rgb c = mix (sky, cloudColour, 0.8 * cloud);

        // Ridges from far to near; each hides what lies behind it.
        struct Ridge { double base, amplitude, frequency; juce::uint32 seed; Rgb colour; double haze; };
        const Ridge ridges[] {
            { 0.42, 0.16, 4.5, 21u, { 48, 36, 34 }, 0.55 },
            { 0.54, 0.2, 3.2, 37u, { 24, 21, 22 }, 0.3 },
            { 0.74, 0.24, 2.1, 53u, { 9, 10, 12 }, 0.08 },
        };
        for (const auto& r : ridges)
        {
            const double top = ridge (u, r.base, r.amplitude, r.frequency, r.seed);
            const double edge = smoothstep (top - 0.0015, top + 0.0015, v);
            if (edge <= 0)
                continue;
            // Lit a little on the side facing the glow, darker further down the slope.
            const double depth = juce::jlimit (0.0, 1.0, (v - top) / 0.25);
            const double towardsGlow = std::exp (-std::pow ((u - glowX) * 2.5, 2)) * r.haze;
            Rgb rock = mix (r.colour, glowColour * 0.35, 0.25 * towardsGlow * (1 - depth));
            rock = rock * (1 - 0.35 * depth);
            rock = rock * (0.9 + 0.2 * fbm (u * 40.0, v * 40.0, r.seed + 3u, 3));
            c = mix (c, rock, edge);
        }

        // Cool mist lying in the valleys of the middle distance.
        const double mist = smoothstep (0.5, 0.8, fbm (u * 3.0, v * 9.0, 71u, 4)) * std::exp (-std::pow ((v - 0.6) / 0.08, 2));
        c = mix (c, Rgb { 40, 44, 52 }, 0.35 * mist);

        // Vignette: darker towards the corners and the bottom.
        const double ex = u - 0.5, ey = v - 0.45;
        c = c * (1 - 0.55 * smoothstep (0.2, 0.75, std::sqrt (ex * ex + ey * ey)));
        return c;
    }

    juce::Image drawBackdrop()
    {
        juce::Image image (juce::Image::RGB, width, height, false);
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

        for (int py = 0; py < height; ++py)
            for (int px = 0; px < width; ++px)
            {
                const auto c = shade ((px + 0.5) / width, (py + 0.5) / height);
                const double grain = 2.4 * (hash (px, py, 97u) - 0.5);
                auto channel = [grain] (double value) {
                    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (value + grain));
                };
                data.setPixelColour (px, py, juce::Colour (channel (c.r), channel (c.g), channel (c.b)));
            }
        return image;
    }

    bool writeJpeg (const juce::Image& image, const juce::File& file)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (0.82f);
        return out.openedOk() && jpeg.writeImageToStream (image, out);
    }
}

int main (int argc, char** argv)
{
    const auto args = quondatools::argumentsOf (argc, argv);
    return quondatools::runTool ("make-backdrop", "usage: make-backdrop OUTDIR\n", args, [&]
    {
        const quondatools::Arguments parsed (args, { {}, {}, {}, 1, 1, "OUTDIR is" });
        const auto dir = quondatools::Arguments::fileFrom (parsed.plain()[0]);
        dir.createDirectory();

        const auto file = dir.getChildFile ("backdrop.jpg");
        if (! writeJpeg (drawBackdrop(), file))
            throw juce::Result::fail ("cannot write " + file.getFullPathName());
        std::cout << file.getFullPathName() << "\n";
        return (int) quondatools::exitSuccess;
    });
}
