#include "TimeStretcher.h"

#include "ComplexMath.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

// The per-band helpers run several times per band and block; they must not be calls.
#if defined(_MSC_VER)
 #define QUONDA_STRETCH_INLINE __forceinline
#else
 #define QUONDA_STRETCH_INLINE inline __attribute__ ((always_inline))
#endif

namespace lorvex
{
using namespace complexmath;

namespace
{
    constexpr double silenceThreshold = 1e-15;
    constexpr float noiseFloor = 1e-15f;
    constexpr auto blockPending = std::numeric_limits<uint64_t>::max();
    // Everything a configuration allocates must stay below this.
    constexpr double maxStateBytes = 1024.0 * 1024.0 * 1024.0;
}

// Where a fractional bin falls: the band at or below it and the fraction towards the
// next. Bands outside 0..bands-1 count as zero; a bin below -1, at or above the top band
// or not finite reaches no band at all (low = -2).
QUONDA_STRETCH_INLINE TimeStretcher::BinPoint TimeStretcher::locate (float bin) const noexcept
{
    if (! (bin >= -1.0f && bin < (float) bands))
        return { -2, 0.0f };
    auto low = (int) bin;
    if ((float) low > bin)
        --low;
    return { low, bin - (float) low };
}

template <std::complex<float> TimeStretcher::Band::*member>
QUONDA_STRETCH_INLINE std::complex<float> TimeStretcher::interpolate (const Band* row, BinPoint p) const noexcept
{
    const Complex low = p.low >= 0 ? row[p.low].*member : Complex {};
    const Complex high = p.low + 1 >= 0 && p.low + 1 < bands ? row[p.low + 1].*member : Complex {};
    return { low.real() + (high.real() - low.real()) * p.fraction, low.imag() + (high.imag() - low.imag()) * p.fraction };
}

QUONDA_STRETCH_INLINE float TimeStretcher::interpolateEnergy (const Band* row, BinPoint p) const noexcept
{
    const float low = p.low >= 0 ? row[p.low].inputEnergy : 0.0f;
    const float high = p.low + 1 >= 0 && p.low + 1 < bands ? row[p.low + 1].inputEnergy : 0.0f;
    return low + (high - low) * p.fraction;
}

TimeStretcher::TimeStretcher() = default;

int TimeStretcher::fftSizeForBlock (int blockSamples)
{
    const int c = ((blockSamples + 1) / 2 + 1) / 2;
    int d = 1;
    while (d < c && d < 16)
        d *= 2;
    while (8 * d < c)
        d *= 2;
    int m = (c + d - 1) / d;
    if (m == 7)
        m = 8;
    return 4 * d * m;
}

bool TimeStretcher::setupForSampleRate (int channelCount, float sampleRate)
{
    const double rate = sampleRate;
    if (! std::isfinite (rate) || rate <= 0.0 || rate * 0.12 > (double) maxBlockSamples)
    {
        channels = 0;
        return false;
    }
    return setBlockSizes (channelCount, (int) (rate * 0.12), (int) (rate * 0.03));
}

bool TimeStretcher::setBlockSizes (int channelCount, int blockSamples, int intervalSamples)
{
    channels = 0;
    bands = 0;
    if (channelCount < 1 || channelCount > maxChannels || intervalSamples < 1
        || blockSamples < intervalSamples || blockSamples > maxBlockSamples)
        return false;

    const int n = fftSizeForBlock (blockSamples);
    const int bandCount = n / 2;
    const double bytes = (double) channelCount * bandCount * (double) (sizeof (Band) + sizeof (Prediction) + sizeof (Complex))
                         + (double) channelCount * (3.0 * blockSamples + intervalSamples)  * sizeof (float)
                         + (double) bandCount * (sizeof (MapPoint) + sizeof (Peak) + sizeof (Complex) + 2 * sizeof (float))
                         + 4.0 * n * sizeof (float);
    if (bytes > maxStateBytes)
        return false;

    try
    {
        if (! stft.configure (channelCount, blockSamples, intervalSamples, n))
            return false;
        bandData.assign ((size_t) channelCount * (size_t) bandCount, Band {});
        predictions.assign ((size_t) channelCount * (size_t) bandCount, Prediction {});
        energy.assign ((size_t) bandCount, 0.0f);
        smoothedEnergy.assign ((size_t) bandCount, 0.0f);
        outputMap.assign ((size_t) bandCount, MapPoint { 0.0f, 0.0f });
        // Peaks are runs of bands separated by at least one band.
        peaks.clear();
        peaks.reserve ((size_t) bandCount / 2 + 1);

        // Rotation of band k by one interval: e^(i 2 pi I (k + 0.5) / N), with the angle
        // reduced exactly as I (2k + 1) mod 2N in units of pi / N.
        rotation.resize ((size_t) bandCount);
        for (int k = 0; k < bandCount; ++k)
        {
            const auto steps = ((int64_t) intervalSamples * (2 * k + 1)) % (2 * (int64_t) n);
            rotation[(size_t) k] = (Complex) std::polar (1.0, std::numbers::pi * (double) steps / n);
        }

        // Rotation by a fraction f of a band: e^(i 2 pi I f / N), sampled finely enough
        // for linear interpolation to stay within float precision.
        fractionRotation.resize ((size_t) fractionSteps + 1);
        for (int m = 0; m <= fractionSteps; ++m)
            fractionRotation[(size_t) m] = (Complex) std::polar (1.0, 2.0 * std::numbers::pi * intervalSamples * ((double) m / fractionSteps) / n);

        mapPoints.assign ((size_t) bandCount, BinPoint {});
        mapRotations.assign ((size_t) bandCount, Complex {});

        primeScratch.assign ((size_t) channelCount, std::vector<float> ((size_t) stft.outputLatency(), 0.0f));
        primePointers.resize ((size_t) channelCount);
        for (int c = 0; c < channelCount; ++c)
            primePointers[(size_t) c] = primeScratch[(size_t) c].data();
    }
    catch (const std::bad_alloc&)
    {
        bandData = {};
        predictions = {};
        primeScratch = {};
        return false;
    }

    channels = channelCount;
    bands = bandCount;
    samplesSinceBlock = blockPending;
    return true;
}

bool TimeStretcher::setTranspose (float semitones, float tonalityLimit)
{
    if (! std::isfinite (semitones) || std::abs (semitones) > maxSemitones || ! std::isfinite (tonalityLimit))
        return false;
    freqMultiplier = (float) std::pow (2.0, (double) (semitones / 12.0f));
    freqTonalityLimit = tonalityLimit > 0.0f ? tonalityLimit / std::sqrt (freqMultiplier) : 1.0f;
    return true;
}

float TimeStretcher::mapFrequency (float f) const noexcept
{
    // Below the limit partials are scaled; above it they move by a constant offset,
    // which keeps the spacing of harmonics (the timbre).
    if (f <= freqTonalityLimit)
        return f * freqMultiplier;
    return f + freqTonalityLimit * (freqMultiplier - 1.0f);
}

int TimeStretcher::getLongVerticalStep() const noexcept
{
    const int interval = stft.getInterval();
    return interval > 0 ? (int) std::lround ((double) stft.getFftSize() / interval) : 0;
}

float TimeStretcher::drawUniform (float low, float high) noexcept
{
    const uint32_t x = (uint32_t) rng();
    return low + (high - low) * (float) (x >> 8) * (1.0f / 16777216.0f);
}

void TimeStretcher::clearState() noexcept
{
    samplesSinceBlock = blockPending;
    newSpectrum = reanalysePrev = mappedFrequencies = false;
    timeFactor = 0.0f;
    std::fill (bandData.begin(), bandData.end(), Band {});
}

//==============================================================================
void TimeStretcher::process (const float* const* inputs, int inputStart, int inputCount,
                             float* const* outputs, int outputStart, int outputCount)
{
    processSource ({ inputs, inputStart }, std::max (0, inputCount), outputs, outputStart, outputCount);
}

void TimeStretcher::writeNewestInput (Source input, int from, int to)
{
    // The ring holds B + I + 1 samples; older ones would be overwritten anyway.
    const int historyLength = stft.getBlockSize() + stft.getInterval();
    const int count = std::min (to - from, historyLength);
    if (count <= 0)
        return;
    const int first = to - count;
    for (int c = 0; c < channels; ++c)
        stft.writeInput (c, count, input.at (c, first));
    stft.advanceInput (count);
}

void TimeStretcher::processSource (Source input, int inputCount, float* const* outputs, int outputStart, int outputCount)
{
    if (outputCount < 0)
        outputCount = 0;
    if (! isConfigured())
    {
        for (int c = 0; c < channels; ++c)
            std::fill (outputs[c] + outputStart, outputs[c] + outputStart + outputCount, 0.0f);
        return;
    }
    if (stopped)
        return;

    const int block = stft.getBlockSize();
    const int interval = stft.getInterval();

    const auto silent = isSilent (input, inputCount);
    if (stopped)
        return;

    if (silent)
    {
        if (silenceCounter >= 2 * (int64_t) block)
        {
            // Long silence: nothing to analyse. The input is passed through (it is
            // silent), wrapped when it is shorter than the output.
            if (silenceFirst)
            {
                silenceFirst = false;
                clearState();
            }
            for (int from = 0; from < outputCount; from += interval)
            {
                if (pollStop())
                    return;
                const int to = std::min (outputCount, from + interval);
                for (int c = 0; c < channels; ++c)
                {
                    float* out = outputs[c] + outputStart;
                    const float* in = input.at (c, 0);
                    for (int j = from; j < to; ++j)
                        out[j] = (inputCount > 0 && in != nullptr) ? in[j % inputCount] : 0.0f;
                }
            }
            writeNewestInput (input, 0, inputCount);
            return;
        }
        silenceCounter += inputCount;
    }
    else
    {
        silenceCounter = 0;
        silenceFirst = true;
    }

    int writtenUpTo = 0;
    for (int i = 0; i < outputCount;)
    {
        if (samplesSinceBlock >= (uint64_t) interval)
        {
            if (pollStop())
                return;
            startBlock (input, i, inputCount, outputCount, writtenUpTo);
            samplesSinceBlock = 0;
        }
        // No block starts within the rest of this interval, so its samples are read in one run.
        const int run = (int) std::min<uint64_t> ((uint64_t) (outputCount - i), (uint64_t) interval - samplesSinceBlock);
        for (int c = 0; c < channels; ++c)
            stft.readOutput (c, 0, run, outputs[c] + outputStart + i);
        stft.moveOutput (run);
        samplesSinceBlock += (uint64_t) run;
        i += run;
    }

    writeNewestInput (input, writtenUpTo, inputCount);
    prevInputOffset -= inputCount;
}

bool TimeStretcher::pollStop()
{
    if (! stopped && stopCheck && stopCheck())
        stopped = true;
    return stopped;
}

// The sum of squares only grows, so it is measured a block at a time, with the stop check
// between blocks, and ends as soon as it reaches the threshold.
bool TimeStretcher::isSilent (Source input, int inputCount)
{
    if (input.channels == nullptr)
        return true;
    const int span = stft.getBlockSize();
    double sumOfSquares = 0.0;
    for (int from = 0; from < inputCount; from += span)
    {
        if (pollStop())
            return false;
        const int to = std::min (inputCount, from + span);
        for (int c = 0; c < channels; ++c)
        {
            const float* x = input.at (c, 0);
            for (int j = from; j < to; ++j)
                sumOfSquares += (double) x[j] * x[j];
        }
        if (! (sumOfSquares < silenceThreshold))
            return false;
    }
    return true;
}

void TimeStretcher::startBlock (Source input, int outputIndex, int inputCount, int outputCount, int& writtenUpTo)
{
    const int interval = stft.getInterval();

    // Where this output sample falls in the call's input. Double precision keeps the
    // offsets exact on inputs longer than a float's 24-bit mantissa.
    const auto inputOffset = (int) std::round ((double) outputIndex * (double) inputCount / (double) outputCount);
    const int inputInterval = inputOffset - prevInputOffset;
    prevInputOffset = inputOffset;

    writeNewestInput (input, writtenUpTo, inputOffset);
    writtenUpTo = std::max (writtenUpTo, inputOffset);

    newSpectrum = didSeek || inputInterval > 0;
    mappedFrequencies = freqMultiplier != 1.0f;
    if (newSpectrum)
        reanalysePrev = didSeek || std::abs (inputInterval - interval) > 1;
    timeFactor = didSeek ? seekTimeFactor : (float) interval / (float) std::max (1, inputInterval);
    didSeek = false;

    if (newSpectrum && reanalysePrev)
        for (int c = 0; c < channels; ++c)
        {
            stft.analyse (c, interval);
            const Complex* spectrum = stft.spectrum (c);
            Band* row = bandsOf (c);
            for (int k = 0; k < bands; ++k)
                row[k].prevInput = spectrum[k];
        }
    if (newSpectrum)
        for (int c = 0; c < channels; ++c)
        {
            stft.analyse (c, 0);
            const Complex* spectrum = stft.spectrum (c);
            Band* row = bandsOf (c);
            for (int k = 0; k < bands; ++k)
                row[k].input = spectrum[k];
        }

    spectralStep();

    for (int c = 0; c < channels; ++c)
    {
        Complex* spectrum = stft.spectrum (c);
        const Band* row = bandsOf (c);
        for (int k = 0; k < bands; ++k)
            spectrum[k] = row[k].output;
        stft.synthesise (c);
    }
}

//==============================================================================
void TimeStretcher::seekInput (const float* const* inputs, int inputStart, int inputCount, float rate)
{
    if (! isConfigured())
        return;
    const int interval = stft.getInterval();
    const int historyLength = stft.getBlockSize() + interval;
    const int count = std::clamp (inputCount, 0, historyLength);
    const int first = inputStart + std::max (0, inputCount) - count;

    for (int c = 0; c < channels; ++c)
        stft.writeInput (c, historyLength - count, nullptr);
    stft.advanceInput (historyLength - count);
    double sumOfSquares = 0.0;
    for (int c = 0; c < channels; ++c)
    {
        const float* x = inputs != nullptr ? inputs[c] + first : nullptr;
        stft.writeInput (c, count, x);
        if (x != nullptr)
            for (int j = 0; j < count; ++j)
                sumOfSquares += (double) x[j] * x[j];
    }
    stft.advanceInput (count);

    if (sumOfSquares >= silenceThreshold)
    {
        silenceCounter = 0;
        silenceFirst = true;
    }
    didSeek = true;
    seekTimeFactor = (float) interval * rate > 1.0f ? 1.0f / rate : (float) interval;
}

void TimeStretcher::primeOutput (const float* const* inputs, int inputStart, int inputCount)
{
    if (! isConfigured())
        return;
    stft.reset (0.1f);
    prevInputOffset = -1;
    clearState();
    silenceCounter = 0;
    didSeek = false;
    stopped = false;

    const int latencyIn = inputLatency(), latencyOut = outputLatency();
    const int surplus = std::max (0, inputCount - latencyIn);
    seekInput (inputs, inputStart, inputCount - surplus, latencyOut > 0 ? (float) surplus / (float) latencyOut : 0.0f);

    // Run the stretcher over the part after the input latency, then fold that output
    // back, negated and reversed in time, ahead of the output position: the output that
    // follows then starts aligned with the start of the input.
    processSource ({ inputs, inputStart + inputCount - surplus }, surplus, primePointers.data(), 0, latencyOut);
    for (int c = 0; c < channels; ++c)
    {
        auto& scratch = primeScratch[(size_t) c];
        std::reverse (scratch.begin(), scratch.end());
        for (auto& v : scratch)
            v = -v;
        stft.addOutput (c, latencyOut, scratch.data());
    }
}

void TimeStretcher::drainOutput (float* const* outputs, int outputStart, int outputCount, float rate)
{
    if (outputCount <= 0)
        return;
    if (stopped)
        return;
    if (! isConfigured())
    {
        for (int c = 0; c < channels; ++c)
            std::fill (outputs[c] + outputStart, outputs[c] + outputStart + outputCount, 0.0f);
        return;
    }
    const int interval = stft.getInterval();
    const int plain = std::max (0, outputCount - interval);
    if (plain > 0)
        processSource ({ nullptr, 0 }, (int) ((double) plain * (double) rate), outputs, outputStart, plain);
    if (stopped)
        return;

    // The last interval: hold the window products at their running maximum so that the
    // end is not divided by a shrinking sum, and fold the output beyond the end back in,
    // negated and reversed.
    const int rest = outputCount - plain;
    stft.holdWindowProducts (1.0f);
    for (int c = 0; c < channels; ++c)
    {
        float* out = outputs[c] + outputStart;
        stft.readOutput (c, 0, rest, out + plain);
        for (int j = 0; j < rest; ++j)
        {
            float beyond = 0.0f;
            stft.readOutput (c, rest + j, 1, &beyond);
            out[outputCount - 1 - j] -= beyond;
        }
    }

    stft.reset (0.1f);
    for (auto& b : bandData)
        b.output = b.prevInput = {};
}

//==============================================================================
void TimeStretcher::spectralStep()
{
    if (newSpectrum)
        rotateToCurrentTime();

    for (auto& b : bandData)
        b.inputEnergy = norm (b.input);

    if (mappedFrequencies)
        findPeaks();
    buildOutputMap();
    predictHorizontally();
    predictVertically();

    if (newSpectrum)
        for (auto& b : bandData)
            b.prevInput = b.input;
}

void TimeStretcher::rotateToCurrentTime()
{
    // The previous input is rotated later, at the fractional bin each output band reads
    // it from (see predictHorizontally).
    for (int c = 0; c < channels; ++c)
    {
        Band* row = bandsOf (c);
        for (int k = 0; k < bands; ++k)
            row[k].output = mul (row[k].output, rotation[(size_t) k]);
    }
}

QUONDA_STRETCH_INLINE TimeStretcher::Complex TimeStretcher::rotationAt (float bin, BinPoint p) const noexcept
{
    if (p.low < 0)
    {
        // Below band 0 (or reaching no band, where the value is zero anyway): from the angle.
        if (p.low < -1)
            return { 1.0f, 0.0f };
        const double angle = std::numbers::pi * stft.getInterval() * (2.0 * (double) bin + 1.0) / stft.getFftSize();
        return (Complex) std::polar (1.0, angle);
    }
    const float position = p.fraction * (float) fractionSteps;
    const auto step = std::min ((int) position, fractionSteps - 1);
    const float f = position - (float) step;
    const Complex a = fractionRotation[(size_t) step], b = fractionRotation[(size_t) step + 1];
    const Complex fraction { a.real() + (b.real() - a.real()) * f, a.imag() + (b.imag() - a.imag()) * f };
    return mul (rotation[(size_t) p.low], fraction);
}

void TimeStretcher::findPeaks()
{
    std::fill (energy.begin(), energy.end(), 0.0f);
    for (int c = 0; c < channels; ++c)
    {
        const Band* row = bandsOf (c);
        for (int k = 0; k < bands; ++k)
            energy[(size_t) k] += row[k].inputEnergy;
    }
    smoothedEnergy = energy;
    smoothingState = 0.0f;

    const int n = stft.getFftSize();
    const float gain = 1.0f / (1.0f + 0.5f * (float) n / (float) stft.getInterval());
    float s = smoothingState;
    for (int round = 0; round < 2; ++round)
    {
        for (int k = bands - 1; k >= 0; --k)
        {
            s += (smoothedEnergy[(size_t) k] - s) * gain;
            smoothedEnergy[(size_t) k] = s;
        }
        for (int k = 0; k < bands; ++k)
        {
            s += (smoothedEnergy[(size_t) k] - s) * gain;
            smoothedEnergy[(size_t) k] = s;
        }
    }
    smoothingState = s;

    // Each run of bands above the smoothed energy is one peak, at the run's
    // energy-weighted centre.
    peaks.clear();
    for (int k = 0; k < bands;)
    {
        if (! (energy[(size_t) k] > smoothedEnergy[(size_t) k]))
        {
            ++k;
            continue;
        }
        double weight = 0.0, moment = 0.0;
        for (; k < bands && energy[(size_t) k] > smoothedEnergy[(size_t) k]; ++k)
        {
            weight += energy[(size_t) k];
            moment += (double) energy[(size_t) k] * k;
        }
        const auto inputBin = (float) (moment / weight);
        const float mapped = mapFrequency ((inputBin + 0.5f) / (float) n);
        peaks.push_back ({ inputBin, (float) n * mapped - 0.5f });
    }
}

void TimeStretcher::buildOutputMap()
{
    if (! mappedFrequencies || peaks.empty())
    {
        for (int k = 0; k < bands; ++k)
            outputMap[(size_t) k] = { (float) k, 1.0f };
        return;
    }

    const auto ceilToBand = [this] (float bin) { return (int) std::min ((double) bands, std::ceil ((double) bin)); };

    const Peak& first = peaks.front();
    for (int k = 0, end = ceilToBand (first.output); k < end; ++k)
        outputMap[(size_t) k] = { (float) k + first.input - first.output, 1.0f };

    for (size_t p = 1; p < peaks.size(); ++p)
    {
        const Peak& a = peaks[p - 1];
        const Peak& b = peaks[p];
        const float outGap = b.output - a.output;
        const float stretch = (b.input - a.input) - outGap;
        for (int k = std::max (0, ceilToBand (a.output)), end = ceilToBand (b.output); k < end; ++k)
        {
            // A smoothstep between the two peaks' offsets.
            const float u = ((float) k - a.output) / outGap;
            outputMap[(size_t) k] = { a.input + ((float) k - a.output) + stretch * u * u * (3.0f - 2.0f * u),
                                      1.0f + stretch / outGap * 6.0f * u * (1.0f - u) };
        }
    }

    const Peak& last = peaks.back();
    for (int k = std::max (0, (int) std::min ((double) bands, std::trunc ((double) last.output))); k < bands; ++k)
        outputMap[(size_t) k] = { (float) k + last.input - last.output, 1.0f };
}

QUONDA_STRETCH_INLINE TimeStretcher::Complex TimeStretcher::makeOutput (const Prediction& p, Complex phase) const noexcept
{
    float phaseNorm = norm (phase);
    if (phaseNorm <= noiseFloor)
    {
        phase = p.input;
        phaseNorm = norm (p.input) + noiseFloor;
    }
    const float scale = std::sqrt (p.energy / phaseNorm);
    return { phase.real() * scale, phase.imag() * scale };
}

void TimeStretcher::predictHorizontally()
{
    // Where each output band reads the input, and (for a new spectrum) the rotation of
    // the previous input there: the same for every channel.
    for (int k = 0; k < bands; ++k)
    {
        const float bin = outputMap[(size_t) k].inputBin;
        mapPoints[(size_t) k] = locate (bin);
        if (newSpectrum)
            mapRotations[(size_t) k] = rotationAt (bin, mapPoints[(size_t) k]);
    }

    for (int c = 0; c < channels; ++c)
    {
        Band* row = bandsOf (c);
        Prediction* pred = predictionsOf (c);
        for (int k = 0; k < bands; ++k)
        {
            const BinPoint at = mapPoints[(size_t) k];
            const float previousEnergy = pred[k].energy;
            const float newEnergy = std::max (outputMap[(size_t) k].freqGrad, 0.0f) * interpolateEnergy (row, at);
            pred[k].energy = newEnergy;
            pred[k].input = interpolate<&Band::input> (row, at);
            // The previous input is interpolated as analysed and then rotated to the current
            // time at the fractional bin: rotating the bands first and interpolating
            // between them mixes phases one interval of band spacing apart (1.35 rad at
            // the usual layout), which bends the measured advance of a partial whose
            // neighbouring bands differ in level and detunes transposed partials.
            Complex prevIn = interpolate<&Band::prevInput> (row, at);
            if (newSpectrum)
                prevIn = mul (prevIn, mapRotations[(size_t) k]);
            // The phase the input advanced by, applied to the previous output.
            const Complex twist = mulConj (pred[k].input, prevIn);
            const float scale = 1.0f / (noiseFloor + std::max (previousEnergy, newEnergy));
            const Complex advanced = mul (row[k].output, twist);
            row[k].output = { advanced.real() * scale, advanced.imag() * scale };
        }
    }
}

void TimeStretcher::predictVertically()
{
    const int longStep = getLongVerticalStep();
    const float t = std::max (0.5f, timeFactor);
    const bool randomStep = t > 2.0f;

    for (int k = 0; k < bands; ++k)
    {
        // The main channel is the loudest for this band; the others follow its phase.
        int main = 0;
        for (int c = 1; c < channels; ++c)
            if (predictionsOf (c)[k].energy > predictionsOf (main)[k].energy)
                main = c;

        Band* row = bandsOf (main);
        const Prediction* pred = predictionsOf (main);
        Complex phase {};

        // Outputs below k were already re-predicted in this pass; those above still hold
        // their horizontal prediction. Each neighbour contributes its output turned by the
        // phase difference the input shows between the two bands.
        if (k >= 1)
        {
            const float step = randomStep ? drawUniform (4.0f - t, t) : t;
            const float bin = outputMap[(size_t) k].inputBin;
            const Complex down = interpolate<&Band::input> (row, locate (bin - step));
            phase += mul (row[k - 1].output, mulConj (pred[k].input, down));
            if (k >= longStep)
            {
                const Complex longDown = interpolate<&Band::input> (row, locate (bin - (float) longStep * step));
                phase += mul (row[k - longStep].output, mulConj (pred[k].input, longDown));
            }
        }
        if (k < bands - 1)
        {
            const float step = randomStep ? drawUniform (4.0f - t, t) : t;
            const float bin = outputMap[(size_t) k + 1].inputBin;
            const Complex up = interpolate<&Band::input> (row, locate (bin - step));
            phase += mulConj (row[k + 1].output, mulConj (pred[k + 1].input, up));
            if (k < bands - longStep)
            {
                const float longBin = outputMap[(size_t) (k + longStep)].inputBin;
                const Complex longUp = interpolate<&Band::input> (row, locate (longBin - (float) longStep * step));
                phase += mulConj (row[k + longStep].output, mulConj (pred[k + longStep].input, longUp));
            }
        }

        const Complex mainOutput = makeOutput (pred[k], phase);
        row[k].output = mainOutput;

        for (int c = 0; c < channels; ++c)
        {
            if (c == main)
                continue;
            const Prediction& other = predictionsOf (c)[k];
            const Complex locked = mul (mainOutput, mulConj (other.input, pred[k].input));
            bandsOf (c)[k].output = makeOutput (other, locked);
        }
    }
}
}
