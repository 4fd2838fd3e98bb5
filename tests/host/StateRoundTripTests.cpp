// A whole project state through the bundle: --state-out of one render, fed back with
// --state-in, gives the same audio and the same state bytes.

#include "HostFixture.h"
#include "engine/LorvexProcessor.h"
#include "support/TestSignals.h"
#include <juce_audio_formats/juce_audio_formats.h>

using namespace hosttest;

namespace
{
    // Returns an empty buffer when the file cannot be opened as WAV; otherwise it reads every
    // channel in full.
    juce::AudioBuffer<float> readWav (const juce::File& f)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (f), true));
        juce::AudioBuffer<float> audio;
        if (reader == nullptr)
            return audio;
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    // memcmp compares the raw floats bit for bit, so even 0.0 and -0.0 count as different.
    bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;
        return true;
    }
}

TEST (HostStateRoundTrip, StateOutThenStateInReproducesTheAudioAndTheState)
{
    ScratchDir scratch;
    const auto sample = scratch.file ("loop.wav");
    // 96000 frames at 48 kHz: two seconds of a stereo 220 Hz sine.
    ASSERT_TRUE (testsupport::writeWav (sample, testsupport::makeSine (2, 96000, 48000.0, 220.0), 48000.0));

    // A project as a DAW would keep it: a sample with a grid chop, pad edits, parameters.
    const auto project = scratch.file ("project.bin");
    {
        LorvexProcessor p;
        ASSERT_TRUE (p.session.attachSampleFile (sample.getFullPathName(), p.formatManager));
        p.session.fitLoopToBars();
        p.session.gridChop (8);
        p.session.setPadSettings (1, { 7, 0, -3.0f, 0.5f, 2.0f, 120.0f, 0.0f, false, lorvex::PadPlayMode::next, 2 });
        auto* mode = p.parameters.getParameter (lorvex::paramIds::mode);
        // 1.0 is the top of Mode's normalised range, which the render report later reads back as
        // Vinyl.
        mode->setValueNotifyingHost (1.0f);
        // Lets the processor finish any work it posted to its message thread before its state is
        // taken.
        testsupport::pumpMessages();
        juce::MemoryBlock block;
        p.getStateInformation (block);
        ASSERT_TRUE (project.replaceWithData (block.getData(), block.getSize()));
    }

    // Each run plays the same notes for the same length; only the state files differ, so the two
    // renders can be compared sample for sample.
    const auto renderWith = [&] (const juce::File& stateIn, const char* out, const juce::File& stateOut)
    {
        return runJson ({ "render", bundle().getFullPathName(), "--out", scratch.file (out).getFullPathName(),
                          "--notes", "0:36,0.25:37,0.5:38:100:0.2", "--seconds", "1", "--settle", "0.3",
                          "--state-in", stateIn.getFullPathName(), "--state-out", stateOut.getFullPathName() });
    };

    const auto first = scratch.file ("first.bin"), second = scratch.file ("second.bin");
    const auto a = renderWith (project, "a.wav", first);
    // A chain: the project gives first.bin, and first.bin gives second.bin.
    const auto b = renderWith (first, "b.wav", second);

    EXPECT_EQ ((int) a["nonFinite"], 0);
    // Any audible output shows that the sample and its slices came back from the restored state.
    EXPECT_GT ((double) a["peak"], 0.05) << "the restored project plays its slices";
    EXPECT_EQ (juce::JSON::toString (a["parameters"]), juce::JSON::toString (b["parameters"]));
    EXPECT_EQ (a["parameters"]["Mode"].toString(), "Vinyl");

    const auto audioA = readWav (scratch.file ("a.wav"));
    // 1 s at 48000 Hz = 48000 frames; the settle time is not written to the file.
    ASSERT_EQ (audioA.getNumSamples(), 48000);
    EXPECT_TRUE (sameSamples (audioA, readWav (scratch.file ("b.wav"))));

    juce::MemoryBlock original, once, twice;
    ASSERT_TRUE (project.loadFileAsData (original));
    ASSERT_TRUE (first.loadFileAsData (once));
    ASSERT_TRUE (second.loadFileAsData (twice));
    // The state the bundle saves must match, byte for byte, the state the in-process processor
    // saved.
    EXPECT_EQ (once, original) << "the bundle saves the project it was given";
    EXPECT_EQ (twice, once);

    // The saved state still names the sample and its eight slices.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (once.getData(), (int) once.getSize());
    ASSERT_NE (xml, nullptr);
    const auto* session = xml->getChildByName ("SESSION");
    ASSERT_NE (session, nullptr);
    EXPECT_EQ (session->getStringAttribute ("file"), sample.getFullPathName());
    // gridChop (8) gave eight slices, so the restored session has eight markers.
    EXPECT_EQ (session->getChildByName ("MARKERS")->getNumChildElements(), 8);
}
