#pragma once

#include "engine/vary/VaryModel.h"

#include <functional>

namespace tq::vary
{
    /** Ties a vary slider (tq::VarySlider or a type with the same four callbacks and a timer)
        to the model slot of a parameter: the range callbacks read and write the slot, the
        live getter reads its live offset, onVaryEnd runs onGestureEnd (when given), and the
        slider's 66 ms mirror timer starts. A parameter the model does not vary binds nothing
        and starts no timer.

        The model is referenced, not copied: it must outlive the slider (the processor owns it
        and outlives its editor).
    */
    template <typename SliderType>
    void bind (SliderType& slider, Model& model, const juce::String& parameterID, std::function<void()> onGestureEnd)
    {
        constexpr int mirrorIntervalMs = 66;

        const int index = model.indexOf (parameterID);
        if (index < 0)
            return;

        slider.getRange = [&model, index] { return model.getRange (index); };
        slider.setRange = [&model, index] (float range) { model.setRange (index, range); };
        if (onGestureEnd)
            slider.onVaryEnd = std::move (onGestureEnd);
        slider.getLive = [&model, index] { return model.getLive (index); };
        slider.startTimer (mirrorIntervalMs);
    }
}
