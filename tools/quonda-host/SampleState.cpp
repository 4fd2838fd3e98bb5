#include "SampleState.h"
#include "session/AudioLoading.h"
#include "session/SampleSession.h"

namespace quondahost
{
juce::Result makeSampleState (const juce::File& sample, int grid, juce::MemoryBlock& state, juce::var& summary)
{
    juce::AudioFormatManager formats;
    lorvex::registerAudioFormats (formats);

    lorvex::SampleSession session;
    juce::String error;
    if (! session.loadAndAnalyse (sample, formats, error))
        return juce::Result::fail (lorvex::readableLoadError (error));
    session.gridChop (grid);

    juce::ValueTree root ("LORVEX");
    root.setProperty ("version", 1, nullptr);
    root.appendChild (session.toValueTree(), nullptr);
    const auto xml = root.createXml();
    if (xml == nullptr)
        return juce::Result::fail ("cannot write the state of " + sample.getFullPathName());
    juce::AudioProcessor::copyXmlToBinary (*xml, state);

    juce::Array<juce::var> chops;
    for (const auto& chop : session.getChops())
        chops.add (juce::Array<juce::var> { (juce::int64) chop.start, (juce::int64) chop.end });

    auto* object = new juce::DynamicObject();
    object->setProperty ("file", session.filePath);
    object->setProperty ("sampleRate", session.sampleRate);
    object->setProperty ("channels", session.buffer->getNumChannels());
    object->setProperty ("length", (juce::int64) session.getSampleLength());
    object->setProperty ("bpm", session.bpm);
    object->setProperty ("bars", session.bars);
    object->setProperty ("loopStart", (juce::int64) session.loopStart);
    object->setProperty ("loopEnd", (juce::int64) session.loopEnd);
    object->setProperty ("slices", chops.size());
    object->setProperty ("chops", chops);
    summary = juce::var (object);
    return juce::Result::ok();
}
}
