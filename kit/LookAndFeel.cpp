/*
 * Sets up the kit's look-and-feel. The constructor installs the body typeface as the default
 * sans-serif face, applies a V4 colour scheme, then overrides single colour ids from a table.
 * getTypefaceForFont sends fonts naming the default sans-serif face to the body typefaces by
 * style. The font getters for alert windows, popup menus and labels all come from bodyFont.
 * drawLabel gives slider value text a monospaced font and dark-band labels the ink colour;
 * createSliderTextBox restyles the base class's text box to match.
 */
#include "kit/LookAndFeel.h"

#include "kit/Colours.h"
#include "kit/Fonts.h"
#include "kit/PaintContext.h"

namespace tq
{
    LookAndFeel::LookAndFeel (juce::Colour accent)
        : accentColour (accent)
    {
        // When a styled face below turns out null, the base getTypefaceForFont is reached, and for
        // default sans-serif fonts it returns this default typeface.
        setDefaultSansSerifTypeface (bodyTypeface());

        // The scheme must come before the table below: setColourScheme resets every colour id from
        // the scheme, so setting it later would wipe out the per-id overrides.
        setColourScheme ({ juce::Colour (0xff0c0d10), juce::Colour (0xff17181c), juce::Colour (0xff24252b),
                           juce::Colour (0xff2e2f35), juce::Colour (0xffefe5d8), juce::Colour (0xffc9783f),
                           juce::Colour (0xffefe5d8), juce::Colour (0xff1d1e23), juce::Colour (0xffefe5d8) });

        // Each entry is a colour id with a raw ARGB value and replaces what the scheme set for
        // that id. Ids not listed keep the scheme's values.
        const std::pair<int, juce::uint32> ids[] {
            { juce::ResizableWindow::backgroundColourId, 0xff0c0d10 },
            { juce::DocumentWindow::textColourId, 0xffefe5d8 },
            { juce::Label::textColourId, 0xffd0bfa6 },
            { juce::Label::backgroundWhenEditingColourId, 0xff24252b },
            { juce::Label::textWhenEditingColourId, 0xffefe5d8 },
            { juce::Label::outlineWhenEditingColourId, 0xffc9783f },
            { juce::Slider::rotarySliderFillColourId, 0xffc9783f },
            { juce::Slider::rotarySliderOutlineColourId, 0xff2a2b31 },
            { juce::Slider::trackColourId, 0xffc9783f },
            { juce::Slider::backgroundColourId, 0xff0f1013 },
            { juce::Slider::thumbColourId, 0xff24252b },
            { juce::Slider::textBoxTextColourId, 0xffd0bfa6 },
            { juce::Slider::textBoxOutlineColourId, 0x00000000 },
            { juce::Slider::textBoxBackgroundColourId, 0x00000000 },
            { juce::Slider::textBoxHighlightColourId, 0x59c9783f },
            { juce::TextButton::buttonColourId, 0xff24252b },
            { juce::TextButton::buttonOnColourId, 0xffc9783f },
            { juce::TextButton::textColourOffId, 0xfff3e7d8 },
            { juce::TextButton::textColourOnId, 0xfff3e7d8 },
            { juce::ToggleButton::textColourId, 0xffd0bfa6 },
            { juce::ToggleButton::tickColourId, 0xffc9783f },
            { juce::ToggleButton::tickDisabledColourId, 0xff6d665e },
            { juce::ComboBox::backgroundColourId, 0x00000000 },
            { juce::ComboBox::outlineColourId, 0x00000000 },
            { juce::ComboBox::textColourId, 0xfff3e7d8 },
            { juce::ComboBox::arrowColourId, 0xffd0bfa6 },
            { juce::ComboBox::buttonColourId, 0xff24252b },
            { juce::PopupMenu::backgroundColourId, 0xff18191d },
            { juce::PopupMenu::textColourId, 0xfff3e7d8 },
            { juce::PopupMenu::headerTextColourId, 0xffa09689 },
            { juce::PopupMenu::highlightedBackgroundColourId, 0xffc9783f },
            { juce::PopupMenu::highlightedTextColourId, 0xfff3e7d8 },
            { juce::TextEditor::backgroundColourId, 0xff24252b },
            { juce::TextEditor::textColourId, 0xffefe5d8 },
            { juce::TextEditor::outlineColourId, 0xff2d2e33 },
            { juce::TextEditor::focusedOutlineColourId, 0xffc9783f },
            { juce::TextEditor::highlightColourId, 0x4cc9783f },
            { juce::CaretComponent::caretColourId, 0xffefe5d8 },
            { juce::AlertWindow::backgroundColourId, 0xff17181c },
            { juce::AlertWindow::textColourId, 0xffefe5d8 },
            { juce::AlertWindow::outlineColourId, 0xff2d2e33 },
            { juce::TooltipWindow::backgroundColourId, 0xff131418 },
            { juce::TooltipWindow::textColourId, 0xfff3e7d8 },
            { juce::TooltipWindow::outlineColourId, 0xff0b0c0f },
            { juce::ScrollBar::thumbColourId, 0x996a5d50 },
            { juce::ListBox::backgroundColourId, 0xff17181c },
            { juce::ListBox::outlineColourId, 0x00000000 },
            { juce::TabbedButtonBar::tabTextColourId, 0xffa09689 },
            { juce::TabbedButtonBar::frontTextColourId, 0xffefe5d8 },
            { juce::TabbedComponent::outlineColourId, 0xff2d2e33 },
            { juce::GroupComponent::outlineColourId, 0xff2d2e33 },
            { juce::GroupComponent::textColourId, 0xffa09689 },
        };
        for (auto [id, argb] : ids)
            setColour (id, juce::Colour (argb));
    }

