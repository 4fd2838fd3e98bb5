#include "editor/ReadableSensitivity.h"

#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "kit/KnobDrawing.h"

namespace lorvex
{
    namespace
    {
        const char* const caption = "Sensitivity";
        constexpr int mediumRole = 1;
    }

    ReadableSensitivity::DisabledLook::DisabledLook()
        : tq::LookAndFeel (juce::Colour (0xffa596d6))
    {
    }

    void ReadableSensitivity::DisabledLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                               float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                                               juce::Slider& slider)
    {
        if (slider.isEnabled())
        {
            tq::LookAndFeel::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
            return;
        }

        auto state = tq::knobStateFor (slider, sliderPos, rotaryStartAngle, rotaryEndAngle);
        state.enabled = true;
        state.hover = state.pressed = false;

        // A transparency layer, not Graphics::setOpacity: the knob painter sets its own
        // colours, which would replace an opacity set on the current colour.
        g.beginTransparencyLayer (0.8f);
        tq::drawKnobBody (g, juce::Rectangle<int> (x, y, width, height).toFloat(), state, mediumRole);
        g.endTransparencyLayer();
    }

    ReadableSensitivity::ReadableSensitivity()
        : tq::KnobWithLabel (caption, mediumRole)
    {
        slider.setLookAndFeel (&disabledLook);
    }

    ReadableSensitivity::~ReadableSensitivity()
    {
        // The slider must not keep a pointer to the look once it is gone.
        slider.setLookAndFeel (nullptr);
    }

    void ReadableSensitivity::paint (juce::Graphics& g)
    {
        if (isEnabled())
        {
            tq::KnobWithLabel::paint (g);
            return;
        }

        // The medium role's caption row, without the value pill.
        const auto m = tq::knobMetrics (mediumRole);
        const float s = (float) getWidth() / m.width;
        g.setFont (tq::makeFont (tq::bodyTypeface(), juce::jmax (12.0f * s, 10.3f)));
        g.setColour (tq::colours::label.withAlpha ((juce::uint8) 0xcc));
        g.drawText (caption, juce::Rectangle<float> (0.0f, m.labelTop * s, (float) getWidth(), m.labelHeight * s),
                    juce::Justification::centred, true);
    }
}
