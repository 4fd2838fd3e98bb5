// The instrument window as a host shows it: quonda-host opens the built bundle's editor on
// the X display and the picture is read back from the server. Its parts are found at the
// places the instrument layout gives them, at both scales.

#include "DisplayFixture.h"
#include "FakePointer.h"
#include "editor/EditorLayout.h"
#include "editor/LorvexEditor.h"
#include "kit/Colours.h"
#include "support/BlockPeaks.h"
#include "support/TestImages.h"
#include "support/TestSignals.h"
#include "tools/quonda-host/EditorWindow.h"
#include "tools/quonda-host/PluginHost.h"
#include "tools/support/RealtimeAudio.h"
#include "tools/quonda-host/Render.h"
#include "tools/quonda-host/SampleState.h"
#include "tools/quonda-host/Screenshot.h"

#include <algorithm>

using namespace displaytest;
using InstrumentWindow = displaytest::DisplayTest;

namespace
{
    const tq::layout::Result& instrumentLayout()
    {
        static const auto layout = lorvex::buildInstrumentLayout();
        return layout;
    }

    juce::Rectangle<int> cellAt (const char* id, float scale) { return instrumentLayout().scaledBounds (id, scale); }

    juce::Rectangle<int> sectionAt (const tq::layout::Section& s, float scale)
    {
        return (juce::Rectangle<float> (s.x, s.y, s.w, s.h) * scale).toNearestInt();
    }

    float brightness (juce::Colour c) { return ((float) c.getRed() + (float) c.getGreen() + (float) c.getBlue()) / (3.0f * 255.0f); }

    // The window as this process paints it from the same stored state, at its own size on
    // a screen of `pixelScale` pixels per point: a host's scale factor, as quonda-host's
    // --scale hands over, enlarges the picture, not the layout.
    juce::Image paintedHere (const juce::MemoryBlock& state, float pixelScale)
    {
        LorvexProcessor processor;
        processor.setStateInformation (state.getData(), (int) state.getSize());
        testsupport::pumpUntil ([&] { return processor.getPendingRenderCount() == 0; }, 10000);
        LorvexEditor window (processor);
        window.stopTimer();
        window.getHelpBar().hoveredComponent = [] { return (juce::Component*) nullptr; };
        window.timerCallback();
        return testsupport::paintComponent (window, pixelScale);
    }

    // Pixels of a region that differ by more than a little between two pictures.
    int differing (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> region)
    {
        return testsupport::countDifferingPixels (a, b, region, 24);
    }

    // The probes of a picture of the empty window at `s` times the layout size.
    void expectTheWindow (const juce::Image& picture, float s, const juce::String& what)
    {
        const int w = juce::roundToInt (896 * s), h = juce::roundToInt (696 * s);
        ASSERT_EQ (picture.getWidth(), w) << what;
        ASSERT_EQ (picture.getHeight(), h) << what;

        // The header band: dark, with the product name on it and a warm line along its foot.
        const int band = juce::roundToInt (36 * s);
        const auto bandColour = testsupport::averageColour (picture, { w / 4, 0, w / 2, band - 4 });
        EXPECT_LT (brightness (bandColour), 0.12f) << what;
        int warmFoot = 0;
        for (int x = 0; x < w; ++x)
            for (int y = band - 3; y <= band + 1; ++y)
                if (const auto c = picture.getPixelAt (x, y); (int) c.getRed() > (int) c.getBlue() + 12)
                {
                    ++warmFoot;
                    break;
                }
        EXPECT_GT (warmFoot, w / 2) << what << ": the amber foot line";
        EXPECT_GT (testsupport::countPixels (picture, { 0, 0, w / 4, band - 4 }, [] (juce::Colour c) { return brightness (c) > 0.5f; }),
                   20) << what << ": the product name";

        // The help bar along the bottom with its hint written in it.
        const int bar = juce::roundToInt (26 * s);
        const juce::Rectangle<int> hintArea (juce::roundToInt (40 * s), h - bar, juce::roundToInt (400 * s), bar);
        const auto barColour = testsupport::averageColour (picture, hintArea);
        EXPECT_LT (brightness (barColour), 0.12f) << what;
        EXPECT_GT (testsupport::countPixels (picture, hintArea, [] (juce::Colour c) { return brightness (c) > 0.35f; }),
                   (int) (100 * s * s)) << what << ": the hint";

        // The five section wells stand out from the backdrop around them: their insides are
        // darker and more even than the ground just outside them.
        for (const auto& section : instrumentLayout().sections)
        {
            const auto well = sectionAt (section, s);
            const auto inside = testsupport::averageColour (picture, well.reduced (juce::roundToInt (12 * s), juce::roundToInt (30 * s)));
            const auto above = testsupport::averageColour (picture, well.withHeight (juce::roundToInt (3 * s))
                                                                        .translated (0, -juce::roundToInt (7 * s)));
            EXPECT_GT (testsupport::channelDistance (inside, above), 2) << what << ": the " << section.name << " well";
        }
    }
}

