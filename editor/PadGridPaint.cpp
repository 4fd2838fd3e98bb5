/*
 * Paints the pad grid: the recessed panel behind the pad area, then the shown bank's 16 pads. Each
 * pad is a rounded body, tinted with its palette colour only when it has a slice, with a rim, an
 * accent rim when current, its 1-based number, its note name, an optional slice caption and an
 * activity light. A pad has a slice when its index is below the number of chops. The light and
 * tint use the levels stored by the last updateLevels, not the engine's current values.
 */
#include "editor/PadGrid.h"

#include "editor/Panel.h"
#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "kit/Panels.h"

namespace lorvex
{
    namespace
    {
        const juce::Colour bodyTop { 0xff2a2b31 };
        const juce::Colour bodyBottom { 0xff1c1d22 };
        const juce::Colour lightColour { 0xffc8b9a6 };
    }

    juce::String PadGrid::sliceCaption (const Chop& chop, double sampleRate, const PadSettings& pad)
    {
        // A sample rate of 0 or below shows "0.00 s" instead of dividing by it. A 66150-sample
        // chop at 44100 Hz reads "1.50 s".
        const double seconds = sampleRate > 0.0 ? (double) chop.length() / sampleRate : 0.0;
        auto text = juce::String (seconds, 2) + " s";
        // The fine tune alone still marks the pad as tuned, but only semitones are shown.
        if (pad.pitch * 100 + pad.fine != 0)
            text << "  " << (pad.pitch >= 0 ? "+" : "") << juce::String (pad.pitch) << " st";
        return text;
    }

    void PadGrid::paint (juce::Graphics& g)
    {
        drawPanel (g, padArea.toFloat(), scale);

        // The chops are taken once per paint, so all 16 pads are drawn from the same list.
        const auto chops = processor.session.getChops();
        for (int c = 0; c < padsPerBank; ++c)
            paintPad (g, c, chops);
    }

    void PadGrid::paintPad (juce::Graphics& g, int cell, const std::vector<Chop>& chops) const
    {
        const float s = scale;
        const int pad = padsPerBank * bank + cell;
        const auto r = padBounds (cell).toFloat().reduced (4.0f * s);
        const auto colour = tq::paletteColour (pad);
        // Clamped to 0..1 because it scales both the tint and the light's alpha.
        const float level = juce::jlimit (0.0f, 1.0f, levels[(size_t) pad]);
        const bool hasSlice = pad < (int) chops.size();
        const float corner = 5.0f * s;

        tq::drawSoftGlow (g, r, corner, s, 0.7f);

        // The top mixes in 4 % of the pad colour plus up to 12 % more at full level, so level 0.5
        // gives 10 %. The bottom stays at 2.5 %, and an empty pad keeps the plain body gradient.
        g.setGradientFill (juce::ColourGradient (bodyTop.interpolatedWith (colour, hasSlice ? 0.04f + 0.12f * level : 0.0f),
                                                 r.getX(), r.getY(),
                                                 bodyBottom.interpolatedWith (colour, hasSlice ? 0.025f : 0.0f),
                                                 r.getX(), r.getBottom(), false));
        g.fillRoundedRectangle (r, corner);

        const auto rim = r.reduced (s / 2.0f);
        g.setGradientFill (juce::ColourGradient (tq::colours::label.withAlpha (0.25f), r.getX(), r.getY(),
                                                 tq::colours::label.withAlpha (0.04f), r.getX(), r.getBottom(), false));
        g.drawRoundedRectangle (rim, corner, s);

        if (pad == selectedPad)
        {
            g.setColour (tq::colours::accent.withAlpha (0.85f));
            // Drawn over the plain rim with the same geometry, so the current pad's rim reads as
            // accent.
            g.drawRoundedRectangle (rim, corner, s);
        }

        g.setColour (hasSlice ? tq::colours::ink : tq::colours::muted);
        g.setFont (tq::monoFont (13.0f * s, true));
        g.drawText (juce::String (pad + 1), r.reduced (6.0f * s), juce::Justification::topLeft, true);

        const auto smallFont = tq::makeFont (tq::monoTypeface(), 10.5f * s);
        g.setColour (tq::colours::muted);
        g.setFont (smallFont);
        // With middle C as octave 3, pad 0's note 36 is named C1.
        g.drawText (juce::MidiMessage::getMidiNoteName (firstNote + pad, true, true, 3), r.reduced (5.0f * s),
                    juce::Justification::bottomRight, true);

        // An empty pad stops after its number and note name: it gets no caption and no light,
        // whatever its level.
        if (! hasSlice)
            return;

        // Kept to pads wider than 90 s: at the window's own sizes the pads are 44 s wide, so
        // the caption shows only on a grid drawn larger than the window's.
        if (r.getWidth() > 90.0f * s)
        {
            const auto& settings = processor.session.getPadSettings (pad);
            g.setColour (tq::colours::muted);
            g.drawText (sliceCaption (chops[(size_t) pad], processor.session.sampleRate, settings),
                        r.reduced (7.0f * s), juce::Justification::bottomLeft, true);
        }

        // The light sits 7 units below the pad's top. A positive level adds a halo of radius 7
        // whose centre alpha rises from 0.4 to 0.72 at full level, and lightens the dot.
        const juce::Point<float> light (r.getX() + r.getWidth() / 2.0f, r.getY() + 7.0f * s);
        auto dot = tq::colours::muted.withAlpha (0.55f);
        if (level > 0.0f)
        {
            g.setGradientFill (juce::ColourGradient (lightColour.withAlpha (0.4f + 0.32f * level), light.x, light.y,
                                                     lightColour.withAlpha (0.0f), light.x + 7.0f * s, light.y, true));
            g.fillEllipse (juce::Rectangle<float> (14.0f * s, 14.0f * s).withCentre (light));
            dot = lightColour.interpolatedWith (tq::colours::ink, 0.5f);
        }
        g.setColour (dot);
        g.fillEllipse (juce::Rectangle<float> (3.0f * s, 3.0f * s).withCentre (light));
    }
}
