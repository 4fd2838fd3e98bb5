// The window opened and closed again and again while an audio thread plays, each time
// closed in the middle of a held pad and a held preview, as a host closes it whenever the
// user does.

#include "WindowRig.h"
#include "support/BlockPeaks.h"
#include "support/ProcessMemory.h"
#include "tools/support/RealtimeAudio.h"

#include <memory>

using namespace windowtest;

TEST (EditorWindowCycles, ClosedTwentyTimesMidGestureWhileTheAudioThreadPlays)
{
    WindowRig rig (false);
    juce::String error;
    ASSERT_TRUE (rig.session.loadAndAnalyse (rig.writeNoise(), rig.processor.formatManager, error)) << error;
    rig.session.gridChop (8);
    auto loopPad = rig.session.getPadSettings (0);
    loopPad.mode = lorvex::PadPlayMode::loop;
    rig.session.setPadSettings (0, loopPad);
    rig.settleRenders();

    testsupport::BlockPeaks played (120.0, rate, blockSize);
    quondasupport::RealtimeAudio audio (rig.processor, rate, blockSize, {},
                                     [&] (const juce::AudioBuffer<float>& b, juce::int64 pos) { played.record (b, pos); });
    auto waitFor = [&] (double seconds)
    {
        const auto until = audio.position() + (juce::int64) (seconds * rate);
        return testsupport::pumpUntil ([&] { return audio.position() >= until; }, 20000);   // a hang guard
    };

    juce::int64 residentAfter5 = 0, closedAt = 0;
    for (int cycle = 1; cycle <= 20; ++cycle)
    {
        auto& w = rig.open();
        w.startTimer (LorvexEditor::timerIntervalMs);

        // The "Loop" pad and a preview in the plot, both held.
        rig.pressPad (0);
        auto& view = rig.waveform();
        const juce::Point<float> at (view.sampleToX ((double) (rig.session.loopStart + rig.session.getChops()[5].start) + 20.0),
                                     (float) view.getPlotBounds().getCentreY());
        view.mouseDown (mouseEvent (view, at, controlstest::button, at));

        const auto heldFrom = audio.position();
        ASSERT_TRUE (waitFor (0.12)) << "cycle " << cycle;
        testsupport::paintComponent (w);
        EXPECT_GT (played.loudestBetween (heldFrom + blockSize, audio.position()), 0.05f) << "cycle " << cycle << " sounds";

        closedAt = audio.position();
        rig.close();
        ASSERT_TRUE (waitFor (0.02)) << "cycle " << cycle;
        if (cycle == 5)
            residentAfter5 = testsupport::residentBytes();
    }

    const auto residentAfter20 = testsupport::residentBytes();
    ASSERT_TRUE (waitFor (0.3));

    // The last close let go of the pad and the preview: silent once the release has passed.
    const auto release = (juce::int64) (0.040 * rate);
    EXPECT_EQ (played.loudestBetween (closedAt + release + 2 * blockSize, audio.position()), 0.0f) << "no stuck note";
#if defined (__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine, so resident memory grows there
    // whatever the code does; its leak checker covers this tree instead.
    (void) residentAfter5;
    (void) residentAfter20;
#else
    EXPECT_LE (residentAfter20, residentAfter5 + 8 * 1024 * 1024)
        << "resident memory grew by " << (residentAfter20 - residentAfter5) / 1024 << " kB over 15 cycles";
#endif
}
