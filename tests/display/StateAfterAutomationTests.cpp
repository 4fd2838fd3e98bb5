// The bundle hosted in this process: its window opened, every parameter automated by the
// host while it is open (from an audio thread without gestures, from the message thread
// with them), the window closed; then a saved state must bring every parameter back to
// the very value it held, whatever the host set in between, as validators check.

#include "DisplayFixture.h"
#include "tools/quonda-host/EditorWindow.h"
#include "tools/quonda-host/PluginHost.h"
#include "tools/quonda-host/Render.h"
#include "tools/quonda-host/Screenshot.h"

#include <thread>

using namespace hosttest;
using DisplayStateAfterAutomation = displaytest::DisplayTest;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    const juce::StringArray parameterIds { "gain", "pitch", "fine", "mode", "sync" };

    // Normalised values a host sends, most of them between two steps of the discrete
    // parameters ("mode", "sync"), as automation curves and validators do.
    constexpr float hostValues[] = { 0.46f, 0.3f, 0.77f, 0.62f, 0.05f, 0.93f, 0.5f, 0.0f, 1.0f };

    struct Reading
    {
        std::vector<float> values;
        juce::StringArray texts;
    };

    Reading read (const juce::Array<juce::AudioProcessorParameter*>& parameters)
    {
        Reading r;
        for (auto* p : parameters)
        {
            r.values.push_back (p->getValue());
            r.texts.add (p->getCurrentValueAsText());
        }
        return r;
    }

    void process (juce::AudioPluginInstance& instance, int blocks)
    {
        juce::AudioBuffer<float> audio (instance.getTotalNumOutputChannels(), block);
        juce::MidiBuffer midi;
        for (int i = 0; i < blocks; ++i)
        {
            audio.clear();
            instance.processBlock (audio, midi);
        }
    }
}

TEST_F (DisplayStateAfterAutomation, RestoreBringsBackEveryParameterAfterTheWindowWasAutomated)
{
    juce::VST3PluginFormat format;
    quondahost::LoadedPlugin plugin;
    const auto loaded = quondahost::loadPlugin (format, bundle(), rate, block, plugin);
    ASSERT_TRUE (loaded.wasOk()) << loaded.getErrorMessage();
    auto& instance = *plugin.instance;

    juce::Array<juce::AudioProcessorParameter*> parameters;
    for (auto& id : parameterIds)
    {
        auto* p = quondahost::findParameter (instance, id);
        ASSERT_NE (p, nullptr) << id;
        parameters.add (p);
    }

    instance.prepareToPlay (rate, block);
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        quondahost::EditorWindow window (*editor);
        juce::Image picture;
        const auto painted = quondahost::waitForPicture (screen, window, 10.0, picture);
        ASSERT_TRUE (painted.wasOk()) << painted.getErrorMessage();

        // Without gestures from an audio thread, blocks processed between the values,
        // while the message thread delivers the changes to the window.
        std::atomic<bool> automated { false };
        std::thread audioThread ([&]
        {
            int k = 0;
            for (int round = 0; round < 20; ++round)
                for (auto* p : parameters)
                {
                    p->setValue (hostValues[k++ % (int) std::size (hostValues)]);
                    process (instance, 1);
                }
            automated = true;
        });
        for (int i = 0; i < 1000 && ! automated; ++i)     // a hang guard of 10 s
            quondahost::runMessageLoopFor (0.01);
        audioThread.join();
        ASSERT_TRUE (automated);

        // With gestures from the message thread, as a host's own controls send them.
        for (auto value : hostValues)
            for (auto* p : parameters)
            {
                p->beginChangeGesture();
                p->setValue (value);
                p->endChangeGesture();
                process (instance, 1);
                quondahost::runMessageLoopFor (0.005);
            }

        // Left between two steps of "mode" and "sync", as the last automation left them.
        for (auto* p : parameters)
            p->setValue (0.46f);
        process (instance, 2);
        quondahost::runMessageLoopFor (0.1);
    }
    quondahost::runMessageLoopFor (0.1);

    juce::MemoryBlock state;
    instance.getStateInformation (state);
    const auto saved = read (parameters);

    instance.setStateInformation (state.getData(), (int) state.getSize());
    const auto restored = read (parameters);
    EXPECT_EQ (restored.texts, saved.texts);
    for (int i = 3; i < 5; ++i)     // "mode" and "sync" hold exactly one of their steps
        EXPECT_TRUE (restored.values[(size_t) i] == 0.0f || restored.values[(size_t) i] == 1.0f)
            << parameterIds[i] << " reads " << restored.values[(size_t) i];

    // Whatever the host sets before the next restore of the same state, on the plug-in's
    // side of the changed value's step or on the other, the restore brings back each
    // value exactly.
    for (int changed = 0; changed < parameters.size(); ++changed)
        for (auto value : hostValues)
        {
            parameters[changed]->setValue (value);
            instance.setStateInformation (state.getData(), (int) state.getSize());
            const auto again = read (parameters);

            for (int i = 0; i < parameters.size(); ++i)
                EXPECT_EQ (again.values[(size_t) i], restored.values[(size_t) i])
                    << parameterIds[i] << " after " << parameterIds[changed] << " was set to " << value;
            EXPECT_EQ (again.texts, saved.texts);
        }

    // The state saved now is the one restored.
    juce::MemoryBlock resaved;
    instance.getStateInformation (resaved);
    EXPECT_EQ (resaved, state);
    instance.releaseResources();
}
