// The plug-in window's size, scale, stacking and placement, its dice and its pad titles.

#include "WindowRig.h"
#include "controls/ShellTestRig.h"

#include <array>
#include <map>
#include <set>

using namespace windowtest;

namespace
{
    // Whether a component is a member of `owner` (lies inside its object).
    template <typename Owner>
    bool isMemberOf (const juce::Component* c, const Owner& owner)
    {
        // Compares raw addresses: the component counts as a member when its address falls in
        // [&owner, &owner + sizeof (Owner)), that is, when it sits inside the owner's own storage.
        const auto* p = reinterpret_cast<const char*> (c);
        const auto* o = reinterpret_cast<const char*> (&owner);
        return p >= o && p < o + sizeof (Owner);
    }

    // The offsets, inside the owner, of the children a freshly made owner adds to itself,
    // in its order: the order the window must show the same controls in.
    template <typename Owner>
    std::vector<std::ptrdiff_t> childOffsets (Owner& owner)
    {
        // Each child's byte offset from the start of its owner. A member sits at the same offset
        // in every object of that type, so the offsets from a fresh owner name the same members in
        // the window's owner.
        std::vector<std::ptrdiff_t> offsets;
        for (auto* c : owner.getChildren())
            offsets.push_back (reinterpret_cast<const char*> (c) - reinterpret_cast<const char*> (&owner));
        return offsets;
    }

    // The same byte offset for a single component, matched against the offsets taken from a fresh
    // owner.
    template <typename Owner>
    std::ptrdiff_t offsetIn (const juce::Component* c, const Owner& owner)
    {
        return reinterpret_cast<const char*> (c) - reinterpret_cast<const char*> (&owner);
    }
}

TEST (EditorWindow, OpensAtTheLayoutSizeResizableAtItsAspect)
{
    WindowRig rig;
    auto& w = rig.window();
    // Scale 1 is 896 x 696; the limits below are 0.6x and 2.5x of it (538 x 417.6 rounded up to
    // 418, 2240 x 1740).
    EXPECT_EQ (w.getWidth(), 896);
    EXPECT_EQ (w.getHeight(), 696);
    EXPECT_TRUE (w.isResizable());

    auto* c = w.getConstrainer();
    ASSERT_NE (c, nullptr);
    const std::array limits { c->getMinimumWidth(), c->getMinimumHeight(), c->getMaximumWidth(), c->getMaximumHeight() };
    EXPECT_EQ (limits, (std::array { 538, 418, 2240, 1740 }));
    // The aspect ratio is width over height, about 1.287.
    EXPECT_DOUBLE_EQ (c->getFixedAspectRatio(), 896.0 / 696.0);
}

TEST (EditorWindow, TicksEvery33Milliseconds)
{
    WindowRig rig (false);
    // Built directly, without the rig's own window, to check that the constructor starts the
    // timer; 33 ms gives about 30 ticks a second.
    LorvexEditor w (rig.processor);
    EXPECT_TRUE (w.isTimerRunning());
    EXPECT_EQ (w.getTimerInterval(), 33);
}

