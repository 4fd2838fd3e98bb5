// Text buttons (pills, segments of connected rows, accent faces) and toggle switches.
#include "kit/LookAndFeel.h"

#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "kit/PaintContext.h"
#include "kit/TitleCase.h"

namespace tq
{
    namespace
    {
        using R = juce::Rectangle<float>;

        // The button's outline: rounded with corner size c, except on the corners that touch
        // a connected neighbour.
        struct ButtonShape
        {
            // The corner size depends on the button: part of a connected row gets min(0.3 ×
            // height, 6), and a free button gets half its height, which makes a full pill. At a
            // height of 24 that is 6 and 12. A corner stays rounded only when neither of its two
            // edges is connected. A button connected on its left, for example, keeps only topRight
            // and bottomRight rounded.
            explicit ButtonShape (const juce::Button& b, float height)
            {
                connected = b.getConnectedEdgeFlags() != 0;
                const bool left = b.isConnectedOnLeft(), right = b.isConnectedOnRight();
                const bool top = b.isConnectedOnTop(), bottom = b.isConnectedOnBottom();
                corner = connected ? juce::jmin (0.3f * height, 6.0f) : 0.5f * height;
                topLeft = ! (left || top);
                topRight = ! (right || top);
                bottomLeft = ! (left || bottom);
                bottomRight = ! (right || bottom);
            }

            juce::Path of (R r) const
            {
                juce::Path p;
                // Uses the per-corner overload of addRoundedRectangle, so the flags set in the
                // constructor decide which corners are curved.
                p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), corner, corner,
                                       topLeft, topRight, bottomLeft, bottomRight);
                return p;
            }

            void fill (juce::Graphics& g, R r) const { g.fillPath (of (r)); }

            void stroke (juce::Graphics& g, R r, float width = 1.0f) const
            {
                // Mitered joins keep the square corners of connected edges sharp.
                g.strokePath (of (r), juce::PathStrokeType (width, juce::PathStrokeType::mitered));
            }

            // Narrows the clip for good, so every caller wraps it in a ScopedSaveState to restore
            // the clip afterwards.
            void clipTo (juce::Graphics& g, R r) const { g.reduceClipRegion (of (r)); }

