#pragma once

#include "StretchStft.h"

#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace lorvex
{
/** Phase-vocoder time stretcher and pitch shifter for multichannel float audio.

    The input is analysed in overlapping windowed blocks; each output band takes its
    magnitude from the input band it maps to (through the transposition), and its phase
    is predicted from the previous output block (horizontally) and from the
    neighbouring bands (vertically), using the phase differences measured in the input.
    Frequencies are in cycles per sample; band k of the N-point transform is centred
    on (k + 0.5) / N.

    Single-threaded: construct, configure and run it on one thread. Configuration
    allocates; process() allocates nothing. The random draws of the phase prediction
    come from an mt19937 seeded with 42, so equal input and settings give
    bit-identical output.

    Inputs and outputs are one float pointer per channel plus a starting sample. A null
    input array stands for silence. */
class TimeStretcher
{
public:
    TimeStretcher();

    /** Blocks of 0.12 s and an interval of 0.03 s at the rate. Returns false, leaving the
        stretcher unconfigured, when the layout is refused (see setBlockSizes()). */
    bool setupForSampleRate (int channels, float sampleRate);

    /** Refuses (returns false, leaving the stretcher unconfigured) a channel count below
        1 or above maxChannels, an interval below 1, a block shorter than the interval or
        longer than maxBlockSamples, and a layout whose buffers cannot be allocated. */
    bool setBlockSizes (int channels, int blockSamples, int intervalSamples);

    /** Transposes by the semitones: partials up to the tonality limit (cycles per sample)
        are scaled, those above it shifted by a constant offset, which keeps the spacing
        of harmonics. A limit of 0 or below scales everything. Refuses (returns false and
        keeps the previous setting) a non-finite value or more than maxSemitones. */
    bool setTranspose (float semitones, float tonalityLimit);

    bool isConfigured() const noexcept { return channels > 0; }

    // The operations below do nothing on a stretcher that is not configured.

    void process (const float* const* inputs, int inputStart, int inputCount,
                  float* const* outputs, int outputStart, int outputCount);

    /** Loads input history without producing output; rate is input samples per output sample. */
    void seekInput (const float* const* inputs, int inputStart, int inputCount, float rate);

    /** Restarts so that output starts aligned with the start of these inputCount samples. */
    void primeOutput (const float* const* inputs, int inputStart, int inputCount);

    /** Produces the final outputCount samples from the remaining history. */
    void drainOutput (float* const* outputs, int outputStart, int outputCount, float rate);

    int inputLatency() const noexcept { return stft.inputLatency(); }
    int outputLatency() const noexcept { return stft.outputLatency(); }

    /** Polled before every block of work: each analysis and synthesis step, each block of
        input measured for silence and each interval of silence passed through. Once it
        returns true the stretcher is stopped: until the next primeOutput() its calls return
        at once and leave the rest of their output unwritten, as a stopped render is thrown
        away. */
    void setStopCheck (std::function<bool()> check) { stopCheck = std::move (check); }
    bool wasStopped() const noexcept { return stopped; }

    int getChannels() const noexcept { return channels; }
    int getBlockSamples() const noexcept { return stft.getBlockSize(); }
    int getIntervalSamples() const noexcept { return stft.getInterval(); }
    int getFftSize() const noexcept { return stft.getFftSize(); }
    int getBands() const noexcept { return bands; }
    int getLongVerticalStep() const noexcept;
    float getFreqMultiplier() const noexcept { return freqMultiplier; }
    float getFreqTonalityLimit() const noexcept { return freqTonalityLimit; }
    /** The frequency (cycles per sample) a partial at f moves to. */
    float mapFrequency (float f) const noexcept;

    /** The transform size for a block: 4 x 2^k times 1, 2, 3, 4, 5, 6 or 8, never below it. */
    static int fftSizeForBlock (int blockSamples);

    static constexpr int maxChannels = 64;
    static constexpr int maxBlockSamples = 1 << 20;
    static constexpr float maxSemitones = 60.0f;

private:
    using Complex = std::complex<float>;

    struct Band
    {
        Complex input, prevInput, output;
        float inputEnergy = 0.0f;
    };
    struct Peak
    {
        float input, output;
    };
    struct MapPoint
    {
        float inputBin, freqGrad;
    };
    struct Prediction
    {
        float energy = 0.0f;
        Complex input;
    };

    // Input access with a null array standing for silence.
    struct Source
    {
        const float* const* channels;
        int start;
        const float* at (int channel, int offset) const noexcept
        {
            return channels != nullptr ? channels[channel] + start + offset : nullptr;
        }
    };

    void processSource (Source input, int inputCount, float* const* outputs, int outputStart, int outputCount);
    bool pollStop();
    bool isSilent (Source input, int inputCount);
    void writeNewestInput (Source input, int from, int to);
    void startBlock (Source input, int outputIndex, int inputCount, int outputCount, int& writtenUpTo);
    void clearState() noexcept;
    float drawUniform (float low, float high) noexcept;

    void spectralStep();
    void rotateToCurrentTime();
    void findPeaks();
    void buildOutputMap();
    void predictHorizontally();
    void predictVertically();

    Band* bandsOf (int channel) noexcept { return bandData.data() + (size_t) channel * (size_t) bands; }
    Prediction* predictionsOf (int channel) noexcept { return predictions.data() + (size_t) channel * (size_t) bands; }
    struct BinPoint
    {
        int low = -2;
        float fraction = 0.0f;
    };
    BinPoint locate (float bin) const noexcept;
    template <Complex Band::*member>
    Complex interpolate (const Band* row, BinPoint p) const noexcept;
    float interpolateEnergy (const Band* row, BinPoint p) const noexcept;
    Complex makeOutput (const Prediction& p, Complex phase) const noexcept;
    /** e^(i 2 pi I (bin + 0.5) / N): one interval's phase advance at a fractional bin. */
    Complex rotationAt (float bin, BinPoint p) const noexcept;

    uint64_t samplesSinceBlock = std::numeric_limits<uint64_t>::max();
    bool newSpectrum = false;
    bool reanalysePrev = false;
    bool mappedFrequencies = false;
    float timeFactor = 0.0f;
    int64_t silenceCounter = 0;
    bool silenceFirst = true;
    float freqMultiplier = 1.0f;
    float freqTonalityLimit = 0.5f;
    StretchStft stft;
    int channels = 0;
    int bands = 0;
    int prevInputOffset = -1;
    bool didSeek = false;
    float seekTimeFactor = 1.0f;
    std::vector<Band> bandData;
    std::vector<Peak> peaks;
    std::vector<float> energy;
    std::vector<float> smoothedEnergy;
    std::vector<MapPoint> outputMap;
    std::vector<Prediction> predictions;
    std::mt19937 rng { 42u };
    float smoothingState = 0.0f;

    static constexpr int fractionSteps = 1024;
    std::vector<Complex> rotation;            // e^(i 2 pi I (k + 0.5) / N) per band
    std::vector<Complex> fractionRotation;    // e^(i 2 pi I f / N) for f = m / fractionSteps
    std::vector<BinPoint> mapPoints;          // per output band, where it reads the input
    std::vector<Complex> mapRotations;        // per output band, the previous input's rotation there
    std::vector<std::vector<float>> primeScratch;  // outputLatency samples per channel
    std::vector<float*> primePointers;
    std::function<bool()> stopCheck;
    bool stopped = false;
};
}
