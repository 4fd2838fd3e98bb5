#pragma once

#include "kit/KnobWithLabel.h"
#include "kit/LookAndFeel.h"

namespace lorvex
{
    // The auto chop's sensitivity knob: a medium kit knob captioned "Sensitivity". While the
    // top bar has it disabled (no sample loaded) it still shows the knob in its own colours,
    // a little faded, and its caption, so the setting the next auto chop uses stays readable;
    // only the value pill is left out.
    class ReadableSensitivity : public tq::KnobWithLabel
    {
    public:
        // The slider's look: the kit's, in the chop section's violet, drawing a disabled knob
        // as an enabled one at 80 % opacity.
        class DisabledLook : public tq::LookAndFeel
        {
        public:
            DisabledLook();

            void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                                   float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                   juce::Slider&) override;
        };

        ReadableSensitivity();
        ~ReadableSensitivity() override;

        void paint (juce::Graphics&) override;

        DisabledLook disabledLook;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReadableSensitivity)
    };
}
