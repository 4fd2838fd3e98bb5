/*
 * Drives the message loop and builds and measures audio buffers for the engine tests. The pump
 * functions run the current thread's dispatch loop in short slices, delivering the change
 * broadcasts and async calls that ChangeCounter and the tests wait on. The make functions are
 * deterministic: the same arguments, seed included, give the same samples. The measurements read
 * channel 0 or every channel as each says, and several return 0 or -1 rather than divide by zero
 * on empty or silent input. The WAV helpers pair JUCE's WAV reader with the tools' own writer, so
 * decoding tests read what the tools write.
 */
#include "TestSignals.h"
#include "tools/common/AudioFileWriter.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>

namespace testsupport
{
void pumpMessages (int rounds)
{
    // Each round waits up to 1 ms for messages; several rounds let a message posted while another
    // is handled still be delivered.
    for (int i = 0; i < rounds; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
}

bool pumpUntil (const std::function<bool()>& done, int timeoutMs)
{
    // The deadline is checked only after done() fails, so a predicate that already holds returns
    // true at once, even with a zero timeout.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    return true;
}

// Registers at construction and unregisters in the destructor, so the counter must not outlive the
// broadcaster it listens to.
ChangeCounter::ChangeCounter (juce::ChangeBroadcaster& b) : source (b) { source.addChangeListener (this); }
ChangeCounter::~ChangeCounter() { source.removeChangeListener (this); }

juce::AudioBuffer<float> makeSilence (int channels, int samples)
{
    juce::AudioBuffer<float> b (channels, samples);
    b.clear();
    return b;
}

juce::AudioBuffer<float> makeSine (int channels, int samples, double rate, double hz, float amp)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int i = 0; i < samples; ++i)
    {
        // The phase starts at 0 and every channel gets the same value.
        const auto v = amp * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate);
        for (int c = 0; c < channels; ++c)
            b.setSample (c, i, v);
    }
    return b;
}

juce::AudioBuffer<float> makeNoise (int channels, int samples, unsigned seed, float amp)
{
    juce::AudioBuffer<float> b (channels, samples);
    // One generator fills the channels one after another, so each channel continues the sequence
    // and differs from the others.
    juce::Random rng ((juce::int64) seed);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, amp * (rng.nextFloat() * 2.0f - 1.0f));
    return b;
}

juce::AudioBuffer<float> makeClicks (int channels, int samples, double rate, double bpm,
                                     juce::int64 firstSample, double clickMs, float amp, unsigned seed)
{
    auto b = makeSilence (channels, samples);
    juce::Random rng ((juce::int64) seed);
    // Samples per beat: 48000 Hz at 120 bpm gives 24000. pos stays a double so that fractional
    // beat spacing does not drift through repeated rounding.
    const double beat = rate * 60.0 / bpm;
    // 5 ms at 48000 Hz gives 240 samples, and never fewer than 1.
    const int clickLen = juce::jmax (1, (int) std::lround (clickMs * 0.001 * rate));
    for (double pos = (double) firstSample; pos < samples; pos += beat)
    {
        const auto start = (int) std::lround (pos);
        for (int i = 0; i < clickLen && start + i < samples; ++i)
        {
            // The envelope decays from 1 to about exp(-5), under one percent, by the end of the
            // click; a click near the end of the buffer is cut short.
            const float env = std::exp (-5.0f * (float) i / (float) clickLen);
            const float v = amp * env * (rng.nextFloat() * 2.0f - 1.0f);
            for (int c = 0; c < channels; ++c)
                b.setSample (c, start + i, v);
        }
    }
    return b;
}

float peak (const juce::AudioBuffer<float>& b)
{
    float p = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        p = juce::jmax (p, b.getMagnitude (c, 0, b.getNumSamples()));
    return p;
}

double rms (const juce::AudioBuffer<float>& b)
{
    double sum = 0.0;
    // The mean runs over every sample of every channel; an empty buffer gives 0.
    const auto n = (double) b.getNumSamples() * b.getNumChannels();
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            sum += (double) b.getSample (c, i) * b.getSample (c, i);
    return n > 0 ? std::sqrt (sum / n) : 0.0;
}

