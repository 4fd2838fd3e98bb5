// What the plug-in window paints, what its timer carries from the audio thread into the
// views, its idle hints, and its going away.

#include "WindowRig.h"
#include "editor/ScaledImageCache.h"
#include "kit/Colours.h"

using namespace windowtest;

namespace
{
    struct SizeRequest { juce::String name; int width, height; };

    // Records the backdrop sizes paint asks for and hands back what `source` gives.
    void recordBackdrop (LorvexEditor& w, std::vector<SizeRequest>& requests,
                         std::function<juce::Image (const juce::String&, int, int)> source)
    {
        w.backdropImage = [&requests, source] (const juce::String& name, int width, int height)
        {
            requests.push_back ({ name, width, height });
            return source (name, width, height);
        };
    }

    juce::Image unknownResource (const juce::String&, int width, int height)
    {
        return lorvex::getScaledResourceImage ("no_such_resource", width, height);
    }

    // Red minus blue of a region: how warm it looks.
    int warmth (const juce::Image& image, juce::Rectangle<int> region)
    {
        const auto c = testsupport::averageColour (image, region);
        return (int) c.getRed() - (int) c.getBlue();
    }

    // The parts of the window that no section, strip or view covers: the backdrop shows there.
    juce::RectangleList<int> openGround (LorvexEditor& w)
    {
        juce::RectangleList<int> ground (w.getLocalBounds().withTrimmedTop (juce::roundToInt (36 * w.uiScale()))
                                                           .withTrimmedBottom (w.getHelpBar().getHeight()));
        for (const auto& s : w.layout().sections)
            ground.subtract (juce::Rectangle<float> (s.x, s.y, s.w, s.h).getSmallestIntegerContainer().expanded (8));
        for (auto* c : w.getChildren())
            ground.subtract (c->getBounds().expanded (2));
        return ground;
    }
}

TEST (EditorWindowPaint, TheBackdropShowsBehindTheViewsWarmerAbove)
{
    WindowRig rig;
    auto& w = rig.window();
    std::vector<SizeRequest> requests;
    recordBackdrop (w, requests, lorvex::getScaledResourceImage);
    const auto withBackdrop = testsupport::paintComponent (w);
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].name, "backdrop_jpg");
    EXPECT_EQ (requests[0].width, 896);
    EXPECT_EQ (requests[0].height, 696);

    recordBackdrop (w, requests, unknownResource);
    const auto without = testsupport::paintComponent (w);

    // Where nothing covers the window the backdrop makes the difference, and its upper part
    // is warmer than its lower.
    const auto ground = openGround (w);
    ASSERT_FALSE (ground.isEmpty());
    int differing = 0, total = 0;
    for (const auto& r : ground)
    {
        total += r.getWidth() * r.getHeight();
        differing += testsupport::countDifferingPixels (withBackdrop, without, r);
    }
    EXPECT_GT (differing, total / 2) << "the backdrop shows in the open ground";

    const juce::Rectangle<int> upperBand (0, 36, 896, 60), lowerBand (0, 560, 896, 100);
    EXPECT_GT (warmth (withBackdrop, upperBand) - warmth (without, upperBand),
               warmth (withBackdrop, lowerBand) - warmth (without, lowerBand) + 2);
}

TEST (EditorWindowPaint, TheBackdropIsAskedForAtThePhysicalSize)
{
    struct Case { int width; float pixelScale; int backdropWidth, backdropHeight; };
    const Case cases[] { { 896, 1.0f, 896, 696 }, { 896, 2.0f, 1792, 1392 }, { 1792, 1.0f, 1792, 1392 },
                         { 538, 1.5f, 807, 627 }, { 896, 0.5f, 896, 696 } };

    WindowRig rig;
    auto& w = rig.window();
    for (const auto& c : cases)
    {
        rig.setWidth (c.width);
        std::vector<SizeRequest> requests;
        recordBackdrop (w, requests, [] (const juce::String&, int, int) { return juce::Image(); });
        testsupport::paintComponent (w, c.pixelScale);
        ASSERT_EQ (requests.size(), 1u) << c.width << " x" << c.pixelScale;
        EXPECT_EQ (requests[0].width, c.backdropWidth) << c.width << " x" << c.pixelScale;
        EXPECT_EQ (requests[0].height, c.backdropHeight) << c.width << " x" << c.pixelScale;
    }

    // The real copy for a two-pixel screen is the physical size, and drawing it fills the window.
    const auto copy = lorvex::getScaledResourceImage ("backdrop_jpg", 1792, 1392);
    ASSERT_TRUE (copy.isValid());
    EXPECT_EQ (copy.getWidth(), 1792);
    EXPECT_EQ (copy.getHeight(), 1392);
}

