/*
 * Implements the help strip. A 50 ms timer polls, describe works out the name, value and help text
 * for the component under the mouse, and paint draws them in one row. Help comes first from
 * properties set by setHelp, then from a tooltip, then from a slider, button or combo box found
 * while walking up from the hovered component towards the editor, and finally from the glossary
 * keyed on the title-cased name. update compares the new texts with the ones shown, so a repaint
 * happens only on a change.
 */
#include "kit/HelpBar.h"

#include "kit/Fonts.h"
#include "kit/TitleCase.h"

namespace tq
{
    namespace
    {
        const juce::Identifier helpNameId ("tqHelpName");
        const juce::Identifier helpTextId ("tqHelpText");

        const juce::Colour accent { 0xffe6a56e };
        const juce::Colour soft { 0xffa29684 };

        // Prefers the first real mouse source and otherwise falls back to the first source of any
        // kind. With no sources at all, it reports nothing under the mouse.
        juce::Component* componentUnderMouse()
        {
            const auto& sources = juce::Desktop::getInstance().getMouseSources();
            for (auto& source : sources)
                if (source.isMouse())
                    return source.getComponentUnderMouse();
            return sources.isEmpty() ? nullptr : sources.getReference (0).getComponentUnderMouse();
        }
    }

    void setHelp (juce::Component& component, const juce::String& name, const juce::String& help)
    {
        // The help is stored as component properties, so any component type can carry it without
        // subclassing; describe reads both keys.
        component.getProperties().set (helpNameId, name);
        component.getProperties().set (helpTextId, help);
    }

    // The bar passes all clicks through, so controls beneath it still get them, and it polls every
    // 50 ms.
    HelpBar::HelpBar() : hoveredComponent (componentUnderMouse)
    {
        setInterceptsMouseClicks (false, false);
        startTimer (50);
    }

    HelpBar::~HelpBar() = default;

    HelpBar::Texts HelpBar::describe (const juce::Component* editor, juce::Component* hovered)
    {
        Texts t;
        // Hovering the editor itself also gives empty texts, because both walks below stop before
        // they reach it.
        if (editor == nullptr || hovered == nullptr || (hovered != editor && ! editor->isParentOf (hovered)))
            return t;

        // First walk, up to (not including) the editor: explicit help, else a tooltip.
        juce::Slider* slider = nullptr;
        for (auto* c = hovered; c != nullptr && c != editor; c = c->getParentComponent())
        {
            // Picks up the nearest slider between the hovered component and the first component
            // that carries help. The walk stops at that component.
            if (slider == nullptr)
                slider = dynamic_cast<juce::Slider*> (c);

            const auto& props = c->getProperties();
            if (props.contains (helpNameId))
            {
                t.name = props[helpNameId].toString();
                t.help = props[helpTextId].toString();
                break;
            }

            if (auto* tip = dynamic_cast<juce::TooltipClient*> (c))
            {
                const auto tooltip = tip->getTooltip();
                if (tooltip.isNotEmpty())
                {
                    // The entry is named from the component's name, then from its button text. If
                    // neither exists, the tooltip itself becomes the name and the help is cleared,
                    // so the tooltip is not shown twice.
                    t.name = c->getName();
                    if (t.name.isEmpty())
                        if (auto* button = dynamic_cast<juce::Button*> (c))
                            t.name = button->getButtonText();
                    t.help = tooltip;
                    if (t.name.isEmpty())
                    {
                        t.name = tooltip;
                        t.help = {};
                    }
                    break;
                }
            }
        }

        // A knob shows its value even when a wrapper carries its help.
        if (slider != nullptr)
        {
            if (t.name.isEmpty())
                t.name = slider->getName();
            // The value uses the slider's own text form, so its suffix and decimal formatting
            // follow the slider.
            t.value = slider->getTextFromValue (slider->getValue());
        }

        // This fallback walk runs only while no name has been found. A combo box with no name
        // shows as "Choice", together with its current text.
        for (auto* c = hovered; t.name.isEmpty() && c != nullptr && c != editor; c = c->getParentComponent())
        {
            if (auto* button = dynamic_cast<juce::Button*> (c))
            {
                t.name = button->getButtonText().isNotEmpty() ? button->getButtonText() : button->getName();
            }
            else if (auto* combo = dynamic_cast<juce::ComboBox*> (c))
            {
                t.name = combo->getName().isNotEmpty() ? combo->getName() : juce::String ("Choice");
                t.value = combo->getText();
            }
        }

        // Title-casing happens before the glossary lookup, which lower-cases the name again, so
        // keyword matching ignores case.
        t.name = toTitleCase (t.name);
        if (t.help.isEmpty() && t.name.isNotEmpty())
            t.help = glossaryHelp (t.name);
        return t;
    }

