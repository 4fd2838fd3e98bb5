/*
 * Implements the Rig. The constructor prepares the processor at 48 kHz with 256-sample blocks and
 * the Rig's play head. load and setParameter change the session or a parameter and rebuild at
 * once, and play feeds blocks carrying a single note-on while collecting the output. Renders are
 * awaited by pumping messages until none is pending.
 */
#include "WarpRig.h"
#include <cmath>

namespace warptest
{
Rig::Rig()
{
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->setPlayHead (&playHead);
    processor->prepareToPlay (rate, blockSize);
}

Rig::~Rig()
{
    // playHead is declared after processor and so is destroyed before it; detaching here keeps the
    // processor from holding a dangling pointer, and the null check covers tests that already
    // reset the processor.
    if (processor != nullptr)
        processor->setPlayHead (nullptr);
}

void Rig::load (const juce::AudioBuffer<float>& audio, double bpm, int grid, double sourceRate)
{
    auto& s = processor->session;
    s.buffer = std::make_shared<juce::AudioBuffer<float>> (audio);
    s.sampleRate = sourceRate;
    // The mono mixdown is the average over all channels, e.g. samples of 0.2 and 0.4 give 0.3.
    s.mono.assign ((size_t) audio.getNumSamples(), 0.0f);
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            s.mono[(size_t) i] += audio.getSample (c, i) / (float) audio.getNumChannels();
    s.rebuildPeaks();
    s.bpm = bpm;
    s.trim = false;
    s.loopStart = 0;
    s.loopEnd = audio.getNumSamples();
    s.bumpRevision();
    s.gridChop (grid);
    for (int pad = 0; pad < grid; ++pad)
        s.pads[(size_t) pad].mode = lorvex::PadPlayMode::next;
    // The session's own change message arrives later and rebuilds once more, to no effect.
    processor->rebuild();
}

void Rig::setParameter (const char* id, float plainValue)
{
    auto* p = processor->parameters.getParameter (id);
    ASSERT_NE (p, nullptr) << id;
    // setValueNotifyingHost takes a normalised value, so the plain one is converted first; the
    // rebuild right after makes the change take effect before the next play.
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    processor->rebuild();
}

bool Rig::waitForRenders (int timeoutMs)
{
    return testsupport::pumpUntil ([this] { return processor->getPendingRenderCount() == 0; }, timeoutMs);
}

juce::AudioBuffer<float> Rig::play (int note, int length)
{
    juce::AudioBuffer<float> out (2, length);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += blockSize)
    {
        const int n = juce::jmin (blockSize, length - start);
        // The last block may be shorter: 24000 samples are 93 full blocks and one of 192.
        block.setSize (2, n, false, false, true);
        midi.clear();
        // Only the first block carries the note-on, at its sample 0.
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
        processor->processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, start, block, c, 0, n);
    }
    return out;
}

std::vector<juce::int32> Rig::variantKeys() const
{
    std::vector<juce::int32> keys;
    if (const auto snap = snapshot())
        for (const auto& v : snap->variants)
            keys.push_back (v.key);
    return keys;
}

double soundingFrequency (const juce::AudioBuffer<float>& b)
{
    const int length = testsupport::soundingLength (b);
    const auto first = (int) testsupport::firstAbove (b, 1.0e-3f);
    // Measures over the middle half: it starts a quarter of the sounding length past the onset and
    // spans half of that length.
    return testsupport::periodFrequency (b, rate, first + length / 4, length / 2);
}

double centsBetween (double hz, double reference)
{
    // E.g. 466.16 Hz against 440 Hz is about 100 cents.
    return 1200.0 * std::log2 (hz / reference);
}
}
