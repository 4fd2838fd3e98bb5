#include "kit/HelpBar.h"
#include "support/TestImages.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

using namespace testsupport;
using tq::HelpBar;

namespace
{
    // An editor-like parent with the bar and a few controls inside.
    struct Rig
    {
        juce::Component editor, wrapper, outside;
        juce::Slider knob, attack;
        juce::TextButton tipOnly, caps { "DRIVE MIX" }, expand, tone;
        juce::ComboBox combo;
        juce::Component helped;
        HelpBar bar;
        juce::Component* hovered = nullptr;

        Rig()
        {
            editor.setBounds (0, 0, 600, 400);
            for (auto* c : std::initializer_list<juce::Component*> { &wrapper, &attack, &tipOnly, &caps, &expand, &tone, &combo, &helped, &bar })
                editor.addAndMakeVisible (c);
            wrapper.addAndMakeVisible (knob);

            tq::setHelp (wrapper, "Pitch", "Transposes the pad");
            knob.setRange (-24.0, 24.0, 1.0);
            knob.setValue (7.0, juce::dontSendNotification);
            attack.setName ("Attack");
            attack.setRange (0.0, 1.0);
            attack.setValue (0.25, juce::dontSendNotification);
            tipOnly.setTooltip ("Reverse playback");
            expand.setName ("Expand");
            tone.setName ("Tone");
            combo.addItemList ({ "One shot", "Gate", "Loop" }, 1);
            combo.setSelectedId (3, juce::dontSendNotification);
            tq::setHelp (helped, "Release", {});

            bar.setBounds (0, 374, 600, 26);
            bar.hoveredComponent = [this] { return hovered; };
        }

        HelpBar::Texts show (juce::Component* c)
        {
            hovered = c;
            bar.update();
            return { bar.shownName(), bar.shownValue(), bar.shownHelp() };
        }
    };

    void expectTexts (const HelpBar::Texts& t, const char* name, const juce::String& value, const char* help)
    {
        EXPECT_EQ (t.name, name);
        EXPECT_EQ (t.value, value);
        EXPECT_EQ (t.help, help);
    }
}

TEST (HelpBar, SetHelpAlwaysSetsBothProperties)
{
    juce::Component c;
    tq::setHelp (c, "Name", "Help");
    tq::setHelp (c, "Other", {});
    EXPECT_EQ (c.getProperties()["tqHelpName"].toString(), "Other");
    ASSERT_TRUE (c.getProperties().contains ("tqHelpText"));
    EXPECT_EQ (c.getProperties()["tqHelpText"].toString(), "");
}

TEST (HelpBar, ShowsNameValueAndHelpOfTheHoveredControl)
{
    Rig rig;
    // A knob whose wrapper carries help: the wrapper's texts and the knob's value.
    expectTexts (rig.show (&rig.knob), "Pitch", rig.knob.getTextFromValue (7.0), "Transposes the pad");
    // A slider with only a name: its value and a glossary sentence.
    expectTexts (rig.show (&rig.attack), "Attack", rig.attack.getTextFromValue (0.25), "Time to fade in after a note starts");
    // A button with a tooltip but no name or text: the tooltip is the name, the glossary the help.
    expectTexts (rig.show (&rig.tipOnly), "Reverse playback", {}, "Play backwards");
    // A combo box without a name: "Choice" and its text.
    expectTexts (rig.show (&rig.combo), "Choice", "Loop", "");
    // All capitals become title case, and "drive" comes before "mix" in the glossary.
    expectTexts (rig.show (&rig.caps), "Drive Mix", {}, "Saturation: adds harmonics and warmth");
    // Keywords are found inside words; no keyword, no sentence.
    expectTexts (rig.show (&rig.expand), "Expand", {}, "Stereo position");
    expectTexts (rig.show (&rig.tone), "Tone", {}, "");
    // Empty help text: the glossary answers from the help name.
    expectTexts (rig.show (&rig.helped), "Release", {}, "Time to fade out after the note ends");
}

TEST (HelpBar, OutsideTheEditorShowsTheHint)
{
    Rig rig;
    rig.bar.hint = "Drop a sample into the waveform or press Load";
    rig.show (&rig.attack);
    expectTexts (rig.show (&rig.outside), "", {}, "");
    expectTexts (rig.show (nullptr), "", {}, "");
    expectTexts (rig.show (&rig.editor), "", {}, "");   // the editor itself is never examined

    juce::Component orphanParent, orphan;
    orphanParent.addChildComponent (orphan);
    EXPECT_EQ (HelpBar::describe (&rig.editor, &orphan).name, "");
    EXPECT_EQ (HelpBar::describe (nullptr, &rig.attack).name, "");
}

TEST (HelpBar, RepaintsOnlyWhenATextChanges)
{
    Rig rig;
    rig.hovered = &rig.attack;
    EXPECT_TRUE (rig.bar.update());
    EXPECT_FALSE (rig.bar.update());
    rig.attack.setValue (0.5, juce::dontSendNotification);     // the value text changes
    EXPECT_TRUE (rig.bar.update());
    EXPECT_FALSE (rig.bar.update());
    rig.hovered = nullptr;
    EXPECT_TRUE (rig.bar.update());
    EXPECT_FALSE (rig.bar.update());
}

TEST (HelpBar, TimerPollsTheHoveredControl)
{
    Rig rig;
    rig.hovered = &rig.caps;
    EXPECT_TRUE (pumpUntil ([&] { return rig.bar.shownName() == "Drive Mix"; }, 2000));
    bool self = true, children = true;
    rig.bar.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (HelpBar, PaintsNameValueAndHelpLeftToRight)
{
    Rig rig;
    rig.show (&rig.knob);
    const auto img = paintComponent (rig.bar);
    saveForLook (img, "helpbar-knob");

    auto columnsOf = [&] (juce::Colour colour)
    {
        int minX = img.getWidth(), maxX = -1;
        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 40; x < img.getWidth() - 30; ++x)
                if (coloursNear (pixelAt (img, x, y), colour, 18))
                {
                    minX = std::min (minX, x);
                    maxX = std::max (maxX, x);
                }
        return std::pair { minX, maxX };
    };
    const auto name = columnsOf (juce::Colour (0xffe6a56e));
    const auto value = columnsOf (juce::Colour (0xfff3e7d8));
    const auto help = columnsOf (juce::Colour (0xffa29684));
    ASSERT_GE (name.second, 0);
    ASSERT_GE (value.second, 0);
    ASSERT_GE (help.second, 0);
    EXPECT_LT (name.second, value.first);
    EXPECT_LT (value.second, help.first);
    // The badge sits at 14 px, the text starts after it.
    EXPECT_GE (name.first, 14 + 14 + 10 - 1);
    EXPECT_TRUE (coloursNear (pixelAt (img, 17, 13), juce::Colour (0xffa29684), 12));   // the badge

    // With nothing hovered only the hint is written, in the soft colour.
    rig.bar.hint = "Drop a sample into the waveform or press Load";
    rig.show (nullptr);
    const auto idle = paintComponent (rig.bar);
    saveForLook (idle, "helpbar-hint");
    int accent = 0, soft = 0;
    for (int y = 0; y < idle.getHeight(); ++y)
        for (int x = 40; x < idle.getWidth() - 30; ++x)
        {
            accent += coloursNear (pixelAt (idle, x, y), juce::Colour (0xffe6a56e), 18) ? 1 : 0;
            soft += coloursNear (pixelAt (idle, x, y), juce::Colour (0xffa29684), 18) ? 1 : 0;
        }
    EXPECT_EQ (accent, 0);
    EXPECT_GT (soft, 50);
}
