/*
 * Keeps a vary range per parameter slot and turns random offsets into varied parameter values.
 * attachToProcessor maps each parameter index to a slot, leaving bool and choice parameters as
 * empty slots. setRange and restoreFromState fill the atomic ranges and keep activeCount in step.
 * On the audio side a caller clears or rolls an offsets buffer with its own generator state,
 * applies it per slot with applyOffset, and can publish it to liveOffsets for display. Ranges and
 * the rate index round-trip through a "VARY" child of the state tree.
 */
#include "engine/vary/VaryModel.h"
#include "engine/vary/XorShift.h"
#include "session/StoredValues.h"

#include <cmath>

namespace tq::vary
{
    namespace
    {
        const char* const varyType = "VARY";
        const char* const rateProperty = "tq_rate";
    }

    // The seed comes from the low 32 bits of the high-resolution tick count; seedFromCounter keeps
    // the state non-zero.
    Model::Model()
        : rngState (seedFromCounter (static_cast<juce::uint32> (juce::Time::getHighResolutionTicks())))
    {
        // All maxSlots entries are zeroed, not just attached ones, because getRange and getLive
        // read any index below maxSlots.
        for (int i = 0; i < maxSlots; ++i)
        {
            ranges[(size_t) i].store (0.0f);
            liveOffsets[(size_t) i].store (0.0f);
        }
    }

    void Model::attachToProcessor (juce::AudioProcessor& processor)
    {
        const auto& parameters = processor.getParameters();
        // Parameters beyond maxSlots get no slot; the slot index is the parameter index.
        const auto count = juce::jmin (parameters.size(), maxSlots);

        slots.assign ((size_t) count, nullptr);
        slotIds.assign ((size_t) count, {});
        integerFlags.clear();

        for (int i = 0; i < count; ++i)
        {
            auto* parameter = parameters.getUnchecked (i);

            // Bool and choice parameters stay nullptr slots, so they are never varied even though
            // they are ranged parameters.
            if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr
                || dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr)
                continue;

            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            {
                slots[(size_t) i] = ranged;
                slotIds[(size_t) i] = ranged->getParameterID();

                // Flagged so applyOffset rounds the varied value to a whole number.
                if (dynamic_cast<juce::AudioParameterInt*> (ranged) != nullptr)
                    integerFlags.setBit (i);
            }
        }

        // Every range is reset after the rebuild, so a range set for an earlier parameter list
        // never carries over to whatever parameter now sits at that index.
        for (int i = 0; i < maxSlots; ++i)
        {
            ranges[(size_t) i].store (0.0f);
            liveOffsets[(size_t) i].store (0.0f);
        }