TEST (EditorWindowPaint, WithoutABackdropTheRestIsPainted)
{
    WindowRig rig;
    auto& w = rig.window();
    std::vector<SizeRequest> requests;
    recordBackdrop (w, requests, unknownResource);
    const auto image = testsupport::paintComponent (w);
    ASSERT_EQ (requests.size(), 1u);

    // The open ground, inside the frame, is the background under the darkening: even from
    // left to right.
    const auto ground = openGround (w);
    for (auto r : ground)
    {
        r = r.getIntersection (w.getLocalBounds().reduced (2));
        for (int y = r.getY(); y < r.getBottom(); y += 7)
            EXPECT_LE (testsupport::channelDistance (image.getPixelAt (r.getX(), y), image.getPixelAt (r.getRight() - 1, y)), 1)
                << r.toString() << " row " << y;
    }

    // The header band with its amber foot line, the wells, the help bar with its hint.
    const auto band = testsupport::averageColour (image, { 200, 4, 400, 28 });
    EXPECT_LT (band.getBrightness(), 0.15f);
    const auto bandText = testsupport::paintedBounds (image.getClippedImage ({ 0, 0, 896, 34 }), band, 40);
    EXPECT_FALSE (bandText.isEmpty()) << "the product name and maker in the band";

    int amberFoot = 0;
    for (int x = 0; x < 896; x += 4)
        for (int y = 33; y < 38; ++y)
            if (const auto c = image.getPixelAt (x, y); c.getRed() > c.getBlue() + 6)
            {
                ++amberFoot;
                break;
            }
    EXPECT_GT (amberFoot, 896 / 4 / 2) << "a warm line along the band's foot";

    for (const auto& s : w.layout().sections)
    {
        const auto well = juce::Rectangle<float> (s.x, s.y, s.w, s.h).toNearestInt().reduced (6, 30);
        const auto outside = juce::Rectangle<int> ((int) s.x - 4, (int) (s.y + s.h * 0.5f), 2, 2);
        EXPECT_GT (testsupport::channelDistance (testsupport::averageColour (image, well),
                                                 testsupport::averageColour (image, outside)), 2) << s.name;
    }

    const auto bar = w.getHelpBar().getBounds();
    EXPECT_FALSE (testsupport::paintedBounds (image.getClippedImage (bar.withTrimmedLeft (40)),
                                              testsupport::averageColour (image, bar), 40).isEmpty())
        << "the hint is written in the help bar";
}

