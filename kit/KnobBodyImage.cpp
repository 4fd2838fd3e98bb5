/*
 * Provides the knob body bitmap and the layered drawing around it. knobBodyImage returns a square
 * image of the requested pixel size from a size-keyed cache. knobBodyFrom builds that image from
 * the two embedded PNGs or, when neither decodes, renderKnobBody draws a substitute with
 * gradients. drawKnobBodyImage requests the image at the target's physical pixel size, so
 * high-density displays get a finer bitmap, then paints the shadow, rims, shading arcs, highlight
 * ring and cap over it. The cache is a plain static map with no locking.
 */
#include "kit/KnobBodyImage.h"

#include "kit/Colours.h"

#include "BinaryData.h"

#include <map>

namespace tq
{
    namespace
    {
        const juce::Image& artwork256()
        {
            // Decoded on first use and kept in a function-local static. A failed decode leaves an
            // invalid image, which knobBodyFrom checks.
            static const juce::Image image = juce::ImageCache::getFromMemory (BinaryData::knobbody_png, BinaryData::knobbody_pngSize);
            return image;
        }

        const juce::Image& artwork512()
        {
            static const juce::Image image = juce::ImageCache::getFromMemory (BinaryData::knobbodysmall_png, BinaryData::knobbodysmall_pngSize);
            return image;
        }

        // Maps each clamped pixel size to its finished image.
        std::map<int, juce::Image>& bodyCache()
        {
            static std::map<int, juce::Image> cache;
            return cache;
        }

        void fillCircle (juce::Graphics& g, juce::Point<float> c, float r)
        {
            g.fillEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
        }

        // Butt caps and mitred joins let adjacent segments meet end to end instead of overlapping
        // at the seams.
        void strokeArcMitered (juce::Graphics& g, juce::Point<float> c, float r, float from, float to, float thickness)
        {
            juce::Path arc;
            arc.addCentredArc (c.x, c.y, r, r, 0.0f, from, to, true);
            g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
    }

    juce::Image knobBodyFrom (int n, const juce::Image& small, const juce::Image& large)
    {
        // The size is clamped to 8 through 1024, so tiny or huge requests still produce a bitmap
        // of usable size.
        n = juce::jlimit (8, 1024, n);

        juce::Image source;
        // Up to 96 pixels the small source is preferred, and above that the large one; each falls
        // back to the other. Only when both are invalid is the body drawn in code.
        if (n <= 96 && small.isValid())
            source = small;
        else if (large.isValid())
            source = large;
        else if (small.isValid())
            source = small;
        else
            return renderKnobBody (n);

        // The source is halved step by step until its width is below twice the target, so the
        // final rescale shrinks by less than half. For example, a 512-pixel source for n 100 goes
        // to 256, then 128, then one rescale to 100.
        while (source.getWidth() >= 2 * n)
            source = source.rescaled (source.getWidth() / 2, source.getHeight() / 2, juce::Graphics::highResamplingQuality);

        // A source that already has the exact size is returned unchanged; a smaller source is
        // scaled up.
        if (source.getWidth() == n && source.getHeight() == n)
            return source;
        return source.rescaled (n, n, juce::Graphics::highResamplingQuality);
    }

    juce::Image knobBodyImage (int pixelSize)
    {
        // The cache key is the clamped size, so requests for 4 and for 8 pixels share one entry.
        const int n = juce::jlimit (8, 1024, pixelSize);
        auto& cache = bodyCache();

        if (auto found = cache.find (n); found != cache.end())
            return found->second;

        // Instead of evicting single entries, the whole cache is dropped once it holds more than
        // 48 sizes. This bounds memory when many sizes are requested.
        if (cache.size() > 48)
            cache.clear();

        // emplace returns the stored element, so the caller gets the cached image.
        return cache.emplace (n, knobBodyFrom (n, artwork256(), artwork512())).first->second;
    }

    int knobBodyCacheSize()
    {
        return (int) bodyCache().size();
    }