        activeCount.store (0);
    }

    int Model::indexOf (const juce::String& parameterID) const noexcept
    {
        // A linear scan comparing stored IDs; empty slots are skipped, so their empty ID never
        // matches.
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i] != nullptr && slotIds[i] == parameterID)
                return static_cast<int> (i);

        return -1;
    }

    bool Model::isEmptySlot (int index) const noexcept
    {
        return index < 0 || index >= getSlotCount() || slots[(size_t) index] == nullptr;
    }

    float Model::getRange (int index) const noexcept
    {
        return index >= 0 && index < maxSlots ? ranges[(size_t) index].load() : 0.0f;
    }

    void Model::setRange (int index, float range) noexcept
    {
        if (isEmptySlot (index))
            return;

        // Zero, negative and NaN ranges (NaN fails the comparison) become 0; positive ones are
        // capped, e.g. 0.8 becomes 0.5.
        const auto clamped = range > 0.0f ? juce::jmin (range, maxRange) : 0.0f;
        const auto old = ranges[(size_t) index].exchange (clamped);

        // activeCount is recounted only when a slot crosses between zero and non-zero; 0.2 to 0.3
        // leaves it alone.
        if ((clamped > 0.0f) != (old > 0.0f))
            updateActiveCount();
    }

    float Model::getLive (int index) const noexcept
    {
        return index >= 0 && index < maxSlots ? liveOffsets[(size_t) index].load() : 0.0f;
    }

    void Model::updateActiveCount() noexcept
    {
        int count = 0;

        for (auto& range : ranges)
            if (range.load() > 0.0f)
                ++count;

        activeCount.store (count);
    }

    void Model::clearOffsets (float* offsets) noexcept
    {
        std::fill (offsets, offsets + maxSlots, 0.0f);
    }

    void Model::rollOffsets (float* offsets, juce::uint32& state) const noexcept
    {
        // Only varying slots consume draws, in slot order.
        const auto count = getSlotCount();

        // One draw per varying slot, so the same state and ranges give the same offsets, while
        // turning a range on or off shifts the draws of every later slot.
        for (int i = 0; i < count; ++i)
            offsets[i] = ranges[(size_t) i].load() > 0.0f ? drawOffset (state) : 0.0f;
    }

    float Model::applyOffset (int index, float value, const float* offsets) const noexcept
    {
        if (index < 0 || index >= maxSlots)
            return value;

        const auto range = ranges[(size_t) index].load();
        const auto offset = offsets[index];

        // A zero offset returns the value as given, without snapping.
        if (range <= 0.0f || offset == 0.0f || isEmptySlot (index))
            return value;

        const auto& mapping = slots[(size_t) index]->getNormalisableRange();
        // Example: a value at normalised 0.4 with offset -0.5 and range 0.2 gives 0.4 - 0.1 = 0.3,
        // then the clamp to [0, 1].
        const auto normalised = juce::jlimit (0.0f, 1.0f, mapping.convertTo0to1 (mapping.snapToLegalValue (value)) + offset * range);
        const auto varied = mapping.snapToLegalValue (mapping.convertFrom0to1 (normalised));

        // Rounding after snapping keeps integer parameters on whole numbers even when the range's
        // interval does not.
        return integerFlags[index] ? std::round (varied) : varied;
    }

    float Model::applyById (const juce::String& parameterID, float value) const noexcept
    {
        // Uses the model's own currentOffsets; an unknown ID gives index -1 and the value comes
        // back unchanged.
        return applyOffset (indexOf (parameterID), value, currentOffsets);
    }

    void Model::publishLiveOffsets (const float* offsets) noexcept
    {
        const auto count = getSlotCount();

        // Only attached slots are published; later liveOffsets keep the zeros stored by
        // attachToProcessor.
        for (int i = 0; i < count; ++i)
            liveOffsets[(size_t) i].store (offsets[i]);
    }

    juce::ValueTree Model::toValueTree() const
    {
        juce::ValueTree tree { varyType };

        for (int i = 0; i < getSlotCount(); ++i)
        {
            const auto range = ranges[(size_t) i].load();

            if (range > 0.0f && ! isEmptySlot (i))
                tree.setProperty (juce::Identifier (slotIds[(size_t) i]), static_cast<double> (range), nullptr);
        }

        const auto rate = rateIndex.load();

        // The default rate is left out, and restoreFromState falls back to it when the property is
        // absent.
        if (rate != defaultRateIndex)
            tree.setProperty (rateProperty, rate, nullptr);

        return tree;
    }

    void Model::writeToState (juce::ValueTree& root) const
    {
        // When no "VARY" child exists yet the removal finds nothing; the fresh tree is appended
        // either way.
        root.removeChild (root.getChildWithName (varyType), nullptr);
        root.appendChild (toValueTree(), nullptr);
    }

    void Model::restoreFromState (const juce::ValueTree& root)
    {
        const auto vary = root.getChildWithName (varyType);

        // Every attached slot is overwritten, so a range absent from the tree becomes 0 rather
        // than keeping its current value.
        for (int i = 0; i < getSlotCount(); ++i)
        {
            auto range = 0.0f;

            if (vary.isValid() && ! isEmptySlot (i))
                range = static_cast<float> (lorvex::readStoredNumber (vary, juce::Identifier (slotIds[(size_t) i]),
                                                                      0.0, 0.0, (double) maxRange));

            ranges[(size_t) i].store (range);
        }

        auto rate = defaultRateIndex;

        if (vary.isValid())
            rate = static_cast<int> (lorvex::readStoredNumber (vary, rateProperty, defaultRateIndex, 0.0, (double) maxRateIndex));

        rateIndex.store (rate);
        // Ranges were stored directly, not through setRange, so the active count is rebuilt once
        // here.
        updateActiveCount();
    }
}
