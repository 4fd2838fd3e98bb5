#include "TopBarRig.h"

#include "kitcontrols/ControlsFixture.h"

using topbartest::Rig;

namespace
{
    const juce::String dot = juce::String::fromUTF8 ("  \xc2\xb7  ");

    // Eight confirmed grid slices and three suggestions between them.
    void eightSlicesThreeSuggestions (lorvex::SampleSession& s)
    {
        s.gridChop (8);
        const auto step = (s.getLoopEndInSample() - s.loopStart) / 8;
        for (int k : { 1, 3, 5 })
            s.appendMarker (s.loopStart + k * step + step / 2, 0.5f, false, lorvex::MarkerOrigin::autoDetected);
        s.sortMarkers();
        s.sendChangeMessage();
        testsupport::pumpMessages();
    }
}

TEST (TopBarChop, TheFileLineNamesTheFileWithItsSlicesSuggestionsAndPendingWarpRenders)
{
    Rig rig;
    EXPECT_EQ (rig.fileLine(), "No sample loaded");

    rig.load ("takes/loop.wav");
    eightSlicesThreeSuggestions (rig.session);
    ASSERT_EQ (rig.session.getChops().size(), 8u);
    const auto line = "loop.wav | 8 pad" + dot + "3 suggested";

    // In "Warp" a rebuild asks for renders; until they are taken in the line says so. A
    // pitch not rendered yet makes sure the rebuild has keys to ask for: the renders of the
    // load may already have arrived while the messages above were pumped.
    rig.setParameter ("mode", 0.0f);
    rig.setParameter ("pitch", 5.0f);
    rig.processor.rebuild();
    ASSERT_GT (rig.processor.getPendingRenderCount(), 0);
    rig.bar->refresh();
    EXPECT_EQ (rig.fileLine(), line + dot + "warp...");

    // "Vinyl" plays without renders: no note even while some are still pending.
    rig.setParameter ("mode", 1.0f);
    rig.bar->refresh();
    EXPECT_EQ (rig.fileLine(), line);

    rig.setParameter ("mode", 0.0f);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return rig.processor.getPendingRenderCount() == 0; }, 60000));
    rig.bar->refresh();
    EXPECT_EQ (rig.fileLine(), line);

    // A path stored on another system is cut at its last backslash as well.
    rig.session.filePath = "C:\\Samples\\Drums\\break.wav";
    rig.bar->refresh();
    EXPECT_EQ (rig.fileLine(), "break.wav | 8 pad" + dot + "3 suggested");

    Rig::click (rig.sourceButton ("clear"));
    EXPECT_FALSE (rig.session.hasSample());
    EXPECT_EQ (rig.fileLine(), "No sample loaded");
}

TEST (TopBarChop, WithoutASampleTheTempoBarsChopAndTrimControlsAreDisabled)
{
    Rig rig;
    auto& bar = *rig.bar;
    std::vector<juce::Component*> followers { &bar.halveButton, &bar.doubleButton, &bar.tapButton, &bar.detectButton,
                                              &bar.barsBox, &bar.autoChopButton, &bar.sensitivityKnob, &bar.snapButton,
                                              &bar.gridButtons, &bar.confirmAllButton, &bar.clearButton, &bar.bpmField,
                                              &rig.sourceButton ("trim") };
    std::vector<juce::Component*> alwaysOn { &bar.effectiveField, &bar.syncButton, &bar.modeButtons, &bar.pitchKnob,
                                             &bar.fineKnob, &bar.gainKnob, &rig.sourceButton ("load") };

    auto expectEnabled = [&] (bool has)
    {
        for (auto* c : followers)
            EXPECT_EQ (c->isEnabled(), has) << c->getName() << " " << c->getTitle();
        for (auto* c : alwaysOn)
            EXPECT_TRUE (c->isEnabled());
    };

    expectEnabled (false);
    // The four chop buttons ask the product look to keep their text readable meanwhile.
    for (auto* b : { &bar.autoChopButton, &bar.snapButton, &bar.confirmAllButton, &bar.clearButton })
        EXPECT_TRUE ((bool) b->getProperties()["readableWhenDisabled"]) << b->getButtonText();
    for (auto* b : { &bar.halveButton, &bar.tapButton })
        EXPECT_FALSE (b->getProperties().contains ("readableWhenDisabled"));

    // A disabled command does nothing.
    rig.session.setBpm (100.0);
    Rig::click (bar.doubleButton);
    EXPECT_DOUBLE_EQ (rig.session.bpm, 100.0);

    rig.load();
    expectEnabled (true);
    Rig::click (rig.sourceButton ("clear"));
    expectEnabled (false);
}

