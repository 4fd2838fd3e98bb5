/*
 * Tests the top bar's global controls against the real processor: mode, sync and the three knobs
 * both follow and set their parameters, only those five carry parameter tags, loading goes through
 * a chooser or a file drop, every control lands in its layout cell at each UI scale, and refresh
 * repaints only what changed. Each test builds a topbartest::Rig, which moves the bar's children
 * into a window-sized parent and records chooser calls and loads. Tests act through clicks,
 * parameter writes and slider calls, then read back parameter values, toggle states and bounds.
 */
#include "TopBarRig.h"

#include "controls/ShellTestRig.h"
#include "kit/Fonts.h"
#include "kit/HelpBar.h"
#include "kitcontrols/ControlsFixture.h"

#include <set>

using topbartest::Rig;

namespace
{
    // Counts the repaints a component asks for, without a window to paint into.
    struct RepaintCounter : juce::CachedComponentImage
    {
        int count = 0;
        void paint (juce::Graphics&) override {}
        // Whole and partial invalidations each add one, so a label repainted twice in one refresh
        // counts two.
        bool invalidateAll() override { ++count; return true; }
        bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
        void releaseResources() override {}
    };

    RepaintCounter& countRepaints (juce::Component& c)
    {
        // The component takes ownership of the counter; the returned reference stays valid while
        // the component keeps that image.
        auto* counter = new RepaintCounter();
        c.setCachedComponentImage (counter);   // which repaints once
        counter->count = 0;
        return *counter;
    }

    // Walks the whole tree depth first; a later component with an ID already seen would replace
    // the earlier entry, so the map holds one component per ID.
    void collectTags (juce::Component& c, std::map<juce::String, juce::Component*>& tags)
    {
        if (c.getProperties().contains ("tqParameterID"))
            tags[c.getProperties()["tqParameterID"].toString()] = &c;
        for (auto* child : c.getChildren())
            collectTags (*child, tags);
    }

    // A missing property reads as an empty string, so an untagged component compares unequal to
    // any real help name.
    juce::String helpName (juce::Component& c) { return c.getProperties()["tqHelpName"].toString(); }
    juce::String helpText (juce::Component& c) { return c.getProperties()["tqHelpText"].toString(); }
}

TEST (TopBarControls, ModeSyncAndTheKnobsFollowAndSetTheirParameters)
{
    Rig rig;
    auto& bar = *rig.bar;
    // The GestureLog keys its events by this parameter index.
    const int modeIndex = rig.processor.parameters.getParameter ("mode")->getParameterIndex();

    {
        shelltest::GestureLog log (rig.processor);
        Rig::click (bar.modeButtons.getButton (1));
        EXPECT_EQ (rig.parameter ("mode"), 1.0f);
        Rig::click (bar.modeButtons.getButton (0));
        EXPECT_EQ (rig.parameter ("mode"), 0.0f);
        // Two identical three-event groups, one per click, so each click is a single complete
        // gesture.
        EXPECT_EQ (log.events[modeIndex], "bvebve");
    }
    // The other direction: a parameter written from outside moves the button row.
    rig.setParameter ("mode", 1.0f);
    EXPECT_EQ (bar.modeButtons.getSelectedIndex(), 1);
    EXPECT_TRUE (bar.modeButtons.getButton (1).getToggleState());

    // "sync" starts on.
    EXPECT_TRUE (bar.syncButton.getToggleState());
    Rig::click (bar.syncButton);
    EXPECT_EQ (rig.parameter ("sync"), 0.0f);
    rig.setParameter ("sync", 1.0f);
    EXPECT_TRUE (bar.syncButton.getToggleState());

    // role is the value each slider stores under tqKnobRole: 0 for pitch and fine, 1 for gain.
    struct Knob { tq::KnobWithLabel& knob; const char* id; float value; int role; };
    const Knob knobs[] { { bar.pitchKnob, "pitch", 7.0f, 0 }, { bar.fineKnob, "fine", -35.0f, 0 }, { bar.gainKnob, "gain", -6.5f, 1 } };
    for (const auto& k : knobs)
    {
        SCOPED_TRACE (k.id);
        EXPECT_EQ ((int) k.knob.slider.getProperties()["tqKnobRole"], k.role);
        rig.setParameter (k.id, k.value);
        EXPECT_NEAR (k.knob.slider.getValue(), k.value, 1.0e-4);
        // With synchronous notification the bound slider writes the parameter before setValue
        // returns.
        k.knob.slider.setValue (0.0, juce::sendNotificationSync);
        EXPECT_NEAR (rig.parameter (k.id), 0.0f, 1.0e-4);
        EXPECT_TRUE (k.knob.slider.isBound());
    }
    EXPECT_EQ (bar.pitchKnob.label.getText(), "Pitch");
    EXPECT_EQ (bar.gainKnob.label.getText(), "Gain");

    // An Alt-drag 100 px up on "Pitch" sets a quarter as its vary range in the model.
    const auto centre = bar.pitchKnob.slider.getLocalBounds().getCentre().toFloat();
    controlstest::drag (bar.pitchKnob.slider, centre, controlstest::alt, { { centre.translated (0.0f, -100.0f), controlstest::alt } });
    // The loop above left pitch at 0, and it is still 0 here, so the Alt-drag changed only the
    // vary model's range.
    const int slot = rig.processor.varyModel.indexOf ("pitch");
    EXPECT_NEAR (rig.processor.varyModel.getRange (slot), 0.25f, 1.0e-6);
    EXPECT_NEAR (rig.parameter ("pitch"), 0.0f, 1.0e-4);
}

