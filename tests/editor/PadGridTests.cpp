/*
 * Tests the 4 x 4 pad grid against a processor: the bank tabs and cells at two sizes, which pad
 * and velocity a press at a given point gives, the notes sent on press and release, the sound a
 * held pad makes through the voice engine, bank switching by selectPad and by the tabs,
 * level-driven lighting and its repaint area, and the slice caption. GridRig builds the grid over
 * the shared Rig and records each onPadSelected callback; press and release call mouseDown and
 * mouseUp directly, and the rig's takeQueuedNotes returns the MIDI the grid queued. Level tests
 * write the engine's padLevels, then call updateLevels, which reports whether a repaint is due.
 */
#include "PadTestRig.h"

#include "editor/PadGrid.h"
#include "kit/Fonts.h"
#include "kitcontrols/ControlsFixture.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>

using namespace padtest;
using controlstest::mouseEvent;
using testsupport::pumpMessages;

namespace
{
    struct GridRig : Rig
    {
        // side and scale default to a 240-px grid at scale 1, the size that most cell coordinates
        // below are worked out for.
        explicit GridRig (int side = 240, float scale = 1.0f)
        {
            grid = std::make_unique<lorvex::PadGrid> (processor);
            grid->scale = scale;
            grid->setSize (side, side);
            // Records each pad the grid reports, in order, so tests can check that a press calls
            // back once and selectPad not at all.
            grid->onPadSelected = [this] (int pad) { selected.push_back (pad); };
        }

        void press (juce::Point<int> at)
        {
            const auto p = at.toFloat();
            // Calls mouseDown directly with the primary button held; release passes no modifiers.
            grid->mouseDown (mouseEvent (*grid, p, controlstest::button, p));
        }

        void release (juce::Point<int> at)
        {
            const auto p = at.toFloat();
            grid->mouseUp (mouseEvent (*grid, p, {}, p));
        }

        std::unique_ptr<lorvex::PadGrid> grid;
        std::vector<int> selected;
    };

    // The mean of the three channels, 0 to 255.
    int brightness (juce::Colour c) { return (c.getRed() + c.getGreen() + c.getBlue()) / 3; }
}

TEST (PadGrid, TabsAndPadsFollowTheGridSizeAndScale)
{
    struct Case
    {
        int side;
        float scale;
        juce::Rectangle<int> tab0, tab1, area;
        int cell;
    };
    // At side 240 the pad area is 210 square from (15, 30), and 210 / 4 = 52.5 gives 52-px cells
    // covering 208 px; at 480 and scale 2 the area is 420 and the cells 105. The tabs sit 64 and
    // 128 apart.
    const Case cases[] {
        { 240, 1.0f, { 2, 2, 60, 22 }, { 66, 2, 60, 22 }, { 15, 30, 210, 210 }, 52 },
        { 480, 2.0f, { 2, 2, 124, 48 }, { 130, 2, 124, 48 }, { 30, 60, 420, 420 }, 105 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.side);
        GridRig rig (c.side, c.scale);
        auto& grid = *rig.grid;
        EXPECT_EQ (grid.getBankButton (0).getBounds(), c.tab0);
        EXPECT_EQ (grid.getBankButton (1).getBounds(), c.tab1);
        EXPECT_EQ (grid.getBankButton (0).getButtonText(), "1-16");
        EXPECT_EQ (grid.getBankButton (1).getButtonText(), "17-32");
        EXPECT_EQ (grid.getPadArea(), c.area);

        // Row 0 at the bottom: cells 0..3 along the bottom, 12..15 along the top.
        const auto a = c.area;
        EXPECT_EQ (grid.padBounds (0), juce::Rectangle<int> (a.getX(), a.getY() + 3 * c.cell, c.cell, c.cell));
        EXPECT_EQ (grid.padBounds (3), juce::Rectangle<int> (a.getX() + 3 * c.cell, a.getY() + 3 * c.cell, c.cell, c.cell));
        EXPECT_EQ (grid.padBounds (12), juce::Rectangle<int> (a.getX(), a.getY(), c.cell, c.cell));
        EXPECT_EQ (grid.padBounds (6).getPosition(), juce::Point<int> (a.getX() + 2 * c.cell, a.getY() + 2 * c.cell));
    }

    GridRig rig;
    // Worked numbers at 240: the bottom row starts at 30 + 3 x 52 = 186 and column 3 at 15 + 3 x
    // 52 = 171.
    EXPECT_EQ (rig.grid->padBounds (0).getPosition(), juce::Point<int> (15, 186));
    EXPECT_EQ (rig.grid->padBounds (3).getPosition(), juce::Point<int> (171, 186));
    EXPECT_EQ (rig.grid->padBounds (12).getPosition(), juce::Point<int> (15, 30));
}

