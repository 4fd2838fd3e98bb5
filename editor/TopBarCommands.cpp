#include "editor/TopBar.h"

#include <iterator>

namespace lorvex
{
    namespace
    {
        // Taps that count towards the tempo, and the pause after which a new series starts.
        constexpr size_t maxTaps = 8;
        constexpr size_t minTapsForTempo = 4;
        constexpr double tapSeriesGapSeconds = 2.0;
        constexpr juce::int32 maxAutoChopMarkers = 32;
    }

    //==============================================================================
    // The source strip.

    void TopBar::onSourceAction (const juce::String& id)
    {
        if (id == "load")
            openFileChooser();
        else if (id == "clear")
            session.clear();
        else if (id == "trim" && ! syncing)
            session.setTrim (! session.trim);
    }

    bool TopBar::acceptSourceFiles (const juce::StringArray& files) const
    {
        return ! files.isEmpty();
    }

    void TopBar::onSourceFilesDropped (const juce::StringArray& files)
    {
        if (! files.isEmpty() && onLoadFile)
            onLoadFile (juce::File (files[0]));
    }

    void TopBar::openFileChooser()
    {
        // A result that arrives after the top bar has gone is dropped.
        launchChooser ("Load a sample", processor.formatManager.getWildcardForAllFormats(),
                       [safe = juce::Component::SafePointer<TopBar> (this)] (const juce::File& file)
                       {
                           if (safe != nullptr)
                               safe->onFileChosen (file);
                       });
    }

    void TopBar::onFileChosen (const juce::File& file)
    {
        if (file.existsAsFile() && onLoadFile)
            onLoadFile (file);
    }

    //==============================================================================
    // Tempo and bars.

    void TopBar::onTempoTextChanged()
    {
        const double typed = bpmField.getText().getDoubleValue();
        if (typed >= SampleSession::minBpm && typed <= SampleSession::maxBpm)
            session.setBpm (typed);
        syncFromSession();
    }

    void TopBar::onHalveTempo() { session.setBpm (session.bpm * 0.5); }
    void TopBar::onDoubleTempo() { session.setBpm (session.bpm * 2.0); }
    void TopBar::onRestoreDetectedTempo() { session.setBpm (session.detectedBpm); }

    void TopBar::onTap()
    {
        const double t = clock();
        if (! tapTimes.empty() && t - tapTimes.back() > tapSeriesGapSeconds)
            tapTimes.clear();

        tapTimes.push_back (t);
        if (tapTimes.size() > maxTaps)
            tapTimes.erase (tapTimes.begin());

        if (tapTimes.size() >= minTapsForTempo)
        {
            // Taps in one clock tick give an infinite tempo, which setBpm ignores.
            const double interval = (tapTimes.back() - tapTimes.front()) / (double) (tapTimes.size() - 1);
            session.setBpm (std::round (600.0 / interval) / 10.0);
        }
    }

    void TopBar::onBarsChanged()
    {
        if (syncing)
            return;
        const int id = barsBox.getSelectedId();
        session.setBarsSetting (id == autoBarsId ? 0 : juce::jlimit (0, (int) SampleSession::maxBarsSetting, id - barsIdOffset));
    }

    //==============================================================================
    // Chop commands.

    void TopBar::autoChop()
    {
        session.autoChop ((float) sensitivityKnob.slider.getValue(), snapButton.getToggleState(), maxAutoChopMarkers);
    }

    void TopBar::onAutoChop() { autoChop(); }
    void TopBar::onSnapToggled() { autoChop(); }

    // The auto chop analyses the whole loop region on this thread (tens of milliseconds for
    // a long loop), so a drag does not run it at every step: only once the value has rested
    // or the drag has ended, with the last value. A single change (a wheel step, a
    // double-click, a key) comes bracketed as a drag of its own and so runs at once.
    void TopBar::onSensitivityChanged()
    {
        if (sensitivityDragging)
            sensitivityRest.startTimer (sensitivityRestMs);
        else
            autoChop();
    }

    void TopBar::onSensitivityDragEnded()
    {
        sensitivityDragging = false;
        if (sensitivityRest.isTimerRunning())
        {
            sensitivityRest.stopTimer();
            autoChop();
        }
    }

    void TopBar::onGridChop (int index)
    {
        session.gridChop (gridChoices[juce::jlimit (0, (int) std::size (gridChoices) - 1, index)]);
    }
    void TopBar::onConfirmAll() { session.confirmAllMarkers(); }
    void TopBar::onClearMarkers() { session.clearMarkers(); }
}
