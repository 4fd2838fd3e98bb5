// The bundle hosted in this process, its editor opened in a window and closed again and
// again while an audio thread plays MIDI through it, as a person does in a DAW.

#include "DisplayFixture.h"
#include "support/ProcessMemory.h"
#include "support/TestSignals.h"
#include "tools/quonda-host/EditorWindow.h"
#include "tools/quonda-host/PluginHost.h"
#include "tools/support/RealtimeAudio.h"
#include "tools/quonda-host/Render.h"
#include "tools/quonda-host/SampleState.h"
#include "tools/quonda-host/Screenshot.h"

using namespace hosttest;
using DisplayEditorCycles = displaytest::DisplayTest;

namespace
{
    // Sample rate and block size handed to both RealtimeAudio and the plug-in load, so positions
    // and MIDI offsets below count samples at 48 kHz in 512-sample blocks.
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    // 0.040 × 48000 = 1920 samples, the tail allowed after the note-off before the output must be
    // exactly silent.
    constexpr int releaseSamples = (int) (0.040 * rate);    // a pad's release time

    // The audio thread's side: short notes on and off throughout (note 36 plays the one
    // slice, 37 to 39 play nothing), until told to stop them; then one note held until
    // told to let it go. What it plays from the held note on is recorded.
    class Player
    {
    public:
        // Two channels of 20 s, that is 960000 samples, so `record` stops adding once the held
        // note has run that long.
        Player() : recording (2, (int) (20 * rate))
        {
            recording.clear();     // touched now, so that recording costs no memory later
        }

        // Called on the audio thread with `pos`, the first sample of the coming block; each
        // event's offset is its time minus `pos`, which stays in 0 to 511.
        void midi (juce::int64 pos, juce::MidiBuffer& out)
        {
            // A note starts every 4800 samples (0.1 s) and ends 2400 samples later.
            constexpr juce::int64 period = (juce::int64) (0.1 * rate), length = period / 2;

            if (shortNotes)
            {
                // Rounds `pos` up to the next multiple of the period. For pos 9500: (9500 + 4799)
                // / 4800 = 2, t = 9600, below 10012, so note-on at offset 100 with k 2, on channel
                // 3 with note 38.
                for (auto t = (pos + period - 1) / period * period; t < pos + block; t += period)
                {
                    const auto k = (int) (t / period);
                    out.addEvent (juce::MidiMessage::noteOn (1 + k % 4, 36 + k % 4, (juce::uint8) 100), (int) (t - pos));
                }

                // The same rounding shifted by `length` finds each note-off time. For pos 2000:
                // (2000 − 2400 + 4799) / 4800 = 0, t = 2400, offset 400 for k 0.
                for (auto t = (pos - length + period - 1) / period * period + length; t < pos + block; t += period)
                {
                    const auto k = (int) ((t - length) / period);
                    out.addEvent (juce::MidiMessage::noteOff (1 + k % 4, 36 + k % 4), (int) (t - pos));
                }

                return;
            }

            // The first block after `shortNotes` is cleared sends note-off for every channel and
            // note pair the loops above use (channel c, note 35 + c), so no short note outlives
            // them. It then returns, so the held note starts in a later block.
            if (shortNotesEnded < 0)
            {
                for (int ch = 1; ch <= 4; ++ch)
                    out.addEvent (juce::MidiMessage::noteOff (ch, 35 + ch), 0);

                shortNotesEnded = pos;
                return;
            }

            if (holdRequested && heldOnAt < 0)
            {
                // At offset 0, so `heldOnAt` is the note's first sample and the recording's index
                // 0.
                out.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
                heldOnAt = pos;
            }

            if (releaseRequested && heldOffAt < 0)
            {
                // Mid-block, at offset 256, so `heldOffAt` is the exact sample of the note-off.
                out.addEvent (juce::MidiMessage::noteOff (1, 36), block / 2);
                heldOffAt = pos + block / 2;
            }
        }

        void record (const juce::AudioBuffer<float>& audio, juce::int64 pos)
        {
            // Counts non-finite samples in every block from the start, not only in the recorded
            // part.
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    if (! std::isfinite (audio.getSample (ch, i)))
                        ++nonFinite;

            // Read once, so the whole block uses one value even if the message thread is waiting
            // on it.
            const auto from = heldOnAt.load();

            // Nothing is kept before the hold, nor for a block that would run past the 20 s
            // buffer; `recorded` then stops growing.
            if (from < 0 || pos - from + block > recording.getNumSamples())
                return;

            for (int ch = 0; ch < juce::jmin (2, audio.getNumChannels()); ++ch)
                recording.copyFrom (ch, (int) (pos - from), audio, ch, 0, block);

            // Samples from the held note-on through this block's end. The test waits on this
            // value.
            recorded = pos + block - from;
        }

        // Shared between the message thread, which sets the requests and waits on the results, and
        // the audio thread, which acts on them. −1 means "not yet".
        std::atomic<bool> shortNotes { true }, holdRequested { false }, releaseRequested { false };
        std::atomic<juce::int64> shortNotesEnded { -1 }, heldOnAt { -1 }, heldOffAt { -1 }, recorded { 0 };
        std::atomic<int> nonFinite { 0 };
        juce::AudioBuffer<float> recording;     // from the held note's block on
    };

    // Pumps the message loop in 10 ms steps and returns the final check, so false means the
    // condition never came.
    bool pumpUntil (const std::function<bool()>& done)
    {
        for (int i = 0; i < 1000 && ! done(); ++i)     // a hang guard of 10 s
            quondahost::runMessageLoopFor (0.01);

        return done();
    }
}

