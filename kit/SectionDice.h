#pragma once

#include "kit/IconButton.h"
#include "kit/layout/LayoutResult.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tq
{
    // One dice button per layout section that shows parameters: clicking it hands the ids of
    // the section's visible, tagged controls ("tqParameterID", "tqLayoutCell") to a
    // randomise callback.
    class SectionDice
    {
    public:
        using Predicate = std::function<bool (const juce::String& parameterId)>;
        using Randomise = std::function<void (const juce::String& section, const juce::StringArray& ids)>;
        // Per section: a replacement tooltip and click action.
        using Overrides = std::map<juce::String, std::pair<juce::String, std::function<void()>>>;

        struct DiceButton
        {
            juce::String cellId;
            std::unique_ptr<IconButton> button;
        };

        SectionDice() = default;
        SectionDice (const SectionDice&) = delete;
        SectionDice& operator= (const SectionDice&) = delete;

        // Makes the buttons (children of the editor, not yet placed), replacing earlier ones.
        void attach (juce::Component& editor, const layout::Result& result, Predicate predicate,
                     Randomise randomise, Overrides overrides, const juce::String& tooltip);

        // The parameter ids of the controls tagged with a cell of the section, in the order
        // of a depth-first walk of the editor, each once; empty before attach.
        juce::StringArray collect (const juce::String& section, bool visibleOnly) const;

        // False for "output", "gain", "volume", "mix" and "master"; true for everything else.
        static bool defaultPredicate (const juce::String& parameterId);

        bool isAttached() const noexcept { return result != nullptr; }
        const std::vector<DiceButton>& getButtons() const noexcept { return buttons; }

        // Puts every button into its dice cell at the scale.
        void place (float scale) const;

    private:
        void clickSection (const juce::String& section) const;

        juce::Component* editor = nullptr;
        const layout::Result* result = nullptr;
        Predicate predicate;
        Randomise randomise;
        std::vector<DiceButton> buttons;
    };
}