TEST_F (InstrumentWindow, TheEmptyWindowAndTheLoadedLoopThroughTheBundle)
{
    hosttest::ScratchDir scratch;
    const auto loop = makeDemoLoop (scratch);

    for (const float s : { 1.0f, 2.0f })
    {
        const auto what = "scale " + juce::String (s);
        const juce::StringArray scaleArgs { "--scale", juce::String (s) };
        const auto stateFile = scratch.file ("loaded.bin");

        auto empty = screenshot (scratch.file ("empty.png"), scaleArgs);
        ASSERT_TRUE (empty.picture.isValid()) << what;
        expectTheWindow (empty.picture, s, what);

        juce::StringArray loadedArgs { "--sample", loop.getFullPathName(), "--grid", "16", "--state-out", stateFile.getFullPathName() };
        loadedArgs.addArray (scaleArgs);
        auto loaded = screenshot (scratch.file ("loaded.png"), loadedArgs);
        ASSERT_TRUE (loaded.picture.isValid()) << what;
        expectTheWindow (loaded.picture, s, what + " with the loop");
        testsupport::saveForLook (loaded.picture, s == 1.0f ? "instrument-window" : "instrument-window-x2");

        // The "wave" cell: the loop's waveform where the empty window shows its drop message.
        const auto wave = cellAt ("wave", s);
        EXPECT_GT (differing (empty.picture, loaded.picture, wave), wave.getWidth() * wave.getHeight() / 20) << what;

        // The same window as this process paints it from the state the host saved.
        juce::MemoryBlock state;
        ASSERT_TRUE (stateFile.loadFileAsData (state));
        const auto here = paintedHere (state, s);

        // Sixteen marker lines in the plot, each in its pad's palette colour: the colour at
        // each marker's column, set against the plot beside it, leans towards that colour
        // more than towards any other of the six.
        LorvexProcessor processor;
        processor.setStateInformation (state.getData(), (int) state.getSize());
        LorvexEditor window (processor);
        auto& view = window.getWaveformView();
        const auto plot = view.getPlotBounds() + view.getPosition();
        const int row = juce::roundToInt ((float) (plot.getBottom() - 3) * s);
        const auto chops = processor.session.getChops();
        ASSERT_EQ (chops.size(), 16u) << what;

        int matched = 0;
        for (int pad = 0; pad < 16; ++pad)
        {
            const auto lineX = (float) view.getX() + view.sampleToX ((double) (processor.session.loopStart + chops[(size_t) pad].start));
            const int x = (int) std::floor (lineX * s);
            const auto line = loaded.picture.getPixelAt (x, row);
            const auto beside = loaded.picture.getPixelAt (x - juce::roundToInt (4 * s), row);

            auto lean = [&] (juce::Colour c)
            {
                const float d[] { (float) line.getRed() - beside.getRed(), (float) line.getGreen() - beside.getGreen(),
                                  (float) line.getBlue() - beside.getBlue() };
                const float e[] { (float) c.getRed() - beside.getRed(), (float) c.getGreen() - beside.getGreen(),
                                  (float) c.getBlue() - beside.getBlue() };
                const float dot = d[0] * e[0] + d[1] * e[1] + d[2] * e[2];
                const float nd = std::sqrt (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), ne = std::sqrt (e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
                return nd > 0 && ne > 0 ? dot / (nd * ne) : -1.0f;
            };

            int best = -1;
            float bestLean = -2.0f;
            for (int k = 0; k < 6; ++k)
                if (const auto l = lean (tq::paletteColour (k)); l > bestLean)
                {
                    best = k;
                    bestLean = l;
                }

            EXPECT_GT (testsupport::channelDistance (line, beside), 12) << what << ": marker " << pad << " at x " << x;
            EXPECT_EQ (best, pad % 6) << what << ": marker " << pad << " " << line.toDisplayString (false)
                                      << " beside " << beside.toDisplayString (false);
            matched += best == pad % 6 ? 1 : 0;
        }
        EXPECT_EQ (matched, 16) << what;

        // The file line names the loop: the host's picture of the strip's file entry is the
        // one painted here, and unlike the empty window's.
        const auto file = cellAt ("file", s).getIntersection (loaded.picture.getBounds());
        ASSERT_FALSE (file.isEmpty());
        EXPECT_LT (differing (loaded.picture, here, file), file.getWidth() * file.getHeight() / 200) << what;
        EXPECT_GT (differing (loaded.picture, empty.picture, file), 50) << what;

        // And the whole window: the bundle shows this window, as painted here.
        EXPECT_LT (differing (loaded.picture, here, loaded.picture.getBounds()),
                   loaded.picture.getWidth() * loaded.picture.getHeight() / 100) << what;
    }
}

TEST_F (InstrumentWindow, AtItsLargestTheTagsShowTheirWholeNumbersInsideTheirBoxes)
{
    hosttest::ScratchDir scratch;
    const auto loop = makeDemoLoop (scratch);
    const auto stateFile = scratch.file ("loaded.bin");

    // The window dragged to its largest, 2.5 times its size, on a screen of one pixel per point.
    const auto shot = screenshot (scratch.file ("largest.png"), { "--sample", loop.getFullPathName(), "--grid", "16",
                                                                  "--width", "2240", "--state-out", stateFile.getFullPathName() });
    ASSERT_TRUE (shot.picture.isValid());
    ASSERT_EQ (shot.picture.getWidth(), 2240);
    ASSERT_EQ (shot.picture.getHeight(), 1740);
    testsupport::saveForLook (shot.picture, "instrument-window-x2.5");

    // Where the tags stand: the same window at the same size in this process, from the
    // state the host saved.
    juce::MemoryBlock state;
    ASSERT_TRUE (stateFile.loadFileAsData (state));
    LorvexProcessor processor;
    processor.setStateInformation (state.getData(), (int) state.getSize());
    LorvexEditor window (processor);
    window.setSize (2240, 1740);
    auto& view = window.getWaveformView();
    const auto s = view.scale;
    ASSERT_FLOAT_EQ (s, 2.5f);
    const auto plot = view.getPlotBounds() + view.getPosition();
    const auto& markers = processor.session.markers;
    ASSERT_EQ (markers.size(), 16u);

    // The tags' numbers are written in the light text colour, which nothing else near
    // them uses: those pixels around each tag are its number's ink.
    const auto isInk = [] (juce::Colour c) { return testsupport::coloursNear (c, juce::Colour (0xffd0bfa6), 40); };
    std::vector<int> inkWidths;

    for (size_t k = 0; k < markers.size(); ++k)
    {
        SCOPED_TRACE ("tag " + juce::String ((int) k + 1));
        const auto x = (float) view.getX() + view.sampleToX ((double) markers[k].position);
        const auto nextX = k + 1 < markers.size() ? (float) view.getX() + view.sampleToX ((double) markers[k + 1].position)
                                                  : (float) plot.getRight() + 40.0f * s;
        const juce::Rectangle<float> box (x, (float) plot.getY() + 2.0f * s, 22.0f * s, 16.0f * s);

        const int left = (int) std::floor (x + s / 2.0f) + 2;
        const int right = juce::jmin ((int) std::floor (nextX - s / 2.0f) - 2, (int) std::ceil (x + 40.0f * s));
        const int top = (int) (plot.getY() - 10.0f * s), bottom = (int) (plot.getY() + 40.0f * s);
        juce::Rectangle<int> ink;
        int inkPixels = 0;
        for (int py = top; py <= bottom; ++py)
            for (int px = left; px <= right; ++px)
                if (isInk (shot.picture.getPixelAt (px, py)))
                {
                    const juce::Rectangle<int> here (px, py, 1, 1);
                    ink = inkPixels++ == 0 ? here : ink.getUnion (here);
                }

        EXPECT_GE (inkPixels, 20);
        EXPECT_TRUE (box.expanded (1.0f).contains (ink.toFloat())) << "ink " << ink.toString() << " box " << box.toString();
        inkWidths.push_back (ink.getWidth());
    }

    // Whole numbers: each two-digit number is written about twice as wide as the widest
    // single digit, none cut down to its first digit.
    ASSERT_EQ (inkWidths.size(), 16u);
    const auto widestDigit = *std::max_element (inkWidths.begin() + 1, inkWidths.begin() + 9);
    for (size_t k = 9; k < 16; ++k)
        EXPECT_GT ((float) inkWidths[k], 1.5f * (float) widestDigit) << "tag " << k + 1;
}

TEST_F (InstrumentWindow, APadClickedOnTheScreenIsHeardInTheHostsOutput)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    FakePointer pointer;
    const auto opened = pointer.open();
    ASSERT_TRUE (opened.wasOk()) << opened.getErrorMessage();

    // Noise cut into 16 slices: pad 0 sounds for half a second while it is held.
    hosttest::ScratchDir scratch;
    const auto sample = scratch.file ("noise.wav");
    ASSERT_TRUE (testsupport::writeWav (sample, testsupport::makeNoise (2, (int) (8 * rate), 5), rate, 24));
    juce::MemoryBlock state;
    juce::var session;
    ASSERT_TRUE (quondahost::makeSampleState (sample, 16, state, session).wasOk());

    juce::VST3PluginFormat format;
    quondahost::LoadedPlugin plugin;
    const auto loaded = quondahost::loadPlugin (format, hosttest::bundle(), rate, block, plugin);
    ASSERT_TRUE (loaded.wasOk()) << loaded.getErrorMessage();
    quondahost::setRawState (*plugin.instance, state);

    // Where pad 1 lies in the window, from the window's own layout.
    juce::Point<int> padCentre;
    {
        LorvexProcessor processor;
        LorvexEditor window (processor);
        auto& grid = window.getPadGrid();
        padCentre = grid.getPosition() + grid.padBounds (0).getCentre();
    }

    testsupport::BlockPeaks played (60.0, rate, block);
    quondasupport::RealtimeAudio audio (*plugin.instance, rate, block, {},
                                     [&] (const juce::AudioBuffer<float>& b, juce::int64 pos) { played.record (b, pos); });
    quondahost::runMessageLoopFor (0.5);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    {
        quondahost::EditorWindow window (*editor);
        juce::Image picture;
        const auto painted = quondahost::waitForPicture (screen, window, 10.0, picture);
        ASSERT_TRUE (painted.wasOk()) << painted.getErrorMessage();

        // The window sits at the screen's top left.
        pointer.moveTo (padCentre.x, padCentre.y);
        quondahost::runMessageLoopFor (0.2);
        const auto pressedAt = audio.position();
        EXPECT_EQ (played.loudestBetween (0, pressedAt), 0.0f) << "silent before the click";

        pointer.press();
        quondahost::runMessageLoopFor (0.3);
        const auto releasedAt = audio.position();
        pointer.release();
        quondahost::runMessageLoopFor (0.3);

        EXPECT_GT (played.loudestBetween (pressedAt, releasedAt), 0.05f) << "the pad sounds while pressed";
        EXPECT_EQ (played.loudestBetween (audio.position() - (juce::int64) (0.1 * rate), audio.position()), 0.0f)
            << "and is let go with the button";
    }
    editor.reset();
    quondahost::runMessageLoopFor (0.1);
}
