// The whole window as a user finds it: loading a sample, seeing it cut and hearing its
// slices, and what survives a save and a restore. The real processor, session and views.

#include "WindowRig.h"

using namespace windowtest;
using testsupport::correlation;

namespace
{
    // How a pad of the shown bank looks: the average colour of its middle.
    juce::Colour padLook (WindowRig& rig, int pad)
    {
        const auto image = testsupport::paintComponent (rig.grid());
        return testsupport::averageColour (image, rig.grid().padBounds (pad % 16).reduced (3));
    }

    void loadNoiseOnSixteen (WindowRig& rig)
    {
        rig.drop (rig.writeNoise());
        ASSERT_TRUE (rig.session.hasSample()) << rig.warnings.joinIntoString ("; ");
        WindowRig::click (rig.topBar().gridButtons.getButton (1));
        ASSERT_EQ (rig.session.getChops().size(), 16u);
        rig.settleRenders();
    }

    // Every field of the two sessions' stored trees, compared one by one so that a failure
    // names the field.
    void expectSameSession (const juce::ValueTree& a, const juce::ValueTree& b, const juce::String& path = "SESSION")
    {
        EXPECT_EQ (a.getType(), b.getType()) << path;
        EXPECT_EQ (a.getNumProperties(), b.getNumProperties()) << path;
        for (int i = 0; i < a.getNumProperties(); ++i)
        {
            const auto name = a.getPropertyName (i);
            EXPECT_EQ (a[name].toString(), b[name].toString()) << path << "." << name.toString();
        }
        ASSERT_EQ (a.getNumChildren(), b.getNumChildren()) << path;
        for (int i = 0; i < a.getNumChildren(); ++i)
            expectSameSession (a.getChild (i), b.getChild (i), path + "/" + a.getChild (i).getType().toString() + "[" + juce::String (i) + "]");
    }
}

TEST (EditorWindowUse, LoadsByChooserAndByDropsAndRefusesAnUnreadableFile)
{
    WindowRig rig;

    // "Load" opens the chooser; the file chosen there is loaded.
    WindowRig::click (rig.sourceButton ("load"));
    ASSERT_EQ (rig.chooserCalls.size(), 1u);
    EXPECT_EQ (rig.chooserCalls[0].title, "Load a sample");
    EXPECT_TRUE (rig.chooserCalls[0].patterns.contains ("*.wav"));
    const auto first = rig.writeLoop ("first.wav");
    rig.chooserCalls[0].onResult (first);
    pumpMessages();
    EXPECT_EQ (rig.session.filePath, first.getFullPathName());
    EXPECT_TRUE (rig.session.hasSample());

    // Dropped on the waveform.
    const auto second = rig.writeLoop ("second.wav");
    rig.drop (second);
    EXPECT_EQ (rig.session.filePath, second.getFullPathName());

    // Dropped on the source strip.
    const auto third = rig.writeNoise ("third.wav", 3.0);
    auto& strip = rig.topBar().sourceBar;
    ASSERT_TRUE (strip.isInterestedInFileDrag ({ third.getFullPathName() }));
    strip.filesDropped ({ third.getFullPathName() }, 40, 10);
    pumpMessages();
    EXPECT_EQ (rig.session.filePath, third.getFullPathName());
    EXPECT_EQ (rig.session.getSampleLength(), (juce::int64) (3.0 * rate));

    // A file that is not audio shows the warning and leaves everything as it was.
    const auto before = rig.session.toValueTree();
    const auto text = rig.scratch.writeText ("notes.wav", "not audio at all");
    rig.drop (text);
    ASSERT_EQ (rig.warnings.size(), 1);
    EXPECT_EQ (rig.warnings[0], "Unsupported format: notes.wav");
    EXPECT_TRUE (rig.session.toValueTree().isEquivalentTo (before));
    EXPECT_EQ (rig.session.filePath, third.getFullPathName());

    // The chooser's answer after the window has gone is dropped.
    WindowRig::click (rig.sourceButton ("load"));
    ASSERT_EQ (rig.chooserCalls.size(), 2u);
    auto late = rig.chooserCalls[1].onResult;
    rig.close();
    late (first);
    pumpMessages();
    EXPECT_EQ (rig.session.filePath, third.getFullPathName());
}

