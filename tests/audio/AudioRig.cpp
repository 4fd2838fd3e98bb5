/*
 * Drives the processor the way a host does for the audio tests. The constructor fixes the output
 * layout, rate, block size and play head before prepareToPlay. load writes generated audio
 * straight into the processor's session, then pumps the message loop until a snapshot of the full
 * region is published and no renders are pending. render splits a timeline of events into
 * host-sized blocks, and tick advances a private debounce clock one timer interval at a time. The
 * remaining helpers count bad output samples and produce random pads and MIDI for the fuzz tests.
 */
#include "AudioRig.h"
#include "support/RandomPads.h"
#include "session/AudioLoading.h"
#include <cmath>

namespace audiotest
{
// Casting the velocity to uint8 selects the byte-velocity overload of MidiMessage::noteOn, so 127
// means full velocity rather than a float from 0 to 1.
TimedMidi noteOn (int sample, int note, int velocity, int channel)
{
    return { sample, juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity) };
}

TimedMidi noteOff (int sample, int note, int channel)
{
    return { sample, juce::MidiMessage::noteOff (channel, note) };
}

TimedMidi controller (int sample, int number, int value, int channel)
{
    return { sample, juce::MidiMessage::controllerEvent (channel, number, value) };
}

//==============================================================================
Rig::Rig (int outputChannels, double outputRate, int block) : channels (outputChannels), blockSize (block)
{
    // One channel gives a mono bus; any other count gives stereo.
    const auto set = outputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    // false selects the output side, and bus 0 is the main output.
    processor.setChannelLayoutOfBus (false, 0, set);
    processor.setRateAndBufferSizeDetails (outputRate, block);
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (outputRate, block);
    // Reserves 4096 bytes of event storage up front so that later event adds can reuse it.
    midi.ensureSize (4096);
}

Rig::~Rig()
{
    // playHead is declared after processor, so it is destroyed first; clearing the pointer here
    // keeps the processor from holding a dangling play head during its own teardown.
    processor.setPlayHead (nullptr);
}

void Rig::load (const juce::AudioBuffer<float>& audio, double sourceRate, double bpm, int grid)
{
    // An untouched copy is kept so tests can compare region samples against their offsets in the
    // original.
    source = audio;
    auto& s = processor.session;
    s.buffer = std::make_shared<juce::AudioBuffer<float>> (audio);
    s.sampleRate = sourceRate;
    const int n = audio.getNumSamples();
    s.mono = lorvex::mixToMono (audio, n);
    s.rebuildPeaks();
    s.bpm = bpm;
    s.trim = false;
    s.fitLoopToBars();
    s.bumpRevision();
    s.gridChop (grid);
    // The snapshot must cover all n samples, so an older snapshot of a previous or shorter region
    // does not end the wait; for example, a 96000-sample load waits for regionLength 96000.
    testsupport::pumpUntil ([this, n] { auto snap = snapshot(); return snap != nullptr && snap->regionLength == n; });
    // In "Warp" the background renders follow; let them arrive so that they publish no
    // snapshot behind a test's back.
    testsupport::pumpUntil ([this] { return processor.getPendingRenderCount() == 0; }, 20000);
}

void Rig::clearSample()
{
    processor.session.clear();
    // Waits until the processor has published the empty slot.
    testsupport::pumpUntil ([this] { return snapshot() == nullptr; });
}

void Rig::processBlock (juce::AudioBuffer<float>& block, const std::vector<TimedMidi>& events)
{
    // The event positions are passed unchanged, so they must already be relative to this block.
    midi.clear();
    for (const auto& e : events)
        midi.addEvent (e.message, e.sample);
    processor.processBlock (block, midi);
}