TEST_F (DisplayEditorCycles, EditorOpenedAndClosedTwentyTimesWhileTheAudioThreadPlays)
{
    // Noise cut as one slice: a held note sounds for seconds, until its note-off.
    ScratchDir scratch;
    const auto sample = scratch.file ("noise.wav");
    // Eight seconds of stereo noise, seed 11, 24-bit.
    ASSERT_TRUE (testsupport::writeWav (sample, testsupport::makeNoise (2, (int) (8 * rate), 11), rate, 24));

    juce::MemoryBlock state;
    juce::var session;
    ASSERT_TRUE (quondahost::makeSampleState (sample, 1, state, session).wasOk());
    const auto sliceLength = (juce::int64) session["chops"][0][1] - (juce::int64) session["chops"][0][0];
    // More than 96000 samples, so the held note still sounds when the test releases it.
    ASSERT_GT (sliceLength, (juce::int64) (2 * rate)) << "the held note needs a long slice";

    // Only X errors from this test's windows count.
    const auto xErrorsBefore = quondahost::xErrorCount();
    juce::VST3PluginFormat format;
    quondahost::LoadedPlugin plugin;
    const auto loaded = quondahost::loadPlugin (format, bundle(), rate, block, plugin);
    ASSERT_TRUE (loaded.wasOk()) << loaded.getErrorMessage();
    auto& instance = *plugin.instance;
    quondahost::setRawState (instance, state);

    Player player;
    juce::int64 residentAfter5 = 0, residentAfter20 = 0, closedAt = 0;
    {
        // The MIDI callback feeds `player.midi` and the output callback feeds `player.record`. The
        // enclosing block ends `audio` before the recording is read below.
        quondasupport::RealtimeAudio audio (instance, rate, block,
                                         [&] (juce::int64 pos, juce::MidiBuffer& midi) { player.midi (pos, midi); },
                                         [&] (const juce::AudioBuffer<float>& b, juce::int64 pos) { player.record (b, pos); });
        quondahost::runMessageLoopFor (0.5);    // the state is applied and the slice rendered

        for (int cycle = 1; cycle <= 20; ++cycle)
        {
            // A fresh editor each cycle. The window is declared inside it and goes out of scope
            // before `editor.reset()`, so the window never outlives the editor it shows.
            std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr) << "cycle " << cycle;
            {
                quondahost::EditorWindow window (*editor);

                // The picture is waited for only on the first and last cycles, to keep the loop
                // short.
                if (cycle == 1 || cycle == 20)
                {
                    juce::Image picture;
                    const auto painted = quondahost::waitForPicture (screen, window, 10.0, picture);
                    ASSERT_TRUE (painted.wasOk()) << "cycle " << cycle << ": " << painted.getErrorMessage();
                }

                // On the last cycle, with the window still open: end the short notes, then start
                // the held note. The window then closes while that note sounds.
                if (cycle == 20)
                {
                    player.shortNotes = false;
                    ASSERT_TRUE (pumpUntil ([&] { return player.shortNotesEnded >= 0; }));
                    player.holdRequested = true;
                    ASSERT_TRUE (pumpUntil ([&] { return player.heldOnAt >= 0; }));
                }

                quondahost::runMessageLoopFor (0.3);
            }

            editor.reset();
            quondahost::runMessageLoopFor (0.05);

            // The baseline is taken after five cycles, so allocations made only the first times a
            // window opens are excluded from the growth checked below.
            if (cycle == 5)
                residentAfter5 = testsupport::residentBytes();
        }

        residentAfter20 = testsupport::residentBytes();
        // The audio position once the last window is closed; the checks require heldOnAt <
        // closedAt < heldOffAt.
        closedAt = audio.position();

        // The note held across the close is released by its note-off after it.
        quondahost::runMessageLoopFor (0.1);
        player.releaseRequested = true;
        ASSERT_TRUE (pumpUntil ([&] { return player.heldOffAt >= 0; }));
        // 0.3 s, 14400 samples, past the note-off, well beyond the 1920-sample release.
        const auto end = player.heldOffAt + (juce::int64) (0.3 * rate);
        ASSERT_TRUE (pumpUntil ([&] { return player.heldOnAt + player.recorded >= end; }));
    }

    EXPECT_EQ (player.nonFinite, 0);
    EXPECT_EQ (quondahost::xErrorCount(), xErrorsBefore) << "X errors from the windows, on a server without a window manager";
    // At most 8 MiB of growth across cycles 6 to 20.
    EXPECT_LE (residentAfter20, residentAfter5 + 8 * 1024 * 1024)
        << "resident memory grew by " << (residentAfter20 - residentAfter5) / 1024 << " kB over 15 cycles";

    const auto off = (int) (player.heldOffAt - player.heldOnAt);
    const auto recorded = (int) player.recorded;
    ASSERT_LT (player.heldOnAt.load(), closedAt);
    ASSERT_LT (closedAt, player.heldOffAt.load());
    // The recording must reach past the release time, so the silence check below has samples to
    // look at.
    ASSERT_GT (recorded, off + releaseSamples);

    const auto window = (int) (0.05 * rate);
    // Refers to the recording's own channel data, without a copy: the 2400 samples (50 ms) just
    // before the note-off.
    juce::AudioBuffer<float> beforeOff (player.recording.getArrayOfWritePointers(), 2, off - window, window);
    EXPECT_GT (testsupport::rms (beforeOff), 0.01) << "the held note still sounds when its note-off comes";
    // Exactly 0 from 1920 samples after the note-off to the last recorded sample.
    EXPECT_EQ (testsupport::peakIn (player.recording, off + releaseSamples, recorded - off - releaseSamples), 0.0f)
        << "silent once the release time has passed";
}
