#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <array>
#include <atomic>
#include <vector>

namespace tq::vary
{
    /** Gives each ranged processor parameter a random deviation around its current value.

        A slot per processor parameter (the first 256; the slot index is the parameter index)
        holds a vary range of 0 to 0.5, a fraction of the parameter's normalised span. Offsets
        in [-1, 1) are drawn by a 32-bit xorshift generator; the varied value is the normalised
        value plus offset times range, clamped, snapped and, for integer parameters, rounded.

        The model takes no lock: everything two threads share is one atomic value. `slots`,
        `slotIds` and `integerFlags` are built once by attachToProcessor, before audio runs,
        and are read without synchronisation afterwards. The audio-thread calls (clearOffsets,
        rollOffsets, applyOffset, applyById, indexOf, publishLiveOffsets) never allocate.
    */
    class Model
    {
    public:
        static constexpr int maxSlots = 256;
        static constexpr float maxRange = 0.5f;
        static constexpr int defaultRateIndex = 13;
        static constexpr int maxRateIndex = 16;

        Model();

        // Message thread, once the processor's parameters exist. Rebuilds the slots and
        // clears every range, live offset and the active count.
        void attachToProcessor (juce::AudioProcessor& processor);

        // Index of the first non-empty slot whose parameter ID equals `parameterID`, else -1.
        // Safe on the audio thread when `parameterID` already exists (no String is built here).
        int indexOf (const juce::String& parameterID) const noexcept;

        int getSlotCount() const noexcept { return static_cast<int> (slots.size()); }
        bool isEmptySlot (int index) const noexcept;

        float getRange (int index) const noexcept;
        void setRange (int index, float range) noexcept;
        float getLive (int index) const noexcept;
        void updateActiveCount() noexcept;

        // Audio thread. `offsets` always points at maxSlots entries.
        static void clearOffsets (float* offsets) noexcept;
        void rollOffsets (float* offsets, juce::uint32& state) const noexcept;
        float applyOffset (int index, float value, const float* offsets) const noexcept;
        float applyById (const juce::String& parameterID, float value) const noexcept;
        // Copies the drawn offset of every slot into liveOffsets, for the knobs' display.
        void publishLiveOffsets (const float* offsets) noexcept;

        // The "VARY" tree: one property per parameter ID whose range is above 0, and
        // "tq_rate" when the rate index is not the default. Safe on any thread.
        juce::ValueTree toValueTree() const;
        // Replaces the root's first "VARY" child by a fresh one, appended as the last child.
        void writeToState (juce::ValueTree& root) const;
        // Any thread but the audio thread; the stored state serialises restores. Restores
        // ranges and rate index from the root's first "VARY" child; without one every range
        // is 0 and the rate index is the default. Missing, negative, too large or
        // non-numeric values are clamped or take their defaults.
        void restoreFromState (const juce::ValueTree& root);

        std::atomic<int> rateIndex { defaultRateIndex };
        std::vector<juce::RangedAudioParameter*> slots;
        juce::BigInteger integerFlags;
        std::array<std::atomic<float>, maxSlots> ranges {};
        std::array<std::atomic<float>, maxSlots> liveOffsets {};
        std::atomic<int> activeCount { 0 };
        float currentOffsets[maxSlots] {};
        juce::uint32 rngState;

    private:
        // The parameter ID of every slot, taken once so the audio thread compares without
        // calling into the parameters. Empty for empty slots.
        std::vector<juce::String> slotIds;

        JUCE_DECLARE_NON_COPYABLE (Model)
    };
}
