/*
 * Reads a slider's state into a KnobState and paints a whole knob from it in layered order.
 * knobStateFor copies the caller's position and angles, maps the zero point and the default value
 * to proportions, and collects the hover, press, focus and vary values from the slider.
 * drawKnobBody then derives a unit d of one sixtieth of the smaller side and places every ring,
 * dot and stroke at a multiple of d around the centre. Later layers cover earlier ones. The body
 * image covers the inner layers, and only the pointer and the focus ring are drawn over it.
 */
#include "kit/KnobDrawing.h"

#include "kit/Colours.h"
#include "kit/KnobBodyImage.h"
#include "kit/KnobMetrics.h"
#include "kit/PaintContext.h"

namespace tq
{
    namespace
    {
        // Angle 0 points straight up, and larger angles turn clockwise because screen y grows
        // downward. For example, a = π/2 gives (c.x + r, c.y), which is three o'clock. This
        // matches the angles addCentredArc uses, so dots land on the arcs.
        juce::Point<float> polar (juce::Point<float> c, float r, float a)
        {
            return { c.x + r * std::sin (a), c.y - r * std::cos (a) };
        }

        // size is the diameter, and the circle is centred on centre.
        void fillDot (juce::Graphics& g, juce::Point<float> centre, float size)
        {
            g.fillEllipse (centre.x - size / 2.0f, centre.y - size / 2.0f, size, size);
        }

