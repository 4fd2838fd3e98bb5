#pragma once

#include "engine/LorvexProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>

namespace lorvex
{
    /** The 32 pads in two banks of 16, a 4 by 4 grid under the tabs "1-16" and "17-32".

        Pad p is cell p % 16 of bank p / 16; cell c lies in column c % 4 and row c / 4, row 0
        at the bottom. A click makes the pad current and plays MIDI note 36 + p on channel 1
        through the processor's keyboard state, louder the nearer the click is to the pad's
        top edge; the release sends the note-off. Each pad shows its number, its note name,
        its slice length and pitch, and a light while a voice plays it.

        Message thread only.
    */
    class PadGrid : public juce::Component,
                    public juce::ChangeListener
    {
    public:
        explicit PadGrid (LorvexProcessor& processor);
        ~PadGrid() override;

        // Called with the pad index 0..31 of a clicked pad.
        std::function<void (int)> onPadSelected;
        // The window's UI scale, written before each resized.
        float scale = 1.0f;

        // Shows bank 0 (pads 0..15) or 1 (pads 16..31); the current pad stays.
        void setBank (int newBank);
        // Makes a pad current (clamped to 0..31), switching to its bank; no callback.
        void selectPad (int pad);

        // Cell 0..15 of the shown bank, in the grid's coordinates.
        juce::Rectangle<int> padBounds (int cell) const;
        // The pad whose cell holds the point, or -1.
        int padAt (juce::Point<int> point) const;

        // Takes the pad levels the audio thread published (below 0.02 counts as 0). Repaints
        // the pad area and returns true when any differs from what is shown.
        bool updateLevels();

        int getBank() const noexcept { return bank; }
        int getSelectedPad() const noexcept { return selectedPad; }
        int getHeldNote() const noexcept { return heldNote; }
        juce::Rectangle<int> getPadArea() const noexcept { return padArea; }
        juce::TextButton& getBankButton (int index) { return bankButtons[(size_t) juce::jlimit (0, 1, index)]; }

        // Velocity of a click depth of 0 (the pad's top edge) to 1 (its bottom edge).
        static float velocityForDepth (float depth) noexcept;
        // The slice caption: its length in seconds and, when the pad is tuned, its pitch.
        static juce::String sliceCaption (const Chop& chop, double sampleRate, const PadSettings& pad);

        static constexpr int firstNote = 36;
        static constexpr int padsPerBank = 16;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;
        void changeListenerCallback (juce::ChangeBroadcaster*) override;

    private:
        void releaseHeldNote();
        void paintPad (juce::Graphics& g, int cell, const std::vector<Chop>& chops) const;

        LorvexProcessor& processor;
        std::array<juce::TextButton, 2> bankButtons;
        juce::Rectangle<int> padArea;
        int bank = 0;
        int selectedPad = 0;
        int heldNote = -1;
        std::array<float, maxPads> levels {};

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadGrid)
    };
}