TEST (TopBarChop, TrimFollowsAndTogglesTheSession)
{
    Rig rig;
    rig.load();
    auto& trim = rig.sourceButton ("trim");
    ASSERT_TRUE (rig.session.trim);
    EXPECT_TRUE (trim.getToggleState());

    Rig::click (trim);
    EXPECT_FALSE (rig.session.trim);
    EXPECT_FALSE (trim.getToggleState());
    Rig::click (trim);
    EXPECT_TRUE (rig.session.trim);
    EXPECT_TRUE (trim.getToggleState());
}

TEST (TopBarChop, GridAutoChopConfirmAllAndClear)
{
    Rig rig;
    rig.load();
    auto& bar = *rig.bar;

    // The grid choice is shown with the other controls, "16" lit at first.
    EXPECT_EQ (bar.gridButtons.getParentComponent(), &rig.window);
    EXPECT_TRUE (bar.gridButtons.isVisible());
    EXPECT_EQ (bar.gridButtons.getBounds(), rig.layout.scaledBounds ("grid", 1.0f));
    EXPECT_EQ (bar.gridButtons.getSelectedIndex(), 1);

    for (const auto& [index, slices] : { std::pair { 2, 32 }, std::pair { 0, 8 }, std::pair { 1, 16 } })
    {
        Rig::click (bar.gridButtons.getButton (index));
        EXPECT_EQ ((int) rig.session.getChops().size(), slices);
        EXPECT_EQ (rig.suggestions(), 0);
    }

    Rig::click (bar.clearButton);
    EXPECT_TRUE (rig.session.markers.empty());
    EXPECT_TRUE (rig.session.getChops().empty());

    Rig::click (bar.autoChopButton);
    const int suggested = rig.suggestions();
    EXPECT_GT (suggested, 0);
    EXPECT_EQ (suggested, (int) rig.session.markers.size());
    EXPECT_TRUE (rig.session.getChops().empty());

    Rig::click (bar.confirmAllButton);
    EXPECT_EQ (rig.suggestions(), 0);
    EXPECT_EQ ((int) rig.session.getChops().size(), suggested);

    // "Snap 1/16" runs the auto chop with the snap, and follows the session.
    Rig::click (bar.snapButton);
    EXPECT_TRUE (rig.session.snap);
    EXPECT_TRUE (bar.snapButton.getToggleState());
    rig.session.snap = false;
    bar.syncFromSession();
    EXPECT_FALSE (bar.snapButton.getToggleState());
}

