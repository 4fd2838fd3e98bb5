/*
 * Builds a row of controls from a list of source items and lays them out in 40-unit design
 * coordinates scaled by the bar's height. controls is kept index-for-index with items, with a null
 * entry where an item has no control, so lookups, layout and drop targets can share one index.
 * User actions go out by item id through onAction and onChoice; the bar is also a file drop target
 * and outlines itself while a drag hovers.
 */
#include "kit/SourceBar.h"

#include "kit/ChoiceButtons.h"
#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "kit/HelpBar.h"
#include "kit/IconButton.h"
#include "kit/Panels.h"

namespace tq
{
    namespace
    {
        namespace Kind = layout::ControlKind;

        // Design units, all multiplied by height / 40 in resized and paint.
        constexpr float rowHeight = 40.0f;
        constexpr float margin = 8.0f;
        constexpr float gap = 4.0f;
        constexpr float tagHeight = 16.0f;
        constexpr float controlHeight = 24.0f;
        const juce::Colour dropOutline { 0xffa596d6 };

        IconButton::Glyph glyphFor (const juce::String& text)
        {
            if (text == "dice")
                return IconButton::dice;
            if (text == "close")
                return IconButton::close;
            if (text == "folder")
                return IconButton::folder;
            // Any other text gets the plus glyph.
            return IconButton::plus;
        }

        void setItemHelp (juce::Component& control, const layout::SourceItem& item)
        {
            if (item.kind == Kind::iconButton && item.text == "dice")
                setHelp (control, "Random source", "A random sample for this slot; the parameters stay");
            else if (item.kind == Kind::iconButton && item.text == "close")
                setHelp (control, "Empty", "Empty this slot: no sample, silence");
            else
                setHelp (control, item.text, {});
        }
    }

    SourceBar::SourceBar (std::vector<layout::SourceItem> sourceItems)
        : items (std::move (sourceItems))
    {
        for (const auto& item : items)
        {
            auto control = makeControl (item);
            if (control != nullptr)
            {
                control->setName (item.id);
                setItemHelp (*control, item);
                addAndMakeVisible (*control);
            }
            // Pushed even when null, so controls[i] always belongs to items[i].
            controls.push_back (std::move (control));
        }
    }

    SourceBar::~SourceBar() = default;

    std::unique_ptr<juce::Component> SourceBar::makeControl (const layout::SourceItem& item)
    {
        const auto id = item.id;

        switch (item.kind)
        {
            case Kind::spacer:
                return nullptr;

            case Kind::valueArea:
            case Kind::tagLabel:
            {
                auto label = std::make_unique<juce::Label>();
                label->setText (item.text, juce::dontSendNotification);
                // Labels let clicks through to the bar beneath.
                label->setInterceptsMouseClicks (false, false);
                if (item.kind == Kind::tagLabel)
                {
                    // Negative colour indices are treated as 0; the text colour is picked to read
                    // on the face.
                    const auto face = paletteColour (juce::jmax (item.colourIndex, 0));
                    label->setJustificationType (juce::Justification::centred);
                    label->setColour (juce::Label::backgroundColourId, face);
                    label->setColour (juce::Label::textColourId, readableTextOn (face));
                }
                else
                {
                    label->setJustificationType (juce::Justification::centredLeft);
                }
                return label;
            }

            case Kind::choiceButtons:
            case Kind::toggleChoiceButtons:
            {
                auto row = std::make_unique<ChoiceButtons> (item.choices, item.kind == Kind::toggleChoiceButtons);
                // The second argument of onChange is ignored; only the id and index are reported.
                row->onChange = [this, id] (int index, bool) { if (onChoice) onChoice (id, index); };
                return row;
            }

            case Kind::iconButton:
            {
                auto button = std::make_unique<IconButton> (id, glyphFor (item.text));
                button->onClick = [this, id] { if (onAction) onAction (id); };
                return button;
            }

            case Kind::comboBox:
                if (! item.choices.isEmpty())
                {
                    auto box = std::make_unique<juce::ComboBox>();
                    for (int i = 0; i < item.choices.size(); ++i)
                        box->addItem (item.choices[i], i + 1);
                    box->setTextWhenNothingSelected (item.text);
                    auto* raw = box.get();
                    box->onChange = [this, id, raw] { if (onChoice) onChoice (id, raw->getSelectedId() - 1); };
                    return box;
                }
                // An empty choice list falls through to the text button below.
                break;

            default:
                break;
        }

        // Knobs, toggles, text buttons, chips, full-cell views and empty combo boxes.
        auto button = std::make_unique<juce::TextButton>();
        button->setButtonText (item.text);
        button->onClick = [this, id] { if (onAction) onAction (id); };
        return button;
    }