TEST (EditorWindowPaint, TheCornerShowsTheHelpBarsGripAloneAndStillResizesTheWindow)
{
    WindowRig rig;
    auto& w = rig.window();

    for (const int width : { 538, 896, 2240 })
    {
        SCOPED_TRACE (width);
        rig.setWidth (width);
        auto* corner = w.resizableCorner.get();
        ASSERT_NE (corner, nullptr);
        ASSERT_TRUE (corner->isVisible());
        const auto area = corner->getBounds();
        EXPECT_EQ (area.getBottomRight(), w.getLocalBounds().getBottomRight());

        // The corner's resizer adds nothing to the picture: what shows there is the help bar.
        const auto withResizer = testsupport::paintComponent (w);
        corner->setVisible (false);
        const auto withoutResizer = testsupport::paintComponent (w);
        corner->setVisible (true);
        EXPECT_EQ (testsupport::countDifferingPixels (withResizer, withoutResizer, area), 0);

        // The help bar's own warm grip is there.
        const auto s = w.uiScale();
        const auto gripArea = w.getHelpBar().getBounds().removeFromRight (juce::roundToInt (20 * s))
                                                        .removeFromBottom (juce::roundToInt (20 * s));
        EXPECT_GT (testsupport::countPixels (withResizer, gripArea,
                                             [] (juce::Colour c) { return c.getRed() > c.getBlue() + 10 && c.getBrightness() > 0.25f; }),
                   (int) (6 * s)) << "the help bar's grip";
    }

    // A drag on the corner resizes the window, at its aspect, up to its largest size.
    rig.setWidth (896);
    juce::Component& corner = *w.resizableCorner;      // its mouse handlers, as the mouse calls them
    const auto from = corner.getLocalBounds().getCentre().toFloat();
    const auto dragBy = [&] (juce::Point<float> by)
    {
        corner.mouseDown (mouseEvent (corner, from, controlstest::button, from));
        corner.mouseDrag (mouseEvent (corner, from + by, controlstest::button, from, 1, true));
        corner.mouseUp (mouseEvent (corner, from + by, {}, from, 1, true));
    };
    dragBy ({ 200.0f, 155.0f });
    EXPECT_NEAR (w.getWidth(), 1096, 2);
    EXPECT_NEAR (w.getHeight(), juce::roundToInt (w.getWidth() * 696.0 / 896.0), 1);
    EXPECT_FLOAT_EQ (w.uiScale(), (float) w.getWidth() / 896.0f);
    EXPECT_EQ (w.resizableCorner->getBounds().getBottomRight(), w.getLocalBounds().getBottomRight());
    dragBy ({ 3000.0f, 3000.0f });
    EXPECT_EQ (w.getBounds().getWidth(), 2240);
    EXPECT_EQ (w.getBounds().getHeight(), 1740);
}

TEST (EditorWindowPaint, HintFollowsWhetherASampleIsLoaded)
{
    WindowRig rig;
    auto& bar = rig.window().getHelpBar();
    EXPECT_EQ (bar.hint, LorvexEditor::emptyHint);
    EXPECT_EQ (bar.hint, "Drop a sample into the waveform or press Load");

    {
        // The recorder belongs to the help bar, so it goes before the window does.
        waveformtest::RepaintRecorder repaints (bar);
        repaints.take();
        rig.tick();
        EXPECT_TRUE (repaints.take().empty()) << "a tick with nothing changed leaves the bar alone";

        rig.drop (rig.writeLoop());
        ASSERT_TRUE (rig.session.hasSample());
        repaints.take();
        rig.tick();
        EXPECT_EQ (bar.hint, "Select or play a slice from the pads (C1 and up)");
        EXPECT_EQ (repaints.take(), std::vector<juce::Rectangle<int>> { bar.getLocalBounds() });
        rig.tick();
        rig.tick();
        EXPECT_TRUE (repaints.take().empty());

        WindowRig::click (rig.sourceButton ("clear"));
        ASSERT_FALSE (rig.session.hasSample());
        repaints.take();
        rig.tick();
        EXPECT_EQ (bar.hint, LorvexEditor::emptyHint);
        EXPECT_FALSE (repaints.take().empty());
    }

    // A window opened on a loaded session starts with the second hint.
    rig.drop (rig.writeLoop());
    rig.close();
    rig.open();
    EXPECT_EQ (rig.window().getHelpBar().hint, LorvexEditor::loadedHint);
}

