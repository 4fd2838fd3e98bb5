#pragma once

#include "session/AudioLoading.h"
#include "session/SampleSession.h"
#include "support/TestSignals.h"
#include <gtest/gtest.h>

namespace statetest
{
    // A folder of its own for one test, deleted with the object.
    struct ScratchDir
    {
        ScratchDir()
            // A unique name: ctest runs the cases of this suite in parallel processes.
            : dir (juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("quonda-state-" + juce::Uuid().toString()))
        {
            dir.createDirectory();
        }
        ~ScratchDir() { dir.deleteRecursively(); }

        juce::File file (const juce::String& name) const { return dir.getChildFile (name); }

        // A stereo sine of `frames` frames written as a 24-bit WAV.
        juce::File writeSine (const juce::String& name, int frames, double rate = 48000.0, double hz = 440.0) const
        {
            auto f = file (name);
            EXPECT_TRUE (testsupport::writeWav (f, testsupport::makeSine (2, frames, rate, hz), rate));
            return f;
        }

        juce::File dir;
    };

    // The tree as a host hands it back: through XML text, every value a string.
    inline juce::ValueTree throughXml (const juce::ValueTree& tree)
    {
        const auto text = tree.createXml()->toString (juce::XmlElement::TextFormat().singleLine());
        return juce::ValueTree::fromXml (*juce::parseXML (text));
    }

    inline juce::String xmlText (const juce::ValueTree& tree)
    {
        return tree.createXml()->toString (juce::XmlElement::TextFormat().singleLine());
    }

    struct Formats
    {
        Formats() { lorvex::registerAudioFormats (manager); }
        juce::AudioFormatManager manager;
    };
}