    juce::Component* SourceBar::findControl (const juce::String& id) const
    {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].id == id)
                return controls[i].get();
        return nullptr;
    }

    void SourceBar::setItemText (const juce::String& id, const juce::String& text)
    {
        auto* control = findControl (id);
        // Controls of any other type are left unchanged, as is an unknown id.
        if (auto* button = dynamic_cast<juce::Button*> (control))
            button->setButtonText (text);
        else if (auto* label = dynamic_cast<juce::Label*> (control))
            label->setText (text, juce::dontSendNotification);
        else if (auto* box = dynamic_cast<juce::ComboBox*> (control))
            box->setText (text, juce::dontSendNotification);
    }

    void SourceBar::resized()
    {
        if (getHeight() < 1 || items.empty())
            return;

        const float s = (float) getHeight() / rowHeight;
        const int n = (int) items.size();

        float fixedWidth = gap * (float) juce::jmax (n - 1, 0);
        int flexibleCount = 0;
        for (const auto& item : items)
        {
            if (item.width > 0.0f)
                fixedWidth += item.width;
            else
                ++flexibleCount;
        }
        // Fixed widths and gaps are taken out first; e.g. at 800 by 40 with three items, one of
        // them 100 wide, the other two get (800 - 16 - 108) / 2 = 338 each. The max avoids
        // dividing by zero when no item is flexible.
        const float flexibleWidth = ((float) getWidth() / s - 2.0f * margin - fixedWidth) / (float) juce::jmax (flexibleCount, 1);

        float x = margin;
        for (size_t i = 0; i < items.size(); ++i)
        {
            const auto& item = items[i];
            // Spacers still take their width and a gap; they just place nothing.
            const float w = item.width > 0.0f ? item.width : flexibleWidth;

            if (auto* control = controls[i].get())
            {
                const bool tag = item.kind == Kind::tagLabel;
                const float h = tag ? tagHeight : controlHeight;
                // Both edges are rounded from the unrounded position, so rounding errors do not
                // add up along the row.
                const int x0 = juce::roundToInt (x * s);
                const int x1 = juce::roundToInt ((x + w) * s);
                // Vertically centred in the 40-unit row: a control 24 high starts at 8, a tag 16
                // high at 12.
                control->setBounds (x0, juce::roundToInt ((rowHeight - h) / 2.0f * s), x1 - x0, juce::roundToInt (h * s));

                if (auto* label = dynamic_cast<juce::Label*> (control))
                    label->setFont (makeFont (bodyTypeface(), (tag ? 10.5f : 12.0f) * s));
            }
            x += w + gap;
        }
    }

    void SourceBar::paint (juce::Graphics& g)
    {
        const float s = (float) getHeight() / rowHeight;
        drawWell (g, getLocalBounds().toFloat(), {}, s);

        // While a drag hovers, an outline inset by one scaled pixel marks the drop zone.
        if (dragOver)
        {
            const auto b = getLocalBounds().toFloat();
            const juce::Rectangle<float> r (b.getX() + s, b.getY() + s,
                                            juce::jmax (b.getWidth() - 2.0f * s, 0.0f), juce::jmax (b.getHeight() - 2.0f * s, 0.0f));
            g.setColour (dropOutline);
            g.drawRoundedRectangle (r, 4.0f * s, 1.5f * s);
        }
    }

    bool SourceBar::isInterestedInFileDrag (const juce::StringArray& files)
    {
        // acceptFiles decides when it is set; otherwise any drag is welcome once a drop handler
        // exists.
        if (acceptFiles)
            return acceptFiles (files);
        return onFilesDropped != nullptr;
    }

    void SourceBar::fileDragEnter (const juce::StringArray&, int, int)
    {
        dragOver = true;
        repaint();
    }

    void SourceBar::fileDragExit (const juce::StringArray&)
    {
        dragOver = false;
        repaint();
    }

    void SourceBar::filesDropped (const juce::StringArray& files, int x, int y)
    {
        dragOver = false;

        juce::String target;
        // x and y are in the bar's own coordinates, as are its children's bounds; the first
        // control containing the point wins, and spacers never can.
        for (size_t i = 0; i < items.size(); ++i)
            if (controls[i] != nullptr && controls[i]->getBounds().contains (x, y))
            {
                target = items[i].id;
                break;
            }

        if (onFilesDropped)
            onFilesDropped (files, target);
        // Repaints to clear the drop outline.
        repaint();
    }
}