        // Strokes a segment along the ray at angle from radius from out to radius to. offset moves
        // both ends, which the pointer's shadow uses.
        void strokeRadial (juce::Graphics& g, juce::Point<float> c, float from, float to, float angle,
                           float thickness, juce::PathStrokeType::EndCapStyle ends, juce::Point<float> offset = {})
        {
            juce::Path line;
            line.startNewSubPath (polar (c, from, angle) + offset);
            line.lineTo (polar (c, to, angle) + offset);
            g.strokePath (line, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, ends));
        }
    }

    KnobState knobStateFor (const juce::Slider& slider, float sliderPos, float startAngle, float endAngle)
    {
        KnobState s;
        s.sliderPos = sliderPos;
        s.startAngle = startAngle;
        s.endAngle = endAngle;

        // JUCE declares the proportion mapping non-const although it only reads the slider.
        auto& mapping = const_cast<juce::Slider&> (slider);
        const double minimum = slider.getMinimum(), maximum = slider.getMaximum();
        // The origin is set only when the range strictly straddles zero. Otherwise it stays 0, so
        // the value arc starts at the start angle.
        if (minimum < 0.0 && maximum > 0.0)
            s.bipolarOrigin = (float) mapping.valueToProportionOfLength (0.0);

        const double defaultValue = slider.getDoubleClickReturnValue();
        // The default is clamped into the range before mapping. When the range is empty or
        // reversed, no mapping is done and the position is 0.
        s.defaultPos = maximum > minimum
                         ? (float) mapping.valueToProportionOfLength (juce::jlimit (minimum, maximum, defaultValue))
                         : 0.0f;

        s.enabled = slider.isEnabled();
        // pressed implies hover, and a disabled slider has neither.
        s.pressed = s.enabled && slider.isMouseButtonDown();
        s.hover = s.enabled && (s.pressed || slider.isMouseOverOrDragging());
        s.focused = slider.hasKeyboardFocus (true);
        // The tolerance is 0.1% of the range plus half the interval. For a range of 0..100 with
        // interval 1, values within 0.6 of the default count as at default.
        s.atDefault = std::abs (slider.getValue() - defaultValue) < (maximum - minimum) * 0.001 + slider.getInterval() * 0.5;

        const auto& props = slider.getProperties();
        // Missing properties read as 0, which keeps the vary ring hidden.
        s.varyRange = (float) (double) props.getWithDefault ("tqVaryRange", 0.0);
        s.varyLive = (float) (double) props.getWithDefault ("tqVaryLive", 0.0);
        // The colour is stored as an int var holding ARGB. When it is absent, the optional stays
        // empty and the role's default arc colour applies.
        if (auto* arc = props.getVarPointer ("arcColour"))
            s.arcColour = juce::Colour ((juce::uint32) (int) *arc);
        return s;
    }

    void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float thickness,
                    float fromAngle, float toAngle, juce::Colour colour)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
        g.setColour (colour);
        g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }

    void strokeArcBetween (juce::Graphics& g, juce::Point<float> centre, float radius, float thickness,
                           float angleA, float angleB, juce::Colour colour, float thicknessFactor)
    {
        // Skips near-equal angles, so a zero-length arc is never stroked.
        if (std::abs (angleB - angleA) < 0.001f)
            return;
        // The angles are ordered so the arc always runs from the smaller to the larger angle.
        strokeArc (g, centre, radius, thickness * thicknessFactor, juce::jmin (angleA, angleB), juce::jmax (angleA, angleB), colour);
    }

    void drawKnobBody (juce::Graphics& g, juce::Rectangle<float> bounds, const KnobState& state, int role)
    {
        const float side = juce::jmin (bounds.getWidth(), bounds.getHeight());
        // At d ≤ 0.05, meaning a side of 3 px or less, nothing is drawn.
        const float d = side / 60.0f;
        if (d <= 0.05f)
            return;

        const auto c = bounds.getCentre();
        const float range = state.endAngle - state.startAngle;
        auto angleOf = [&] (float p) { return state.startAngle + p * range; };
        const float valueAngle = angleOf (state.sliderPos);
        const float originAngle = angleOf (state.bipolarOrigin);
        const float defaultAngle = angleOf (state.defaultPos);
        // Passes the ratio of the drawn size to the role's layout knob size.
        const float hair = hairlineWidth (g, side / knobMetrics (role).knobSize);

        // The save state restores fills and colours on return. When disabled, all layers are
        // composited as one group at 45%, so overlaps do not darken each other.
        juce::Graphics::ScopedSaveState saved (g);
        if (! state.enabled)
            g.beginTransparencyLayer (0.45f);

        // End ticks, unless the default dot stands at that end.
        g.setColour (state.hover ? colours::muted : colours::dim.withAlpha (0.7f));
        // A tick is dropped when the default dot lies within 0.05 rad of that end, so the two do
        // not overlap.
        for (float end : { state.startAngle, state.endAngle })
            if (std::abs (end - defaultAngle) >= 0.05f)
                strokeRadial (g, c, 27.0f * d, 28.0f * d, end, juce::jmax (d, hair), juce::PathStrokeType::butt);

        // Default dot.
        g.setColour (state.atDefault ? colours::amber.interpolatedWith (colours::ink, 0.5f) : colours::amber.withAlpha (0.45f));
        const float dot = juce::jmax (2.3f * d, 1.8f);
        // Centring the dot at 26.4 d plus half its size puts its inner edge on radius 26.4 d. Its
        // size never goes below 1.8 px.
        fillDot (g, polar (c, 26.4f * d + dot / 2.0f, defaultAngle), dot);

        // Recess.
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.2f), 0.0f, c.y - 23.4f * d,
                                                 juce::Colours::black.withAlpha (0.55f), 0.0f, c.y + 23.4f * d, false));
        fillDot (g, c, 2.0f * 23.4f * d);

        // Cast shadow.
        const juce::Point<float> shadowCentre (c.x + 0.9f * d, c.y + 2.2f * d);
        // A radial shadow is offset down and right. It runs from 0.85 alpha at the centre to 0.6
        // at 80% of 25.2 d and fades to clear at the edge.
        juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.85f), shadowCentre,
                                     juce::Colours::black.withAlpha (0.0f), shadowCentre.translated (25.2f * d, 0.0f), true);
        shadow.addColour (0.8, juce::Colours::black.withAlpha (0.6f));
        g.setGradientFill (shadow);
        fillDot (g, shadowCentre, 2.0f * 25.2f * d);

        // Rim glint.
        {
            juce::Path glint;
            // A faint highlight runs along the recess edge from −2.2 rad to 0.6 rad.
            glint.addCentredArc (c.x, c.y, 23.4f * d, 23.4f * d, 0.0f, -2.2f, 0.6f, true);
            g.setColour (juce::Colours::white.withAlpha (0.05f));
            g.strokePath (glint, juce::PathStrokeType (juce::jmax (0.7f * d, 0.6f), juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }

        // Track.
        strokeArc (g, c, 25.2f * d, 3.48f * d, state.startAngle, state.endAngle, juce::Colours::black.withAlpha (0.55f));
        // The track is four stacked strokes over the full sweep: a dark bed, a faint outer line,
        // the track body and an inner shade.
        strokeArc (g, c, 27.072f * d, juce::jmax (0.6f * d, 0.6f), state.startAngle, state.endAngle, juce::Colours::white.withAlpha (0.06f));
        strokeArc (g, c, 25.2f * d, 2.4f * d, state.startAngle, state.endAngle, juce::Colour (0xff363840));
        strokeArc (g, c, 24.48f * d, 0.96f * d, state.startAngle, state.endAngle, juce::Colours::black.withAlpha (0.16f));

        // Value arc from the origin to the value, with its glow, brighter tip and end dot.
        if (std::abs (state.sliderPos - state.bipolarOrigin) > 0.002f)
        {
            // A colour set on the slider overrides the role's default.
            auto arc = state.arcColour.value_or (role == 0 ? juce::Colour (0xffd4874b) : juce::Colour (0xffc6a57a).withAlpha (0.85f));
            if (state.pressed)
                arc = arc.brighter (0.15f);
            else if (state.hover)
                arc = arc.brighter (0.08f);

            const float glowAlpha = role == 0 ? 0.06f : 0.03f;
            // The glow is five translucent strokes at 1.2 to 2.2 times the track width.
            for (float factor : { 1.2f, 1.45f, 1.7f, 1.95f, 2.2f })
                strokeArcBetween (g, c, 25.2f * d, 2.4f * d, originAngle, valueAngle, arc.withAlpha (glowAlpha), factor);

            strokeArcBetween (g, c, 25.2f * d, 2.4f * d * 0.85f, originAngle, valueAngle, arc);
            // The tip covers the 35% of the arc nearest the value. For example, with the origin at
            // 0 rad and the value at 1 rad, it spans 0.65 to 1 rad.
            strokeArcBetween (g, c, 25.2f * d, 2.4f * d * 0.85f, valueAngle - (valueAngle - originAngle) * 0.35f, valueAngle,
                              arc.interpolatedWith (colours::ink, 0.25f).withAlpha ((juce::uint8) 153));

            g.setColour (arc.interpolatedWith (colours::ink, 0.6f));
            fillDot (g, polar (c, 25.2f * d, valueAngle), 2.4f * d);
        }

        // Vary ring: the band of values the vary model may reach, and where it is now.
        if (state.varyRange > 0.0005f)
        {
            const float R = 29.2f * d, t = juce::jmax (1.6f * d, 1.2f);
            // The band is clamped to the sweep. With sliderPos 0.9 and varyRange 0.2, it spans
            // proportions 0.7 to 1.0.
            const float lo = angleOf (juce::jlimit (0.0f, 1.0f, state.sliderPos - state.varyRange));
            const float hi = angleOf (juce::jlimit (0.0f, 1.0f, state.sliderPos + state.varyRange));
            const juce::Colour sage (0xff8fb88d);

            strokeArc (g, c, R, t, state.startAngle, state.endAngle, juce::Colours::white.withAlpha (0.07f));
            strokeArcBetween (g, c, R, t, lo, hi, sage.withAlpha (0.18f), 2.2f);
            strokeArcBetween (g, c, R, t, lo, hi, sage.withAlpha (state.enabled ? 1.0f : 0.5f));

            g.setColour (sage.brighter (0.6f));
            // varyLive scales varyRange from the value. A varyLive of 0 puts the dot on the value
            // itself.
            fillDot (g, polar (c, R, angleOf (juce::jlimit (0.0f, 1.0f, state.sliderPos + state.varyLive * state.varyRange))), 3.0f * d);
        }

        // The body is drawn after the rings and before the pointer, so the pointer sits on top of
        // the body.
        drawKnobBodyImage (g, c, d, state.hover && state.enabled);

        // Pointer, over its shadow.
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        // The shadow stroke is wider and shifted 0.7 d down, and it is drawn before the pointer so
        // the pointer covers it.
        strokeRadial (g, c, 8.0f * d, 17.6f * d, valueAngle, juce::jmax (3.0f * d, 1.6f), juce::PathStrokeType::rounded, { 0.0f, 0.7f * d });
        g.setColour (state.enabled ? juce::Colour (0xffeccfa6) : colours::dim);
        strokeRadial (g, c, 8.0f * d, 17.6f * d, valueAngle, juce::jmax (2.0f * d, 1.2f), juce::PathStrokeType::rounded);

        if (state.focused)
        {
            const float w = juce::jmax (d, hair);
            // Pulling the radius in by half the stroke width keeps the ring's outer edge at 30 d,
            // the edge of the 60 d square.
            const float r = 30.0f * d - w / 2.0f;
            g.setColour (colours::accent.withAlpha (0.85f));
            g.drawEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r, w);
        }

        // This closes the layer opened above, before the save state is restored.
        if (! state.enabled)
            g.endTransparencyLayer();
    }
}