TEST (PadGrid, AClickPlaysThePadOfItsCellLouderNearItsTop)
{
    struct Case
    {
        int bank;
        juce::Point<int> at;
        int pad;        // -1: nothing is played
        int velocity;
        const char* noteName;
    };
    // At 240 x 240 the cells are 52 px from (15, 30); pad 0 spans y 186..237.
    const Case cases[] {
        { 0, { 15, 186 }, 0, 127, "C1" },            // top-left corner of pad 0
        { 0, { 40, 212 }, 0, 89, "C1" },             // half-way down: 1 - 0.6 x 26/52
        { 0, { 66, 237 }, 0, 52, "C1" },             // last row: 1 - 0.6 x 51/52
        { 0, { 67, 186 }, 1, 127, "C#1" },           // first column of pad 1
        { 0, { 69, 200 }, 1, 106, "C#1" },           // in the margin between the drawn pads 0 and 1
        { 0, { 100, 136 }, 5, 124, "F1" },
        { 0, { 222, 30 }, 15, 127, "D#2" },          // top-right pad, last column of the cells
        { 0, { 224, 100 }, -1, 0, "" },              // pad area, right of the last cell
        { 0, { 10, 100 }, -1, 0, "" },               // left of the pad area
        { 0, { 100, 27 }, -1, 0, "" },               // between the tabs and the pads
        { 1, { 15, 186 }, 16, 127, "E2" },
        { 1, { 222, 81 }, 31, 52, "G3" },            // last pad, last row
    };

    // Velocity falls linearly by 0.6 x 127 over a cell's 52-px height: at (100, 136), 2 px into
    // the row 134..185 of pad 5, 127 x (1 - 0.6 x 2/52) = 124.07 gives 124.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.at.x) + "," + juce::String (c.at.y) + " bank " + juce::String (c.bank));
        // A fresh rig for each case, so the selected pad is still 0 when a press misses every
        // cell.
        GridRig rig;
        rig.grid->setBank (c.bank);
        rig.press (c.at);
        auto notes = rig.takeQueuedNotes();

        if (c.pad < 0)
        {
            EXPECT_TRUE (notes.empty());
            EXPECT_TRUE (rig.selected.empty());
            EXPECT_EQ (rig.grid->getSelectedPad(), 0);
            continue;
        }

        ASSERT_EQ (notes.size(), 1u);
        EXPECT_TRUE (notes[0].isNoteOn());
        EXPECT_EQ (notes[0].getChannel(), 1);
        // Pad n plays note 36 + n on channel 1; with middle C named as octave 3, note 36 is C1,
        // and bank 1's pad 16 is note 52, E2.
        EXPECT_EQ (notes[0].getNoteNumber(), 36 + c.pad);
        EXPECT_EQ (notes[0].getVelocity(), c.velocity);
        EXPECT_EQ (juce::MidiMessage::getMidiNoteName (notes[0].getNoteNumber(), true, true, 3), c.noteName);
        EXPECT_EQ (rig.selected, std::vector<int> { c.pad });
        EXPECT_EQ (rig.grid->getSelectedPad(), c.pad);

        rig.release (c.at);
        notes = rig.takeQueuedNotes();
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_TRUE (notes[0].isNoteOff());
        EXPECT_EQ (notes[0].getChannel(), 1);
        EXPECT_EQ (notes[0].getNoteNumber(), 36 + c.pad);
        // After the release no note is held.
        EXPECT_EQ (rig.grid->getHeldNote(), -1);
    }
}

TEST (PadGrid, ASecondPressReleasesTheFirstNoteBeforePlaying)
{
    GridRig rig;
    rig.press ({ 20, 190 });                 // pad 0
    rig.press ({ 80, 190 });                 // pad 1, without a release in between
    const auto notes = rig.takeQueuedNotes();
    // The second press first ends the held note 36, then starts 37, and the keyboard state agrees.
    ASSERT_EQ (notes.size(), 3u);
    EXPECT_TRUE (notes[0].isNoteOn());
    EXPECT_EQ (notes[0].getNoteNumber(), 36);
    EXPECT_TRUE (notes[1].isNoteOff());
    EXPECT_EQ (notes[1].getNoteNumber(), 36);
    EXPECT_TRUE (notes[2].isNoteOn());
    EXPECT_EQ (notes[2].getNoteNumber(), 37);
    EXPECT_FALSE (rig.processor.keyboardState.isNoteOn (1, 36));
    EXPECT_TRUE (rig.processor.keyboardState.isNoteOn (1, 37));
    EXPECT_EQ (rig.grid->getHeldNote(), 37);

    // A release with nothing held sends nothing.
    rig.release ({ 80, 190 });
    // The first release ends note 37; the second finds nothing held, so only one note-off is
    // queued.
    rig.release ({ 80, 190 });
    EXPECT_EQ (rig.takeQueuedNotes().size(), 1u);
}

