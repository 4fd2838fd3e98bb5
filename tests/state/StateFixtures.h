#pragma once

#include "session/AudioLoading.h"
#include "session/SampleSession.h"
#include "support/ScratchDir.h"
#include "support/TestSignals.h"
#include <gtest/gtest.h>

namespace statetest
{
    // A scratch folder with the state tests' sample files.
    struct ScratchDir : testsupport::ScratchDir
    {
        ScratchDir() : testsupport::ScratchDir ("quonda-state-") {}

        // A stereo sine of `frames` frames written as a 24-bit WAV.
        juce::File writeSine (const juce::String& name, int frames, double rate = 48000.0, double hz = 440.0) const
        {
            auto f = file (name);
            EXPECT_TRUE (testsupport::writeWav (f, testsupport::makeSine (2, frames, rate, hz), rate));
            return f;
        }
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

#include "engine/LorvexProcessor.h"

namespace statetest
{
    inline juce::MemoryBlock stateOf (juce::AudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    inline void restore (juce::AudioProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    // The XML text of a block (everything between the header and the zero byte).
    inline juce::String xmlOf (const juce::MemoryBlock& block)
    {
        if (block.getSize() < 9)
            return {};
        return juce::String (juce::CharPointer_UTF8 (static_cast<const char*> (block.getData()) + 8), block.getSize() - 9);
    }

    // A block around XML text, laid out as the plug-in writes it.
    inline juce::MemoryBlock blockOfXml (const juce::String& xml)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        const auto utf8 = xml.toUTF8();
        const auto n = std::strlen (utf8.getAddress());
        out.writeInt ((int) n);
        out.write (utf8.getAddress(), n);
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    inline void setPlain (LorvexProcessor& p, const char* id, float plainValue)
    {
        auto* parameter = p.parameters.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    inline float plain (LorvexProcessor& p, const char* id)
    {
        return p.parameters.getRawParameterValue (id)->load();
    }

    // Runs a few audio blocks with notes and reports whether the output stayed finite.
    inline bool playsFinite (LorvexProcessor& p)
    {
        p.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        for (int block = 0; block < 4; ++block)
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block, (juce::uint8) 100), 0);
            p.processBlock (buffer, midi);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        return false;
        }
        return true;
    }
}
