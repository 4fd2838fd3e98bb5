/*
 * Finds solved cells by id and places components in them. place gets its bounds from scaledBounds.
 * It tags a slider in a coloured cell with that cell's palette colour. When the component sits
 * below some other parent under the editor, it converts the bounds from the editor's coordinates
 * into that parent's.
 */
#include "kit/layout/LayoutResult.h"

#include "kit/Colours.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tq::layout
{
    const Cell* Result::findCell (const juce::String& id) const
    {
        for (auto& c : cells)
            if (c.id == id)
                return &c;
        return nullptr;
    }

    juce::Rectangle<int> Result::scaledBounds (const juce::String& id, float scale) const
    {
        const auto* c = findCell (id);
        if (c == nullptr)
            return {};
        // Each edge is rounded on its own so that cells that touch keep touching.
        const int x0 = juce::roundToInt (c->x * scale);
        const int y0 = juce::roundToInt (c->y * scale);
        const int x1 = juce::roundToInt ((c->x + c->w) * scale);
        const int y1 = juce::roundToInt ((c->y + c->h) * scale);
        return { x0, y0, x1 - x0, y1 - y0 };
    }

    void Result::place (juce::Component& component, const juce::String& id, float scale) const
    {
        // An unknown id leaves these bounds empty, so the component ends up with zero size.
        auto bounds = scaledBounds (id, scale);

        for (auto& c : cells)
        {
            // Only the first coloured cell with this id sets the colour; uncoloured cells with the
            // same id are passed over.
            if (c.id != id || c.colourIndex < 0)
                continue;

            // The slider is looked for in the component itself, then among its direct children in
            // order; deeper descendants are not searched.
            auto* slider = dynamic_cast<juce::Slider*> (&component);
            for (int i = 0; slider == nullptr && i < component.getNumChildComponents(); ++i)
                slider = dynamic_cast<juce::Slider*> (component.getChildComponent (i));
            if (slider != nullptr)
                slider->getProperties().set ("arcColour", (int) paletteColour (c.colourIndex).getARGB());
            break;
        }

        // Cells are in the editor's coordinates; a component deeper down gets them converted.
        juce::Component* editor = nullptr;
        // The editor is the nearest ancestor that is a juce::AudioProcessorEditor.
        for (auto* p = component.getParentComponent(); p != nullptr; p = p->getParentComponent())
        {
            if (dynamic_cast<juce::AudioProcessorEditor*> (p) != nullptr)
            {
                editor = p;
                break;
            }
        }
        auto* parent = component.getParentComponent();
        // Without an editor ancestor, or when the editor is the direct parent, the bounds are used
        // as they stand; a found editor implies that a parent exists.
        if (editor != nullptr && editor != parent)
            bounds = parent->getLocalArea (editor, bounds);

        component.setBounds (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
    }
}
