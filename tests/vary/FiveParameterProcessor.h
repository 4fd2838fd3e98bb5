#pragma once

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
            juce::AudioProcessorValueTreeState::ParameterLayout layout;
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Master",
                                                                     juce::NormalisableRange<float> (-36.0f, 12.0f, 0.1f, 1.0f), 0.0f,
                                                                     juce::AudioParameterFloatAttributes().withLabel ("dB")));
            layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "pitch", 1 }, "Pitch", -24, 24, 0,
                                                                   juce::AudioParameterIntAttributes().withLabel ("st")));
            layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "fine", 1 }, "Fine", -100, 100, 0,
                                                                   juce::AudioParameterIntAttributes().withLabel ("ct")));
            layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                                      juce::StringArray { "Warp", "Vinyl" }, 0));
            layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "sync", 1 }, "Sync", true));
            return layout;
        }

        const juce::String getName() const override { return "Vary test"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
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
