// Loading one minute of stereo audio in each format the instrument reads, through its own
// readers: decoding speed, and the sample memory a load held against what it decoded
// (1.0 when the buffer was made once at its final size).
#include <session/AudioLoading.h>
#include "tools/common/AudioFileWriter.h"
#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <cmath>

using namespace lorvex;

namespace
{
    // Every test file is this long. The same value turns iterations into seconds of audio in the
    // x_realtime counter.
    constexpr double seconds = 60.0;
    // The benchmark argument is an index into this array. It picks the writer in EncodedFile and
    // the label shown with each result.
    const char* const extensions[] = { ".wav", ".aiff", ".flac", ".ogg", ".mp3", ".opus" };

    // Two tones and a little noise, so every codec has work.
    juce::AudioBuffer<float> makeAudio (double rate)
    {
        // At 44.1 kHz this is 2,646,000 frames, and at 48 kHz it is 2,880,000.
        const int n = (int) (seconds * rate);
        juce::AudioBuffer<float> b (2, n);
        juce::Random rng (7);
        // The left channel is 220 Hz and the right 330 Hz, each with noise of amplitude 0.05, so
        // the peak stays under 0.45.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                b.setSample (c, i, 0.4f * (float) std::sin (2.0 * M_PI * (220.0 + 110.0 * c) * i / rate)
                                   + 0.05f * (rng.nextFloat() * 2.0f - 1.0f));
        return b;
    }

    template <typename Format>
    void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits, int quality)
    {
        Format format;
        quondatools::writeAudioFile (format, file, audio, rate, bits, quality);
    }

    // Runs an external encoder and reads its stderr until it ends. Success needs both an exit
    // within 120 s and an exit code of 0.
    bool encode (const juce::StringArray& command)
    {
        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdErr))
            return false;
        process.readAllProcessOutput();
        return process.waitForProcessToFinish (120000) && process.getExitCode() == 0;
    }

    struct EncodedFile
    {
        explicit EncodedFile (int kind)
        {
            // Index 5, the Opus file, is made at 48 kHz. Every other format uses 44.1 kHz.
            const double rate = kind == 5 ? 48000.0 : 44100.0;
            file = juce::File::createTempFile (extensions[kind]);
            const auto audio = makeAudio (rate);
            switch (kind)
            {
                case 0: writeAudio<juce::WavAudioFormat> (file, audio, rate, 16, 0); break;
                case 1: writeAudio<juce::AiffAudioFormat> (file, audio, rate, 16, 0); break;
                case 2: writeAudio<juce::FlacAudioFormat> (file, audio, rate, 16, 0); break;
                // Ogg is written with a bit depth of 0 and quality 5.
                case 3: writeAudio<juce::OggVorbisAudioFormat> (file, audio, rate, 0, 5); break;
                default:
                {
                    // MP3 and Opus are produced by the command-line tools lame and opusenc from a
                    // temporary WAV, so those tools must be found on the path.
                    const auto wav = juce::File::createTempFile (".wav");
                    writeAudio<juce::WavAudioFormat> (wav, audio, rate, 16, 0);
                    if (kind == 4)
                        encode ({ "lame", "--quiet", "-b", "192", wav.getFullPathName(), file.getFullPathName() });
                    else
                        encode ({ "opusenc", "--quiet", "--bitrate", "128", wav.getFullPathName(), file.getFullPathName() });
                    // The temporary WAV is deleted once the encoder has run, and only the encoded
                    // file is kept.
                    wav.deleteFile();
                }
            }
        }
        ~EncodedFile() { file.deleteFile(); }
        juce::File file;
    };

    void load (benchmark::State& state)
    {
        const EncodedFile encoded ((int) state.range (0));
        juce::AudioFormatManager formats;
        registerAudioFormats (formats);
        // One footprint is passed to every load, so it collects figures across all iterations.
        LoadFootprint footprint;
        for (auto _ : state)
        {
            std::shared_ptr<juce::AudioBuffer<float>> buffer;
            double rate = 0.0;
            juce::String error;
            if (! loadAudioFile (encoded.file, formats, buffer, rate, error, footprint))
            {
                // A failed load ends this format's benchmark with the loader's error message
                // instead of timing a failure.
                state.SkipWithError (error.toRawUTF8());
                return;
            }
            benchmark::DoNotOptimize (buffer.get());
        }
        state.SetLabel (extensions[state.range (0)]);
        state.counters["x_realtime"] = benchmark::Counter (seconds * (double) state.iterations(), benchmark::Counter::kIsRate);
        // Peak sample bytes over decoded sample bytes. A ratio of 1.0 means the buffer was made
        // once at its final size, and the max with 1 avoids dividing by zero when nothing was
        // decoded.
        state.counters["peak_over_decoded"] = (double) footprint.peakSampleBytes / (double) std::max<juce::int64> (1, footprint.decodedSampleBytes);
    }
}

// DenseRange runs each of the six formats, indices 0 to 5, as a separate benchmark.
BENCHMARK (load)->DenseRange (0, 5)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
