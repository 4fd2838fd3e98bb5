/*
 * Tests of the source bar, a strip built from a list of source items: each item kind becomes a
 * text or icon button, a label, a combo box, a choice-button group or an empty spacer. Items are
 * laid out in one row at a scale of height / 40, with 8 px margins and 4 px gaps at scale 1;
 * positive widths stay fixed and items with width 0 or less share the rest. Controls are looked up
 * by item id, and clicks, choices and file drops come back through the bar's callbacks keyed by
 * that id. The drag-over outline is checked by painting the bar and counting outline-coloured
 * pixels at its edges.
 */
#include "editor/EditorLayout.h"

#include "kit/ChoiceButtons.h"
#include "kit/Colours.h"
#include "kit/IconButton.h"
#include "kit/LookAndFeel.h"
#include "kit/SourceBar.h"
#include "support/TestImages.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

using namespace testsupport;
namespace Kind = tq::layout::ControlKind;

namespace
{
    // Builds a layout item with the fifth field left at 0 and, by default, no choices and a colour
    // index of -1.
    tq::layout::SourceItem item (const char* id, const char* text, int kind, float width,
                                 juce::StringArray choices = {}, int colourIndex = -1)
    {
        return { id, text, kind, width, 0, choices, colourIndex };
    }

    // A rectangle of -1s for an id with no control, so a missing control fails the equality check
    // with readable output instead of a null dereference.
    juce::Rectangle<int> boundsOf (const tq::SourceBar& bar, const char* id)
    {
        auto* c = bar.findControl (id);
        return c != nullptr ? c->getBounds() : juce::Rectangle<int> { -1, -1, -1, -1 };
    }

    // Read the help properties the bar sets on each control; an unset property reads as an empty
    // string.
    juce::String helpName (juce::Component* c) { return c->getProperties()["tqHelpName"].toString(); }
    juce::String helpText (juce::Component* c) { return c->getProperties()["tqHelpText"].toString(); }

    // An ASSERT in this void helper only leaves the helper; the calling test goes on.
    void click (juce::Component* c)
    {
        auto* b = dynamic_cast<juce::Button*> (c);
        ASSERT_NE (b, nullptr);
        b->triggerClick();
        // triggerClick delivers the click through the message queue, so pumping runs it before the
        // caller checks its callbacks.
        pumpMessages();
    }
}