TEST (EditorWindow, ScaleSetsTheHeaderBandHelpBarDiceAndFrame)
{
    struct Case
    {
        int width;
        // Height of the dark header band, read back from the window's "tqDarkTop" property.
        int darkTop;
        juce::Rectangle<int> helpBar;
        juce::Rectangle<int> dice;       // empty: not checked
        int frameColumns;                // columns of the left edge the frame covers, the last partly
    };
    // At 538 the scale is 0.6: a 36 px band becomes 21.6, rounded to 22, and the 26 px bar becomes
    // 16, sitting at 418 - 16 = 402. At 1792 (scale 2) these double to 72 and 52, and the dice
    // grows from 18 to 36 px. The frame is 0.75 x scale px, at least 1. At 0.6 and 1 that is one
    // column; at 2 it is 1.5 px, so one column full and one half covered.
    const Case cases[] {
        { 538, 22, { 0, 402, 538, 16 }, {}, 1 },
        { 896, 36, { 0, 670, 896, 26 }, { 454, 347, 18, 18 }, 1 },
        { 1792, 72, { 0, 1340, 1792, 52 }, { 908, 694, 36, 36 }, 2 },
    };

    WindowRig rig;
    auto& w = rig.window();
    // No backdrop, so that the frame is measured against an even fill.
    w.backdropImage = [] (const juce::String&, int, int) { return juce::Image(); };

    for (const auto& c : cases)
    {
        // The scale checked next is the width over 896, so setting the width alone is enough to
        // set the scale.
        rig.setWidth (c.width);
        const float s = (float) c.width / 896.0f;
        EXPECT_FLOAT_EQ (w.uiScale(), s) << c.width;
        EXPECT_EQ ((int) w.getProperties()["tqDarkTop"], c.darkTop) << c.width;
        EXPECT_EQ (w.getHelpBar().getBounds(), c.helpBar) << c.width;
        EXPECT_FLOAT_EQ (w.getHelpBar().scale, s) << c.width;
        EXPECT_FLOAT_EQ (w.getProductLookAndFeel().scale, s) << c.width;
        EXPECT_FLOAT_EQ (w.getTopBar().scale, s) << c.width;
        EXPECT_FLOAT_EQ (w.getPadEditor().scale, s) << c.width;
        EXPECT_FLOAT_EQ (w.getWaveformView().scale, s) << c.width;
        EXPECT_FLOAT_EQ (w.getPadGrid().scale, s) << c.width;
        if (! c.dice.isEmpty())
        {
            // Exactly one dice button, so index 0 is the only one to check.
            ASSERT_EQ (w.getSectionDice().getButtons().size(), 1u);
            EXPECT_EQ (w.getSectionDice().getButtons()[0].button->getBounds(), c.dice) << c.width;
        }

        // The frame along the left edge, halfway down where no well reaches the edge: each
        // covered column is lighter than the fill inside, the last by less when it is covered
        // only partly (0.75 x scale, at least 1 px).
        const auto image = testsupport::paintComponent (w);
        const int y = w.getHeight() / 2;
        // The reference fill at x = 6, past the widest frame tested.
        const auto inside = testsupport::pixelAt (image, 6, y);
        // How far a column of the left edge differs from the inside fill, channel by channel.
        auto lift = [&] (int x) { return testsupport::channelDistance (testsupport::pixelAt (image, x, y), inside); };
        for (int x = 0; x < c.frameColumns; ++x)
            EXPECT_GT (lift (x), 3) << c.width << ": column " << x;
        // The first column past the frame must match the fill, within 1.
        EXPECT_LE (lift (c.frameColumns), 1) << c.width << ": the frame ends";
        if (c.frameColumns == 2)
        {
            EXPECT_NEAR (lift (1), lift (0) / 2, 2) << "1.5 px: the second column half covered";
        }
    }
}