TEST (TopBarControls, OnlyTheGlobalControlsCarryDiceTagsAndTheHelpTextsAreSet)
{
    Rig rig;
    auto& bar = *rig.bar;

    std::map<juce::String, juce::Component*> tags;
    collectTags (rig.window, tags);
    const std::map<juce::String, juce::Component*> expected {
        { "pitch", &bar.pitchKnob }, { "fine", &bar.fineKnob }, { "gain", &bar.gainKnob },
        { "sync", &bar.syncButton }, { "mode", &bar.modeButtons } };
    // Map equality also proves that no other component in the window carries a tag.
    EXPECT_EQ (tags, expected);
    // Every tagged control names the layout cell with the same ID as its parameter.
    for (auto& [id, c] : tags)
        EXPECT_EQ (c->getProperties()["tqLayoutCell"].toString(), id);

    EXPECT_EQ (bar.bpmField.getTooltip(), "Double-click to enter the BPM");
    EXPECT_EQ (bar.detectButton.getTooltip(), "Restore the detected BPM");
    EXPECT_EQ (bar.syncButton.getTooltip(), "Fit the sample to the host tempo");
    EXPECT_EQ (bar.autoChopButton.getTooltip(),
               "Suggest chop points from transients and chord changes. Keep confirmed markers.");
    EXPECT_EQ (helpName (bar.modeButtons), "Mode");
    EXPECT_EQ (helpText (bar.modeButtons), "Warp: independent pitch and tempo. Vinyl: pitch follows speed");
    EXPECT_EQ (helpName (bar.effectiveField), "Effective BPM");
    EXPECT_EQ (helpText (bar.effectiveField),
               "Playback uses the DAW tempo when sync has a host tempo, otherwise the sample tempo");
    EXPECT_EQ (helpName (bar.gridButtons), "Grid");
    EXPECT_EQ (helpText (bar.gridButtons), "Chop into 8, 16 or 32 equal slices");

    // The sample tempo is edited by double-click only; the effective one not at all.
    EXPECT_FALSE (bar.bpmField.isEditableOnSingleClick());
    EXPECT_TRUE (bar.bpmField.isEditableOnDoubleClick());
    EXPECT_FALSE (bar.effectiveField.isEditable());
    EXPECT_FALSE (bar.hostBpmLabel.isEditable());
    // Both toggle buttons flip their own state on a click.
    EXPECT_TRUE (bar.snapButton.getClickingTogglesState());
    EXPECT_TRUE (bar.syncButton.getClickingTogglesState());
}

