#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <vector>

// Signals and files for the analysis tests, all generated on the fly.
namespace analysisfixtures
{
    // A folder of its own for one test process, deleted with the object.
    struct ScratchDir
    {
        ScratchDir();
        ~ScratchDir();
        juce::File file (const juce::String& name) const { return dir.getChildFile (name); }
        juce::File dir;
    };

    enum class FileKind { wav, aiff, flac, ogg, mp3, opus };
    const char* extensionOf (FileKind kind);
    // Writes the buffer in the given format: WAV, AIFF, FLAC and Ogg Vorbis with JUCE's
    // writers, MP3 and Opus through the Debian encoders `lame` and `opusenc`.
    bool writeAudio (const juce::File& file, FileKind kind, const juce::AudioBuffer<float>& audio,
                     double rate, int bits = 16);

    // Clicks: 3 ms decaying noise bursts at the given sample positions.
    juce::AudioBuffer<float> makeClicksAt (int samples, const std::vector<juce::int64>& positions,
                                           float amplitude = 0.8f, unsigned seed = 7);

    // Sustained chords without attacks: each chord's tones fade across the change in 30 ms
    // at constant total level. `changes` are the sample positions where one chord ends
    // and the next begins; chords cycle through C major, F major, G major, A minor.
    juce::AudioBuffer<float> makeChordProgression (int samples, double rate, const std::vector<int>& changes);

    // A drum loop of kick, snare and hi-hat synthesised per hit, 4/4 with sixteenth
    // hats. `firstHit` samples of silence come first; the pattern starts with a kick.
    juce::AudioBuffer<float> makeDrumLoop (double rate, double bpm, int bars, int firstHit = 0,
                                           int channels = 2, unsigned seed = 3);
}

namespace lorvex { class SampleSession; }

namespace analysisfixtures
{
    // Makes `audio` the session's sample without analysing it; the loop region is the
    // whole sample and there are no markers.
    void giveSample (lorvex::SampleSession& session, const juce::AudioBuffer<float>& audio, double rate);
}