juce::int64 firstAbove (const juce::AudioBuffer<float>& b, float threshold)
{
    // Samples form the outer loop and channels the inner one, so the earliest index over any
    // channel wins.
    for (int i = 0; i < b.getNumSamples(); ++i)
        for (int c = 0; c < b.getNumChannels(); ++c)
            if (std::abs (b.getSample (c, i)) > threshold)
                return i;
    return -1;
}

double zeroCrossingFrequency (const juce::AudioBuffer<float>& b, double rate, int start, int length)
{
    if (length < 0)
        length = b.getNumSamples() - start;
    int crossings = 0;
    const float* d = b.getReadPointer (0);
    // Sign changes between neighbours are counted, with 0 treated as positive, and a sine crosses
    // twice per period: 1000 Hz at 48000 Hz over 48001 samples gives about 2000 crossings, and
    // 2000 * 48000 / (2 * 48000) = 1000.
    for (int i = start + 1; i < start + length; ++i)
        if ((d[i - 1] < 0.0f) != (d[i] < 0.0f))
            ++crossings;
    return length > 1 ? crossings * rate / (2.0 * (length - 1)) : 0.0;
}

double periodFrequency (const juce::AudioBuffer<float>& b, double rate, int start, int length)
{
    const float* d = b.getReadPointer (0);
    const int end = juce::jmin (b.getNumSamples(), start + length);
    double firstCrossing = -1.0, lastCrossing = -1.0;
    // Starting at -1 makes the first crossing count no period, so two rising crossings are needed
    // for any frequency: three crossings 100 samples apart give 2 periods over 200 samples, 480 Hz
    // at 48000 Hz.
    int periods = -1;
    for (int i = juce::jmax (1, start + 1); i < end; ++i)
        if (d[i - 1] < 0.0f && d[i] >= 0.0f)
        {
            // The crossing is placed where the line between the two samples meets zero: d[i-1] =
            // -0.2 and d[i] = 0.6 put it a quarter of the way past i - 1.
            const double at = (i - 1) + (double) d[i - 1] / (double) (d[i - 1] - d[i]);
            if (firstCrossing < 0.0)
                firstCrossing = at;
            lastCrossing = at;
            ++periods;
        }
    return periods > 0 ? periods * rate / (lastCrossing - firstCrossing) : 0.0;
}

int soundingLength (const juce::AudioBuffer<float>& b, float threshold)
{
    int first = -1, last = -1;
    for (int i = 0; i < b.getNumSamples(); ++i)
        if (std::abs (b.getSample (0, i)) > threshold)
        {
            if (first < 0)
                first = i;
            last = i;
        }
    // Only channel 0 is read; a buffer never above the threshold gives 0.
    return first < 0 ? 0 : last - first + 1;
}

float peakIn (const juce::AudioBuffer<float>& b, int start, int length)
{
    float m = 0.0f;
    for (int c = 0; c < b.getNumChannels(); ++c)
        m = juce::jmax (m, b.getMagnitude (c, start, length));
    return m;
}

double correlation (const juce::AudioBuffer<float>& a, int aStart, const juce::AudioBuffer<float>& b,
                    juce::int64 bStart, int length, int channel, int bStep)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const double x = a.getSample (channel, aStart + i);
        // With bStep 2 this reads b[bStart], b[bStart + 2] and so on, comparing a with b played
        // twice as fast.
        const double y = b.getSample (channel, (int) (bStart + (juce::int64) i * bStep));
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    // Dividing by both energies makes the result independent of level, 1 for the same shape;
    // silence in either buffer gives 0 instead of dividing by zero.
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt (aa * bb) : 0.0;
}

juce::AudioBuffer<float> readWav (const juce::File& f)
{
    juce::WavAudioFormat wav;
    // The reader owns the stream it is given; when no reader can be made the returned buffer stays
    // empty.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (f), true));
    juce::AudioBuffer<float> audio;
    if (reader != nullptr)
    {
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    }
    return audio;
}

bool writeWav (const juce::File& f, const juce::AudioBuffer<float>& b, double rate, int bits)
{
    // The reason for a failure is dropped; tests that need it call quondatools::writeWav directly.
    return quondatools::writeWav (f, b, rate, bits).wasOk();
}
}