TEST (TopBarChop, ASensitivityDragRunsTheAutoChopWhenItEndsOrRests)
{
    Rig rig;
    rig.load();
    auto& slider = rig.bar->sensitivityKnob.slider;
    ASSERT_FALSE (slider.getBounds().isEmpty());
    EXPECT_DOUBLE_EQ (slider.getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 1.0);
    EXPECT_DOUBLE_EQ (slider.getInterval(), 0.01);

    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    const auto start = rig.session.sensitivity;
    const auto firstId = rig.session.nextMarkerId;
    auto upBy = [&] (float y) { return controlstest::mouseEvent (slider, centre.translated (0.0f, -y), controlstest::button,
                                                                   centre, 1, true); };

    // Twenty steps up: the value moves, the auto chop waits.
    slider.mouseDown (controlstest::mouseEvent (slider, centre, controlstest::button, centre));
    for (int step = 1; step <= 20; ++step)
        slider.mouseDrag (upBy (3.0f * (float) step));
    const auto dragged = slider.getValue();
    ASSERT_GT (dragged, start + 0.1);
    EXPECT_FLOAT_EQ (rig.session.sensitivity, start);
    EXPECT_EQ (rig.session.nextMarkerId, firstId);

    // The release runs it once, with the last value: every marker it made is still there.
    slider.mouseUp (controlstest::mouseEvent (slider, centre.translated (0.0f, -60.0f), {}, centre, 1, true));
    EXPECT_FLOAT_EQ (rig.session.sensitivity, (float) dragged);
    EXPECT_GT (rig.session.nextMarkerId, firstId);
    EXPECT_EQ (rig.session.nextMarkerId - firstId, (int) rig.session.markers.size());
    testsupport::pumpMessages();

    // Held still mid-drag, the value runs it once it has rested.
    slider.mouseDown (controlstest::mouseEvent (slider, centre, controlstest::button, centre));
    slider.mouseDrag (upBy (-30.0f));
    const auto held = slider.getValue();
    ASSERT_LT (held, dragged);
    EXPECT_FLOAT_EQ (rig.session.sensitivity, (float) dragged);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return rig.session.sensitivity == (float) held; }, 5000));
    const auto afterRest = rig.session.nextMarkerId;
    slider.mouseUp (controlstest::mouseEvent (slider, centre.translated (0.0f, 30.0f), {}, centre, 1, true));
    EXPECT_EQ (rig.session.nextMarkerId, afterRest);

    // A broadcast during a drag (another view's edit, or a run made while the value rested)
    // does not pull the knob back: the release chops with the value it was let go at.
    slider.mouseDown (controlstest::mouseEvent (slider, centre, controlstest::button, centre));
    slider.mouseDrag (upBy (40.0f));
    const auto released = slider.getValue();
    ASSERT_NE ((float) released, rig.session.sensitivity);
    rig.session.sendChangeMessage();
    testsupport::pumpMessages();
    EXPECT_DOUBLE_EQ (slider.getValue(), released);
    slider.mouseUp (controlstest::mouseEvent (slider, centre.translated (0.0f, -40.0f), {}, centre, 1, true));
    EXPECT_FLOAT_EQ (rig.session.sensitivity, (float) released);
    testsupport::pumpMessages();
    EXPECT_DOUBLE_EQ (slider.getValue(), released);

    // A single change runs it at once: from code with notification, and a wheel step.
    slider.setValue (0.9, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rig.session.sensitivity, 0.9f);
    juce::MouseWheelDetails wheel { 0.0f, -0.2f, false, false, false };
    slider.mouseWheelMove (controlstest::mouseEvent (slider, centre, {}, centre), wheel);
    EXPECT_LT (slider.getValue(), 0.9);
    EXPECT_FLOAT_EQ (rig.session.sensitivity, (float) slider.getValue());
}

TEST (TopBarChop, TheGridRowShowsTheGridTheSessionWasLastCutWith)
{
    // The one lit choice of the row ("8", "16", "32"), or -1 when none or several are lit.
    auto lit = [] (lorvex::TopBar& bar)
    {
        int on = -1, count = 0;
        for (int i = 0; i < bar.gridButtons.getNumButtons(); ++i)
            if (bar.gridButtons.getButton (i).getToggleState())
                on = i, ++count;
        EXPECT_EQ (bar.gridButtons.getSelectedIndex(), count == 1 ? on : -1);
        return count == 1 ? on : -1;
    };

    Rig rig;
    rig.load();
    EXPECT_EQ (lit (*rig.bar), 1) << "a new session's grid is 16";

    // A chop made elsewhere (another window, the host's tool) shows at its broadcast.
    rig.session.gridChop (32);
    testsupport::pumpMessages();
    EXPECT_EQ (lit (*rig.bar), 2);

    Rig::click (rig.bar->gridButtons.getButton (0));
    EXPECT_EQ (rig.session.gridDivisions, 8);
    EXPECT_EQ (lit (*rig.bar), 0);

    // An auto chop keeps the grid of the last grid chop.
    Rig::click (rig.bar->autoChopButton);
    ASSERT_EQ (rig.session.lastChop, lorvex::ChopMode::autoDetected);
    EXPECT_EQ (lit (*rig.bar), 0);

    // A grid the row does not offer (a stored one) lights none.
    rig.session.gridChop (4);
    testsupport::pumpMessages();
    EXPECT_EQ (lit (*rig.bar), -1);

    // A project cut in 32, restored into a processor whose window is open, and into one
    // that opens its window afterwards.
    rig.session.gridChop (32);
    testsupport::pumpMessages();
    juce::MemoryBlock state;
    rig.processor.getStateInformation (state);

    Rig open;
    ASSERT_EQ (lit (*open.bar), 1);
    open.processor.setStateInformation (state.getData(), (int) state.getSize());
    testsupport::pumpMessages();
    ASSERT_EQ (open.session.gridDivisions, 32);
    EXPECT_EQ (lit (*open.bar), 2);

    Rig later;
    later.bar.reset();
    later.processor.setStateInformation (state.getData(), (int) state.getSize());
    testsupport::pumpMessages();
    later.makeBar();
    later.show (1.0f);
    EXPECT_EQ (lit (*later.bar), 2);
}
