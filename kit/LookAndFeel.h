#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tq
{
    // The kit's look: a dark, warm colour scheme, Archivo as the default sans-serif face, and
    // drawing for buttons (pills, segmented rows, accent faces), toggles, combo boxes, labels,
    // linear and bar sliders, rotary knobs, popup menus and alert windows. Components on the
    // dark header band (see tq::isOnDark) get a flatter, lighter look.
    class LookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        struct Theme
        {
            juce::Colour background { 0xff0c0d10 };
            juce::Colour panel { 0xff17181c };
            juce::Colour raised { 0xff24252b };
            juce::Colour border { 0xff2e2f35 };
            juce::Colour text { 0xffefe5d8 };
            juce::Colour textDim { 0xff9b8f81 };
        };

        explicit LookAndFeel (juce::Colour accentColour);

        // Kept for subclasses; the drawing here uses tq::colours::accent.
        const juce::Colour accentColour;
        const Theme theme;

        juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                                   bool highlighted, bool down) override;
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
        void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
        void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;

        juce::Font getAlertWindowTitleFont() override;
        juce::Font getAlertWindowMessageFont() override;
        juce::Font getAlertWindowFont() override;

        void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
        juce::Font getPopupMenuFont() override;

        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                           int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
        juce::Font getComboBoxFont (juce::ComboBox&) override;
        void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

        void drawLabel (juce::Graphics&, juce::Label&) override;
        juce::Font getLabelFont (juce::Label&) override;

        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                               float sliderPos, float minSliderPos, float maxSliderPos,
                               juce::Slider::SliderStyle, juce::Slider&) override;
        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                               float sliderPos, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
        juce::Label* createSliderTextBox (juce::Slider&) override;

        // Draws nothing: the help bar under the window's corner resizer draws the grip, and
        // the resizer only takes the drag.
        void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    };
}