    // Only fonts that name the default sans-serif face are remapped. Italic is checked before
    // bold, so a bold italic font gets the italic face. A null face falls through to the base
    // lookup.
    juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font& font)
    {
        if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        {
            const auto& face = font.isItalic() ? bodyItalicTypeface()
                             : font.isBold()   ? bodyMediumTypeface()
                                               : bodyTypeface();
            if (face != nullptr)
                return face;
        }
        return juce::LookAndFeel_V4::getTypefaceForFont (font);
    }

    // Alert window titles use bold body text at 15 px; the other alert text below uses 12.5 px.
    juce::Font LookAndFeel::getAlertWindowTitleFont()   { return bodyFont (15.0f, true); }
    juce::Font LookAndFeel::getAlertWindowMessageFont() { return bodyFont (12.5f); }
    juce::Font LookAndFeel::getAlertWindowFont()        { return bodyFont (12.5f); }
    // Popup menu items are drawn in the body font at 13.5 px, whatever size the menu asks for.
    juce::Font LookAndFeel::getPopupMenuFont()          { return bodyFont (13.5f); }
    // Keeps the label's own font height but takes the typeface from bodyFont, so a typeface set on
    // the label is not used here.
    juce::Font LookAndFeel::getLabelFont (juce::Label& label) { return bodyFont (label.getFont().getHeight()); }

    void LookAndFeel::drawCornerResizer (juce::Graphics&, int, int, bool, bool) {}

    // The fill and the 1 px outline cover the whole menu area, so the border sits on the outermost
    // pixels.
    void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
    {
        g.fillAll (findColour (juce::PopupMenu::backgroundColourId));
        g.setColour (colours::outline);
        g.drawRect (0, 0, width, height, 1);
    }

    void LookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
    {
        // Disabled labels are drawn at half opacity in both custom branches below.
        const float ef = label.isEnabled() ? 1.0f : 0.5f;
        // Text is fitted inside the label's border, not its full bounds.
        const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        const bool editing = label.isBeingEdited();

        // A slider's value text: monospaced, so that changing digits do not shift.
        if (! editing && dynamic_cast<juce::Slider*> (label.getParentComponent()) != nullptr)
        {
            // Takes its height from getLabelFont, which keeps the label's font height. For a text
            // box made by createSliderTextBox that height is 12.5.
            const auto font = monoFont (getLabelFont (label).getHeight());
            g.setColour (alphaTimes (label.findColour (juce::Label::textColourId), ef));
            g.setFont (font);
            // The line count is how many font heights fit the area, at least one. For example, a
            // 30 px area with a 12.5 px font allows (int) 2.4 = 2 lines.
            g.drawFittedText (label.getText(), area, label.getJustificationType(),
                              juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                              label.getMinimumHorizontalScale());
            return;
        }

        // Only applies when no text colour was set on the label itself. A label with its own
        // colour, or one being edited, takes the base path.
        if (! editing && isOnDark (&label) && ! label.isColourSpecified (juce::Label::textColourId))
        {
            g.setColour (alphaTimes (colours::ink, ef));
            g.setFont (getLabelFont (label));
            g.drawFittedText (label.getText(), area, label.getJustificationType(), 1, label.getMinimumHorizontalScale());
            return;
        }

        // Labels being edited and all other labels use the base drawing with their own colours.
        juce::LookAndFeel_V2::drawLabel (g, label);
    }

    juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
    {
        // The base class creates the label; its font and colours are then replaced. The font's
        // typeface is swapped again at paint time by the monospaced branch of drawLabel.
        auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
        label->setFont (makeFont (monoTypeface(), 12.5f));
        label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
        label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        // Only the outline shown while editing gets a colour; the resting outline and background
        // stay transparent.
        label->setColour (juce::Label::outlineWhenEditingColourId, colours::accent);
        return label;
    }
}
