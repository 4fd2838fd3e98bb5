// What the plug-in validators check of the built bundle, loaded in this process through
// JUCE's VST 3 hosting: the parameters a restore sets are there when the restore returns.

#include "HostFixture.h"
#include "engine/LorvexProcessor.h"
#include "support/TestSignals.h"
#include <thread>

using namespace hosttest;

namespace
{
    // The five parameters with the number of steps each spans, so that a random value can
    // sit on a step and be saved exactly as it was set.
    struct HostParameter
    {
        juce::AudioProcessorParameter* parameter;
        int intervals;
        bool exact;     // a choice or a bool
    };

    std::vector<HostParameter> fiveParameters (juce::AudioPluginInstance& instance)
    {
        const auto& all = instance.getParameters();
        EXPECT_GE (all.size(), 5);
        if (all.size() < 5)
            return {};
        // Master -36..12 dB in 0.1 dB, Pitch -24..24, Fine -100..100, Mode, Sync.
        return { { all[0], 480, false }, { all[1], 48, false }, { all[2], 200, false },
                 { all[3], 1, true }, { all[4], 1, true } };
    }

    std::vector<float> setRandomly (const std::vector<HostParameter>& parameters, juce::Random& rng)
    {
        std::vector<float> set;
        for (const auto& p : parameters)
        {
            const auto value = (float) rng.nextInt (p.intervals + 1) / (float) p.intervals;
            p.parameter->setValueNotifyingHost (value);
            set.push_back (value);
        }
        return set;
    }

    std::vector<float> valuesOf (const std::vector<HostParameter>& parameters)
    {
        std::vector<float> values;
        for (const auto& p : parameters)
            values.push_back (p.parameter->getValue());
        return values;
    }

    // A project whose session re-opens a long sample: each restore of it keeps the plug-in's
    // message thread busy decoding while the next restore arrives.
    juce::MemoryBlock projectWithLongSample (const juce::File& sample)
    {
        EXPECT_TRUE (testsupport::writeWav (sample, testsupport::makeNoise (2, 48000 * 30), 48000.0));
        LorvexProcessor p;
        EXPECT_TRUE (p.session.attachSampleFile (sample.getFullPathName(), p.formatManager));
        p.session.gridChop (16);
        testsupport::pumpMessages();
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }
}

TEST (HostCompatibility, ParametersReadBackRightAfterARestoreFromAnyThread)
{
    ScratchDir scratch;
    juce::VST3PluginFormat format;
    auto instance = createInstance (format, 48000.0, 512);
    ASSERT_NE (instance, nullptr);
    const auto parameters = fiveParameters (*instance);
    ASSERT_EQ (parameters.size(), 5u);

    const auto project = projectWithLongSample (scratch.file ("long.wav"));
    instance->setStateInformation (project.getData(), (int) project.getSize());

    juce::Random rng (2628);
    for (int round = 0; round < 50; ++round)
    {
        const auto saved = setRandomly (parameters, rng);
        juce::MemoryBlock block;
        instance->getStateInformation (block);
        setRandomly (parameters, rng);

        // Read on the restoring thread the moment the restore returns, as a validator does;
        // every other round from a thread of its own while this one keeps the host's
        // message loop going.
        std::vector<float> restored;
        const auto restoreAndRead = [&]
        {
            instance->setStateInformation (block.getData(), (int) block.getSize());
            restored = valuesOf (parameters);
        };

        if (round % 2 == 0)
        {
            restoreAndRead();
        }
        else
        {
            std::atomic<bool> done { false };
            std::thread host ([&] { restoreAndRead(); done = true; });
            ASSERT_TRUE (testsupport::pumpUntil ([&] { return done.load(); }, 60000)) << "the restore hung";
            host.join();
        }

        for (size_t i = 0; i < parameters.size(); ++i)
        {
            if (parameters[i].exact)
                EXPECT_EQ (restored[i], saved[i]) << "parameter " << i << ", round " << round;
            else
                EXPECT_NEAR (restored[i], saved[i], 1.0e-6f) << "parameter " << i << ", round " << round;
        }
    }

    instance.reset();
    testsupport::pumpMessages();
}
