#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace lorvex
{
    // What a Vorbis stream's identification header says.
    struct VorbisStreamInfo
    {
        int channels = 0;
        double sampleRate = 0.0;
    };

    // Reads every Ogg page of `in` from its start and checks the headers of each Vorbis
    // stream (a chained file has one per link) before libvorbis decodes them: every
    // codebook of a setup header must have a dimension and a number of entries above 0,
    // since the decoder divides by the one and sizes tables from the other. Returns
    // false when a setup header fails this or breaks off inside its codebooks; on true,
    // `streams` lists the streams whose headers are complete, in file order (none for a
    // file without Vorbis, which the decoder then refuses on its own).
    bool scanVorbisHeaders (juce::InputStream& in, std::vector<VorbisStreamInfo>& streams);
}
