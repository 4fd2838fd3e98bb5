// Combo boxes, linear and bar sliders, and rotary knobs.
#include "kit/LookAndFeel.h"

#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "kit/KnobDrawing.h"
#include "kit/PaintContext.h"

namespace tq
{
    namespace
    {
        // Both drawComboBox and positionComboBoxText use this, so the arrow and the space kept for
        // it always agree. At a height of 24, the box needs a width of at least 57.6.
        bool comboHasArrow (int width, int height) { return (float) width >= 2.4f * (float) height; }
    }

    void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                    int, int, int, int, juce::ComboBox& box)
    {
        const float W = (float) width, H = (float) height;
        // The corner is min(0.3 × H, 5), the same rule as for connected buttons.
        const float c = juce::jmin (0.3f * H, 5.0f);
        const float ef = box.isEnabled() ? 1.0f : 0.45f;
        const bool onDark = isOnDark (&box);
        const bool mouseOver = box.isMouseOver (true);

        if (onDark)
        {
            const float u = isButtonDown ? 0.1f : (mouseOver ? 0.06f : 0.0f);
            // Moves each channel towards 255 by the factor 1 + u and truncates the result. A
            // channel of 36 pressed (u = 0.1) becomes 255 − 219 / 1.1 ≈ 55.
            auto towardsWhite = [u] (juce::uint8 ch) { return (juce::uint8) (255.0f - (255.0f - (float) ch) / (1.0f + u)); };
            const auto face = juce::Colour (towardsWhite (colours::raised.getRed()), towardsWhite (colours::raised.getGreen()),
                                            towardsWhite (colours::raised.getBlue()), colours::raised.getAlpha());
            g.setColour (alphaTimes (face, ef));
            g.fillRoundedRectangle (0.0f, 0.0f, W, H, c);
        }
        else
        {
            // The face is 2 px shorter than the box, so the black fill drawn one pixel lower shows
            // as a shadow below it.
            const float w1 = juce::jmax (W - 1.0f, 0.0f), h1 = juce::jmax (H - 2.0f, 0.0f);
            g.setColour (juce::Colours::black.withAlpha (0.32f * ef));
            g.fillRoundedRectangle (0.5f, 1.5f, w1, h1, c);

            // The gradient is set only when the face has height, since its two points would
            // otherwise coincide.
            if (h1 > 0.0f)
            {
                const auto top = juce::Colour (isButtonDown ? 0xff131417 : 0xff24252b);
                const auto bottom = juce::Colour (isButtonDown ? 0xff1a1b1f : 0xff18191d);
                g.setGradientFill (juce::ColourGradient (alphaTimes (top, ef), 0.0f, 0.5f, alphaTimes (bottom, ef), 0.0f, h1 + 0.5f, false));
                g.fillRoundedRectangle (0.5f, 0.5f, w1, h1, c);
            }

            g.setColour (alphaTimes (mouseOver ? juce::Colour (0xff6a5d50).withAlpha ((juce::uint8) 178) : juce::Colour (0xff3a3a3d), ef));
            g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (w1 - 1.0f, 0.0f), juce::jmax (h1 - 1.0f, 0.0f), c, 1.0f);
        }

        if (comboHasArrow (width, height))
        {
            // The arrow is a down-pointing V of size min(0.3 × H, 8), kept 6 px in from the right
            // edge.
            const float a = juce::jmin (0.3f * H, 8.0f);
            const float x = W - a - 6.0f;
            juce::Path arrow;
            arrow.startNewSubPath (x - 0.42f * a, H / 2.0f - 0.2f * a);
            arrow.lineTo (x, H / 2.0f + 0.22f * a);
            arrow.lineTo (x + 0.42f * a, H / 2.0f - 0.2f * a);
            g.setColour (alphaTimes (onDark ? colours::ink : colours::label, ef));
            g.strokePath (arrow, juce::PathStrokeType (1.25f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        if (box.hasKeyboardFocus (true))
        {
            g.setColour (colours::accent);
            g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (W - 1.0f, 0.0f), juce::jmax (H - 1.0f, 0.0f), c, 1.2f);
        }
    }

    juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox& box)
    {
        return bodyFont (juce::jlimit (9.0f, 13.0f, 0.52f * (float) box.getHeight()));
    }

    void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
    {
        const int W = box.getWidth(), H = box.getHeight();
        // The label loses min(H + 2, 20) px to the arrow. A centred label is shifted by half of
        // that, leaving equal space on both sides. For W = 120 and H = 24, a left-justified label
        // gets x = 8, w = 84, and a centred one gets x = 18, w = 84.
        const int arrowSpace = comboHasArrow (W, H) ? juce::jmin (H + 2, 20) : 0;
        const int margin = juce::jmin (W / 10, 8);
        const bool centred = box.getJustificationType().testFlags (juce::Justification::horizontallyCentred);

        label.setBounds (centred ? margin + arrowSpace / 2 : margin, 0, W - 2 * margin - arrowSpace, H);
        label.setFont (getComboBoxFont (box));
        label.setColour (juce::Label::textColourId, colours::ink);
        label.setBorderSize (juce::BorderSize<int> (0));   // repaints only when it changes
    }

    void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPos, float minSliderPos, float maxSliderPos,
                                        juce::Slider::SliderStyle style, juce::Slider& slider)
    {
        // Disabled sliders draw their fill at half alpha. The track, thumb and bar background stay
        // at full strength.
        const float ef = slider.isEnabled() ? 1.0f : 0.5f;
        const juce::Rectangle<float> bar ((float) x, (float) y, (float) width, (float) height);
        const auto fillColour = slider.isColourSpecified (juce::Slider::trackColourId)
                                  ? slider.findColour (juce::Slider::trackColourId)
                                  : colours::accent.withAlpha ((juce::uint8) 140);

        if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
        {
            const bool onDark = isOnDark (&slider);
            g.setColour (onDark ? colours::raised : colours::sunken);
            g.fillRoundedRectangle (bar, 4.0f);

            // A horizontal bar fills from its left edge to sliderPos; a vertical bar fills from
            // sliderPos to its bottom.
            const auto value = style == juce::Slider::LinearBar
                                 ? juce::Rectangle<float> (juce::jmin (sliderPos, bar.getX()), bar.getY(), juce::jmax (sliderPos - bar.getX(), 0.0f), bar.getHeight())
                                 : juce::Rectangle<float> (bar.getX(), sliderPos, bar.getWidth(), juce::jmax (bar.getBottom() - sliderPos, 0.0f));
            {
                juce::Graphics::ScopedSaveState state (g);
                // The fill is the bar's whole rounded rectangle clipped to the value span, so its
                // outer ends keep the bar's rounded corners.
                g.reduceClipRegion (value.toNearestInt());
                g.setColour (alphaTimes (fillColour, ef));
                g.fillRoundedRectangle (bar, 4.0f);
            }

            g.setColour (onDark ? juce::Colours::black.withAlpha ((juce::uint8) 76) : colours::outline);
            g.drawRoundedRectangle (bar.getX() + 0.5f, bar.getY() + 0.5f, juce::jmax (bar.getWidth() - 1.0f, 0.0f),
                                    juce::jmax (bar.getHeight() - 1.0f, 0.0f), 4.0f, 1.0f);
            return;
        }

        // Two- and three-value sliders are drawn entirely by the V4 base class.
        if (slider.isTwoValue() || slider.isThreeValue())
        {
            juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
            return;
        }

        const bool horizontal = slider.isHorizontal();
        const auto track = horizontal ? juce::Rectangle<float> (bar.getX(), bar.getCentreY() - 2.0f, bar.getWidth(), 4.0f)
                                      : juce::Rectangle<float> (bar.getCentreX() - 2.0f, bar.getY(), 4.0f, bar.getHeight());
        g.setColour (juce::Colour (0xff2a2b31));
        g.fillRoundedRectangle (track, 2.0f);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 64));
        g.drawRoundedRectangle (track, 2.0f, 0.75f);

        // The fill runs from the start, or from the value 0 of a range that spans it.
        float origin = horizontal ? bar.getX() : bar.getBottom();
        // When the range spans zero, the fill starts at the position of 0. In a linear range of
        // −12 to 12, that puts the origin halfway along, and the fill runs to either side of it.
        if (slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0)
        {
            const float p = (float) slider.valueToProportionOfLength (0.0);
            origin = horizontal ? bar.getX() + bar.getWidth() * p : bar.getBottom() - bar.getHeight() * p;
        }
        const float from = juce::jmin (sliderPos, origin), length = std::abs (sliderPos - origin);
        const auto fill = horizontal ? juce::Rectangle<float> (from, track.getY(), length, track.getHeight())
                                     : juce::Rectangle<float> (track.getX(), from, track.getWidth(), length);
        g.setColour (alphaTimes (slider.isColourSpecified (juce::Slider::trackColourId) ? slider.findColour (juce::Slider::trackColourId)
                                                                                         : colours::accent, ef));
        g.fillRoundedRectangle (fill, 2.0f);

        const float tp = sliderPos - 4.5f;
        // The thumb is 9 px long along the track, centred on sliderPos, and at most 16 px across.
        const auto thumb = horizontal
                             ? juce::Rectangle<float> (tp, bar.getCentreY() - juce::jmin (bar.getHeight(), 16.0f) / 2.0f, 9.0f, juce::jmin (bar.getHeight(), 16.0f))
                             : juce::Rectangle<float> (bar.getCentreX() - juce::jmin (bar.getWidth(), 16.0f) / 2.0f, tp, juce::jmin (bar.getWidth(), 16.0f), 9.0f);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 180));
        // A black copy shifted 1 px down is the thumb's shadow.
        g.fillRoundedRectangle (thumb.translated (0.0f, 1.0f), 3.0f);
        // Checked because the gradient's two points would coincide on a thumb with no height.
        if (thumb.getHeight() > 0.0f)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2b2c31), 0.0f, thumb.getY(), juce::Colour (0xff111215), 0.0f, thumb.getBottom(), false));
            g.fillRoundedRectangle (thumb, 3.0f);
        }
        g.setColour (juce::Colour (slider.isMouseOverOrDragging() ? 0xff6a5d50 : 0xff55504a));
        g.drawRoundedRectangle (thumb.getX() + 0.5f, thumb.getY() + 0.5f, thumb.getWidth() - 1.0f, thumb.getHeight() - 1.0f, 3.0f, 1.0f);

        if (slider.hasKeyboardFocus (true))
        {
            g.setColour (colours::accent);
            g.drawRoundedRectangle (thumb.expanded (1.5f), 3.5f, 1.0f);
        }
    }

    void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPos, float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
    {
        // Roles 0–2 are drawn in the bounds as given. A missing or out-of-range role is drawn as
        // role 0 in the largest centred square, and a square under 8 px draws nothing.
        int role = (int) slider.getProperties().getWithDefault ("tqKnobRole", -1);
        auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat();

        if (role < 0 || role > 2)
        {
            const float side = (float) juce::jmin (width, height);
            if (side < 8.0f)
                return;
            bounds = bounds.withSizeKeepingCentre (side, side);
            role = 0;
        }

        drawKnobBody (g, bounds, knobStateFor (slider, sliderPos, rotaryStartAngle, rotaryEndAngle), role);
    }
}
