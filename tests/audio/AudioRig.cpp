#include "AudioRig.h"
#include <cmath>

namespace audiotest
{
juce::Optional<juce::AudioPlayHead::PositionInfo> TempoPlayHead::getPosition() const
{
    PositionInfo info;
    if (bpm.has_value())
        info.setBpm (*bpm);
    return info;
}

juce::AudioBuffer<float> makeNoise (int samples, unsigned seed, float amp)
{
    juce::AudioBuffer<float> b (2, samples);
    juce::Random rng ((juce::int64) seed);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, amp * (rng.nextFloat() * 2.0f - 1.0f));
    return b;
}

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
    const auto set = outputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    processor.setChannelLayoutOfBus (false, 0, set);
    processor.setRateAndBufferSizeDetails (outputRate, block);
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (outputRate, block);
    midi.ensureSize (4096);
}

Rig::~Rig()
{
    processor.setPlayHead (nullptr);
}

void Rig::load (const juce::AudioBuffer<float>& audio, double sourceRate, double bpm, int grid)
{
    source = audio;
    auto& s = processor.session;
    s.buffer = std::make_shared<juce::AudioBuffer<float>> (audio);
    s.sampleRate = sourceRate;
    const int n = audio.getNumSamples();
    s.mono.assign ((size_t) n, 0.0f);
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < n; ++i)
            s.mono[(size_t) i] += audio.getSample (c, i) / (float) audio.getNumChannels();
    s.rebuildPeaks();
    s.bpm = bpm;
    s.trim = false;
    s.fitLoopToBars();
    s.bumpRevision();
    s.gridChop (grid);
    testsupport::pumpUntil ([this, n] { auto snap = snapshot(); return snap != nullptr && snap->regionLength == n; });
    // In "Warp" the background renders follow; let them arrive so that they publish no
    // snapshot behind a test's back.
    testsupport::pumpUntil ([this] { return processor.getPendingRenderCount() == 0; }, 20000);
}

void Rig::clearSample()
{
    processor.session.clear();
    testsupport::pumpUntil ([this] { return snapshot() == nullptr; });
}

void Rig::processBlock (juce::AudioBuffer<float>& block, const std::vector<TimedMidi>& events)
{
    midi.clear();
    for (const auto& e : events)
        midi.addEvent (e.message, e.sample);
    processor.processBlock (block, midi);
}

juce::AudioBuffer<float> Rig::render (int length, const std::vector<TimedMidi>& events)
{
    juce::AudioBuffer<float> out (channels, length);
    out.clear();
    juce::AudioBuffer<float> block (channels, blockSize);

    size_t next = 0;
    for (int start = 0; start < length; start += blockSize)
    {
        const int n = juce::jmin (blockSize, length - start);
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
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

lorvex::Chop Rig::chop (int pad) const
{
    const auto snap = snapshot();
    EXPECT_NE (snap, nullptr);
    EXPECT_LT (pad, snap->chopCount);
    return snap->chops[(size_t) pad];
}

//==============================================================================
double correlation (const juce::AudioBuffer<float>& a, int aStart, const juce::AudioBuffer<float>& b,
                    int bStart, int length, int channel)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double x = a.getSample (channel, aStart + i);
        const double y = b.getSample (channel, bStart + i);
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt (aa * bb) : 0.0;
}

float peakIn (const juce::AudioBuffer<float>& b, int start, int length)
{
    float m = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = start; i < start + length; ++i)
            m = juce::jmax (m, std::abs (b.getSample (c, i)));
    return m;
}

int countNonFinite (const juce::AudioBuffer<float>& b)
{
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

int millisecondsUntilNewSnapshot (Rig& rig, int timeoutMs)
{
    const auto before = rig.snapshot();
    const auto start = juce::Time::getMillisecondCounter();
    if (! testsupport::pumpUntil ([&] { return rig.snapshot() != before; }, timeoutMs))
        return -1;
    return (int) (juce::Time::getMillisecondCounter() - start);
}

int snapshotChangesWithin (Rig& rig, int ms)
{
    int changes = 0;
    auto last = rig.snapshot();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < end)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        if (auto now = rig.snapshot(); now != last)
        {
            ++changes;
            last = now;
        }
    }
    return changes;
}
}

namespace audiotest
{
void randomisePads (lorvex::SampleSession& session, juce::Random& rng)
{
    for (int i = 0; i < lorvex::maxPads; ++i)
    {
        lorvex::PadSettings p;
        p.pitch = rng.nextInt ({ -24, 25 });
        p.fine = rng.nextInt ({ -100, 101 });
        p.gain = -36.0f + 48.0f * rng.nextFloat();
        p.pan = rng.nextFloat() * 2.0f - 1.0f;
        p.attack = 500.0f * rng.nextFloat() * rng.nextFloat();
        p.release = 3.0f + 3000.0f * rng.nextFloat() * rng.nextFloat();
        p.tone = rng.nextBool() ? 0.0f : rng.nextFloat() * 2.0f - 1.0f;
        p.reverse = rng.nextBool();
        p.mode = (lorvex::PadPlayMode) rng.nextInt (4);
        p.choke = rng.nextInt (5);
        session.pads[(size_t) i] = p;
    }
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