TEST (EditorWindow, ChildrenStackHelpBarControlsViewsThenDice)
{
    WindowRig rig;
    auto& w = rig.window();

    // The order the two controllers add their controls in, from fresh ones.
    lorvex::TopBar freshTopBar (rig.processor);
    lorvex::PadEditor freshPadEditor (rig.processor);
    const auto topBarOrder = childOffsets (freshTopBar);
    const auto padEditorOrder = childOffsets (freshPadEditor);
    ASSERT_FALSE (topBarOrder.empty());
    ASSERT_FALSE (padEditorOrder.empty());

    // The window's own child list, in stacking order from back to front.
    const auto children = w.getChildren();
    // Help bar, controls, two views, the dice, and the editor's own corner resizer, which
    // stays on top.
    const size_t expected = 1 + topBarOrder.size() + padEditorOrder.size() + 2 + 1 + 1;
    ASSERT_EQ ((size_t) children.size(), expected);

    size_t i = 0;
    EXPECT_EQ (children[(int) i++], &w.getHelpBar());
    // Each next child must be a member of the window's TopBar at the same offset as in a fresh
    // one, which checks which control it is and also its order.
    for (auto offset : topBarOrder)
    {
        const auto* c = children[(int) i++];
        EXPECT_TRUE (isMemberOf (c, w.getTopBar())) << "child " << i - 1;
        EXPECT_EQ (offsetIn (c, w.getTopBar()), offset) << "child " << i - 1;
    }
    for (auto offset : padEditorOrder)
    {
        const auto* c = children[(int) i++];
        EXPECT_TRUE (isMemberOf (c, w.getPadEditor())) << "child " << i - 1;
        EXPECT_EQ (offsetIn (c, w.getPadEditor()), offset) << "child " << i - 1;
    }
    // The waveform view and the pad grid follow the controls, then the dice, and last the corner
    // resizer.
    EXPECT_EQ (children[(int) i++], &w.getWaveformView());
    EXPECT_EQ (children[(int) i++], &w.getPadGrid());
    EXPECT_EQ (children[(int) i++], w.getSectionDice().getButtons()[0].button.get());
    EXPECT_NE (dynamic_cast<juce::ResizableCornerComponent*> (children[(int) i++]), nullptr);

    // The controllers keep owning their controls but show nothing themselves.
    EXPECT_EQ (w.getTopBar().getNumChildComponents(), 0);
    EXPECT_EQ (w.getPadEditor().getNumChildComponents(), 0);
    EXPECT_EQ (w.getTopBar().getParentComponent(), nullptr);
    EXPECT_EQ (w.getPadEditor().getParentComponent(), nullptr);
    // The last child is the corner resizer; it is left out of the visibility check.
    for (int k = 0; k < children.size() - 1; ++k)
        EXPECT_TRUE (children[k]->isVisible()) << "child " << k;
}

// At five widths, from 0.6x to 2.5x, every listed control sits directly in the window at exactly
// its layout cell's scaled bounds.
TEST (EditorWindow, ViewsAndControlsSitInTheirCellsAtEveryScale)
{
    WindowRig rig;
    auto& w = rig.window();
    auto& top = w.getTopBar();
    auto& pad = w.getPadEditor();
    const auto& layout = w.layout();

    const std::pair<juce::Component*, const char*> cells[] {
        { &w.getWaveformView(), "wave" }, { &w.getPadGrid(), "pads" },
        { &top.sourceBar, "$source" }, { &top.pitchKnob, "pitch" }, { &top.fineKnob, "fine" },
        { &top.modeButtons, "mode" }, { &top.syncButton, "sync" }, { &top.gainKnob, "gain" },
        { &top.bpmField, "bpm" }, { &top.effectiveField, "effective" }, { &top.detectButton, "detect" },
        { &top.tapButton, "tap" }, { &top.hostBpmLabel, "hostbpm" }, { &top.doubleButton, "x2" },
        { &top.halveButton, "half" }, { &top.barsBox, "bars" }, { &top.chopView, "chop-view" },
        { &top.gridButtons, "grid" },
        { &pad.pitchKnob, "ppitch" }, { &pad.fineKnob, "pfine" }, { &pad.gainKnob, "pgain" },
        { &pad.panKnob, "ppan" }, { &pad.attackKnob, "patt" }, { &pad.releaseKnob, "prel" },
        { &pad.toneKnob, "ptone" }, { &pad.playModeButtons, "pplay" }, { &pad.chokeButtons, "pchoke" },
        { &pad.reverseButton, "prev" }, { &pad.copyToAllButton, "copyall" },
    };

    for (int width : { 538, 896, 1344, 1792, 2240 })
    {
        rig.setWidth (width);
        const float s = w.uiScale();
        for (const auto& [component, cell] : cells)
        {
            // Asserted, so a cell name the layout lacks stops the test instead of comparing
            // against nothing.
            ASSERT_NE (layout.findCell (cell), nullptr) << cell;
            EXPECT_EQ (component->getParentComponent(), &w) << cell;
            EXPECT_EQ (component->getBounds(), layout.scaledBounds (cell, s)) << cell << " at " << width;
        }
    }
}

