/*
 * Paints IconButton. paintButton fits a square into the bounds, picks a glyph box inside it and
 * may draw a raised pill behind it. It then strokes or fills the chosen glyph in a colour that
 * depends on the background, whether the button is enabled and whether it is lit. Glyph geometry
 * is written relative to the box centre and its half-width v, so every glyph scales with the
 * button. isOnDark decides the background; the pill appears only off the dark band and only when
 * the square is wider than 20.5 pixels.
 */
#include "kit/IconButton.h"

#include "kit/PaintContext.h"

namespace tq
{
    namespace
    {
        constexpr float pi = juce::MathConstants<float>::pi;

        // Each background has three states: disabled gets a dimmed translucent colour, lit
        // (toggled on or hovered) gets the brightest colour, and any other state a slightly softer
        // tone.
        juce::Colour glyphColour (bool onDark, bool enabled, bool lit)
        {
            if (onDark)
            {
                if (! enabled) return juce::Colour (0xffa29684).withAlpha ((juce::uint8) 0x66);
                return lit ? juce::Colour (0xffffffff) : juce::Colour (0xfff3e7d8);
            }
            if (! enabled) return juce::Colour (0xff6d665e).withAlpha ((juce::uint8) 0x80);
            return lit ? juce::Colour (0xfff3e7d8) : juce::Colour (0xffd0bfa6);
        }

        // The circle is inset 1 pixel and is 2 pixels smaller than the square. Its shadow copy,
        // shifted 1 pixel down, therefore still ends at the square's bottom edge. The fill gets
        // darker when the button is pressed, and the rim brightens when it is highlighted.
        void drawPill (juce::Graphics& g, juce::Rectangle<float> square, float e, bool highlighted, bool down)
        {
            const float d = std::max (e - 2.0f, 0.0f);
            const juce::Rectangle<float> circle (square.getX() + 1.0f, square.getY() + 1.0f, d, d);

            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x52));
            g.fillEllipse (circle.translated (0.0f, 1.0f));

            const juce::Colour top (down ? 0xff141519 : 0xff2a2b31), bottom (down ? 0xff1d1e22 : 0xff1a1b20);
            // The gradient runs vertically only; both x coordinates are zero.
            g.setGradientFill (juce::ColourGradient (top, 0.0f, circle.getY(), bottom, 0.0f, circle.getBottom(), false));
            g.fillEllipse (circle);

