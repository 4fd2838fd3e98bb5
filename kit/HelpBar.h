#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace tq
{
    // Gives a component a help name and sentence for the help bar ("tqHelpName" and
    // "tqHelpText"); both are always set, even when empty.
    void setHelp (juce::Component& component, const juce::String& name, const juce::String& help);

    // The one-line help strip at the bottom of a kit editor: twenty times a second it shows
    // the name, value and help sentence of the control under the mouse, or the owner's hint.
    class HelpBar : public juce::Component, private juce::Timer
    {
    public:
        struct Texts
        {
            juce::String name, value, help;
            bool operator== (const Texts& o) const { return name == o.name && value == o.value && help == o.help; }
        };

        struct GlossaryRow { const char* keyword; const char* help; };

        HelpBar();
        ~HelpBar() override;

        juce::String hint;     // idle text; the owner repaints after setting it
        float scale = 1.0f;    // editor width / layout width, set by the owner

        // Which component the mouse is over; juce::Desktop's mouse by default. Tests replace it.
        std::function<juce::Component*()> hoveredComponent;

        // What the bar shows for a hovered component inside an editor: empty texts when the
        // component is null or not the editor's descendant.
        static Texts describe (const juce::Component* editor, juce::Component* hovered);

        // The help sentence of the first glossary keyword found in the lower-cased name.
        static juce::String glossaryHelp (const juce::String& name);
        static const std::vector<GlossaryRow>& glossary();

        // One poll: looks at the hovered control and repaints only when a text changed;
        // returns whether it did.
        bool update();

        const juce::String& shownName() const noexcept { return name; }
        const juce::String& shownValue() const noexcept { return valueText; }
        const juce::String& shownHelp() const noexcept { return helpText; }

        void paint (juce::Graphics& g) override;

    private:
        void timerCallback() override;

        juce::String name, helpText, valueText;
    };
}