// Events must be in ascending sample order, and events at or beyond length are never sent. For
// example, length 1300 with 512-sample blocks runs blocks of 512, 512 and 276 samples, and an
// event at sample 600 lands in the second block at offset 88.
juce::AudioBuffer<float> Rig::render (int length, const std::vector<TimedMidi>& events)
{
    juce::AudioBuffer<float> out (channels, length);
    out.clear();
    juce::AudioBuffer<float> block (channels, blockSize);

    size_t next = 0;
    for (int start = 0; start < length; start += blockSize)
    {
        const int n = juce::jmin (blockSize, length - start);
        // With avoidReallocating set, shrinking to a shorter final block reuses the existing
        // storage.
        block.setSize (channels, n, false, false, true);
        midi.clear();
        while (next < events.size() && events[next].sample < start + n)
        {
            midi.addEvent (events[next].message, events[next].sample - start);
            ++next;
        }
        processor.processBlock (block, midi);
        for (int c = 0; c < channels; ++c)
            out.copyFrom (c, start, block, c, 0, n);
    }
    return out;
}

void Rig::setParameter (const char* id, float plainValue)
{
    auto* p = processor.parameters.getParameter (id);
    // ASSERT_NE returns from this function on an unknown id and reports that id.
    ASSERT_NE (p, nullptr) << id;
    // The plain value is mapped into the parameter's 0 to 1 range. For example, pitch 12 becomes
    // the normalised position of 12 within the parameter's own range.
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

void Rig::stepClock()
{
    // The lambda captures this and reads clockMs, which starts at 1000, and the processor is a
    // member of this rig.
    processor.debounceClock = [this] { return clockMs; };
}

int Rig::tick (int count)
{
    int changes = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto before = snapshot();
        // The clock advances before the callback runs, so that tick sees the new time.
        clockMs += (juce::uint32) LorvexProcessor::timerIntervalMs;
        processor.timerCallback();
        testsupport::pumpMessages (1);
        // Only pointer changes between iterations are counted, so two snapshots published within
        // one iteration count as one.
        changes += snapshot() != before ? 1 : 0;
    }
    return changes;
}

lorvex::Chop Rig::chop (int pad) const
{
    const auto snap = snapshot();
    EXPECT_NE (snap, nullptr);
    EXPECT_LT (pad, snap->chopCount);
    // Returns a copy of the slice held by the current snapshot.
    return snap->chops[(size_t) pad];
}

//==============================================================================
int countNonFinite (const juce::AudioBuffer<float>& b)
{
    // std::isfinite is false only for NaN and the infinities; subnormal values are finite and are
    // counted only by countSubnormal.
    int count = 0;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            count += std::isfinite (b.getSample (c, i)) ? 0 : 1;
    return count;
}

int countSubnormal (const juce::AudioBuffer<float>& b)
{
    int count = 0;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            count += std::fpclassify (b.getSample (c, i)) == FP_SUBNORMAL ? 1 : 0;
    return count;
}

bool waitForNewSnapshot (Rig& rig, int hangGuardMs)
{
    // The pointer is captured before pumping starts, so a snapshot published before this call does
    // not count as new.
    const auto before = rig.snapshot();
    return testsupport::pumpUntil ([&] { return rig.snapshot() != before; }, hangGuardMs);
}
}

namespace audiotest
{
void randomisePads (lorvex::SampleSession& session, juce::Random& rng)
{
    testsupport::randomisePads (session.pads, rng);
    // The change is broadcast asynchronously, so callers pump messages before the snapshot can
    // reflect it.
    session.sendChangeMessage();
}

juce::MidiMessage randomMidi (juce::Random& rng)
{
    const int channel = 1 + rng.nextInt (16);
    const int kind = rng.nextInt (100);
    if (kind < 45)
        return juce::MidiMessage::noteOn (channel, 30 + rng.nextInt (40), (juce::uint8) rng.nextInt ({ 0, 128 }));
    if (kind < 85)
        return juce::MidiMessage::noteOff (channel, 30 + rng.nextInt (40));
    if (kind < 87)
        return juce::MidiMessage::controllerEvent (channel, rng.nextBool() ? 120 : 123, 0);
    if (kind < 93)
        return juce::MidiMessage::controllerEvent (channel, rng.nextInt (120), rng.nextInt (128));
    if (kind < 97)
        return juce::MidiMessage::pitchWheel (channel, rng.nextInt (16384));
    const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60 };
    return juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex));
}
}
