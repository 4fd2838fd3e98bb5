// Long runs through the built bundle: ten minutes of random MIDI in 64-sample blocks, with
// pads set across their whole ranges through the stored state.

#include "HostAudioRig.h"
#include "session/AudioLoading.h"
#include "session/SampleSession.h"
#include "support/RandomPads.h"
#include <juce_audio_processors/juce_audio_processors.h>

using namespace hostaudio;

namespace
{
    // The state of a session with the rig's sample cut into 32 slices and random pads.
    juce::MemoryBlock randomPadState (const juce::File& sample, juce::Random& rng)
    {
        juce::AudioFormatManager formats;
        lorvex::registerAudioFormats (formats);
        lorvex::SampleSession session;
        juce::String error;
        EXPECT_TRUE (session.loadAndAnalyse (sample, formats, error)) << error;
        session.gridChop (32);

        testsupport::randomisePads (session.pads, rng);

        juce::ValueTree root ("LORVEX");
        root.setProperty ("version", 1, nullptr);
        root.appendChild (session.toValueTree(), nullptr);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*root.createXml(), block);
        return block;
    }

    // Notes over and beyond the pads on every channel, releases, all-off controllers now
    // and then, other controllers and pitch bends.
    std::vector<TimedMidi> randomMidi (double seconds, juce::Random& rng)
    {
        std::vector<TimedMidi> events;
        for (double t = 0.0; t < seconds; t += 0.002 + 0.25 * rng.nextDouble() * rng.nextDouble())
        {
            const int channel = 1 + rng.nextInt (16);
            const int kind = rng.nextInt (100);
            if (kind < 50)
                events.push_back ({ t, juce::MidiMessage::noteOn (channel, 30 + rng.nextInt (75), (juce::uint8) rng.nextInt ({ 1, 128 })) });
            else if (kind < 90)
                events.push_back ({ t, juce::MidiMessage::noteOff (channel, 30 + rng.nextInt (75)) });
            else if (kind < 91)
                events.push_back ({ t, juce::MidiMessage::controllerEvent (channel, rng.nextBool() ? 120 : 123, 0) });
            else if (kind < 96)
                events.push_back ({ t, juce::MidiMessage::controllerEvent (channel, rng.nextInt (120), rng.nextInt (128)) });
            else
                events.push_back ({ t, juce::MidiMessage::pitchWheel (channel, rng.nextInt (16384)) });
        }
        return events;
    }
}

TEST (HostEndurance, TenMinutesOfRandomMidiIn64SampleBlocksStayFiniteAndBounded)
{
    struct Row { const char* mode; const char* pitch; const char* master; };
    for (const auto& row : { Row { "Vinyl", "-5", "12" }, Row { "Warp", "7", "0" } })
    {
        Rig rig (8.0, 21);
        juce::Random rng (404);
        const auto state = rig.scratch.file ("pads.bin");
        const auto block = randomPadState (rig.sampleFile, rng);
        ASSERT_TRUE (state.replaceWithData (block.getData(), block.getSize()));
        const auto midi = rig.scratch.file ("random.mid");
        const auto events = randomMidi (600.0, rng);
        writeMidiFile (midi, events);

        // Measured only: ten minutes of output need not be written.
        const auto run = hosttest::runHost ({ "render", hosttest::bundle().getFullPathName(),
                                              "--state-in", state.getFullPathName(), "--midi", midi.getFullPathName(),
                                              "--seconds", "600", "--block", "64", "--rate", "48000", "--settle", "0.3", "--fast",
                                              "--host-bpm", "131", "--set", juce::String ("mode=") + row.mode,
                                              "--set", juce::String ("pitch=") + row.pitch,
                                              "--set", juce::String ("Master=") + row.master },
                                            false, 300000);
        ASSERT_TRUE (run.finished);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        juce::var json;
        ASSERT_TRUE (juce::JSON::parse (run.output, json).wasOk()) << run.output;

        EXPECT_EQ ((int) json["samples"], 600 * 48000);
        EXPECT_GT ((int) json["midiEvents"], 10000);
        EXPECT_EQ ((juce::int64) json["nonFinite"], 0) << row.mode;
        EXPECT_EQ ((juce::int64) json["subnormal"], 0) << row.mode;
        EXPECT_GT ((double) json["rms"], 0.001) << row.mode;
        // 17 voices at +12 dB pad gain, the pan law and +12 dB master on a source of 0.5.
        EXPECT_LT ((double) json["peak"], 17.0 * 4.0 * 1.42 * 4.0 * 0.5) << row.mode;
    }
}