            g.setColour (juce::Colour (highlighted ? 0xff6a5d50 : 0xff2d2e33));
            g.drawEllipse (circle.reduced (0.5f), 1.0f);
        }

        // Empty paths are skipped, so glyphs made only of strokes, or only of fills, issue no
        // extra drawing call.
        void strokeIfAny (juce::Graphics& g, const juce::Path& p, const juce::PathStrokeType& stroke)
        {
            if (! p.isEmpty())
                g.strokePath (p, stroke);
        }

        void fillIfAny (juce::Graphics& g, const juce::Path& p)
        {
            if (! p.isEmpty())
                g.fillPath (p);
        }

        // The first point starts a new subpath, so repeated calls on one path give separate,
        // unconnected strokes. The plus and close glyphs rely on this.
        void polyline (juce::Path& p, std::initializer_list<juce::Point<float>> points)
        {
            bool first = true;
            for (auto pt : points)
            {
                if (first) p.startNewSubPath (pt);
                else       p.lineTo (pt);
                first = false;
            }
        }

        void drawGlyph (juce::Graphics& g, int glyph, juce::Rectangle<float> box, float t)
        {
            // The stroke width t comes from paintButton; curved joints and rounded caps give the
            // glyph strokes soft ends.
            const juce::PathStrokeType stroke (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
            // l and m are the box's left and top edges, o is its width and v is half of that. The
            // box is square, so cy also uses v. For example, a 16-pixel box at (4, 4) gives v 8
            // and a centre of (12, 12).
            const float l = box.getX(), m = box.getY(), o = box.getWidth(), v = o / 2.0f;
            const float cx = l + v, cy = m + v;
            juce::Path stroked, filled;

            switch (glyph)
            {
                case IconButton::undo:
                case IconButton::redo:
                {
                    // sign mirrors both the arc angles and the arrowhead's x offsets, so redo is
                    // the exact mirror image of undo.
                    const float sign = glyph == IconButton::undo ? 1.0f : -1.0f;
                    stroked.addCentredArc (cx, cy + 0.15f * v, 0.75f * v, 0.75f * v, 0.0f,
                                           -sign * pi / 2.0f, sign * 0.55f * pi, true);
                    filled.addTriangle (cx - sign * 1.07f * v, cy + 0.10f * v, cx - sign * 0.43f * v, cy + 0.10f * v,
                                        cx - sign * 0.75f * v, cy + 0.53f * v);
                    break;
                }
                case IconButton::chevronUp:
                    polyline (stroked, { { cx + 0.42f * v, cy + 0.21f * v }, { cx, cy - 0.21f * v }, { cx - 0.42f * v, cy + 0.21f * v } });
                    break;
                case IconButton::chevronDown:
                    polyline (stroked, { { cx - 0.42f * v, cy - 0.21f * v }, { cx, cy + 0.21f * v }, { cx + 0.42f * v, cy - 0.21f * v } });
                    break;
                case IconButton::chevronLeft:
                    polyline (stroked, { { cx + 0.21f * v, cy + 0.42f * v }, { cx - 0.21f * v, cy }, { cx + 0.21f * v, cy - 0.42f * v } });
                    break;
                case IconButton::chevronRight:
                    polyline (stroked, { { cx - 0.21f * v, cy - 0.42f * v }, { cx + 0.21f * v, cy }, { cx - 0.21f * v, cy + 0.42f * v } });
                    break;
                case IconButton::save:
                {
                    // The outline is inset 0.1 v on each side. s is the side that remains, clamped
                    // at zero for tiny boxes.
                    const float x = l + 0.1f * v, y = m + 0.1f * v, s = std::max (o - 0.2f * v, 0.0f);
                    stroked.addRoundedRectangle (x, y, s, s, 0.15f * v);
                    filled.addRectangle (x + 0.25f * s, y, 0.5f * s, 0.3f * s);
                    // This inner rectangle is drawn straight onto g at 0.8 of the stroke width, so
                    // it is painted before the outline and the top bar that follow the switch.
                    g.drawRect (juce::Rectangle<float> (x + 0.22f * s, y + 0.55f * s, 0.56f * s, 0.45f * s), 0.8f * t);
                    break;
                }
                case IconButton::dice:
                {
                    const float side = std::max (o - 0.16f * v, 0.0f);
                    stroked.addRoundedRectangle (l + 0.08f * v, m + 0.08f * v, side, side, 0.28f * v);
                    // Pips are at least 2.2 pixels across so they stay visible on small buttons.
                    // The three pips sit on the diagonal through the centre.
                    const float dot = std::max (0.3f * v, 2.2f);
                    for (auto [dx, dy] : { std::pair { 0.0f, 0.0f }, std::pair { -0.42f, -0.42f }, std::pair { 0.42f, 0.42f } })
                        filled.addEllipse (cx + dx * v - dot / 2.0f, cy + dy * v - dot / 2.0f, dot, dot);
                    break;
                }
                case IconButton::info:
                {
                    const float side = std::max (o - 0.1f * v, 0.0f);
                    stroked.addEllipse (l + 0.05f * v, m + 0.05f * v, side, side);
                    // The stem is exactly one stroke width wide and the dot 1.4 stroke widths
                    // across, so they match the weight of the outline.
                    filled.addRectangle (cx - t / 2.0f, cy - 0.1f * v, t, 0.6f * v);
                    const float dot = 1.4f * t;
                    filled.addEllipse (cx - dot / 2.0f, cy - 0.4f * v - dot / 2.0f, dot, dot);
                    break;
                }
                case IconButton::power:
                    // The angles run clockwise from 12 o'clock, so the arc leaves a gap of 0.44 π
                    // around the top, where the vertical bar passes.
                    stroked.addCentredArc (cx, cy + 0.08f * v, 0.78f * v, 0.78f * v, 0.0f, 0.22f * pi, 1.78f * pi, true);
                    polyline (stroked, { { cx, cy - 0.95f * v }, { cx, cy - 0.1f * v } });
                    break;
                case IconButton::folder:
                    polyline (stroked, { { l, m + 0.3f * v }, { l + 0.7f * v, m + 0.3f * v }, { l + 0.9f * v, m + 0.55f * v },
                                         { l + o, m + 0.55f * v }, { l + o, m + o - 0.2f * v }, { l, m + o - 0.2f * v } });
                    // Closing the subpath joins the last corner back to the first, which completes
                    // the folder outline.
                    stroked.closeSubPath();
                    break;
                case IconButton::plus:
                    polyline (stroked, { { cx - 0.7f * v, cy }, { cx + 0.7f * v, cy } });
                    polyline (stroked, { { cx, cy - 0.7f * v }, { cx, cy + 0.7f * v } });
                    break;
                case IconButton::close:
                    polyline (stroked, { { cx - 0.55f * v, cy - 0.55f * v }, { cx + 0.55f * v, cy + 0.55f * v } });
                    polyline (stroked, { { cx + 0.55f * v, cy - 0.55f * v }, { cx - 0.55f * v, cy + 0.55f * v } });
                    break;
                // An unknown glyph number draws nothing, leaving only the pill, if there is one.
                default:
                    break;
            }

            strokeIfAny (g, stroked, stroke);
            fillIfAny (g, filled);
        }
    }

    IconButton::IconButton (const juce::String& name, Glyph g) : juce::Button (name), glyph (g) {}

    void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        // Nothing is drawn when the clip region is empty.
        if (g.getClipBounds().isEmpty())
            return;

        const auto bounds = getLocalBounds().toFloat();
        // e is the shorter side, so the glyph square is centred and never stretched in a wide or
        // tall button.
        const float e = std::min (bounds.getWidth(), bounds.getHeight());
        const auto square = juce::Rectangle<float> (e, e).withCentre (bounds.getCentre());

        // The glyph box keeps a 22% margin on each side, and a pressed button shifts it half a
        // pixel down.
        auto box = square.reduced (0.22f * e);
        if (down)
            box.translate (0.0f, 0.5f);

        const bool onDark = isOnDark (this);
        // For example, a 24-pixel button off the dark band gets the pill, and its glyph box
        // shrinks by another 1.2 pixels per side. A 20-pixel button gets neither.
        if (! onDark && e > 20.5f)
        {
            drawPill (g, square, e, highlighted, down);
            box = box.reduced (0.05f * e);
        }

        // Toggled-on and hovered buttons share the same lit colour.
        g.setColour (glyphColour (onDark, isEnabled(), getToggleState() || highlighted));
        // The stroke is 7.5% of the square but at least 1.2 pixels; at e 24 it is 1.8.
        drawGlyph (g, glyph, box, std::max (0.075f * e, 1.2f));
    }
}
