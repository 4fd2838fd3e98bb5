#pragma once

#include "engine/Parameters.h"
#include "engine/vary/VaryModel.h"
#include "tools/support/TestProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A small real processor with the plug-in's five parameters and a vary model over them, and
// mouse events made by hand for driving controls headlessly.
namespace controlstest
{
    struct VaryProcessor
    {
        fixtures::TestProcessor processor;
        juce::AudioProcessorValueTreeState state { processor, nullptr, "PARAMS", lorvex::createParameterLayout() };
        tq::vary::Model model;

        VaryProcessor() { model.attachToProcessor (processor); }

        juce::RangedAudioParameter& parameter (const char* id) { return *state.getParameter (id); }
    };

    const juce::ModifierKeys alt { juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier };
    const juce::ModifierKeys altShift { juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier
                                        | juce::ModifierKeys::leftButtonModifier };
    const juce::ModifierKeys button { juce::ModifierKeys::leftButtonModifier };

    inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods,
                                        juce::Point<float> downPosition, int clicks = 1, bool dragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 &c, &c, now, downPosition, now, clicks, dragged };
    }

    // A press at `from`, drags through each point of `path` (the modifiers of each step given
    // with it), and a release at the last point.
    struct DragStep { juce::Point<float> at; juce::ModifierKeys mods; };

    inline void drag (juce::Component& c, juce::Point<float> from, juce::ModifierKeys pressMods,
                      std::initializer_list<DragStep> path)
    {
        c.mouseDown (mouseEvent (c, from, pressMods, from));
        auto last = DragStep { from, pressMods };
        for (const auto& step : path)
        {
            c.mouseDrag (mouseEvent (c, step.at, step.mods, from, 1, true));
            last = step;
        }
        c.mouseUp (mouseEvent (c, last.at, last.mods.withoutMouseButtons(), from, 1, path.size() > 0));
    }

    inline void doubleClick (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
    {
        c.mouseDoubleClick (mouseEvent (c, at, mods, at, 2));
    }
}
