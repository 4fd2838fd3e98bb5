/*
 * Builds a plug-in state for a sample file. The session code loads and analyses the file and cuts
 * it into grid slices. The session's value tree is then placed under the stored state's root with
 * its version and written as JUCE's binary XML. Load failures return a readable message, and
 * summary is filled only on success.
 */
#include "SampleState.h"
#include "engine/StoredState.h"
#include "session/AudioLoading.h"
#include "session/SampleSession.h"
#include "tools/common/SessionSummary.h"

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

    // The stored state's own names, so that the block reads as the plug-in's.
    juce::ValueTree root (lorvex::StoredState::rootType);
    root.setProperty (lorvex::StoredState::versionAttribute, lorvex::StoredState::version, nullptr);
    root.appendChild (session.toValueTree(), nullptr);
    const auto xml = root.createXml();
    if (xml == nullptr)
        return juce::Result::fail ("cannot write the state of " + sample.getFullPathName());
    juce::AudioProcessor::copyXmlToBinary (*xml, state);

    summary = quondatools::summariseSession (session, quondatools::SummaryShape::render);
    return juce::Result::ok();
}
}
