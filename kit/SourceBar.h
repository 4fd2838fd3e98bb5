#pragma once

#include "kit/layout/LayoutSpec.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <vector>

namespace tq
{
    /** The source strip at the top of an editor: one control per source item of the layout
        description, chosen by the item's kind, laid out left to right in a row 40 units high
        that scales with the bar's height. Items of width 0 or less share what the fixed ones
        leave. Clicks and choices are reported by item id; dropped files are reported with the
        id of the item under the drop point (empty on a gap, a margin or a spacer).
    */
    class SourceBar : public juce::Component,
                      public juce::FileDragAndDropTarget
    {
    public:
        explicit SourceBar (std::vector<layout::SourceItem> items);
        ~SourceBar() override;

        std::function<void (const juce::String& id)> onAction;                 // a text or icon button
        std::function<void (const juce::String& id, int index)> onChoice;      // a combo box or choice row
        std::function<bool (const juce::StringArray& files)> acceptFiles;      // whether a drag is welcome
        std::function<void (const juce::StringArray& files, const juce::String& id)> onFilesDropped;

        // The control of the first item with that id; null for a spacer or an unknown id.
        juce::Component* findControl (const juce::String& id) const;
        // Sets a button's text, a label's text or a combo box's shown text, without notification.
        void setItemText (const juce::String& id, const juce::String& text);

        const std::vector<layout::SourceItem>& getItems() const noexcept { return items; }
        bool isDragOver() const noexcept { return dragOver; }

        void paint (juce::Graphics&) override;
        void resized() override;

        bool isInterestedInFileDrag (const juce::StringArray& files) override;
        void fileDragEnter (const juce::StringArray& files, int x, int y) override;
        void fileDragExit (const juce::StringArray& files) override;
        void filesDropped (const juce::StringArray& files, int x, int y) override;

    private:
        std::unique_ptr<juce::Component> makeControl (const layout::SourceItem& item);

        std::vector<layout::SourceItem> items;
        std::vector<std::unique_ptr<juce::Component>> controls;   // null for a spacer
        bool dragOver = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceBar)
    };
}