TEST (EditorWindowUse, AGridOfSixteenIsShownAndItsPadsPlayTheirSlices)
{
    WindowRig rig;
    loadNoiseOnSixteen (rig);

    // The waveform numbers the sixteen slices, and the file line counts them.
    rig.waveform().zoomToLoop();
    const auto painted = waveformtest::paintWithTexts (rig.waveform());
    const auto plot = rig.waveform().getPlotBounds().toFloat();
    for (int n = 1; n <= 16; ++n)
        EXPECT_TRUE (painted.drewIn (juce::String (n), plot)) << "slice " << n;
    EXPECT_FALSE (painted.drewIn ("17", plot));
    rig.tick();
    EXPECT_EQ (rig.fileLine(), juce::String::fromUTF8 ("noise.wav | 16 pad  \xc2\xb7  0 suggested"));

    // Pad 3 (shown as 4) plays slice 3: the output is that part of the source.
    const auto& source = *rig.session.buffer;
    const auto chops = rig.session.getChops();
    const auto sliceStart = rig.session.loopStart + chops[3].start;
    rig.window().selectPad (3);     // current, as the click makes it, so only the light differs
    const auto unlit = padLook (rig, 3);
    const auto other = padLook (rig, 2);

    rig.pressPad (3);
    const auto held = rig.render (8 * blockSize);
    constexpr int skip = 480, length = 3000;     // past the 1 ms attack
    EXPECT_GT (correlation (held, skip, source, sliceStart + skip, length), 0.95);
    EXPECT_LT (std::abs (correlation (held, skip, source, rig.session.loopStart + chops[2].start + skip, length)), 0.1);

    rig.tick();
    EXPECT_GT (testsupport::channelDistance (padLook (rig, 3), unlit), 4) << "lit at the next tick";
    EXPECT_EQ (testsupport::channelDistance (padLook (rig, 2), other), 0);

    // A "Gate" pad goes quiet within its 40 ms release once the pad is let go.
    ASSERT_EQ (rig.session.getPadSettings (3).mode, lorvex::PadPlayMode::gate);
    rig.releasePad (3);
    const auto after = rig.render (10 * blockSize);
    const int releaseSamples = (int) (0.040 * rate);
    EXPECT_GT (testsupport::peakIn (after, 0, 256), 0.01f) << "the release starts from the held level";
    EXPECT_EQ (testsupport::peakIn (after, releaseSamples + blockSize, after.getNumSamples() - releaseSamples - blockSize), 0.0f);
    rig.render (4 * blockSize);
    rig.tick();
    EXPECT_EQ (testsupport::channelDistance (padLook (rig, 3), unlit), 0) << "dark again";
}

TEST (EditorWindowUse, AClickInThePlotPreviewsToTheNextMarker)
{
    WindowRig rig;
    loadNoiseOnSixteen (rig);
    auto& view = rig.waveform();
    view.zoomToLoop();

    const auto chops = rig.session.getChops();
    const auto loopStart = rig.session.loopStart;
    const auto from = (double) loopStart + chops[5].start + 0.4 * (double) (chops[5].end - chops[5].start);
    const juce::Point<float> at (view.sampleToX (from), (float) view.getPlotBounds().getCentreY());
    view.mouseDown (mouseEvent (view, at, controlstest::button, at));

    const auto start = (juce::int64) view.xToSample (at.x);
    const auto next = loopStart + chops[6].start;
    const auto expectedLength = (int) (next - start);
    ASSERT_GT (expectedLength, 2000);

    const auto out = rig.render (expectedLength + 8 * blockSize);
    EXPECT_GT (correlation (out, 480, *rig.session.buffer, start + 480, 2000), 0.95) << "the sample from the click";
    EXPECT_NEAR (testsupport::soundingLength (out, 1.0e-4f), expectedLength, 0.005 * rate) << "and on to the next marker";
    view.mouseUp (mouseEvent (view, at, {}, at));
}

