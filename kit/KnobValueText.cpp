/*
 * Splits a value text into number and unit, measures both in their own fonts, and paints them
 * inside a rounded pill. ValueTextLine measures the widths once in its constructor, and its draw
 * only places the text. drawKnobValueText builds one line first, because the pill's width depends
 * on the line's width. It then paints the body, the top shade, the bottom highlight and the
 * outline, and finally the text centred in the pill.
 */
#include "kit/KnobValueText.h"

#include "kit/Colours.h"
#include "kit/Fonts.h"

namespace tq
{
    ValueTextParts splitValueText (const juce::String& text)
    {
        const int space = text.lastIndexOfChar (' ');
        // A space at index 0 does not split, so the number is never empty. For "-12.0 dB" the
        // space is at 5, giving "-12.0" and "dB".
        if (space >= 1)
            return { text.substring (0, space), text.substring (space + 1) };
        return { text, {} };
    }

    ValueTextLine::ValueTextLine (const juce::String& text, const juce::Font& number, const juce::Font& unit, float gapWhenUnit)
        : parts (splitValueText (text)), numberFont (number), unitFont (unit)
    {
        numberWidth = numberFont.getStringWidthFloat (parts.number);
        // The gap counts only when there is a unit, so a bare number's width is its own width.
        if (parts.unit.isNotEmpty())
        {
            unitWidth = unitFont.getStringWidthFloat (parts.unit);
            gap = gapWhenUnit;
        }
    }

    void ValueTextLine::draw (juce::Graphics& g, float x, float y, float h, juce::Colour numberColour, juce::Colour unitColour) const
    {
        g.setColour (numberColour);
        g.setFont (numberFont);
        // The box is one pixel wider than the measured width.
        g.drawText (parts.number, juce::Rectangle<float> (x, y, numberWidth + 1.0f, h), juce::Justification::centredLeft, false);

        if (parts.unit.isNotEmpty())
        {
            g.setColour (unitColour);
            g.setFont (unitFont);
            // The unit moves down by half the difference in ascents. With a number ascent of 10
            // and a unit ascent of 8, it moves 1 px down.
            const float unitY = y + (numberFont.getAscent() - unitFont.getAscent()) / 2.0f;
            g.drawText (parts.unit, juce::Rectangle<float> (x + numberWidth + gap, unitY, unitWidth + 1.0f, h),
                        juce::Justification::centredLeft, false);
        }
    }

    void drawKnobValueText (juce::Graphics& g, juce::Rectangle<float> area, float scale,
                            juce::Slider& slider, const juce::String& text)
    {
        const float s = scale;
        const bool enabled = slider.isEnabled();
        const bool active = enabled && slider.isMouseButtonDown();
        const bool highlighted = enabled && (active || slider.isMouseOverOrDragging());
        // A proportion under 0.002 counts as the bottom of the range.
        const bool atBottom = slider.valueToProportionOfLength (slider.getValue()) < 0.002;

        const float m = juce::jmax (11.0f * s, 10.0f);
        const ValueTextLine line (text, monoFont (m, true), makeFont (bodyTypeface(), juce::jmax (10.5f * s, 10.0f)),
                                  juce::jmax (2.5f * s, 1.5f));
        const float contentWidth = line.width();

        // The pill is at least 1.45 times the number's font height, even in a shorter area.
        const float pillH = juce::jmax (1.45f * m, area.getHeight());
        const float w0 = juce::jmin (area.getWidth(), 44.0f * s);
        const float needed = contentWidth + 18.0f * s;
        // The pill keeps its default width unless the text plus 18 s of padding needs more. The
        // larger width is capped at the area less 2 s. For example, with s = 1, area 100 and
        // content 30, needed is 48 > 44, so the width is 48.
        const float pillW = w0 > needed ? w0 : juce::jmin (needed, area.getWidth() - 2.0f * s);
        const auto pill = juce::Rectangle<float> (pillW, pillH).withCentre (area.getCentre());
        const float r = pillH / 2.0f;

        // Body
        g.setGradientFill (active ? juce::ColourGradient::vertical (juce::Colour (0xff2a1d14), pill.getY(),
                                                                     juce::Colour (0xff1c1510), pill.getBottom())
                                  : juce::ColourGradient::vertical (juce::Colour (0xff0c0d10), pill.getY(),
                                                                     juce::Colour (0xff131418), pill.getBottom()));
        g.fillRoundedRectangle (pill, r);

        // Inner shade under the top edge
        {
            juce::Graphics::ScopedSaveState state (g);
            juce::Path shape;
            shape.addRoundedRectangle (pill, r);
            // Clipping to the rounded shape keeps the shade band out of the corners.
            g.reduceClipRegion (shape);
            const float band = juce::jmax (3.0f * s, 0.0f);
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha ((juce::uint8) 0x72), pill.getY(),
                                                               juce::Colours::transparentBlack, pill.getY() + 3.0f * s));
            g.fillRect (juce::Rectangle<float> (pill.getX(), pill.getY(), pill.getWidth(), band));
        }

        // Bottom highlight
        const float t = juce::jmax (0.75f * s, 1.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x14));
        // The line sits just below the pill and is inset by r at each end, so it spans only the
        // straight bottom edge.
        g.drawLine (pill.getX() + r, pill.getBottom() + t / 2.0f, pill.getRight() - r, pill.getBottom() + t / 2.0f, t);

        // Outline
        g.setColour (active ? colours::accent : highlighted ? juce::Colour (0xbf6a5d50) : colours::outline);
        // The outline is inset by half its thickness so the stroke stays within the pill. It is
        // clamped at zero for tiny pills.
        const auto outline = juce::Rectangle<float> (pill.getX() + t / 2.0f, pill.getY() + t / 2.0f,
                                                     juce::jmax (pill.getWidth() - t, 0.0f), juce::jmax (pill.getHeight() - t, 0.0f));
        g.drawRoundedRectangle (outline, r, t);

        // Number and unit
        line.draw (g, pill.getCentreX() - contentWidth / 2.0f, pill.getY(), pillH,
                   ! enabled ? colours::dim : active ? juce::Colour (0xffb0602c) : atBottom ? colours::muted : colours::ink,
                   enabled ? colours::muted : colours::dim);
    }
}