TEST (EditorWindow, OneDiceButtonMovesOnlyTheGlobalVoiceParametersAsGestures)
{
    WindowRig rig;
    auto& w = rig.window();
    const auto& buttons = w.getSectionDice().getButtons();
    ASSERT_EQ (buttons.size(), 1u);
    EXPECT_EQ (buttons[0].cellId, "global$dice");
    auto& dice = *buttons[0].button;

    // Records, for each parameter index, a string of events: 'b' for gesture begin, 'v' for value,
    // 'e' for end.
    shelltest::GestureLog log (rig.processor);
    std::map<juce::String, float> start;
    // Start values keyed by parameter ID, so gain can be checked afterwards against where it
    // began.
    for (auto* p : rig.processor.getParameters())
        if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (p))
            start[r->getParameterID()] = r->getValue();

    // One real click through the button's asynchronous trigger, then the same action directly.
    WindowRig::click (dice);
    // One real click plus 299 direct calls makes 300 in all, the count checked for pitch at the
    // end.
    constexpr int clicks = 300;
    for (int i = 1; i < clicks; ++i)
        dice.onClick();
    // Runs the real click's asynchronous trigger before the log is read.
    pumpMessages();

    std::set<juce::String> moved;
    for (const auto& [index, events] : log.events)
    {
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (rig.processor.getParameters()[index]);
        ASSERT_NE (r, nullptr);
        const auto id = r->getParameterID();
        moved.insert (id);

        // Every change is one gesture: begin, value, end, and nothing between them.
        ASSERT_EQ (events.size() % 3, 0u) << id << ": " << events;
        for (size_t k = 0; k < events.size(); k += 3)
            ASSERT_EQ (events.substr (k, 3), "bve") << id << ": " << events;
    }

    // Only these four IDs took any gesture.
    EXPECT_EQ (moved, (std::set<juce::String> { "pitch", "fine", "mode", "sync" }));
    EXPECT_EQ (log.events[0].size(), 0u) << "master gain is never randomised";
    EXPECT_EQ (rig.processor.parameters.getParameter ("gain")->getValue(), start["gain"]);
    // Three events per gesture, so a count of 300 means pitch got a gesture on every one of the
    // clicks.
    EXPECT_EQ (log.events[1].size() / 3, (size_t) clicks) << "pitch moves on every click";
}

TEST (EditorWindow, SelectPadTitlesThePadSection)
{
    struct Case { int pad; const char* title; int bank; };
    // Pads 0 to 15 are bank 0 ("A") and 16 to 31 bank 1 ("B"), numbered within the bank from 01:
    // pad 9 is A10 and pad 16 is B01.
    const Case cases[] {
        { 0, "Pad A01", 0 }, { 9, "Pad A10", 0 }, { 15, "Pad A16", 0 }, { 16, "Pad B01", 1 }, { 31, "Pad B16", 1 },
    };

    WindowRig rig;
    EXPECT_EQ (rig.sectionTitle ("pad"), "Pad A01");
    for (const auto& c : cases)
    {
        rig.window().selectPad (c.pad);
        EXPECT_EQ (rig.sectionTitle ("pad"), c.title) << c.pad;
        EXPECT_EQ (LorvexEditor::padTitle (c.pad), c.title) << c.pad;
        EXPECT_EQ (rig.grid().getSelectedPad(), c.pad) << c.pad;
        EXPECT_EQ (rig.grid().getBank(), c.bank) << c.pad;
        EXPECT_EQ (rig.padEditor().getPadIndex(), c.pad) << c.pad;
    }

    // Out of range is the nearest pad, for the title as for the views.
    rig.window().selectPad (40);
    EXPECT_EQ (rig.sectionTitle ("pad"), "Pad B16");
    EXPECT_EQ (rig.padEditor().getPadIndex(), 31);
    rig.window().selectPad (-3);
    EXPECT_EQ (rig.sectionTitle ("pad"), "Pad A01");
    EXPECT_EQ (rig.padEditor().getPadIndex(), 0);
}