TEST (SourceBar, TheInstrumentStripPlacesItsFourItemsAndScalesWithItsHeight)
{
    tq::SourceBar bar (lorvex::instrumentSourceItems());

    struct Case { int width, height; juce::Rectangle<int> load, file, clear, trim; };
    // At height 40 the scale is 1: 8 px margins, 4 px gaps and a 24 px row; load, clear and trim
    // keep 64, 24 and 56, so file takes 872 - 16 - 144 - 12 = 700. Height 80 doubles every figure
    // and height 60 multiplies by 1.5: 1308 - 24 - 216 - 18 = 1050.
    const Case cases[] {
        { 872, 40, { 8, 8, 64, 24 }, { 76, 8, 700, 24 }, { 780, 8, 24, 24 }, { 808, 8, 56, 24 } },
        { 1744, 80, { 16, 16, 128, 48 }, { 152, 16, 1400, 48 }, { 1560, 16, 48, 48 }, { 1616, 16, 112, 48 } },
        { 1308, 60, { 12, 12, 96, 36 }, { 114, 12, 1050, 36 }, { 1170, 12, 36, 36 }, { 1212, 12, 84, 36 } },
        // A wider bar at the same height gives the width to the file item alone.
        { 1000, 40, { 8, 8, 64, 24 }, { 76, 8, 828, 24 }, { 908, 8, 24, 24 }, { 936, 8, 56, 24 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        // One bar is reused, so each case also shows that a new size lays everything out again.
        bar.setSize (c.width, c.height);
        EXPECT_EQ (boundsOf (bar, "load"), c.load);
        EXPECT_EQ (boundsOf (bar, "file"), c.file);
        EXPECT_EQ (boundsOf (bar, "clear"), c.clear);
        EXPECT_EQ (boundsOf (bar, "trim"), c.trim);
    }

    // The file line's font follows the scale; a height below 1 leaves everything in place.
    bar.setSize (1308, 60);
    auto* file = dynamic_cast<juce::Label*> (bar.findControl ("file"));
    ASSERT_NE (file, nullptr);
    // 18 px at scale 1.5, which is 12 px per unit of scale.
    EXPECT_FLOAT_EQ (file->getFont().getHeight(), 18.0f);
    bar.setSize (500, 0);
    // The file keeps the bounds of the 1308 x 60 layout, though the width changed as well.
    EXPECT_EQ (boundsOf (bar, "file"), juce::Rectangle<int> (114, 12, 1050, 36));
}

TEST (SourceBar, EachKindGetsItsControl)
{
    tq::SourceBar bar (lorvex::instrumentSourceItems());

    // A text button shows the item text, takes the id as its component name and the text as its
    // help name, with empty help text.
    auto* load = dynamic_cast<juce::TextButton*> (bar.findControl ("load"));
    ASSERT_NE (load, nullptr);
    EXPECT_EQ (load->getButtonText(), "Load");
    EXPECT_EQ (load->getName(), "load");
    EXPECT_EQ (helpName (load), "Load");
    EXPECT_EQ (helpText (load), "");

    auto* file = dynamic_cast<juce::Label*> (bar.findControl ("file"));
    ASSERT_NE (file, nullptr);
    EXPECT_EQ (file->getText(), "Drop an audio file");
    EXPECT_EQ (file->getJustificationType(), juce::Justification::centredLeft);
    bool clicks = true, childClicks = true;
    // The file label lets mouse clicks through to the bar beneath it.
    file->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);

    // The item text "close" picks the close glyph and sets a help name and text of its own in
    // place of the item text.
    auto* clear = dynamic_cast<tq::IconButton*> (bar.findControl ("clear"));
    ASSERT_NE (clear, nullptr);
    EXPECT_EQ (clear->glyph, tq::IconButton::close);
    EXPECT_EQ (clear->getName(), "clear");
    EXPECT_EQ (helpName (clear), "Empty");
    EXPECT_EQ (helpText (clear), "Empty this slot: no sample, silence");

    // A toggle item is a text button in the strip.
    auto* trim = dynamic_cast<juce::TextButton*> (bar.findControl ("trim"));
    ASSERT_NE (trim, nullptr);
    EXPECT_EQ (trim->getButtonText(), "Trim");

    // Every control is a visible child of the bar itself.
    for (auto* c : { (juce::Component*) load, (juce::Component*) file, (juce::Component*) clear, (juce::Component*) trim })
    {
        EXPECT_TRUE (c->isVisible());
        EXPECT_EQ (c->getParentComponent(), &bar);
    }
}

TEST (SourceBar, IconGlyphsAndHelpFollowTheItemText)
{
    tq::SourceBar bar ({ item ("rnd", "dice", Kind::iconButton, 24), item ("open", "folder", Kind::iconButton, 24),
                         item ("add", "more", Kind::iconButton, 24), item ("x", "close", Kind::iconButton, 24) });
    struct Case { const char* id; tq::IconButton::Glyph glyph; const char* name; const char* help; };
    // "more" draws the plus glyph. Only "dice" and "close" bring their own help name and text;
    // "folder" and "more" take the item text as help name and leave the help text empty.
    const Case cases[] {
        { "rnd", tq::IconButton::dice, "Random source", "A random sample for this slot; the parameters stay" },
        { "open", tq::IconButton::folder, "folder", "" },
        { "add", tq::IconButton::plus, "more", "" },
        { "x", tq::IconButton::close, "Empty", "Empty this slot: no sample, silence" },
    };
    for (const auto& c : cases)
    {
        auto* b = dynamic_cast<tq::IconButton*> (bar.findControl (c.id));
        ASSERT_NE (b, nullptr) << c.id;
        EXPECT_EQ (b->glyph, c.glyph) << c.id;
        EXPECT_EQ (helpName (b), c.name);
        EXPECT_EQ (helpText (b), c.help);
    }
}

TEST (SourceBar, FixedStripsSpreadNothingAndFlexibleItemsShare)
{
    struct Case { const char* name; std::vector<tq::layout::SourceItem> items; int width;
                  std::vector<std::pair<const char*, juce::Rectangle<int>>> expected; };
    // With all items fixed, spare width stays unused at the right: a at 8, b at 8 + 50 + 4 = 62.
    // Widths 0 and -5 both count as flexible. The spacer shares too: its 96 push b to 8 + 96 + 4 +
    // 96 + 4 = 208. A tag label is 16 px high, centred in the 24 px row at y 12, and f takes 200 -
    // 16 - 40 - 4 = 140.
    const Case cases[] {
        { "all fixed", { item ("a", "A", Kind::textButton, 50), item ("b", "B", Kind::textButton, 30) }, 400,
          { { "a", { 8, 8, 50, 24 } }, { "b", { 62, 8, 30, 24 } } } },
        { "two flexible", { item ("a", "A", Kind::valueArea, 0), item ("b", "B", Kind::textButton, 40), item ("c", "C", Kind::valueArea, -5) }, 256,
          // (256 - 16 - 8 - 40) / 2 = 96 each
          { { "a", { 8, 8, 96, 24 } }, { "b", { 108, 8, 40, 24 } }, { "c", { 152, 8, 96, 24 } } } },
        { "spacer shares", { item ("a", "A", Kind::valueArea, 0), item ("gap", "", Kind::spacer, 0), item ("b", "B", Kind::textButton, 40) }, 256,
          { { "a", { 8, 8, 96, 24 } }, { "b", { 208, 8, 40, 24 } } } },
        { "tag label", { item ("t", "Kick", Kind::tagLabel, 40), item ("f", "File", Kind::valueArea, 0) }, 200,
          { { "t", { 8, 12, 40, 16 } }, { "f", { 52, 8, 140, 24 } } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        tq::SourceBar bar (c.items);
        // Height 40 keeps every case at scale 1.
        bar.setSize (c.width, 40);
        for (const auto& [id, bounds] : c.expected)
            EXPECT_EQ (boundsOf (bar, id), bounds) << id;
    }
}

TEST (SourceBar, TagLabelsAndComboBoxes)
{
    // A colour index of -3 falls back to palette entry 0; 2 is taken as given.
    tq::SourceBar bar ({ item ("tag", "Kick", Kind::tagLabel, 40, {}, -3), item ("tag2", "Snare", Kind::tagLabel, 40, {}, 2),
                         item ("bars", "Bars", Kind::comboBox, 60, { "1", "2", "4" }), item ("empty", "Pick", Kind::comboBox, 60) });
    // Height 80 puts the bar at scale 2, which gives the tag font 21 px, 10.5 per unit of scale.
    bar.setSize (400, 80);

    auto* tag = dynamic_cast<juce::Label*> (bar.findControl ("tag"));
    ASSERT_NE (tag, nullptr);
    EXPECT_EQ (tag->findColour (juce::Label::backgroundColourId), tq::paletteColour (0)) << "negative colour indices are 0";
    EXPECT_EQ (tag->findColour (juce::Label::textColourId), juce::Colour (0xff111215)) << "0xffa596d6 is bright";
    EXPECT_EQ (tag->getJustificationType(), juce::Justification::centred);
    EXPECT_FLOAT_EQ (tag->getFont().getHeight(), 21.0f);
    auto* tag2 = dynamic_cast<juce::Label*> (bar.findControl ("tag2"));
    EXPECT_EQ (tag2->findColour (juce::Label::backgroundColourId), tq::paletteColour (2));

    // readableTextOn picks a dark text colour on a bright fill and the ink colour on a dark one.
    EXPECT_EQ (tq::readableTextOn (juce::Colour (0xffa596d6)), juce::Colour (0xff111215));
    EXPECT_EQ (tq::readableTextOn (juce::Colour (0xff24252b)), tq::colours::ink);

    auto* box = dynamic_cast<juce::ComboBox*> (bar.findControl ("bars"));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getNumItems(), 3);
    // Combo item ids are the choice index plus 1, since JUCE keeps id 0 for no selection.
    EXPECT_EQ (box->getItemId (2), 3);
    EXPECT_EQ (box->getItemText (2), "4");
    // The item text is shown while nothing is selected.
    EXPECT_EQ (box->getTextWhenNothingSelected(), "Bars");
    EXPECT_TRUE (dynamic_cast<juce::TextButton*> (bar.findControl ("empty")) != nullptr) << "a combo box without choices is a button";

    std::vector<std::pair<juce::String, int>> choices;
    bar.onChoice = [&] (const juce::String& id, int index) { choices.push_back ({ id, index }); };
    // sendNotificationSync fires onChoice before the next line; the reported index is the id minus
    // 1, so id 3 gives 2 and id 0 gives -1.
    box->setSelectedId (3, juce::sendNotificationSync);
    box->setSelectedId (0, juce::sendNotificationSync);
    ASSERT_EQ (choices.size(), 2u);
    EXPECT_EQ (choices[0], (std::pair<juce::String, int> { "bars", 2 }));
    EXPECT_EQ (choices[1], (std::pair<juce::String, int> { "bars", -1 })) << "nothing selected reports -1";
}

TEST (SourceBar, ClicksAndChoicesAreReportedByItemId)
{
    tq::SourceBar bar ({ item ("load", "Load", Kind::textButton, 64), item ("clear", "close", Kind::iconButton, 24),
                         item ("grid", "", Kind::choiceButtons, 90, { "8", "16", "32" }),
                         item ("bands", "", Kind::toggleChoiceButtons, 90, { "Lo", "Hi" }) });
    std::vector<juce::String> actions;
    std::vector<std::pair<juce::String, int>> choices;

    // Without callbacks a click does nothing.
    click (bar.findControl ("load"));

    bar.onAction = [&] (const juce::String& id) { actions.push_back (id); };
    bar.onChoice = [&] (const juce::String& id, int index) { choices.push_back ({ id, index }); };
    // Text and icon buttons report through onAction with their item id.
    click (bar.findControl ("load"));
    click (bar.findControl ("clear"));
    EXPECT_EQ (actions, (std::vector<juce::String> { "load", "clear" }));

    auto* grid = dynamic_cast<tq::ChoiceButtons*> (bar.findControl ("grid"));
    auto* bands = dynamic_cast<tq::ChoiceButtons*> (bar.findControl ("bands"));
    ASSERT_NE (grid, nullptr);
    ASSERT_NE (bands, nullptr);
    EXPECT_FALSE (grid->isToggleMode());
    EXPECT_TRUE (bands->isToggleMode());
    // A choice button reports its index through onChoice.
    click (&grid->getButton (2));
    click (&bands->getButton (1));
    // Clicking the same toggle button again reports the same index, whichever state it toggled to.
    click (&bands->getButton (1));
    ASSERT_EQ (choices.size(), 3u);
    EXPECT_EQ (choices[0], (std::pair<juce::String, int> { "grid", 2 }));
    EXPECT_EQ (choices[1], (std::pair<juce::String, int> { "bands", 1 }));
    EXPECT_EQ (choices[2], (std::pair<juce::String, int> { "bands", 1 })) << "the toggle state is not passed on";
    // Choice-button clicks never reach onAction.
    EXPECT_TRUE (actions.size() == 2u);
}

TEST (SourceBar, FindControlAndSetItemText)
{
    // Two items share the id "load", and the spacer has no control.
    tq::SourceBar bar ({ item ("load", "Load", Kind::textButton, 64), item ("gap", "", Kind::spacer, 10),
                         item ("file", "Drop", Kind::valueArea, 0), item ("bars", "Bars", Kind::comboBox, 60, { "1", "2", "4" }),
                         item ("load", "Second", Kind::textButton, 64) });

    EXPECT_EQ (bar.findControl ("gap"), nullptr);
    EXPECT_EQ (bar.findControl ("nothing"), nullptr);
    EXPECT_EQ (dynamic_cast<juce::TextButton*> (bar.findControl ("load"))->getButtonText(), "Load") << "the first item of an id";
    // A bar with no items finds nothing and lays out a size without error.
    tq::SourceBar empty ({});
    EXPECT_EQ (empty.findControl ("load"), nullptr);
    empty.setSize (100, 40);

    int choices = 0;
    bar.onChoice = [&] (const juce::String&, int) { ++choices; };
    // setItemText relabels a button, rewrites a label and selects the combo entry whose text
    // matches, here id 3 for "4"; the spacer and an unknown id are ignored.
    bar.setItemText ("load", "Reload");
    bar.setItemText ("file", "loop.wav   120 BPM");
    bar.setItemText ("bars", "4");
    bar.setItemText ("gap", "ignored");
    bar.setItemText ("nothing", "ignored");

    EXPECT_EQ (dynamic_cast<juce::TextButton*> (bar.findControl ("load"))->getButtonText(), "Reload");
    EXPECT_EQ (dynamic_cast<juce::Label*> (bar.findControl ("file"))->getText(), "loop.wav   120 BPM");
    auto* box = dynamic_cast<juce::ComboBox*> (bar.findControl ("bars"));
    EXPECT_EQ (box->getSelectedId(), 3);
    EXPECT_EQ (box->getText(), "4");
    // Pumping runs any queued change message, so an asynchronous notification would also raise the
    // count.
    pumpMessages();
    EXPECT_EQ (choices, 0) << "set without notification";
}

TEST (SourceBar, FileDropsReportTheItemUnderThePoint)
{
    tq::SourceBar bar ({ item ("load", "Load", Kind::textButton, 64), item ("gap", "", Kind::spacer, 20),
                         item ("file", "Drop", Kind::valueArea, 0), item ("clear", "close", Kind::iconButton, 24) });
    bar.setSize (400, 40);   // load 8..72, spacer 76..96, file 100..364, clear 368..392; rows 8..32
    const juce::StringArray files { "/tmp/a.wav" };

    // Without onFilesDropped the bar takes no interest in any drag.
    EXPECT_FALSE (bar.isInterestedInFileDrag (files)) << "no drop callback: not interested";

    std::vector<juce::String> targets;
    // The callback gets the dropped list unchanged and the id of the item under the drop point.
    bar.onFilesDropped = [&] (const juce::StringArray& dropped, const juce::String& id)
    {
        EXPECT_EQ (dropped, files);
        targets.push_back (id);
    };
    EXPECT_TRUE (bar.isInterestedInFileDrag (files));
    // Without acceptFiles any list is of interest once the drop callback is set; with it the
    // filter decides.
    bar.acceptFiles = [] (const juce::StringArray& f) { return f[0].endsWith (".wav"); };
    EXPECT_TRUE (bar.isInterestedInFileDrag (files));
    EXPECT_FALSE (bar.isInterestedInFileDrag ({ "/tmp/notes.txt" }));

    struct Case { int x, y; const char* target; };
    // Hit testing is half-open: each control owns its left and top edges but not its right and
    // bottom ones, and a point in a gap, a margin or the spacer reports an empty id.
    const Case cases[] {
        { 8, 8, "load" },      // left and top edges belong to the control
        { 71, 31, "load" },
        { 72, 20, "" },        // right edge: the gap
        { 74, 20, "" },
        { 80, 20, "" },        // the spacer has no control
        { 100, 20, "file" },
        { 200, 7, "" },        // above the controls
        { 200, 32, "" },       // bottom edge
        { 380, 20, "clear" },
        { 396, 20, "" },       // right margin
    };
    for (const auto& c : cases)
    {
        // Each case enters and then drops, so the drag-over state must rise and fall for every
        // drop.
        bar.fileDragEnter (files, c.x, c.y);
        EXPECT_TRUE (bar.isDragOver());
        bar.filesDropped (files, c.x, c.y);
        EXPECT_FALSE (bar.isDragOver());
        ASSERT_FALSE (targets.empty());
        EXPECT_EQ (targets.back(), c.target) << c.x << ", " << c.y;
    }
    // Every drop reaches the callback, those with an empty id included.
    EXPECT_EQ (targets.size(), std::size (cases));
}

TEST (SourceBar, ADraggedOverStripShowsItsOutline)
{
    tq::LookAndFeel lookAndFeel (tq::colours::amber);
    tq::SourceBar bar (lorvex::instrumentSourceItems());
    bar.setLookAndFeel (&lookAndFeel);
    bar.setSize (872, 40);

    const auto outlinePixels = [] (const juce::Image& image)
    {
        // The left and bottom edges of the strip (physical pixels at scale 2), clear of every control.
        const auto lilac = [] (juce::Colour c) { return channelDistance (c, juce::Colour (0xffa596d6)) < 40; };
        // At scale 2 the first region is the 4 px left margin from logical y 10 to 30, the second
        // the bottom 4 px of the strip between logical x 100 and 700.
        return countPixels (image, { 0, 20, 8, 40 }, lilac) + countPixels (image, { 200, 72, 1200, 8 }, lilac);
    };

    const auto idle = paintComponent (bar, 2.0f, tq::colours::background);
    EXPECT_EQ (outlinePixels (idle), 0);

    // fileDragEnter alone sets the drag-over state that the paint shows.
    bar.fileDragEnter ({ "/tmp/a.wav" }, 400, 20);
    const auto over = paintComponent (bar, 2.0f, tq::colours::background);
    saveForLook (over, "source-bar-drag-over");
    EXPECT_GT (outlinePixels (over), 100);

    // Leaving the drag clears the state and the outline with it.
    bar.fileDragExit ({ "/tmp/a.wav" });
    EXPECT_FALSE (bar.isDragOver());
    EXPECT_EQ (outlinePixels (paintComponent (bar, 2.0f, tq::colours::background)), 0);
    // Detaches the look-and-feel before the local goes out of scope.
    bar.setLookAndFeel (nullptr);
}