            bool connected = false;
            float corner = 0.0f;
            bool topLeft = true, topRight = true, bottomLeft = true, bottomRight = true;
        };

        // A vertical gradient from (top at y1) to (bottom at y2) as the fill; false when the span
        // is empty (nothing would show and the renderer needs two distinct points).
        bool setVertical (juce::Graphics& g, juce::Colour top, float y1, juce::Colour bottom, float y2)
        {
            // The negated comparison also returns false when either coordinate is NaN.
            if (! (y2 > y1))
                return false;
            g.setGradientFill (juce::ColourGradient (top, 0.0f, y1, bottom, 0.0f, y2, false));
            return true;
        }
    }

    // The branches are tried in order: dark header band, owner-given face colour, disabled
    // toggled, toggled, pressed free button, row segment, then resting pill. Every branch except
    // the dark band, which returns early, is followed by the focus ring.
    void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                            bool highlighted, bool down)
    {
        const float W = (float) button.getWidth(), H = (float) button.getHeight();
        const bool toggled = button.getToggleState();
        const bool enabled = button.isEnabled();
        const float ef = enabled ? 1.0f : 0.45f;
        const ButtonShape shape (button, H);
        const bool connected = shape.connected;

        // F is inset by half a pixel so that 1 px strokes land on whole pixels. Free buttons lose
        // one more pixel of height to make room for the lower edge and shadows drawn one pixel
        // down. For a free 80×24 button, F is (0.5, 0.5, 79, 22) and inner is (1, 1, 78, 21).
        const float w1 = juce::jmax (W - 1.0f, 0.0f);
        const float h1 = connected ? juce::jmax (H - 1.0f, 0.0f) : juce::jmax (H - 2.0f, 0.0f);
        const R F (0.5f, 0.5f, w1, h1);
        const R inner (1.0f, 1.0f, juce::jmax (w1 - 1.0f, 0.0f), juce::jmax (h1 - 1.0f, 0.0f));

        // On the dark header band: flat and light, no focus ring.
        if (isOnDark (&button))
        {
            auto face = toggled ? colours::accent : colours::raised;
            if (down)
                face = darkened (face, 20.0f / 23.0f);
            else if (highlighted)
                face = lightened (face, 25.0f / 28.0f);
            g.setColour (alphaTimes (face, ef));
            shape.fill (g, F);
            g.setColour (juce::Colours::white.withAlpha (0.08f * ef));
            shape.stroke (g, inner);
            return;
        }

        // The raised faces of looks 4 and 5: lower edge, gradient, sheen or top shade, border.
        auto drawFace = [&] (juce::Colour top, juce::Colour bottom)
        {
            // A faint fill one pixel lower than the face shows only as a light lower edge. Row
            // segments skip it so neighbours meet flush.
            if (! connected)
            {
                g.setColour (juce::Colours::white.withAlpha (0.07f * ef));
                shape.fill (g, { 0.5f, 1.5f, w1, h1 });
            }
            if (setVertical (g, alphaTimes (top, ef), 0.5f, alphaTimes (bottom, ef), h1 + 0.5f))
                shape.fill (g, F);
            {
                juce::Graphics::ScopedSaveState state (g);
                shape.clipTo (g, F);
                if (toggled)
                {
                    // A toggled face gets a white sheen fading out over its top half, plus a
                    // bright one-pixel line along its top edge.
                    if (setVertical (g, juce::Colours::white.withAlpha (0.22f * ef), 0.5f, juce::Colours::white.withAlpha (0.0f), h1 / 2.0f + 0.5f))
                        g.fillRect (R (0.5f, 0.5f, w1, h1 / 2.0f));
                    g.setColour (juce::Colour (0xfff3c08e).withAlpha (0.8f * ef));
                    g.fillRect (R (0.5f, 0.5f, w1, 1.0f));
                }
                else
                {
                    // The span is always 0.5 to 4.5, so this call cannot fail, and the 4 px top
                    // shade is filled without a check.
                    setVertical (g, juce::Colours::black.withAlpha (0.22f * ef), 0.5f, juce::Colours::transparentBlack, 4.5f);
                    g.fillRect (R (0.5f, 0.5f, w1, 4.0f));
                }
            }
            g.setColour (alphaTimes (juce::Colour (toggled ? 0xff8c4c23 : 0xff6a5d50), ef));
            shape.stroke (g, inner);
        };

        // An owner who set a face colour for the button's current state gets a flat face in that
        // colour. The backgroundColour argument stands in for the off colour.
        const bool onColourGiven = button.isColourSpecified (juce::TextButton::buttonOnColourId);
        const bool offColourGiven = button.isColourSpecified (juce::TextButton::buttonColourId);

        if ((onColourGiven && toggled) || (offColourGiven && ! toggled))
        {
            auto face = toggled ? button.findColour (juce::TextButton::buttonOnColourId) : backgroundColour;
            if (down)
                face = darkened (face, 25.0f / 28.0f);
            else if (highlighted)
                face = lightened (face, 25.0f / 27.0f);
            g.setColour (alphaTimes (face, ef));
            shape.fill (g, F);
            g.setColour (juce::Colours::black.withAlpha (0.576f * ef));
            shape.stroke (g, inner);
        }
        else if (toggled && ! enabled)
        {
            // A connected segment uses its full bounds so that it meets its neighbours without a
            // gap.
            const R r = connected ? R (0.0f, 0.0f, W, H) : F;
            g.setColour (colours::sunken.interpolatedWith (colours::accent, 0.1f));
            shape.fill (g, r);
            // Alpha 115 of 255 gives a translucent ring, inset by 0.75 px.
            g.setColour (colours::accent.withAlpha ((juce::uint8) 115));
            shape.stroke (g, { r.getX() + 0.75f, r.getY() + 0.75f, juce::jmax (r.getWidth() - 1.5f, 0.0f), juce::jmax (r.getHeight() - 1.5f, 0.0f) });
        }
        else if (toggled)
        {
            // Hovering only lightens the gradient's top colour; the bottom stays the same.
            drawFace (juce::Colour (highlighted ? 0xffefc497 : 0xffe5b484), juce::Colour (0xff96552d));
        }
        else if (down && ! connected)
        {
            // Only free buttons get this pressed face; a pressed row segment falls to the segment
            // branch below.
            drawFace (juce::Colour (0xff15161a), juce::Colour (0xff1c1d22));
        }
        else if (connected)
        {
            // A segment of a row: sunken, with an inner shadow under its top edge.
            auto face = highlighted ? colours::sunken.brighter (0.04f) : colours::sunken;
            g.setColour (alphaTimes (face, ef));
            shape.fill (g, { 0.0f, 0.0f, W, H });
            g.setColour (alphaTimes (colours::outline, ef));
            shape.stroke (g, { 0.5f, 0.5f, juce::jmax (W - 1.0f, 0.0f), juce::jmax (H - 1.0f, 0.0f) });

            juce::Graphics::ScopedSaveState state (g);
            shape.clipTo (g, { 1.0f, 1.0f, juce::jmax (W - 2.0f, 0.0f), juce::jmax (H - 2.0f, 0.0f) });
            // The shade is min(0.3 × H, 5) px deep. At H = 24 that gives 5, and at H = 12 it gives
            // 3.6.
            if (setVertical (g, juce::Colours::black.withAlpha (0.34f * ef), 0.0f, juce::Colours::transparentBlack, juce::jmin (0.3f * H, 5.0f)))
                g.fillRect (R (0.0f, 0.0f, W, H));
        }
        else
        {
            // The resting pill: two soft shadows, a dark gradient face, a border and a sheen.
            g.setColour (juce::Colours::black.withAlpha (0.22f * ef));
            // Two shadow layers: a wider, fainter one offset further down and right, and a denser,
            // tighter one.
            shape.fill (g, { 1.1f, 2.3f, w1, h1 });
            g.setColour (juce::Colours::black.withAlpha (0.38f * ef));
            shape.fill (g, { 0.8f, 1.4f, w1, h1 });

            auto top = juce::Colour (0xff2a2b31), bottom = juce::Colour (0xff1c1d22);
            if (highlighted)
            {
                top = top.brighter (0.03f);
                bottom = bottom.brighter (0.03f);
            }
            if (setVertical (g, alphaTimes (top, ef), 0.5f, alphaTimes (bottom, ef), h1 + 0.5f))
                shape.fill (g, F);

            g.setColour (alphaTimes (highlighted ? juce::Colour (0xff6a5d50).withAlpha (0.7f) : juce::Colour (0xff3a3a3d), ef));
            shape.stroke (g, inner);

            juce::Graphics::ScopedSaveState state (g);
            // The sheen is clipped just inside the border and fades out at 45 % of the face
            // height.
            shape.clipTo (g, { 1.5f, 1.5f, juce::jmax (w1 - 2.0f, 0.0f), juce::jmax (h1 - 2.0f, 0.0f) });
            if (setVertical (g, juce::Colours::white.withAlpha (0.1f * ef), 0.5f, juce::Colours::white.withAlpha (0.0f), 0.45f * h1 + 0.5f))
                g.fillRect (F);
        }

        if (button.hasKeyboardFocus (false))
        {
            g.setColour (colours::accent);
            // The ring's height uses H − 1 rather than h1, so on a free button it also covers the
            // lower edge.
            shape.stroke (g, { 0.5f, 0.5f, w1, juce::jmax (H - 1.0f, 0.0f) }, 1.2f);
        }
    }

    juce::Font LookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
    {
        // The size is 0.52 × height, clamped to 9–13 (a height of 24 gives 12.48). If the text is
        // wider than 86 % of the button, the size shrinks in proportion, to no less than 8. For
        // example, 70 px of text on a 60 px button gives 51.6 × 12.48 / 70 ≈ 9.2. A width of 0
        // skips the shrink.
        const float s = juce::jlimit (9.0f, 13.0f, 0.52f * (float) buttonHeight);
        const auto font = bodyFont (s);
        const float width = (float) button.getWidth();
        const float textWidth = font.getStringWidthFloat (button.getButtonText());

        if (width > 0.0f && textWidth > 0.86f * width)
            return bodyFont (juce::jmax (0.86f * width * s / textWidth, 8.0f));
        return font;
    }

    void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
    {
        const int W = button.getWidth(), H = button.getHeight();
        const bool toggled = button.getToggleState();
        const bool enabled = button.isEnabled();
        const bool onDark = isOnDark (&button);
        const bool connected = button.getConnectedEdgeFlags() != 0;

        juce::Colour colour;
        // Text colours set on the button win. Next, a toggled button with its own face colour gets
        // a colour readable on that face. Otherwise ink is used, except on toggled faces off the
        // dark band, which get a dark colour.
        if (toggled && button.isColourSpecified (juce::TextButton::textColourOnId))
            colour = button.findColour (juce::TextButton::textColourOnId);
        else if (! toggled && button.isColourSpecified (juce::TextButton::textColourOffId))
            colour = button.findColour (juce::TextButton::textColourOffId);
        else if (toggled && button.isColourSpecified (juce::TextButton::buttonOnColourId))
            colour = readableTextOn (button.findColour (juce::TextButton::buttonOnColourId));
        else
            colour = onDark || ! toggled ? colours::ink : juce::Colour (0xff1c130c);

        // Disabled toggled buttons off the dark band switch to the muted colour at full strength;
        // every other disabled button is halved in alpha.
        if (toggled && ! enabled && ! onDark)
            colour = colours::muted;
        // A disabled toggled button off dark keeps its (muted) text at full strength.
        if (! enabled && ! (toggled && ! onDark))
            colour = alphaTimes (colour, 0.5f);
        g.setColour (colour);

        const auto trimmed = button.getButtonText().trim();
        // A lone "<" or ">" is drawn as a stroked chevron rather than text. D = 0.16 × the shorter
        // side, so a 24×24 button gives D = 3.84 and a stroke of max(1.23, 1.4) = 1.4. The sign of
        // e decides which way the tip points, and pressing shifts the chevron down 1 px.
        if (trimmed == "<" || trimmed == ">")
        {
            const float D = 0.16f * (float) juce::jmin (W, H);
            const float cx = (float) W / 2.0f;
            const float cy = (float) H / 2.0f + (down ? 1.0f : 0.0f);
            const float e = trimmed == "<" ? -0.5f * D : 0.5f * D;
            juce::Path chevron;
            chevron.startNewSubPath (cx - e, cy - D);
            chevron.lineTo (cx + e, cy);
            chevron.lineTo (cx - e, cy + D);
            g.strokePath (chevron, juce::PathStrokeType (juce::jmax (0.32f * D, 1.4f), juce::PathStrokeType::curved,
                                                         juce::PathStrokeType::rounded));
            return;
        }

        // Compact buttons use a much smaller inset and never squash text horizontally. At H = 24
        // the inset is 2 when compact and min(12, 8) = 8 otherwise.
        const bool compact = (bool) button.getProperties().getWithDefault ("tqCompactChoice", false);
        const int inset = compact ? juce::jmax (juce::roundToInt ((float) H / 12.0f), 1) : juce::jmin (H / 2, 8);
        // Free buttons off the dark band lose one more pixel of text height, matching their
        // shorter face. The text starts at y = 1, or 2 while pressed.
        int th = H >= 3 ? H - 2 : 0;
        if (! connected && ! onDark)
            th = H >= 4 ? H - 3 : 0;
        int textWidth = juce::jmax (W - 2 * inset, 0);

        g.setFont (getTextButtonFont (button, H));
        // Title case is applied only when drawing; the button's stored text is unchanged.
        g.drawFittedText (toTitleCase (button.getButtonText()), inset, 1 + (down ? 1 : 0), textWidth, th,
                          juce::Justification::centred, 1, compact ? 1.0f : 0.8f);
    }

    void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
    {
        const float W = (float) button.getWidth(), H = (float) button.getHeight();
        const bool hasText = button.getButtonText().isNotEmpty();
        // The switch height is f = 0.62 × H, clamped to 8–14, and the track is 1.8 × f wide,
        // capped at W − 2. At H = 20, f is 12.4 and the track is 22.32. With text, the switch sits
        // at x = 2; without text, it is centred.
        const float f = juce::jlimit (8.0f, 14.0f, 0.62f * H);
        const float tw = juce::jmin (W - 2.0f, 1.8f * f);
        const float x = hasText ? 2.0f : W / 2.0f - tw / 2.0f;
        const float y = H / 2.0f - f / 2.0f;

        const bool on = button.getToggleState();
        const auto onColour = button.isColourSpecified (juce::ToggleButton::tickColourId)
                                ? button.findColour (juce::ToggleButton::tickColourId) : colours::accent;
        const float ef = button.isEnabled() ? 1.0f : 0.45f;

        g.setColour (alphaTimes (on ? onColour : juce::Colour (0xff2a2b31), ef));
        g.fillRoundedRectangle (x, y, juce::jmax (tw, 0.0f), f, f / 2.0f);
        g.setColour (alphaTimes (on ? darkened (onColour, 20.0f / 27.0f) : juce::Colour (highlighted ? 0xff6a5d50 : 0xff3e3d3c), ef));
        g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (tw - 1.0f, 0.0f), juce::jmax (f - 1.0f, 0.0f), f / 2.0f, 1.0f);

        // The thumb is 3 px smaller than the track height and centred on the track's left or right
        // half-circle depending on the state. A black copy 0.8 px lower serves as its shadow.
        const float k = f - 3.0f;
        const float thumbX = on ? x + tw - f / 2.0f : x + f / 2.0f;
        const float top = y + f / 2.0f - k / 2.0f;
        g.setColour (juce::Colours::black.withAlpha (0.8f * ef));
        g.fillEllipse (thumbX - k / 2.0f, top + 0.8f, k, k);
        if (setVertical (g, alphaTimes (juce::Colour (0xff2b2c31), ef), top, alphaTimes (juce::Colour (0xff111215), ef), top + k))
            g.fillEllipse (thumbX - k / 2.0f, top, k, k);

        if (button.hasKeyboardFocus (false))
        {
            g.setColour (colours::accent);
            // The ring sits 2 px outside the track, with a matching larger corner radius.
            g.drawRoundedRectangle (x - 2.0f, y - 2.0f, tw + 4.0f, f + 4.0f, f / 2.0f + 2.0f, 1.0f);
        }

        if (hasText)
        {
            g.setColour (alphaTimes (button.findColour (juce::ToggleButton::textColourId), ef));
            // The size is min(0.62 × H, 12.5 × max(H / 22, 1)), clamped to 9–30. At H = 20 that
            // gives 12.4; above H = 22 the size grows in proportion to H.
            g.setFont (bodyFont (juce::jlimit (9.0f, 30.0f, juce::jmin (0.62f * H, 12.5f * juce::jmax (H / 22.0f, 1.0f)))));
            // The text box starts at tw + 9 measured from the left edge, not from the switch's x.
            g.drawFittedText (button.getButtonText(), juce::Rectangle<float> (tw + 9.0f, 0.0f, juce::jmax (W - tw - 9.0f, 0.0f), H).toNearestInt(),
                              juce::Justification::centredLeft, 1, 0.8f);
        }
    }

    void LookAndFeel::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
    {
        // Measures at 12.5 px, which matches the drawn text only where drawToggleButton also picks
        // 12.5, for heights of about 20.2 to 22.
        const int width = juce::roundToInt (bodyFont (12.5f).getStringWidthFloat (button.getButtonText())) + 36;
        button.setSize (width, button.getHeight());
    }
}