TEST (EditorWindow, SelectPadRetitlesNothingWithoutAPadSection)
{
    // Reaches the editor's `result` layout to rename the "pad" section to "voice", leaving no
    // section named "pad".
    struct Renamed : LorvexEditor
    {
        using LorvexEditor::LorvexEditor;
        void renamePadSection()
        {
            for (auto& s : result.sections)
                if (s.name == "pad")
                    s.name = "voice";
        }
    };

    WindowRig rig (false);
    Renamed w (rig.processor);
    w.renamePadSection();
    std::vector<juce::String> before;
    for (const auto& s : w.layout().sections)
        before.push_back (s.title);

    w.selectPad (20);
    std::vector<juce::String> after;
    for (const auto& s : w.layout().sections)
        after.push_back (s.title);
    // No section title changed, yet the pad editor still moves to pad 20.
    EXPECT_EQ (after, before);
    EXPECT_EQ (w.getPadEditor().getPadIndex(), 20) << "the views still follow";
}

TEST (EditorWindow, PadClicksAndMarkerClicksMakeAPadCurrent)
{
    WindowRig rig;
    // The loop goes in through a drop, the same path a user takes.
    rig.drop (rig.writeLoop());
    ASSERT_TRUE (rig.session.hasSample()) << rig.warnings.joinIntoString ("; ");
    rig.session.gridChop (16);
    pumpMessages();

    // Pad 3 gets settings of its own, to be seen when it becomes current.
    auto three = rig.session.getPadSettings (3);
    // Values that differ from the defaults, so the pad editor visibly shows pad 3's own settings.
    three.gain = -7.5f;
    three.reverse = true;
    rig.session.setPadSettings (3, three);
    pumpMessages();

    // Pad 20: the second bank's tab, then its fifth pad.
    WindowRig::click (rig.grid().getBankButton (1));
    // Pad 20 is index 4 of bank 1, so its title is B05.
    rig.pressPad (20);
    rig.releasePad (20);
    EXPECT_EQ (rig.grid().getSelectedPad(), 20);
    EXPECT_EQ (rig.padEditor().getPadIndex(), 20);
    EXPECT_EQ (rig.sectionTitle ("pad"), "Pad B05");

    // The confirmed marker of rank 3 inside the loop, clicked in the plot.
    auto& view = rig.waveform();
    // Zooms to the loop so that marker 3 falls inside the plot.
    view.zoomToLoop();
    const auto chops = rig.session.getChops();
    ASSERT_EQ (chops.size(), 16u);
    // Chop starts are relative to the loop, so loopStart is added to get the position in the file.
    const auto markerX = view.sampleToX ((double) (rig.session.loopStart + chops[3].start));
    const juce::Point<float> at (markerX, (float) view.getPlotBounds().getCentreY());
    // A press with the button followed by a release with no buttons makes one click.
    view.mouseDown (mouseEvent (view, at, controlstest::button, at));
    view.mouseUp (mouseEvent (view, at, {}, at));
    pumpMessages();

    // Chop 3 makes pad 3 current, which also switches the grid back from bank 1 to bank 0.
    EXPECT_EQ (rig.sectionTitle ("pad"), "Pad A04");
    EXPECT_EQ (rig.grid().getSelectedPad(), 3);
    EXPECT_EQ (rig.grid().getBank(), 0);
    EXPECT_EQ (rig.padEditor().getPadIndex(), 3);
    EXPECT_DOUBLE_EQ (rig.padEditor().gainKnob.slider.getValue(), -7.5);
    EXPECT_TRUE (rig.padEditor().reverseButton.getToggleState());

    // A new window starts at the first bank and pad, whatever the last one showed.
    rig.close();
    rig.open();
    EXPECT_EQ (rig.grid().getBank(), 0);
    // The first bank's tab is shown as on, as well as being the current bank.
    EXPECT_TRUE (rig.grid().getBankButton (0).getToggleState());
    EXPECT_EQ (rig.grid().getSelectedPad(), 0);
    EXPECT_EQ (rig.padEditor().getPadIndex(), 0);
    EXPECT_EQ (rig.sectionTitle ("pad"), "Pad A01");
}
