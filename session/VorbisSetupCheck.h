#pragma once

#include <juce_core/juce_core.h>

namespace lorvex
{
    // Reads every Ogg page of `in` from its start and checks the setup header of each
    // Vorbis stream (a chained file has one per link) before libvorbis decodes it: every
    // codebook must have a dimension and a number of entries above 0, since the decoder
    // divides by the one and sizes tables from the other. False when a setup header
    // fails this or breaks off inside its codebooks; true for a file without Vorbis
    // streams, which the decoder then refuses on its own.
    bool vorbisSetupHeadersAreSound (juce::InputStream& in);
}
