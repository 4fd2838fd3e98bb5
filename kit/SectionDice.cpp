/*
 * Builds one dice button per layout section and, on click, gathers the parameter ids of that
 * section's controls and passes them to a callback. attach stores the editor, the layout result
 * and the callbacks before making buttons, because collect reads them to decide which sections get
 * one. Controls are found by a depth-first walk of the editor's children and matched to a section
 * through their cell tag.
 */
#include "kit/SectionDice.h"

#include "kit/HelpBar.h"

namespace tq
{
    namespace
    {
        const juce::Identifier parameterIdKey ("tqParameterID");
        const juce::Identifier layoutCellKey ("tqLayoutCell");

        template <typename Visit>
        void walkDescendants (juce::Component& c, bool visibleOnly, Visit&& visit)
        {
            for (auto* child : c.getChildren())
            {
                // A hidden child's whole subtree is skipped, not just the child.
                if (visibleOnly && ! child->isVisible())
                    continue;
                visit (*child);
                walkDescendants (*child, visibleOnly, visit);
            }
        }
    }

    bool SectionDice::defaultPredicate (const juce::String& parameterId)
    {
        for (auto* excluded : { "output", "gain", "volume", "mix", "master" })
            if (parameterId == excluded)
                return false;
        return true;
    }

    void SectionDice::attach (juce::Component& e, const layout::Result& r, Predicate p,
                              Randomise rand, Overrides overrides, const juce::String& tooltip)
    {
        editor = &e;
        result = &r;
        predicate = std::move (p);
        randomise = std::move (rand);
        // The old buttons are destroyed here, so attach can be called again with a new layout.
        buttons.clear();

        for (auto& section : r.sections)
        {
            if (section.diceCell.isEmpty())
                continue;

            const auto over = overrides.find (section.name);
            const bool overridden = over != overrides.end();
            // A section gets a button only if some control, hidden or not, passes the predicate,
            // or if it has an override.
            if (! overridden && collect (section.name, false).isEmpty())
                continue;

            auto button = std::make_unique<IconButton> (section.diceCell, IconButton::dice);
            setHelp (*button, "Random " + section.title, overridden ? over->second.first : tooltip);
            if (overridden)
                button->onClick = over->second.second;
            else
                button->onClick = [this, name = section.name] { clickSection (name); };

            e.addAndMakeVisible (*button);
            buttons.push_back ({ section.diceCell, std::move (button) });
        }
    }

    juce::StringArray SectionDice::collect (const juce::String& section, bool visibleOnly) const
    {
        juce::StringArray ids;
        if (editor == nullptr || result == nullptr)
            return ids;

        const layout::Section* found = nullptr;
        for (auto& s : result->sections)
            if (s.name == section)
                found = &s;     // the last one of the name
        if (found == nullptr)
            return ids;

        walkDescendants (*editor, visibleOnly, [&] (juce::Component& c)
        {
            const auto& props = c.getProperties();
            if (! props.contains (parameterIdKey))
                return;
            const auto id = props[parameterIdKey].toString();
            // Without a cell tag, the parameter id itself is looked up as the cell.
            const auto cell = props.contains (layoutCellKey) ? props[layoutCellKey].toString() : id;
            if (found->cellIds.contains (cell) && (! predicate || predicate (id)))
                ids.addIfNotAlreadyThere (id);
        });
        return ids;
    }

    void SectionDice::clickSection (const juce::String& section) const
    {
        // Only visible controls count at click time, so a section whose matching controls are all
        // hidden does nothing.
        if (! randomise)
            return;
        const auto ids = collect (section, true);
        if (! ids.isEmpty())
            randomise (section, ids);
    }

    void SectionDice::place (float scale) const
    {
        if (result == nullptr)
            return;
        for (auto& b : buttons)
            result->place (*b.button, b.cellId, scale);
    }
}
