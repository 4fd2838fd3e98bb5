// quonda-host screenshot: the bundle's editor opened by the host in a window on the X
// display, its picture read back from the server. The checks probe the picture (size,
// colours, its layout at two scales) rather than compare it with stored images, so they
// hold for any editor the bundle shows.

#include "DisplayFixture.h"
#include "editor/EditorLayout.h"
#include "support/TestImages.h"
#include "tools/quonda-host/Screenshot.h"
#include <array>
#include <optional>

using namespace hosttest;
using namespace displaytest;
using DisplayScreenshot = displaytest::DisplayTest;

namespace
{
    // DISPLAY set to a value (or unset, for nullptr) while it lives.
    struct ScopedDisplay
    {
        // Keeps the old value, if any, before changing DISPLAY, so the destructor can restore it.
        explicit ScopedDisplay (const char* value)
        {
            if (const auto* old = std::getenv ("DISPLAY"))
                saved = old;

            if (value != nullptr)
                setenv ("DISPLAY", value, 1);
            else
                unsetenv ("DISPLAY");
        }

        ~ScopedDisplay()
        {
            // Unsets DISPLAY when there was none before, rather than leaving the test's value in
            // place.
            if (saved.has_value())
                setenv ("DISPLAY", saved->c_str(), 1);
            else
                unsetenv ("DISPLAY");
        }

        // Empty when DISPLAY was unset, which is told apart from a DISPLAY set to an empty string.
        std::optional<std::string> saved;
    };

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        // An unreadable file fails the test here and yields an empty block, which then fails the
        // comparisons too.
        EXPECT_TRUE (file.loadFileAsData (data)) << file.getFullPathName();
        return data;
    }
}

TEST_F (DisplayScreenshot, ThePictureIsTheWindowAtItsScale)
{
    ScratchDir scratch;
    const auto one = screenshot (scratch.file ("one.png"), {});

    ASSERT_TRUE (one.picture.isValid());
    // The size and colour count the host printed must match the PNG it wrote, decoded and counted
    // again here.
    EXPECT_EQ (one.picture.getWidth(), (int) one.json["width"]);
    EXPECT_EQ (one.picture.getHeight(), (int) one.json["height"]);
    EXPECT_EQ ((double) one.json["scale"], 1.0);
    EXPECT_EQ ((int) one.json["colours"], quondahost::countColours (one.picture));
    EXPECT_GT ((int) one.json["colours"], 1);
    // The X error count must be an integer field, whatever its value.
    EXPECT_TRUE (one.json["xErrors"].isInt() || one.json["xErrors"].isInt64()) << "X errors are reported";
    EXPECT_GE ((int) one.json["xErrors"], 0);

    // The plug-in's own window covers the host's black fill.
    const auto black = testsupport::countPixels (one.picture, one.picture.getBounds(),
                                                 [] (juce::Colour c) { return c.getARGB() == 0xff000000; });
    // Fewer than a quarter of the pixels may be opaque pure black.
    EXPECT_LT (black, one.picture.getWidth() * one.picture.getHeight() / 4);

    const auto two = screenshot (scratch.file ("two.png"), { "--scale", "2" });
    ASSERT_TRUE (two.picture.isValid());
    // `--scale 2` gives exactly twice each dimension, with no rounding.
    EXPECT_EQ (two.picture.getWidth(), 2 * one.picture.getWidth());
    EXPECT_EQ (two.picture.getHeight(), 2 * one.picture.getHeight());

    // The same picture, twice as large: seen from afar, every part of it looks alike.
    constexpr int cells = 8;
    // An 8 by 8 grid. For a 896 by 696 picture each cell is 112 by 87; the integer division drops
    // leftover edge pixels.
    const auto cellWidth = one.picture.getWidth() / cells, cellHeight = one.picture.getHeight() / cells;

    for (int cy = 0; cy < cells; ++cy)
        for (int cx = 0; cx < cells; ++cx)
        {
            const juce::Rectangle<int> cell (cx * cellWidth, cy * cellHeight, cellWidth, cellHeight);
            const auto a = testsupport::averageColour (one.picture, cell);
            // `cell * 2` is the same region in the doubled picture. Averages hide antialiasing
            // differences; a channel distance of up to 16 is allowed.
            const auto b = testsupport::averageColour (two.picture, cell * 2);
            EXPECT_LE (testsupport::channelDistance (a, b), 16) << "cell " << cx << ", " << cy;
        }

    // The ends of the range: the largest needs a screen of 2.5 times the editor.
    for (const auto* scale : { "0.6", "2.5" })
    {
        // Both ends of the accepted range; the next test expects 0.5 and 3 to be refused.
        const auto shot = screenshot (scratch.file ("end.png"), { "--scale", scale });
        ASSERT_TRUE (shot.picture.isValid()) << scale;
        const auto factor = juce::String (scale).getDoubleValue();
        // Within one pixel, so 0.6 × 896 = 537.6 passes as 537 or 538.
        EXPECT_NEAR (shot.picture.getWidth(), factor * one.picture.getWidth(), 1.0) << scale;
        EXPECT_NEAR (shot.picture.getHeight(), factor * one.picture.getHeight(), 1.0) << scale;
        EXPECT_GT ((int) shot.json["colours"], 1) << scale;
    }
}

