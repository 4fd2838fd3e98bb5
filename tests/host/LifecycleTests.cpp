// The bundle loaded in this process through JUCE's VST 3 hosting, created and destroyed
// over and over as a DAW does when tracks come and go.

#include "HostFixture.h"
#include "support/TestSignals.h"
#include <juce_audio_processors/juce_audio_processors.h>

using namespace hosttest;

TEST (HostLifecycle, TwentyCreateDestroyCyclesWithProcessingInBetween)
{
    juce::VST3PluginFormat format;
    constexpr int block = 256;
    juce::MemoryBlock previousState;

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        const auto rate = cycle % 2 == 0 ? 48000.0 : 44100.0;
        auto instance = createInstance (format, rate, block);
        ASSERT_NE (instance, nullptr) << "cycle " << cycle;

        // Every other instance restores the state its predecessor saved.
        if (! previousState.isEmpty() && cycle % 2 == 0)
            instance->setStateInformation (previousState.getData(), (int) previousState.getSize());

        instance->prepareToPlay (rate, block);
        juce::AudioBuffer<float> buffer (2, block);

        for (int b = 0; b < 16; ++b)
        {
            buffer.clear();
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1 + b % 16, 36 + b, (juce::uint8) 100), b * 7);
            midi.addEvent (juce::MidiMessage::noteOff (1 + b % 16, 36 + b), block - 1);

            if (b == 8)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);

            instance->processBlock (buffer, midi);
            ASSERT_EQ (testsupport::peak (buffer), 0.0f) << "cycle " << cycle << ", block " << b;

            if (b % 4 == 0)
                testsupport::pumpMessages (1);
        }

        instance->releaseResources();

        // Change a parameter, save, and destroy at once: a restore or edit that the
        // plug-in still has queued must find the instance gone and do nothing.
        if (auto* pitch = instance->getParameters()[1])
            pitch->setValueNotifyingHost ((float) (cycle % 5) / 4.0f);

        instance->getStateInformation (previousState);
        instance->setStateInformation (previousState.getData(), (int) previousState.getSize());
        instance.reset();
        testsupport::pumpMessages (2);
    }
}

TEST (HostLifecycle, SeveralInstancesLiveSideBySide)
{
    juce::VST3PluginFormat format;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;

    for (int i = 0; i < 4; ++i)
    {
        instances.push_back (createInstance (format, 48000.0, 128));
        ASSERT_NE (instances.back(), nullptr);
        instances.back()->prepareToPlay (48000.0, 128);
    }

    juce::AudioBuffer<float> buffer (2, 128);

    for (auto& instance : instances)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0);
        instance->processBlock (buffer, midi);
        EXPECT_EQ (testsupport::peak (buffer), 0.0f);
    }

    // Destroyed in another order than created.
    instances.erase (instances.begin() + 1);
    instances.erase (instances.begin() + 2);
    instances.clear();
}