TEST (EditorWindowUse, AMarkerDraggedAfterAGridChopSurvivesDoublingTheTempo)
{
    WindowRig rig;
    rig.drop (rig.writeLoop());
    ASSERT_TRUE (rig.session.hasSample()) << rig.warnings.joinIntoString ("; ");
    auto& view = rig.waveform();
    auto& top = rig.topBar();

    WindowRig::click (top.gridButtons.getButton (2));
    ASSERT_EQ (rig.session.markers.size(), 32u);
    EXPECT_TRUE (top.gridButtons.getButton (2).getToggleState());

    // Marker 15 dragged about half a slice to the right, in the plot.
    view.zoomToLoop();
    const float plotY = (float) view.getPlotBounds().getCentreY();
    const auto marker = rig.session.markers[15];
    const auto next = rig.session.markers[16].position;
    const float fromX = view.sampleToX ((double) marker.position);
    const float toX = view.sampleToX ((double) (marker.position + (next - marker.position) / 2));
    ASSERT_GT (toX - fromX, 6.0f);
    controlstest::drag (view, { fromX, plotY }, controlstest::button,
                        { { { fromX + 4.0f, plotY }, controlstest::button }, { { toX, plotY }, controlstest::button } });
    pumpMessages();
    const auto* dragged = rig.session.findMarker (marker.id);
    ASSERT_NE (dragged, nullptr);
    ASSERT_NEAR ((double) dragged->position, view.xToSample (toX), 0.002 * rate);
    const auto draggedTo = dragged->position;
    const auto edited = rig.session.markers;

    const auto bpm = rig.session.bpm;
    WindowRig::click (top.doubleButton);
    ASSERT_DOUBLE_EQ (rig.session.bpm, juce::jlimit (30.0, 300.0, 2.0 * bpm));

    // Every marker is where the user left it, the dragged one too.
    EXPECT_EQ (rig.session.markers, edited);
    ASSERT_NE (rig.session.findMarker (marker.id), nullptr);
    EXPECT_EQ (rig.session.findMarker (marker.id)->position, draggedTo);
    EXPECT_EQ (rig.session.findMarker (marker.id)->origin, lorvex::MarkerOrigin::manual);
}

