// "Warp" through the real bundle: a project with a sample cut into four "Next" slices,
// handed to quonda-host, which lets the plug-in render its variants while it settles and
// then plays the slices by MIDI.

#include "HostFixture.h"
#include "engine/LorvexProcessor.h"
#include "support/TestSignals.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <array>
#include <vector>

using namespace hosttest;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int sliceLength = 24000;          // a 2 s sample at 120 BPM in four slices

    using testsupport::readWav;

    struct WarpProject
    {
        // Writes `audio` as the sample and a project that loads it at 120 BPM, the whole file
        // the loop, cut into four slices played "Next", pad pitches and parameters as given.
        // The parameters go into the project: a restore from the host's thread is applied
        // on the plug-in's message thread, after quonda-host's own --set.
        WarpProject (const juce::AudioBuffer<float>& audio, std::array<int, 4> padPitches = {},
                     std::vector<std::pair<const char*, float>> parameters = {})
        {
            EXPECT_TRUE (testsupport::writeWav (sample, audio, rate, 32));
            LorvexProcessor p;
            EXPECT_TRUE (p.session.attachSampleFile (sample.getFullPathName(), p.formatManager));
            p.session.setBpm (120.0);
            p.session.setTrim (false);
            p.session.setLoopRegion (0, audio.getNumSamples());
            p.session.gridChop (4);
            for (int pad = 0; pad < 4; ++pad)
            {
                auto settings = p.session.getPadSettings (pad);
                settings.mode = lorvex::PadPlayMode::next;
                settings.pitch = padPitches[(size_t) pad];
                p.session.setPadSettings (pad, settings);
            }
            for (const auto& [id, value] : parameters)
            {
                auto* parameter = p.parameters.getParameter (id);
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            }
            testsupport::pumpMessages();
            juce::MemoryBlock block;
            p.getStateInformation (block);
            EXPECT_TRUE (project.replaceWithData (block.getData(), block.getSize()));
        }

        // Renders `seconds` of the notes after a settle long enough for the renders.
        juce::AudioBuffer<float> render (const char* notes, double seconds, juce::StringArray extra = {})
        {
            const auto out = scratch.file ("out.wav");
            juce::StringArray args { "render", bundle().getFullPathName(), "--out", out.getFullPathName(),
                                     "--notes", notes, "--seconds", juce::String (seconds), "--settle", "1",
                                     "--state-in", project.getFullPathName() };
            args.addArray (extra);
            const auto result = runJson (args);
            EXPECT_EQ ((int) result["nonFinite"], 0);
            return readWav (out);
        }

        ScratchDir scratch;
        juce::File sample = scratch.file ("loop.wav"), project = scratch.file ("project.bin");
    };

    juce::AudioBuffer<float> noise (int samples)
    {
        juce::AudioBuffer<float> b (2, samples);
        juce::Random rng (11);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < samples; ++i)
                b.setSample (c, i, 0.5f * (rng.nextFloat() * 2.0f - 1.0f));
        return b;
    }

    juce::AudioBuffer<float> tone()
    {
        return testsupport::makeSine (2, 4 * sliceLength, rate, 440.0);
    }

    juce::AudioBuffer<float> part (const juce::AudioBuffer<float>& b, int start, int length)
    {
        juce::AudioBuffer<float> p (b.getNumChannels(), length);
        for (int c = 0; c < b.getNumChannels(); ++c)
            p.copyFrom (c, 0, b, c, start, length);
        return p;
    }

    // Pitch in cents above 440 Hz of the middle half of what sounds.
    double centsAbove440 (const juce::AudioBuffer<float>& b)
    {
        const int length = testsupport::soundingLength (b);
        const auto first = (int) testsupport::firstAbove (b, 1.0e-3f);
        return 1200.0 * std::log2 (testsupport::periodFrequency (b, rate, first + length / 4, length / 2) / 440.0);
    }
}

TEST (HostWarp, RatioOneAtKeyZeroIsBitIdenticalToVinyl)
{
    const auto audio = noise (4 * sliceLength);
    WarpProject warpProject (audio), vinylProject (audio, {}, { { "mode", 1.0f } });
    const auto notes = "0:36,0.6:37,1.2:38,1.8:39";
    const auto warp = warpProject.render (notes, 2.4);
    const auto vinyl = vinylProject.render (notes, 2.4);
    ASSERT_EQ (warp.getNumSamples(), vinyl.getNumSamples());
    EXPECT_GT (testsupport::peak (warp), 0.1f);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (warp.getReadPointer (c), vinyl.getReadPointer (c), sizeof (float) * (size_t) warp.getNumSamples()), 0);
}

TEST (HostWarp, HostAtTwiceTheTempoPlaysANextSliceInHalfTheTimeAtTheSamePitch)
{
    WarpProject project (tone());
    const auto out = project.render ("0.1:36", 0.8, { "--host-bpm", "240" });
    EXPECT_NEAR (testsupport::soundingLength (out), sliceLength / 2, 150);
    EXPECT_NEAR (centsAbove440 (out), 0.0, 3.0);
}

TEST (HostWarp, PitchUpAFifthPlays659HzWithTheSliceLengthUnchanged)
{
    WarpProject project (tone(), {}, { { "pitch", 7.0f } });
    const auto out = project.render ("0.1:36", 0.8);
    EXPECT_NEAR (testsupport::soundingLength (out), sliceLength, 150);
    EXPECT_NEAR (1200.0 * std::log2 (440.0 * std::exp2 (centsAbove440 (out) / 1200.0) / 659.255), 0.0, 3.0);
}

TEST (HostWarp, PadsAtPlusOneTwoAndThreeSemitonesPlayTheirOwnRenders)
{
    WarpProject project (tone(), { 1, 2, 3, 0 });
    const auto out = project.render ("0.1:36,0.8:37,1.5:38", 2.2);
    for (int pad = 0; pad < 3; ++pad)
    {
        const auto slice = part (out, (int) ((0.1 + 0.7 * pad) * rate) - 100, (int) (0.6 * rate));
        EXPECT_NEAR (centsAbove440 (slice), 100.0 * (pad + 1), 3.0) << pad;
        // Rendered, not resampled: the slice keeps its length.
        EXPECT_NEAR (testsupport::soundingLength (slice), sliceLength, 150) << pad;
    }
}

TEST (HostWarp, AProjectWhoseSampleIsMissingStaysSilent)
{
    WarpProject project (tone(), {}, { { "pitch", 7.0f } });
    ASSERT_TRUE (project.sample.deleteFile());
    const auto out = project.render ("0.1:36,0.3:37", 0.8);
    EXPECT_EQ (testsupport::peak (out), 0.0f);
}