TEST (PadGrid, AClickedPadSoundsItsSliceUntilReleased)
{
    GridRig rig;
    // 8 s of noise cut into 16 slices, half a second each.
    rig.load (testsupport::makeNoise (2, 8 * (int) rate), 16);   // slices of half a second
    const auto slice = rig.chop (5);

    // Pressing the middle of cell 5 plays pad 5, whose slice chop (5) describes.
    rig.press (rig.grid->padBounds (5).getCentre());
    const auto held = rig.render (8192);
    // The voice starts with the first block; its 1 ms attack is over after 48 samples.
    EXPECT_GT (testsupport::correlation (held, 200, rig.source, slice.start + 200, 6000), 0.99);
    // Starting 200 samples in skips the attack; a correlation near 1 with slice 5 and near 0 with
    // slice 4 shows which slice plays, and the peak in the second half shows it still sounds while
    // held.
    EXPECT_LT (std::abs (testsupport::correlation (held, 200, rig.source, rig.chop (4).start + 200, 6000)), 0.1);
    EXPECT_GT (testsupport::peakIn (held, 4096, 4096), 0.1f);

    rig.release (rig.grid->padBounds (5).getCentre());
    // The 40 ms release is over after 1920 samples, long before the slice would end.
    const auto after = rig.render (8192);
    // The second half of the next block must be silent once the release has finished.
    EXPECT_LT (testsupport::peakIn (after, 4096, 4096), 1.0e-4f);
}

TEST (PadGrid, DestroyingTheGridWithAPadHeldSilencesALoopingPad)
{
    GridRig rig;
    rig.load (testsupport::makeNoise (2, 2 * (int) rate), 16);   // slices of 125 ms
    auto pad = rig.processor.session.getPadSettings (0);
    pad.mode = lorvex::PadPlayMode::loop;
    rig.processor.session.setPadSettings (0, pad);
    rig.processor.rebuild();

    rig.press (rig.grid->padBounds (0).getCentre());
    const auto held = rig.render (24000);    // the loop repeats past the slice's 6000 samples
    EXPECT_GT (testsupport::peakIn (held, 18000, 6000), 0.1f);

    // Destroying the grid with pad 0 still held must end its note; a looping pad would otherwise
    // keep sounding, so both the next render and the keyboard state are checked for silence.
    rig.grid.reset();
    const auto after = rig.render (12000);
    EXPECT_LT (testsupport::peakIn (after, 6000, 6000), 1.0e-4f);
    EXPECT_FALSE (rig.processor.keyboardState.isNoteOn (1, 36));
}

TEST (PadGrid, SelectPadSwitchesBankWithoutCallingBack)
{
    GridRig rig;
    auto& grid = *rig.grid;

    // Pad 20 lies in bank 1, pads 16 to 31, at cell 20 - 16 = 4, and selectPad does not fire
    // onPadSelected.
    grid.selectPad (20);
    EXPECT_EQ (grid.getSelectedPad(), 20);
    EXPECT_EQ (grid.getBank(), 1);
    EXPECT_FALSE (grid.getBankButton (0).getToggleState());
    EXPECT_TRUE (grid.getBankButton (1).getToggleState());
    EXPECT_TRUE (rig.selected.empty());

    // Only cell 4 (pad 20) wears the accent outline along its top edge.
    const auto image = testsupport::paintComponent (grid);
    testsupport::saveForLook (image, "padgrid-selected-20");
    for (int c = 0; c < 16; ++c)
    {
        const auto r = grid.padBounds (c).reduced (4);
        // Counts reddish pixels on the top row of the pad's inset rim, 6 px in from each end,
        // which leaves the corners out.
        const int accentPixels = testsupport::countPixels (image, { r.getX() + 6, r.getY(), r.getWidth() - 12, 1 },
                                                           [] (juce::Colour px) { return px.getRed() - px.getBlue() > 60; });
        if (c == 4)
            EXPECT_GT (accentPixels, 20);
        else
            EXPECT_EQ (accentPixels, 0) << "cell " << c;
    }

    // Out-of-range pads are clamped to 0 and 31, and the bank follows the clamped pad.
    grid.selectPad (-5);
    EXPECT_EQ (grid.getSelectedPad(), 0);
    EXPECT_EQ (grid.getBank(), 0);
    grid.selectPad (40);
    EXPECT_EQ (grid.getSelectedPad(), 31);
    EXPECT_EQ (grid.getBank(), 1);

    // The tabs change the bank shown, not the current pad.
    grid.getBankButton (0).triggerClick();
    // triggerClick is delivered as a message, hence a pump after each click.
    pumpMessages();
    EXPECT_EQ (grid.getBank(), 0);
    EXPECT_TRUE (grid.getBankButton (0).getToggleState());
    EXPECT_FALSE (grid.getBankButton (1).getToggleState());
    EXPECT_EQ (grid.getSelectedPad(), 31);
    grid.getBankButton (1).triggerClick();
    pumpMessages();
    EXPECT_EQ (grid.getBank(), 1);
    EXPECT_TRUE (grid.getBankButton (1).getToggleState());   // a click on the shown tab keeps it lit
    grid.getBankButton (1).triggerClick();
    pumpMessages();
    EXPECT_TRUE (grid.getBankButton (1).getToggleState());
    EXPECT_EQ (grid.getSelectedPad(), 31);
    EXPECT_TRUE (rig.selected.empty());
}

