/*
 * A minimal AudioProcessor that owns an AudioProcessorValueTreeState built from the plug-in's
 * parameter layout, so the vary model can attach to real parameters. Every other override returns
 * a fixed value or does nothing: it outputs silence, keeps no state and has no editor.
 */
#pragma once

#include "engine/Parameters.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace varytest
{
    // A bare processor with the plug-in's five parameters, in the plug-in's order, so the
    // vary model sees the same slot layout as in the product.
    class FiveParameterProcessor : public juce::AudioProcessor
    {
    public:
        FiveParameterProcessor()
            : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
              parameters (*this, nullptr, "PARAMS", createLayout())
        {
        }

        static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
        {
            // The layout comes from the plug-in's own function, so any change to the plug-in's
            // parameters reaches these tests.
            return lorvex::createParameterLayout();
        }

        const juce::String getName() const override { return "Vary test"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        // Clearing the buffer makes the processor output silence whenever it is run.
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return true; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

        juce::AudioProcessorValueTreeState parameters;
    };
}