TEST (TopBarControls, LoadOpensAChooserAndOnlyAnExistingFileReachesTheLoader)
{
    Rig rig;
    Rig::click (rig.sourceButton ("load"));
    // Each click on "load" makes one chooser request, recorded by the rig instead of opening a
    // dialog.
    ASSERT_EQ (rig.chooserCalls.size(), 1u);
    EXPECT_EQ (rig.chooserCalls[0].title, "Load a sample");
    EXPECT_EQ (rig.chooserCalls[0].patterns, rig.processor.formatManager.getWildcardForAllFormats());
    EXPECT_TRUE (rig.chooserCalls[0].patterns.contains ("*.wav"));

    // The loop is written first, so only this answer names a file that exists.
    const auto loop = rig.writeLoop();
    auto& answer = rig.chooserCalls[0].onResult;
    answer (juce::File());                                  // cancelled
    answer (rig.folder);                                    // a folder
    answer (rig.folder.getChildFile ("missing.wav"));       // gone meanwhile
    // None of the three answers above reaches the loader.
    EXPECT_TRUE (rig.loaded.isEmpty());
    answer (loop);
    EXPECT_EQ (rig.loaded, juce::Array<juce::File> { loop });

    // Dropped files: the first one goes to the loader, as it is.
    auto& strip = rig.bar->sourceBar;
    EXPECT_FALSE (strip.isInterestedInFileDrag ({}));
    EXPECT_TRUE (strip.isInterestedInFileDrag ({ "/tmp/a.wav" }));
    rig.loaded.clear();
    strip.filesDropped ({ "/tmp/a.wav", "/tmp/b.wav" }, 2, 2);
    strip.filesDropped ({}, 2, 2);
    // The dropped path was never created, yet it reaches the loader: drops are passed on without
    // the existence check the chooser answers get; the empty drop adds nothing.
    EXPECT_EQ (rig.loaded, juce::Array<juce::File> { juce::File ("/tmp/a.wav") });

    // Without a loader connected nothing happens.
    rig.bar->onLoadFile = nullptr;
    answer (loop);
    strip.filesDropped ({ "/tmp/a.wav" }, 2, 2);
    // Still only the earlier drop: neither the chooser answer nor the drop added anything.
    EXPECT_EQ (rig.loaded.size(), 1);
}

TEST (TopBarControls, AChooserAnsweredAfterItsTopBarHasGoneDoesNothing)
{
    int loads = 0;
    std::function<void (const juce::File&)> answer;
    Rig rig;
    rig.bar->onLoadFile = [&] (const juce::File&) { ++loads; };
    Rig::click (rig.sourceButton ("load"));
    ASSERT_EQ (rig.chooserCalls.size(), 1u);
    answer = rig.chooserCalls[0].onResult;

    // Destroying the bar before answering; the copied callback must then not call onLoadFile.
    rig.bar.reset();
    answer (rig.writeLoop());
    EXPECT_EQ (loads, 0);

    // The default launch is in place until a test replaces it.
    lorvex::TopBar fresh (rig.processor);
    EXPECT_TRUE ((bool) fresh.launchChooser);
    EXPECT_TRUE ((bool) fresh.clock);
}