TEST (PadGrid, APlayingPadLightsUpAndBrightens)
{
    GridRig rig;
    rig.load (makeLevel ((int) rate), 16, false);
    auto& grid = *rig.grid;
    auto& levels = rig.processor.voiceEngine.padLevels;

    const auto r = grid.padBounds (2).toFloat().reduced (4.0f);
    const juce::Point<int> light (juce::roundToInt (r.getCentreX()), juce::roundToInt (r.getY() + 7.0f));
    const juce::Rectangle<int> body (juce::roundToInt (r.getX()) + 4, juce::roundToInt (r.getY()) + 22, 20, 8);

    const auto dark = testsupport::paintComponent (grid);
    levels[2].store (1.0f);
    // true here because pad 2's level changed in a way that needs a repaint.
    EXPECT_TRUE (grid.updateLevels());
    const auto lit = testsupport::paintComponent (grid);
    testsupport::saveForLook (lit, "padgrid-pad3-lit");

    EXPECT_GT (brightness (testsupport::pixelAt (lit, light.x, light.y)), 190);
    EXPECT_LT (brightness (testsupport::pixelAt (dark, light.x, light.y)), 120);
    EXPECT_GT (brightness (testsupport::averageColour (lit, body)), brightness (testsupport::averageColour (dark, body)) + 3);
    // The other pads stay as they were.
    const auto other = grid.padBounds (7);
    // Pad 7's cell averages the same in both pictures, so only pad 2 lit.
    EXPECT_EQ (testsupport::averageColour (lit, other), testsupport::averageColour (dark, other));

    // Just under the floor counts as silent.
    levels[2].store (0.019f);
    EXPECT_TRUE (grid.updateLevels());
    const auto faint = testsupport::paintComponent (grid);
    // At 0.019 the pad paints exactly as when dark, yet updateLevels returned true above, since
    // the level moved from 1.0.
    EXPECT_EQ (testsupport::pixelAt (faint, light.x, light.y), testsupport::pixelAt (dark, light.x, light.y));
    EXPECT_EQ (testsupport::averageColour (faint, body), testsupport::averageColour (dark, body));
    levels[2].store (0.0f);
    // From 0.019 to 0 nothing visible changes, so no repaint is asked for.
    EXPECT_FALSE (grid.updateLevels());
}

TEST (PadGrid, ALevelChangeRepaintsOnlyThePadArea)
{
    GridRig rig;
    auto& grid = *rig.grid;
    auto& levels = rig.processor.voiceEngine.padLevels;
    grid.setVisible (true);
    auto* log = new RepaintLog();
    // The grid owns the log, which is deleted when the image is reset to nullptr at the end.
    grid.setCachedComponentImage (log);
    log->whole = 0;                            // installing it repaints once

    EXPECT_FALSE (grid.updateLevels());
    EXPECT_EQ (log->whole, 0);
    EXPECT_TRUE (log->areas.empty());

    levels[20].store (1.0f);                   // a pad of the bank not shown counts as well
    EXPECT_TRUE (grid.updateLevels());
    EXPECT_EQ (log->whole, 0);
    // One area, the pad area, is repainted rather than the whole grid with its tabs.
    EXPECT_EQ (log->areas, std::vector<juce::Rectangle<int>> { grid.getPadArea() });

    log->areas.clear();
    // The same level a second time asks for nothing.
    EXPECT_FALSE (grid.updateLevels());
    EXPECT_TRUE (log->areas.empty());
    levels[20].store (0.5f);
    EXPECT_TRUE (grid.updateLevels());
    EXPECT_EQ (log->areas.size(), 1u);

    grid.setCachedComponentImage (nullptr);
}