    juce::Image renderKnobBody (int pixelSize)
    {
        // Unlike the cached path, this only enforces a minimum of 1 pixel.
        const int n = juce::jmax (1, pixelSize);
        juce::Image image (juce::Image::ARGB, n, n, true);
        juce::Graphics g (image);

        const float c = (float) n / 2.0f;
        // The body radius R is 37.5% of the image side, leaving room for the shadow circles, and
        // the cap radius gr is 92% of R. For n 64: c is 32, R is 24 and gr is about 22.1.
        const float R = 0.375f * (float) n;
        const float gr = 0.92f * R;
        const juce::Point<float> centre (c, c);

        g.setColour (juce::Colour (0x122a1c12));
        // Four translucent circles are drawn from the lowest and widest (k 4) to the smallest (k
        // 1), stacking into a soft shadow below the body.
        for (int k = 4; k >= 1; --k)
            fillCircle (g, { c, c + 0.07f * R * (float) k }, R + 0.035f * R * (float) k);

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4a4f), 0.0f, c - R, juce::Colour (0xff131417), 0.0f, c + R, false));
        fillCircle (g, centre, R);

        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 71), 0.0f, c - R,
                                                 juce::Colours::white.withAlpha ((juce::uint8) 0), 0.0f, c, false));
        // A thin ring whose gradient fades from translucent white at the top to transparent at the
        // centre line lights only the upper rim.
        g.drawEllipse (c - 0.97f * R, c - 0.97f * R, 1.94f * R, 1.94f * R, 0.05f * R);

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 56));
        g.fillEllipse (c - gr - 0.025f * R, c - gr - 0.025f * R + 0.03f * R, 2.0f * gr + 0.05f * R, 2.0f * gr + 0.05f * R);

        // A radial gradient centred above and left of the cap centre, with a middle stop at 0.55,
        // darkens the cap towards the lower right.
        juce::ColourGradient cap (juce::Colour (0xff2b2c31), c - 0.35f * gr, c - 0.45f * gr,
                                  juce::Colour (0xff111215), c + 0.6f * gr, c + 0.9f * gr, true);
        cap.addColour (0.55, juce::Colour (0xff1c1d21));
        g.setGradientFill (cap);
        fillCircle (g, centre, gr);

        g.setColour (juce::Colour (0x8c8e7e71));
        g.drawEllipse (c - gr + 0.008f * R, c - gr + 0.008f * R, 2.0f * gr - 0.016f * R, 2.0f * gr - 0.016f * R,
                       juce::jmax (0.016f * R, 1.0f));
        return image;
    }

    void drawKnobBodyImage (juce::Graphics& g, juce::Point<float> centre, float d, bool highlight)
    {
        const float cx = centre.x, cy = centre.y;
        // d is the drawing scale. e and k are the outer ring and cap radii in those units, and the
        // image covers a 60 d square around the centre. For example, d 1 on a display with pixel
        // scale 2 requests a 120-pixel body image.
        const float e = 22.5f * d;
        const float k = 20.7f * d;
        const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto image = knobBodyImage (juce::roundToInt (60.0f * d * pixelScale));

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 166));
        // This dark disc, 1.3 d lower than the centre, is painted first so the body image lies
        // over it.
        fillCircle (g, { cx, cy + 1.3f * d }, 23.4f * d);

        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (1.0f);
        // An invalid image is skipped, so the shadow and rings are drawn without a body.
        if (image.isValid())
            g.drawImage (image, juce::Rectangle<float> (cx - 30.0f * d, cy - 30.0f * d, 60.0f * d, 60.0f * d));

        g.setGradientFill (juce::ColourGradient (juce::Colour (0xe66a625a), cx - 0.7f * e, cy - 0.7f * e,
                                                 juce::Colour (0xcc000000), cx + 0.7f * e, cy + 0.7f * e, false));
        g.drawEllipse (cx - 21.9f * d, cy - 21.9f * d, 43.8f * d, 43.8f * d, juce::jmax (1.3f * d, 0.9f));

        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha ((juce::uint8) 0), cx - 0.2f * e, cy - 0.2f * e,
                                                 juce::Colours::black.withAlpha ((juce::uint8) 235), cx + 0.6f * e, cy + 0.6f * e, false));
        g.drawEllipse (cx - 21.6f * d, cy - 21.6f * d, 43.2f * d, 43.2f * d, juce::jmax (1.8f * d, 1.0f));

        // Twelve segments cover 1.05 π of arc starting at 0.4 π, clockwise from the top. Their
        // opacity follows a sine, from about 0.43 at the end segments to about 0.95 in the middle,
        // darkening the lower part of the rim.
        for (int j = 0; j < 12; ++j)
        {
            const float from = (0.4f + 1.05f * (float) j / 12.0f) * juce::MathConstants<float>::pi;
            const float to = (0.4f + 1.05f * (float) (j + 1) / 12.0f) * juce::MathConstants<float>::pi;
            g.setColour (juce::Colours::black.withAlpha (0.35f + 0.6f * std::sin (((float) j + 0.5f) * juce::MathConstants<float>::pi / 12.0f)));
            strokeArcMitered (g, centre, 21.6f * d, from, to, juce::jmax (2.4f * d, 1.2f));
        }

        // Knobs with e below 13, that is with d below about 0.58, get a stronger highlight ring
        // and cap face, plus an extra glint.
        const bool small = e < 13.0f;
        g.setGradientFill (juce::ColourGradient (colours::amber.interpolatedWith (juce::Colours::white, 0.4f).withAlpha (small ? 0.85f : 0.7f),
                                                 cx - 0.7f * e, cy - 0.7f * e,
                                                 juce::Colours::white.withAlpha (0.0f), cx + 0.15f * e, cy + 0.15f * e, false));
        g.drawEllipse (cx - 22.2f * d, cy - 22.2f * d, 44.4f * d, 44.4f * d, juce::jmax (0.7f * d, 0.7f));

        {
            // The saved state restores the clip once the cap is shaded, so later drawing is no
            // longer limited to the cap circle.
            juce::Graphics::ScopedSaveState state (g);
            juce::Path capCircle;
            capCircle.addEllipse (cx - k, cy - k, 2.0f * k, 2.0f * k);
            g.reduceClipRegion (capCircle);

            // A radial gradient with radius 1.45 k, centred above and left of the cap's middle,
            // with a middle stop at 0.45.
            juce::ColourGradient face (juce::Colour (0xff3d3a37).withAlpha (small ? 0.95f : 0.85f), cx - 0.4f * k, cy - 0.5f * k,
                                       juce::Colour (0x000e0d0d), cx - 0.4f * k + 1.45f * k, cy - 0.5f * k, true);
            face.addColour (0.45, juce::Colour (0x732a2826));
            g.setGradientFill (face);
            g.fillPath (capCircle);

            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha ((juce::uint8) 0), cx, cy,
                                                     juce::Colours::black.withAlpha ((juce::uint8) 140), cx + 0.35f * k, cy + k, false));
            g.fillPath (capCircle);

            if (small)
            {
                juce::Path glint;
                // Angles are radians clockwise from 12 o'clock, so -2.3 to -0.35 sweeps up the
                // left side of the cap towards the top.
                glint.addCentredArc (cx, cy, 0.82f * k, 0.82f * k, 0.0f, -2.3f, -0.35f, true);
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 64));
                g.strokePath (glint, juce::PathStrokeType (juce::jmax (0.16f * k, 0.8f), juce::PathStrokeType::curved,
                                                           juce::PathStrokeType::rounded));
            }
        }

        if (highlight)
        {
            // When highlight is set, a faint white disc over the cap lightens it.
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 13));
            fillCircle (g, centre, k);
        }
    }
}