TEST (TopBarControls, ControlsSitInTheWindowsCellsAtEveryScale)
{
    for (float s : { 1.0f, 2.0f, 0.75f })
    {
        SCOPED_TRACE (s);
        // The window is the layout size times s, rounded; at 0.75 the cell bounds come from
        // scaledBounds rather than a plain multiply.
        Rig rig (s);
        auto& bar = *rig.bar;

        const std::pair<juce::Component*, const char*> cells[] {
            { &bar.sourceBar, "$source" }, { &bar.pitchKnob, "pitch" }, { &bar.fineKnob, "fine" },
            { &bar.modeButtons, "mode" }, { &bar.syncButton, "sync" }, { &bar.gainKnob, "gain" },
            { &bar.bpmField, "bpm" }, { &bar.effectiveField, "effective" }, { &bar.detectButton, "detect" },
            { &bar.tapButton, "tap" }, { &bar.hostBpmLabel, "hostbpm" }, { &bar.doubleButton, "x2" },
            { &bar.halveButton, "half" }, { &bar.barsBox, "bars" }, { &bar.chopView, "chop-view" },
            { &bar.gridButtons, "grid" } };
        for (const auto& [c, cell] : cells)
        {
            EXPECT_EQ (c->getParentComponent(), &rig.window) << cell;
            EXPECT_TRUE (c->isVisible()) << cell;
            EXPECT_EQ (c->getBounds(), rig.layout.scaledBounds (cell, s)) << cell;
        }
        // Exactly the listed controls are the window's children; the sensitivity knob and auto
        // chop button live inside chopView.
        EXPECT_EQ (rig.window.getNumChildComponents(), (int) std::size (cells));

        // Only whole scales are checked against fixed rectangles, because k is s truncated; at 2
        // the BPM field is (1120, 772, 216, 48).
        if (s >= 1.0f)
        {
            const int k = (int) s;
            EXPECT_EQ (bar.bpmField.getBounds(), juce::Rectangle<int> (560, 386, 108, 24) * k);
            EXPECT_EQ (bar.effectiveField.getBounds(), juce::Rectangle<int> (676, 386, 140, 24) * k);
            EXPECT_EQ (bar.chopView.getBounds(), juce::Rectangle<int> (504, 550, 252, 90) * k);
            EXPECT_EQ (bar.sourceBar.getBounds(), juce::Rectangle<int> (12, 48, 872, 40) * k);
        }

        EXPECT_FLOAT_EQ (bar.chopView.scale, s);
        EXPECT_EQ (bar.sensitivityKnob.getParentComponent(), &bar.chopView);
        EXPECT_EQ (bar.autoChopButton.getParentComponent(), &bar.chopView);

        // Heights scale linearly, for example 16 * 0.75 = 12 for the BPM field.
        EXPECT_FLOAT_EQ (bar.bpmField.getFont().getHeight(), 16.0f * s);
        EXPECT_FLOAT_EQ (bar.effectiveField.getFont().getHeight(), 13.0f * s);
        EXPECT_FLOAT_EQ (bar.hostBpmLabel.getFont().getHeight(), 10.5f * s);
        // Both BPM fields share the medium mono face at different heights; the host label uses the
        // regular face.
        const auto medium = tq::monoFont (16.0f, true), regular = tq::monoFont (10.5f, false);
        for (auto* field : { &bar.bpmField, &bar.effectiveField })
        {
            EXPECT_EQ (field->getFont().getTypefaceName(), medium.getTypefaceName());
            EXPECT_EQ (field->getFont().getTypefaceStyle(), medium.getTypefaceStyle());
        }
        EXPECT_EQ (bar.hostBpmLabel.getFont().getTypefaceName(), regular.getTypefaceName());
        EXPECT_EQ (bar.hostBpmLabel.getFont().getTypefaceStyle(), regular.getTypefaceStyle());
    }

    // In the real cell at scale 1 the chop view's controls sit on their grid.
    Rig rig;
    auto& bar = *rig.bar;
    // These bounds are relative to chopView: two button columns at x 4 and 84, rows at y 8 and 57,
    // and the knob at x 164.
    EXPECT_EQ (bar.autoChopButton.getBounds(), juce::Rectangle<int> (4, 8, 72, 25));
    EXPECT_EQ (bar.snapButton.getBounds(), juce::Rectangle<int> (84, 8, 72, 25));
    EXPECT_EQ (bar.confirmAllButton.getBounds(), juce::Rectangle<int> (4, 57, 72, 25));
    EXPECT_EQ (bar.clearButton.getBounds(), juce::Rectangle<int> (84, 57, 72, 25));
    EXPECT_EQ (bar.sensitivityKnob.getBounds(), juce::Rectangle<int> (164, 10, 84, 70));

    // Before the window hands over its layout nothing is placed.
    lorvex::TopBar unplaced (rig.processor);
    unplaced.resized();
    EXPECT_TRUE (unplaced.bpmField.getBounds().isEmpty());
}

TEST (TopBarControls, RefreshWithNothingChangedRepaintsNothing)
{
    Rig rig;
    rig.load();
    rig.processor.hostBpm.store (120.0);
    // With sync off, the effective tempo does not depend on the host tempo, so changing the host
    // tempo later must leave the effective field alone.
    rig.setParameter ("sync", 0.0f);
    auto& bar = *rig.bar;
    // Brings every label to its current text before the counters start.
    bar.refresh();

    auto* file = bar.sourceBar.findControl ("file");
    ASSERT_NE (file, nullptr);
    // Counters go in after that refresh, so only the following refreshes are counted.
    auto& effective = countRepaints (bar.effectiveField);
    auto& host = countRepaints (bar.hostBpmLabel);
    auto& line = countRepaints (*file);
    auto& bpm = countRepaints (bar.bpmField);

    const auto texts = bar.effectiveField.getText() + "|" + bar.hostBpmLabel.getText() + "|" + rig.fileLine();
    for (int i = 0; i < 30; ++i)
        bar.refresh();
    EXPECT_EQ (bar.effectiveField.getText() + "|" + bar.hostBpmLabel.getText() + "|" + rig.fileLine(), texts);
    // Thirty refreshes with unchanged texts must cause no repaint request at all.
    EXPECT_EQ (effective.count + host.count + line.count + bpm.count, 0);

    // A new host tempo repaints the host label, and nothing else.
    rig.processor.hostBpm.store (121.0);
    bar.refresh();
    EXPECT_GT (host.count, 0);
    EXPECT_EQ (effective.count + line.count + bpm.count, 0);
}