TEST_F (DisplayScreenshot, TheWidthResizesTheOpenWindowAsItsCornerDoes)
{
    ScratchDir scratch;

    // Points wide at the window's aspect, times the host's pixels per point.
    struct Row { const char* width; const char* scale; int pixelsWide; };
    // Width in points times the scale gives the pixels: 538 and 2240 are the limits the
    // next-but-one test names, and 1000 at scale 2 gives 2000.
    for (const auto& row : { Row { "538", "1", 538 }, Row { "1434", "1", 1434 }, Row { "2240", "1", 2240 }, Row { "1000", "2", 2000 } })
    {
        const auto what = juce::String ("--width ") + row.width + " --scale " + row.scale;
        const auto shot = screenshot (scratch.file ("wide.png"), { "--width", row.width, "--scale", row.scale });
        ASSERT_TRUE (shot.picture.isValid()) << what;
        EXPECT_NEAR (shot.picture.getWidth(), row.pixelsWide, 1) << what;
        // Height follows the 896:696 aspect. For 2000 pixels wide: 2000 × 696 / 896 ≈ 1553.6, so
        // 1553 or 1554.
        EXPECT_NEAR (shot.picture.getHeight(), row.pixelsWide * 696.0 / 896.0, 1.0) << what;
        EXPECT_EQ ((int) shot.json["width"], shot.picture.getWidth()) << what;
    }

    // A window dragged to twice its size shows, from afar, what the window at its size
    // shows on a screen of two pixels per point: its layout grows with it.
    const auto dragged = screenshot (scratch.file ("dragged.png"), { "--width", "1792" });
    // 1792 is twice 896. Dragged at scale 1 and doubled by `--scale 2`, both pictures must have
    // the same bounds before their cells can be compared.
    const auto doubled = screenshot (scratch.file ("doubled.png"), { "--scale", "2" });
    ASSERT_TRUE (dragged.picture.isValid());
    ASSERT_TRUE (doubled.picture.isValid());
    ASSERT_EQ (dragged.picture.getBounds(), doubled.picture.getBounds());

    constexpr int cells = 8;
    const auto cellWidth = dragged.picture.getWidth() / cells, cellHeight = dragged.picture.getHeight() / cells;
    for (int cy = 0; cy < cells; ++cy)
        for (int cx = 0; cx < cells; ++cx)
        {
            const juce::Rectangle<int> cell (cx * cellWidth, cy * cellHeight, cellWidth, cellHeight);
            // Each cell is the same rectangle in both pictures, with the same distance limit of 16
            // as the scale test.
            EXPECT_LE (testsupport::channelDistance (testsupport::averageColour (dragged.picture, cell),
                                                     testsupport::averageColour (doubled.picture, cell)), 16)
                << "cell " << cx << ", " << cy;
        }
}

TEST_F (DisplayScreenshot, OpeningTheWindowEditsNothing)
{
    ScratchDir scratch;
    const auto loop = makeDemoLoop (scratch);
    const auto a = scratch.file ("a.bin"), b = scratch.file ("b.bin"), c = scratch.file ("c.bin");

    // `render` writes the reference state `a`. The screenshot handed `a` must save it back
    // unchanged as `b`, and the screenshot built from `--sample` and `--grid` must save the same
    // bytes as `c`.
    runJson ({ "render", bundle().getFullPathName(), "--sample", loop.getFullPathName(), "--grid", "16",
               "--seconds", "0.1", "--state-out", a.getFullPathName() });
    screenshot (scratch.file ("b.png"), { "--state-in", a.getFullPathName(), "--state-out", b.getFullPathName() });
    screenshot (scratch.file ("c.png"), { "--sample", loop.getFullPathName(), "--grid", "16",
                                          "--state-out", c.getFullPathName() });

    const auto saved = bytesOf (a);
    // More than 8 bytes, so two empty or near-empty files cannot pass the equality checks.
    ASSERT_GT (saved.getSize(), 8u);
    EXPECT_EQ (bytesOf (b), saved) << "the state saved with the window open is the state handed in";
    EXPECT_EQ (bytesOf (c), saved) << "--sample hands over the session as render does";
}

