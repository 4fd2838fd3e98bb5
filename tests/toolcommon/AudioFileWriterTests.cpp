/*
 * Writes a two-channel signal at 16, 24 and 32 bits, reads each file back with JUCE's WAV reader
 * and compares rate, depth, length and spaced samples, then checks that a missing folder and an
 * unsupported depth both fail and leave no file.
 */
#include "support/ScratchDir.h"
#include "tools/common/AudioFileWriter.h"
#include <gtest/gtest.h>
#include <cmath>

// What the writer wrote reads back as the same signal at the same rate and depth; a file it
// cannot make fails with the reason and leaves nothing behind.
TEST (ToolAudioFileWriter, WritesWavFilesThatReadBackAndSaysWhyItCannot)
{
    testsupport::ScratchDir scratch ("quonda-writer-");
    juce::AudioBuffer<float> audio (2, 1000);
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        audio.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));
        audio.setSample (1, i, -0.25f);
    }

    for (const int bits : { 16, 24, 32 })
    {
        SCOPED_TRACE (bits);
        const auto file = scratch.file ("x" + juce::String (bits) + ".wav");
        // Each target already holds longer text, so the write must replace the file rather than
        // overwrite only its start.
        ASSERT_TRUE (file.replaceWithText ("an older, longer file that the write replaces"));
        ASSERT_TRUE (quondatools::writeWav (file, audio, 48000.0, bits).wasOk());

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 48000.0);
        EXPECT_EQ (reader->bitsPerSample, (unsigned) bits);
        ASSERT_EQ (reader->lengthInSamples, 1000);
        juce::AudioBuffer<float> back (2, 1000);
        ASSERT_TRUE (reader->read (&back, 0, 1000, 0, true, true));
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 1000; i += 37)
                EXPECT_NEAR (back.getSample (ch, i), audio.getSample (ch, i), 1e-4);
    }

    const auto unwritable = scratch.file ("missing-folder").getChildFile ("x.wav");
    const auto failed = quondatools::writeWav (unwritable, audio, 48000.0, 24);
    EXPECT_TRUE (failed.failed());
    EXPECT_TRUE (failed.getErrorMessage().startsWith ("cannot write")) << failed.getErrorMessage();
    EXPECT_FALSE (unwritable.exists());

    const auto odd = scratch.file ("odd.wav");
    // 12 bits is none of the depths written above and must be refused.
    EXPECT_TRUE (quondatools::writeWav (odd, audio, 48000.0, 12).failed());
    EXPECT_FALSE (odd.exists());
}