TEST (PadGrid, SliceCaptionShowsLengthAndSemitones)
{
    // 12000 samples at the rig's rate read as 0.25 s and 4800 as 0.10 s, so the length shows two
    // decimals.
    const lorvex::Chop quarter { 0, 12000 };
    struct Case { int pitch, fine; const char* text; };
    // The cases show the semitone part only when pitch plus fine / 100 is not zero, printing the
    // pitch field with its sign: 0 + 0.5 shows +0 st, 12 - 1 = 11 shows +12 st, and 1 - 1 = 0
    // hides it.
    const Case cases[] {
        { 0, 0, "0.25 s" },
        { 0, 50, "0.25 s  +0 st" },
        { -3, 0, "0.25 s  -3 st" },
        { 12, -100, "0.25 s  +12 st" },
        { 1, -100, "0.25 s" },            // a semitone tuned back down by the fine tune
    };
    for (const auto& c : cases)
    {
        lorvex::PadSettings pad;
        pad.pitch = c.pitch;
        pad.fine = c.fine;
        EXPECT_EQ (lorvex::PadGrid::sliceCaption (quarter, rate, pad), c.text) << c.pitch << " " << c.fine;
    }
    EXPECT_EQ (lorvex::PadGrid::sliceCaption ({ 0, 4800 }, rate, {}), "0.10 s");
}

TEST (PadGrid, TheCaptionIsDrawnOnlyOnPadsWiderThanNinetyUnits)
{
    // Bright text pixels along the bottom-left of pad 0, where the caption sits.
    const auto captionExtent = [] (GridRig& rig)
    {
        const auto image = testsupport::paintComponent (*rig.grid);
        testsupport::saveForLook (image, "padgrid-caption-" + juce::String (rig.grid->getWidth()));
        const auto r = rig.grid->padBounds (0).reduced (4);
        // Inside the rim (pad 0 is the current pad and wears the outline), wide enough for the
        // longest caption, clear of the note name at the bottom right.
        const juce::Rectangle<int> row (r.getX() + 2, r.getBottom() - 7 - 14, r.getWidth() < 90 ? r.getWidth() / 2 : r.getWidth() - 40, 14);
        // Grows one bounding box over every pixel brighter than 90 in the row; empty means no
        // caption was drawn.
        juce::Rectangle<int> extent;
        for (int y = row.getY(); y < row.getBottom(); ++y)
            for (int x = row.getX(); x < row.getRight(); ++x)
                if (brightness (testsupport::pixelAt (image, x, y)) > 90)
                    extent = extent.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : extent.getUnion ({ x, y, 1, 1 });
        return std::pair { extent, r };
    };
    // The monospace font at 10.5 whose measured string width the caption's ink must match.
    const auto font = tq::makeFont (tq::monoTypeface(), 10.5f);

    struct Case { int pitch, fine; const char* text; };
    for (const auto& c : { Case { 0, 0, "0.25 s" }, Case { -3, 0, "0.25 s  -3 st" } })
    {
        SCOPED_TRACE (c.text);
        GridRig big (600);
        big.load (makeLevel ((int) rate), 4, false);       // slices of 0.25 s
        auto pad = big.processor.session.getPadSettings (0);
        pad.pitch = c.pitch;
        pad.fine = c.fine;
        big.processor.session.setPadSettings (0, pad);
        // At side 600 pad 0 is 134 px wide inside its rim, above the 90-unit threshold; the
        // default 240 grid gives 52 - 8 = 44.
        ASSERT_EQ (big.grid->padBounds (0).reduced (4).getWidth(), 134);

        const auto [extent, r] = captionExtent (big);
        ASSERT_FALSE (extent.isEmpty());
        // The caption starts 7 px inside the rim, within 2 px, and its ink is as wide as the font
        // measures the text, within 3 px.
        EXPECT_NEAR (extent.getX(), r.getX() + 7, 2);
        EXPECT_NEAR ((float) extent.getWidth(), font.getStringWidthFloat (c.text), 3.0f);
    }

    GridRig small;
    small.load (makeLevel ((int) rate), 4, false);
    // The 44-px pad of the 240 grid draws no caption at all.
    EXPECT_TRUE (captionExtent (small).first.isEmpty());
}
