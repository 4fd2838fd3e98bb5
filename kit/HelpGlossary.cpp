/*
 * Holds the keyword table behind the help bar's fallback sentences, and the lookup that scans it.
 * glossaryHelp lower-cases a control's name and returns the help of the first row whose keyword
 * appears anywhere in it, so row order alone decides which sentence wins when several keywords
 * match. The help bar's describe calls it only when neither explicit help nor a tooltip supplied a
 * sentence.
 */
#include "kit/HelpBar.h"

namespace tq
{
    // Searched in order, so longer and more specific keywords come before the words they
    // contain ("delay feedback" before "feedback", "drive" before "mix").
    const std::vector<HelpBar::GlossaryRow>& HelpBar::glossary()
    {
        // Every keyword is lower case because the lookup lower-cases only the name, so an
        // upper-case keyword would never match. Matching is by substring rather than whole word:
        // "Grain Size" hits "size" before "grain" is reached, and "Reverb Mix" hits "reverb"
        // before "mix". Paired spellings such as "pre-delay" and "predelay" cover names written
        // either way. The table is built once, on the first call.
        static const std::vector<GlossaryRow> rows {
            { "pre-delay", "Delay before the reverb starts" },
            { "predelay", "Delay before the reverb starts" },
            { "pitch drift", "Slow random wander of the pitch" },
            { "pitch rand", "Random pitch offset for each note" },
            { "key track", "How much the setting follows the played note" },
            { "keytrack", "How much the setting follows the played note" },
            { "random", "Random variation" },
            { "rev size", "Size of the reverb space" },
            { "rev damp", "Softens the reverb's high frequencies" },
            { "rev width", "Stereo width of the reverb" },
            { "rev mix", "Amount of reverb in the output" },
            { "reverb", "Amount of reverb" },
            { "delay time", "Time between the echoes" },
            { "delay mix", "Amount of echo in the output" },
            { "delay feedback", "How long the echoes keep repeating" },
            { "feedback", "Amount of the output fed back into the effect" },
            { "lfo depth", "Strength of the LFO modulation" },
            { "lfo rate", "Speed of the LFO" },
            { "depth", "Strength of the modulation" },
            { "rate", "Speed" },
            { "attack", "Time to fade in after a note starts" },
            { "decay", "Time to fall to the sustain level" },
            { "sustain", "Level held while the note is down" },
            { "release", "Time to fade out after the note ends" },
            { "hold", "Time held at full level" },
            { "cutoff", "Filter cutoff frequency" },
            { "resonance", "Emphasis around the cutoff frequency" },
            { "reso", "Emphasis around the cutoff frequency" },
            { "high-pass", "Removes low frequencies" },
            { "highpass", "Removes low frequencies" },
            { "low-pass", "Removes high frequencies" },
            { "lowpass", "Removes high frequencies" },
            { "lp / hp", "Low-pass or high-pass filter" },
            { "low cut", "Removes low frequencies" },
            { "high cut", "Removes high frequencies" },
            { "filter", "Shapes the tone by removing frequencies" },
            { "drive", "Saturation: adds harmonics and warmth" },
            { "saturation", "Adds harmonics and warmth" },
            { "crush", "Reduces the bit depth for a gritty sound" },
            { "bits", "Bit depth" },
            { "downsample", "Lowers the sample rate for an aliased sound" },
            { "dry/wet", "Balance between the dry and processed signal" },
            { "dry / wet", "Balance between the dry and processed signal" },
            { "mix", "Balance between the dry and processed signal" },
            { "master", "Output level" },
            { "output", "Output level" },
            { "input", "Input level" },
            { "gain", "Level" },
            { "volume", "Level" },
            { "level", "Level" },
            { "pan", "Stereo position" },
            { "width", "Stereo width" },
            { "spread", "Stereo spread" },
            { "fine", "Fine tuning in cents" },
            { "octave", "Shift by whole octaves" },
            { "transpose", "Shift in semitones" },
            { "pitch", "Pitch shift" },
            { "tune", "Tuning in semitones" },
            { "glide", "Time to slide from one note to the next" },
            { "velocity", "How much the playing strength matters" },
            { "voices", "Number of voices" },
            { "density", "How many grains play at once" },
            { "size", "Size" },
            { "spray", "Random spread of the grain positions" },
            { "position", "Playback position" },
            { "scan", "Speed of moving through the sample" },
            { "window", "Length of the analysis window" },
            { "reverse", "Play backwards" },
            { "loop", "Repeat the playback" },
            { "sync", "Lock the timing to the host tempo" },
            { "division", "Note length of the timing" },
            { "div", "Note length of the timing" },
            { "duty", "Share of each cycle that is on" },
            { "gate", "Rhythmic gate" },
            { "shutter", "Rhythmic cuts of the sound" },
            { "tape", "Tape-style wobble and warmth" },
            { "vinyl", "Pitch follows speed, as on a turntable" },
            { "grain", "Length of each grain" },
            { "chance", "Probability that a step plays" },
            { "intensity", "Strength of the effect" },
            { "slices", "Number of slices" },
            { "smooth", "Smooths out changes" },
            { "morph", "Blend between shapes" },
            { "freeze", "Holds the current sound" },
            { "mono", "Plays one voice at a time" },
            { "choke", "Pads in the same group cut each other off" },
            { "sensitiv", "Detection sensitivity" },
            { "threshold", "Level at which the effect starts" },
            { "time", "Time" },
            { "amount", "Amount" },
        };
        // Returned by reference to the static, so callers iterate over it without copying.
        return rows;
    }

    // For example, "Pitch Random" becomes "pitch random". That contains "pitch rand", which comes
    // before the general "random" row, so the per-note offset sentence wins.
    juce::String HelpBar::glossaryHelp (const juce::String& name)
    {
        const auto lower = name.toLowerCase();
        // A linear scan on every call; the help bar makes this call on each poll where no other
        // help was found.
        for (auto& row : glossary())
            if (lower.contains (row.keyword))
                return row.help;
        // When no keyword matches, the result is an empty string and the bar shows only the name
        // and value.
        return {};
    }
}