TEST_F (DisplayScreenshot, TheGridRowLightsTheGridOfTheSessionHandedIn)
{
    ScratchDir scratch;
    const auto loop = makeDemoLoop (scratch);
    // The grid row at scale 1, the scale the screenshots below use by default.
    const auto row = lorvex::buildInstrumentLayout().scaledBounds ("grid", 1.0f);
    ASSERT_FALSE (row.isEmpty());

    // A lit choice wears the warm accent face, the others the dark one: the warmth (red
    // less blue) of each third of the row, "8", "16" and "32".
    auto warmthOfChoices = [&row] (const juce::Image& picture)
    {
        std::array<int, 3> warmth {};
        for (int i = 0; i < 3; ++i)
        {
            // Edges come from the running position, so the three parts cover the row even when its
            // width does not divide by 3.
            const int x0 = row.getX() + i * row.getWidth() / 3, x1 = row.getX() + (i + 1) * row.getWidth() / 3;
            // Shrunk by 3 pixels so the borders between choices stay out of the average.
            const auto c = testsupport::averageColour (picture, juce::Rectangle<int> (x0, row.getY(), x1 - x0, row.getHeight()).reduced (3));
            warmth[(size_t) i] = (int) c.getRed() - (int) c.getBlue();
        }
        return warmth;
    };

    // Each grid value with the index of its choice among "8", "16" and "32". Every shot writes the
    // same grid.png, and the order puts 32 first.
    for (const auto& [grid, lit] : { std::pair { "32", 2 }, std::pair { "8", 0 }, std::pair { "16", 1 } })
    {
        const auto shot = screenshot (scratch.file ("grid.png"), { "--sample", loop.getFullPathName(), "--grid", grid });
        ASSERT_TRUE (shot.picture.isValid()) << grid;
        if (juce::String (grid) == "32")
            testsupport::saveForLook (shot.picture, "instrument-window-grid-32");

        const auto warmth = warmthOfChoices (shot.picture);
        for (int i = 0; i < 3; ++i)
        {
            if (i != lit)
            {
                // The lit choice must be more than 40 warmer than each of the other two.
                EXPECT_GT (warmth[(size_t) lit], warmth[(size_t) i] + 40)
                    << "--grid " << grid << ": choice " << lit << " lit, not " << i
                    << " (warmth " << warmth[0] << ", " << warmth[1] << ", " << warmth[2] << ")";
            }
        }
    }
}

TEST_F (DisplayScreenshot, BadArgumentsAndFailuresWriteNoPicture)
{
    ScratchDir scratch;
    const auto png = scratch.file ("x.png");
    const auto p = png.getFullPathName();
    const auto b = bundle().getFullPathName();
    // Rows using `keep` leave DISPLAY as the fixture found it.
    const auto* keep = std::getenv ("DISPLAY");

    // Exit code 2 for a bad command line and 1 for a failure while running. `message` need only be
    // part of the output.
    struct Row { juce::StringArray args; const char* display; const char* message; int exitCode; };
    const Row rows[] = {
        { { "screenshot", b, "--out", p, "--scale", "3" },              keep, "--scale must be a number from 0.6 to 2.5", 2 },
        { { "screenshot", b, "--out", p, "--scale", "0.5" },            keep, "--scale must be a number from 0.6 to 2.5", 2 },
        { { "screenshot", b, "--out", p, "--scale", "big" },            keep, "--scale must be a number", 2 },
        { { "screenshot", b, "--out", p, "--width", "2241" },           keep, "--width 2241 is outside the window's limits: 538 to 2240", 2 },
        { { "screenshot", b, "--out", p, "--width", "537" },            keep, "--width 537 is outside the window's limits: 538 to 2240", 2 },
        { { "screenshot", b, "--out", p, "--width", "900.5" },          keep, "--width must be a whole number", 2 },
        { { "screenshot", b, "--out", p, "--width", "wide" },           keep, "--width must be a number", 2 },
        { { "screenshot", b },                                          keep, "screenshot needs --out", 2 },
        { { "screenshot", b, "--out", p, "--grid", "8" },               keep, "--grid needs --sample", 2 },
        { { "screenshot", b, "--out", p, "--sample", "loop.wav", "--state-in", "s.bin" }, keep, "use one", 2 },
        { { "screenshot", b, "--out", p, "--notes", "0:36" },           keep, "unknown option \"--notes\"", 2 },
        { { "screenshot", scratch.file ("missing.vst3").getFullPathName(), "--out", p }, keep, "no such bundle", 1 },
        { { "screenshot", b, "--out", p, "--state-in", scratch.file ("none.bin").getFullPathName() }, keep, "cannot read", 1 },
        { { "screenshot", b, "--out", p, "--sample", scratch.file ("none.wav").getFullPathName() }, keep,
          "File not found: none.wav", 1 },
        { { "screenshot", b, "--out", p },                              nullptr, "no X display: DISPLAY is not set", 1 },
        { { "screenshot", b, "--out", p },                              ":5731", "no X display: cannot open \":5731\"", 1 },
    };

    for (const auto& row : rows)
    {
        const auto what = row.args.joinIntoString (" ") + " with DISPLAY " + (row.display != nullptr ? row.display : "unset");
        hosttest::Run run;
        {
            // DISPLAY is changed only around the run and restored before the checks and the next
            // row.
            ScopedDisplay display (row.display);
            run = runHost (row.args, true);
        }

        ASSERT_TRUE (run.finished) << what;
        EXPECT_EQ (run.exitCode, row.exitCode) << what;
        EXPECT_TRUE (run.output.contains (row.message)) << what << "\n" << run.output;
        // Every row names the same x.png, so a picture left by one row would also fail every later
        // row.
        EXPECT_FALSE (png.exists()) << what;
    }
}