TEST (EditorWindowPaint, TheTimerCarriesPlayPositionsAndPadLightsIntoTheViews)
{
    WindowRig rig;
    rig.drop (rig.writeLoop());
    rig.session.setLoopRegion (48000, 48000 + 8 * 24000);
    rig.session.gridChop (16);
    pumpMessages();
    const auto loopStart = (double) rig.session.loopStart;
    ASSERT_EQ (loopStart, 48000.0) << "the loop starts inside the file, so the offset shows";

    auto& engine = rig.processor.voiceEngine;
    waveformtest::RepaintRecorder waveRepaints (rig.waveform());
    waveformtest::RepaintRecorder gridRepaints (rig.grid());
    rig.tick();
    waveRepaints.take();
    gridRepaints.take();

    // A voice's position becomes a playhead at the next tick, and goes with it.
    engine.voicePositions[4].store (12000.0);
    engine.voicePositions[16].store (300.0);
    EXPECT_TRUE (rig.waveform().getPlayPositions().empty());
    rig.tick();
    EXPECT_EQ (rig.waveform().getPlayPositions(), (std::vector<double> { loopStart + 12000.0, loopStart + 300.0 }));
    const auto areas = waveRepaints.take();
    ASSERT_FALSE (areas.empty());
    for (const auto& a : areas)
        EXPECT_TRUE (rig.waveform().getPlotBounds().contains (a)) << "only the plot strip repaints: " << a.toString();

    engine.voicePositions[4].store (-1.0);
    engine.voicePositions[16].store (-1.0);
    rig.tick();
    EXPECT_TRUE (rig.waveform().getPlayPositions().empty());

    // A published pad level lights its pad at the next tick.
    const auto before = testsupport::paintComponent (rig.grid());
    gridRepaints.take();
    engine.padLevels[3].store (1.0f);
    rig.tick();
    EXPECT_FALSE (gridRepaints.take().empty());
    const auto lit = testsupport::paintComponent (rig.grid());
    for (int cell = 0; cell < 16; ++cell)
    {
        const auto r = rig.grid().padBounds (cell).reduced (3);
        const auto change = testsupport::channelDistance (testsupport::averageColour (lit, r), testsupport::averageColour (before, r));
        if (cell == 3)
        {
            EXPECT_GT (change, 4) << "pad 3 lit";
        }
        else
        {
            EXPECT_EQ (change, 0) << "pad " << cell << " unchanged";
        }
    }

    engine.padLevels[3].store (0.0f);
    rig.tick();
    const auto dark = testsupport::paintComponent (rig.grid());
    const auto r3 = rig.grid().padBounds (3).reduced (3);
    EXPECT_EQ (testsupport::channelDistance (testsupport::averageColour (dark, r3), testsupport::averageColour (before, r3)), 0);

    // With nothing changed, a tick repaints nothing anywhere.
    waveRepaints.take();
    gridRepaints.take();
    waveformtest::RepaintRecorder windowRepaints (rig.window());
    windowRepaints.take();
    rig.tick();
    EXPECT_TRUE (waveRepaints.take().empty());
    EXPECT_TRUE (gridRepaints.take().empty());
    EXPECT_TRUE (windowRepaints.take().empty());
}

TEST (EditorWindowPaint, AfterTheWindowGoesTheProcessorRunsOnWithoutIt)
{
    LorvexEditor::install();
    WindowRig rig (false);
    const auto loop = rig.writeLoop();
    juce::String error;
    ASSERT_TRUE (rig.session.loadAndAnalyse (loop, rig.processor.formatManager, error)) << error;
    juce::MemoryBlock state;
    rig.processor.getStateInformation (state);

    // The host's createEditor gives this window, and the processor says it has one.
    std::unique_ptr<juce::AudioProcessorEditor> editor (rig.processor.createEditor());
    ASSERT_NE (dynamic_cast<LorvexEditor*> (editor.get()), nullptr);
    EXPECT_TRUE (rig.processor.hasEditor());
    editor->setSize (1000, 777);
    testsupport::paintComponent (*editor);
    editor.reset();

    // A broadcast, a restore and the processor's timer all run on without the window.
    rig.session.sendChangeMessage();
    pumpMessages();
    rig.processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return rig.processor.getPlaybackSnapshot() != nullptr; }, 5000));
    rig.session.gridChop (8);
    pumpMessages();
    EXPECT_EQ (rig.session.getChops().size(), 8u);
}
