/*
 * Turns the pad grid into a playable control. It builds the two bank tabs, lays out a square pad
 * area under them, maps each click to a pad, and turns each press into a note-on and each release
 * into a note-off in the processor's keyboard state. heldNote is the one note the grid has
 * sounding, or -1 when none. Press, release and destruction all pass through releaseHeldNote. The
 * constructor listens to the session so a session change repaints. updateLevels reads the voice
 * engine's published pad levels and repaints only when a shown level changes.
 */
#include "editor/PadGrid.h"

namespace lorvex
{
    namespace
    {
        // Every note-on goes out on this channel, and releaseHeldNote must use the same one for
        // its note-off to match.
        constexpr int midiChannel = 1;
        // Published levels below this are a voice's last faint block: the light goes out.
        constexpr float levelFloor = 0.02f;
    }

    PadGrid::PadGrid (LorvexProcessor& p)
        : processor (p)
    {
        const char* texts[] { "1-16", "17-32" };
        for (int i = 0; i < 2; ++i)
        {
            auto& button = bankButtons[(size_t) i];
            button.setButtonText (texts[i]);
            // The tabs show the bank; setBank sets their state, a click alone does not.
            button.setClickingTogglesState (false);
            button.onClick = [this, i] { setBank (i); };
            addAndMakeVisible (button);
        }

        setBank (0);
        repaint();
        processor.session.addChangeListener (this);
    }

    PadGrid::~PadGrid()
    {
        processor.session.removeChangeListener (this);
        // A window closed while a pad is held would otherwise leave the note on in the
        // keyboard state: a "Loop" or "Gate" pad would play on with no window to stop it.
        releaseHeldNote();
    }

    void PadGrid::setBank (int newBank)
    {
        // Out-of-range banks clamp: setBank (5) shows bank 1. Both tabs are set each time, so only
        // the shown bank's tab is on.
        bank = juce::jlimit (0, 1, newBank);
        bankButtons[0].setToggleState (bank == 0, juce::dontSendNotification);
        bankButtons[1].setToggleState (bank == 1, juce::dontSendNotification);
        repaint();
    }

    void PadGrid::selectPad (int pad)
    {
        // Clamp, then follow the pad's bank: selectPad (20) keeps pad 20 and shows bank 20 / 16 =
        // 1, while selectPad (-3) gives pad 0.
        selectedPad = juce::jlimit (0, maxPads - 1, pad);
        if (selectedPad / padsPerBank != bank)
            setBank (selectedPad / padsPerBank);
        repaint();
    }

    juce::Rectangle<int> PadGrid::padBounds (int cell) const
    {
        // Cells are squares a quarter of the area's width, with rows flipped so cell 0 is bottom
        // left. For an area at (0, 0) 200 wide, cell 5 is column 1, row 1, y = (3 - 1) * 50,
        // giving (50, 100, 50, 50).
        const int size = padArea.getWidth() / 4;
        return { padArea.getX() + (cell % 4) * size, padArea.getY() + (3 - cell / 4) * size, size, size };
    }

    int PadGrid::padAt (juce::Point<int> point) const
    {
        // Only the shown bank's cells are searched, so a hit on cell 0 returns 16 while bank 1 is
        // shown.
        for (int c = 0; c < padsPerBank; ++c)
            if (padBounds (c).contains (point))
                return c + padsPerBank * bank;
        return -1;
    }

    bool PadGrid::updateLevels()
    {
        std::array<float, maxPads> now {};
        for (size_t p = 0; p < now.size(); ++p)
        {
            const float level = processor.voiceEngine.padLevels[p].load (std::memory_order_relaxed);
            // Zeroing faint levels before the exact comparison keeps a fading voice from
            // repainting on every call once it is below the floor.
            now[p] = level < levelFloor ? 0.0f : level;
        }

        if (now == levels)
            return false;

        levels = now;
        repaint (padArea.getIntersection (getLocalBounds()));
        return true;
    }

    float PadGrid::velocityForDepth (float depth) noexcept
    {
        // Depth 0 gives 1.0, 0.5 gives 0.7 and 1 gives 0.4. The 0.3 floor only applies past depth
        // 7/6, and negative depths clamp to 1.0.
        return juce::jlimit (0.3f, 1.0f, 1.0f - 0.6f * depth);
    }

    void PadGrid::mouseDown (const juce::MouseEvent& e)
    {
        // A second press before the first release (another button, a lost mouse-up) must not
        // leave the first note sounding.
        releaseHeldNote();

        const int pad = padAt ({ e.x, e.y });
        if (pad < 0)
            return;

        // The pad is selected, and its bank shown, before onPadSelected runs.
        selectPad (pad);
        if (onPadSelected)
            onPadSelected (pad);

        const int size = padArea.getWidth() / 4;
        // Depth is measured from the pad's top edge: with the top at y 100 and size 50, a click at
        // y 120 gives depth 0.4 and velocity 0.76.
        const float depth = (float) (e.y - padBounds (pad % padsPerBank).getY()) / (float) size;

        // Pad 0 plays note 36 and pad 31 plays note 67.
        heldNote = firstNote + pad;
        processor.keyboardState.noteOn (midiChannel, heldNote, velocityForDepth (depth));
    }

    void PadGrid::mouseUp (const juce::MouseEvent&)
    {
        // The release checks no pad, so a press dragged off the grid still ends its note here.
        releaseHeldNote();
    }

    void PadGrid::releaseHeldNote()
    {
        if (heldNote >= 0)
            processor.keyboardState.noteOff (midiChannel, heldNote, 0.0f);
        // Resetting to -1 lets the destructor, mouseDown and mouseUp all call this without sending
        // a second note-off.
        heldNote = -1;
    }

    void PadGrid::resized()
    {
        const float s = scale;
        const int w = getWidth(), h = getHeight();

        // At scale 1 in a 300 by 300 grid: tab 26, gap 4, rest 270, side 270, so the pad area is
        // (15, 30, 270, 270). Each size clamps to the component so a tiny grid gets no negative
        // bounds.
        const int tabHeight = juce::jmin (h, juce::roundToInt (26.0f * s));
        const int tabWidth = juce::jmin (w, juce::roundToInt (64.0f * s));
        const int buttonHeight = juce::jmax (tabHeight - 4, 0);
        bankButtons[0].setBounds (2, 2, juce::jmax (tabWidth - 4, 0), buttonHeight);
        // The second tab starts after the first and is narrowed to whatever width remains.
        bankButtons[1].setBounds (tabWidth + 2, 2, juce::jmax (juce::jmin (w - tabWidth, juce::roundToInt (64.0f * s)) - 4, 0),
                                  buttonHeight);

        const int gap = juce::jmin (h - tabHeight, juce::roundToInt (4.0f * s));
        const int rest = h - tabHeight - gap;
        const int side = juce::jmin (w, rest);
        padArea = { (w - side) / 2, tabHeight + gap + (rest - side) / 2, side, side };
    }

    void PadGrid::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        // Pads draw from the session's chops and settings, so any session change redraws the grid.
        repaint();
    }
}
