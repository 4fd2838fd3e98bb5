// The chop markers' tags and suggestion heads at every window size: they grow with the
// window's UI scale as their numbers' font does, so that every number stays whole and
// inside its box.

#include "WindowRig.h"
#include "kit/Colours.h"

using namespace windowtest;
using testsupport::pixelAt;

namespace
{
    // The window widths of UI scales 0.6, 1, 1.6 and 2.5 (896 is the layout's width).
    constexpr int widths[] { 538, 896, 1434, 2240 };

    // The loop of the rig cut into `slices` grid slices, the plot showing the loop.
    void chop (WindowRig& rig, int slices)
    {
        rig.session.setBpm (waveformtest::bpm);
        rig.session.setLoopRegion (waveformtest::loopStart, waveformtest::loopEnd);
        rig.session.gridChop (slices);
        testsupport::pumpMessages();
        ASSERT_EQ ((int) rig.session.markers.size(), slices);
        rig.waveform().zoomToLoop();
    }

    // The demo loop dropped on the window, which each case then sizes and chops.
    class MarkerTags : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            rig.drop (rig.writeLoop());
            ASSERT_TRUE (rig.session.hasSample()) << rig.warnings.joinIntoString ("; ");
        }

        // The waveform as it paints with no marker at all, to tell the markers' own pixels.
        juce::Image paintWithoutMarkers()
        {
            const auto markers = rig.session.markers;
            rig.session.markers.clear();
            auto bare = testsupport::paintComponent (rig.waveform());
            rig.session.markers = markers;
            return bare;
        }

        WindowRig rig;
    };

    // Pixels that neither the picture without markers nor that picture under the tag's fill
    // explain: the ink of the number (and of anything else the markers draw there).
    bool isInk (juce::Colour painted, juce::Colour bare, juce::Colour fill)
    {
        return testsupport::channelDistance (painted, bare) > 60
            && testsupport::channelDistance (painted, bare.overlaidWith (fill)) > 60;
    }
}

TEST_F (MarkerTags, EveryNumberIsWholeAndInsideItsBoxAtEveryWindowSize)
{
    for (const int width : widths)
    {
        rig.setWidth (width);
        auto& view = rig.waveform();
        const auto s = view.scale;
        ASSERT_NEAR (s, (float) width / 896.0f, 1.0e-6f);

        for (const int slices : { 16, 32 })
        {
            SCOPED_TRACE ("width " + juce::String (width) + ", " + juce::String (slices) + " slices");
            chop (rig, slices);
            const auto painted = waveformtest::paintWithTexts (view);
            if (width == 2240 && slices == 16)
                testsupport::saveForLook (painted.image, "marker-tags-x2.5");

            const auto markers = rig.session.markers;
            const auto bare = paintWithoutMarkers();

            const auto plot = view.getPlotBounds();
            for (int k = 0; k < slices; ++k)
            {
                SCOPED_TRACE ("tag " + juce::String (k + 1));
                const auto x = view.sampleToX ((double) markers[(size_t) k].position);
                const auto nextX = k + 1 < slices ? view.sampleToX ((double) markers[(size_t) k + 1].position)
                                                  : (float) plot.getRight() + 40.0f * s;
                const juce::Rectangle<float> box (x, (float) plot.getY() + 2.0f * s, 22.0f * s, 16.0f * s);
                const auto fill = tq::paletteColour (k).withAlpha (0.2f);

                // The whole number, drawn in one run from inside the box.
                EXPECT_TRUE (painted.drewIn (juce::String (k + 1), box));

                // The box is where its fill is: just inside its bottom-right corner, and
                // nowhere just right of it or below it (where the next marker leaves room).
                if (nextX - x > 26.0f * s)
                {
                    const int inX = (int) (box.getRight() - 2.5f * s), inY = (int) (box.getBottom() - 2.0f * s);
                    const int outX = (int) (box.getRight() + 1.5f * s) + 1, outY = (int) (box.getBottom() + 1.5f * s) + 1;
                    EXPECT_LE (testsupport::channelDistance (pixelAt (painted.image, inX, inY),
                                                             pixelAt (bare, inX, inY).overlaidWith (fill)), 4);
                    EXPECT_LE (testsupport::channelDistance (pixelAt (painted.image, outX, inY), pixelAt (bare, outX, inY)), 1);
                    EXPECT_LE (testsupport::channelDistance (pixelAt (painted.image, inX, outY), pixelAt (bare, inX, outY)), 1);
                }

                // Every pixel of ink around the tag lies inside the box: search from right of
                // the marker's line to left of the next one's, from above the plot to well
                // below the box.
                const int left = (int) std::floor (x + s / 2.0f) + 2;
                const int right = juce::jmin ((int) std::floor (nextX - s / 2.0f) - 2, (int) std::ceil (x + 40.0f * s),
                                              bare.getWidth() - 1);
                const int top = juce::jmax (0, (int) (plot.getY() - 10.0f * s));
                const int bottom = juce::jmin (plot.getBottom() - 1, (int) (plot.getY() + 40.0f * s));
                juce::Rectangle<int> ink;
                int inkPixels = 0;
                for (int py = top; py <= bottom; ++py)
                    for (int px = left; px <= right; ++px)
                        if (isInk (pixelAt (painted.image, px, py), pixelAt (bare, px, py), fill))
                        {
                            const juce::Rectangle<int> here (px, py, 1, 1);
                            ink = inkPixels++ == 0 ? here : ink.getUnion (here);
                        }

                EXPECT_GE (inkPixels, 3);
                EXPECT_TRUE (box.expanded (1.0f).contains (ink.toFloat()))
                    << "ink " << ink.toString() << " box " << box.toString();
            }
        }
    }
}

TEST_F (MarkerTags, SuggestionHeadsAndDashesGrowWithTheWindow)
{
    for (const int width : widths)
    {
        rig.setWidth (width);
        auto& view = rig.waveform();
        const auto s = view.scale;
        SCOPED_TRACE ("width " + juce::String (width));
        chop (rig, 16);
        const auto suggestion = rig.session.markers[4];
        rig.session.toggleMarkerConfirmed (suggestion.id);
        testsupport::pumpMessages();

        const auto painted = testsupport::paintComponent (view);
        const auto bare = paintWithoutMarkers();

        const auto x = view.sampleToX ((double) suggestion.position);
        const auto plot = view.getPlotBounds();
        const auto changed = [&] (int px, int py) { return testsupport::channelDistance (pixelAt (painted, px, py), pixelAt (bare, px, py)) > 12; };

        // The head: a triangle whose top edge, s below the plot's top, is 10 s long; its
        // stroke of 1.3 s and the joins add about 2 s.
        int widest = 0;
        const int headRow = plot.getY() + (int) s;
        for (int px = (int) (x - 10.0f * s); px <= (int) (x + 10.0f * s); ++px)
            widest += changed (px, headRow) ? 1 : 0;
        EXPECT_NEAR ((float) widest, 12.0f * s, 2.0f + 1.8f * s);

        // The dashes: the first starts 12 s below the plot's top and runs 5 s, then 4 s off.
        const auto onAt = [&] (float y)
        {
            const int py = plot.getY() + juce::roundToInt (y);
            return changed ((int) x - 1, py) || changed ((int) x, py) || changed ((int) x + 1, py);
        };
        EXPECT_TRUE (onAt (12.0f * s + 2.5f * s));
        EXPECT_FALSE (onAt (12.0f * s + 7.0f * s));
        EXPECT_TRUE (onAt (12.0f * s + 11.5f * s));
    }
}