TEST (EditorWindowUse, EditsMadeInTheWindowSurviveASaveIntoANewProcessorAndWindow)
{
    WindowRig rig;
    loadNoiseOnSixteen (rig);
    auto& view = rig.waveform();
    auto& top = rig.topBar();
    auto& pads = rig.padEditor();

    // The sensitivity knob turned, which runs the auto chop in place of the grid.
    top.sensitivityKnob.slider.setValue (0.8);
    pumpMessages();
    EXPECT_FLOAT_EQ (rig.session.sensitivity, 0.8f);

    WindowRig::click (top.doubleButton);
    WindowRig::click (top.gridButtons.getButton (2));
    ASSERT_EQ (rig.session.getChops().size(), 32u);

    // The loop start handle dragged to the right, in the ruler.
    view.zoomToLoop();
    const float rulerY = (float) view.getRulerBounds().getCentreY();
    const auto oldLoopStart = rig.session.loopStart;
    controlstest::drag (view, { view.sampleToX ((double) oldLoopStart), rulerY }, controlstest::button,
                        { { { view.sampleToX ((double) oldLoopStart) + 30.0f, rulerY }, controlstest::button } });
    pumpMessages();
    ASSERT_GT (rig.session.loopStart, oldLoopStart);

    // A marker dragged, and one added with Ctrl-click.
    view.zoomToLoop();
    const float plotY = (float) view.getPlotBounds().getCentreY();
    const auto chops = rig.session.getChops();
    ASSERT_GE (chops.size(), 12u) << rig.session.markers.size() << " markers";
    const auto markerPosition = rig.session.loopStart + chops[4].start;
    const auto dragged = std::find_if (rig.session.markers.begin(), rig.session.markers.end(),
                                       [&] (const lorvex::ChopMarker& m) { return m.position == markerPosition; })->id;
    const float markerX = view.sampleToX ((double) markerPosition);
    controlstest::drag (view, { markerX, plotY }, controlstest::button,
                        { { { markerX + 6.0f, plotY }, controlstest::button }, { { markerX + 9.0f, plotY }, controlstest::button } });
    pumpMessages();
    ASSERT_NE (rig.session.findMarker (dragged), nullptr);
    EXPECT_NEAR ((double) rig.session.findMarker (dragged)->position, view.xToSample (markerX + 9.0f), 0.002 * rate);
    const float freeX = view.sampleToX ((double) (rig.session.loopStart + (chops[10].start + chops[11].start) / 2));
    const int markersBefore = (int) rig.session.markers.size();
    const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier };
    view.mouseDown (mouseEvent (view, { freeX, plotY }, ctrl, { freeX, plotY }));
    view.mouseUp (mouseEvent (view, { freeX, plotY }, {}, { freeX, plotY }));
    pumpMessages();
    ASSERT_EQ ((int) rig.session.markers.size(), markersBefore + 1);

    // Pad 3's gain, Reverse on pad 5, then pad 5's settings copied to all.
    rig.window().selectPad (3);
    pads.gainKnob.slider.setValue (-9.0, juce::sendNotificationSync);
    rig.window().selectPad (5);
    WindowRig::click (pads.reverseButton);
    WindowRig::click (pads.copyToAllButton);
    pumpMessages();
    EXPECT_FLOAT_EQ (rig.session.getPadSettings (3).gain, -9.0f);
    EXPECT_TRUE (rig.session.getPadSettings (5).reverse);
    EXPECT_TRUE (rig.session.getPadSettings (20).reverse) << "copied to all";
    rig.settleRenders();

    juce::MemoryBlock state;
    rig.processor.getStateInformation (state);

    // The same project in a new processor and a new window.
    WindowRig restored (false);
    restored.processor.setStateInformation (state.getData(), (int) state.getSize());
    pumpMessages();
    restored.settleRenders();
    expectSameSession (rig.session.toValueTree(), restored.session.toValueTree());
    juce::MemoryBlock again;
    restored.processor.getStateInformation (again);
    EXPECT_EQ (again, state) << "saved again, byte for byte";

    // The new window shows what a new window on the first processor shows.
    rig.close();
    rig.open();
    restored.open();
    rig.tick();
    restored.tick();
    const auto expected = testsupport::paintComponent (rig.window());
    EXPECT_TRUE (testsupport::sameImage (testsupport::paintComponent (restored.window()), expected));
    EXPECT_EQ (restored.fileLine(), rig.fileLine());
    EXPECT_EQ (restored.topBar().bpmField.getText(), rig.topBar().bpmField.getText());

    restored.window().selectPad (3);
    EXPECT_DOUBLE_EQ (restored.padEditor().gainKnob.slider.getValue(), -9.0);
    restored.window().selectPad (5);
    EXPECT_TRUE (restored.padEditor().reverseButton.getToggleState());

    // A state restored while a window is open shows in it at the next broadcast.
    WindowRig open;
    const auto empty = testsupport::paintComponent (open.window());
    open.processor.setStateInformation (state.getData(), (int) state.getSize());
    pumpMessages();
    open.settleRenders();
    open.tick();
    EXPECT_GT (testsupport::countDifferingPixels (empty, expected, expected.getBounds()), 1000);
    EXPECT_TRUE (testsupport::sameImage (testsupport::paintComponent (open.window()), expected));
}