    bool HelpBar::update()
    {
        // With no hover function set, describe receives null and the bar clears.
        const auto t = describe (getParentComponent(), hoveredComponent ? hoveredComponent() : nullptr);
        // Equal texts mean no repaint, so while the mouse is still each tick costs only the
        // description.
        if (t == Texts { name, valueText, helpText })
            return false;

        name = t.name;
        valueText = t.value;
        helpText = t.help;
        repaint();
        return true;
    }

    void HelpBar::timerCallback()
    {
        update();
    }

    void HelpBar::paint (juce::Graphics& g)
    {
        // s is the owner's scale, so every length below is a layout-unit size multiplied by it.
        const float W = (float) getWidth(), H = (float) getHeight(), s = scale;

        g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
        g.setColour (accent.withAlpha ((juce::uint8) 0x1f));
        // Draws a thin accent line along the top edge, at least one pixel high.
        g.fillRect (0.0f, 0.0f, W, std::max (0.75f * s, 1.0f));

        // The "i" badge.
        const float d = std::min (14.0f * s, 0.55f * H);
        // The badge diameter d is 14 scaled units, capped at 55% of the bar height. The badge sits
        // 14 units from the left and is centred vertically.
        const juce::Rectangle<float> badge (14.0f * s, (H - d) / 2.0f, d, d);
        g.setColour (soft);
        g.fillEllipse (badge);
        g.setColour (juce::Colour (0xff0b0c0f));
        g.setFont (makeFont (bodyMediumTypeface(), 0.78f * d));
        g.drawText ("i", badge, juce::Justification::centred, false);

        // Resize grip in the bottom-right corner.
        g.setColour (soft.withAlpha ((juce::uint8) 0x99));
        const float grip = std::max (1.3f * s, 1.0f);
        // Draws three diagonal strokes, each ending 3 units from the right and bottom edges. At
        // scale 1 they start 5, 9 and 13 units in.
        for (int k = 0; k < 3; ++k)
        {
            const float dk = (float) (4 * k + 5) * s;
            g.drawLine (W - dk, H - 3.0f * s, W - 3.0f * s, H - dk, grip);
        }

        // Text starts 10 units right of the badge. a is the width left over after keeping 28 units
        // clear for the grip, and it is never negative. For example, with W 400 and s 1, x is 38
        // and a is 334.
        float x = 14.0f * s + d + 10.0f * s;
        float a = std::max (std::max (W - x, 0.0f) - 28.0f * s, 0.0f);
        // The text height is 12.5 units, but never more than half the bar height.
        const auto body = makeFont (bodyTypeface(), std::min (12.5f * s, H / 2.0f));

        // With no hovered description, the owner's hint is drawn instead, with an ellipsis when it
        // does not fit.
        if (name.isEmpty())
        {
            g.setColour (soft);
            g.setFont (body);
            g.drawText (hint, juce::Rectangle<float> (x, 0.0f, a, H), juce::Justification::centredLeft, true);
            return;
        }

        const auto nameFont = makeFont (bodyMediumTypeface(), body.getHeight());
        auto drawPart = [&] (const juce::String& text, juce::Colour colour, float gap)
        {
            // Each part takes its measured width plus 2 pixels, but never more than the space
            // left. It then uses up a gap that is also limited to what remains, so a never drops
            // below zero.
            const float box = std::min (nameFont.getStringWidthFloat (text) + 2.0f, a);
            g.setColour (colour);
            g.setFont (nameFont);
            g.drawText (text, juce::Rectangle<float> (x, 0.0f, box, H), juce::Justification::centredLeft, false);
            x += box;
            a -= box;
            const float space = std::min (gap, a);
            x += space;
            a -= space;
        };

        drawPart (name, accent, 10.0f * s);
        if (valueText.isNotEmpty())
            drawPart (valueText, juce::Colour (0xfff3e7d8), 12.0f * s);

        g.setColour (soft);
        g.setFont (body);
        // Only the help sentence gets an ellipsis when too long; the name and value are drawn
        // without one.
        g.drawText (helpText, juce::Rectangle<float> (x, 0.0f, a, H), juce::Justification::centredLeft, true);
    }
}
