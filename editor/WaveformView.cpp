#include "editor/WaveformView.h"

#include "session/AudioLoading.h"

#include <cmath>

namespace lorvex
{
    WaveformView::WaveformView (LorvexProcessor& p)
        : processor (p), session (p.session)
    {
        showWarning = [] (const juce::String& message)
        {
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Lorvex", message);
        };

        playPositions.reserve ((size_t) VoiceEngine::numVoices);
        setWantsKeyboardFocus (true);
        session.addChangeListener (this);
        shownFilePath = session.filePath;
        if (sampleLength() > 0)
            zoomToLoop();
    }

    WaveformView::~WaveformView()
    {
        // A window closed while the button is still held never delivers the mouse-up; the
        // preview would otherwise play on to the next marker, or to the loop end minutes away.
        stopHeldPreview();
        session.removeChangeListener (this);
    }

    //==============================================================================
    void WaveformView::loadFile (const juce::File& file)
    {
        // On success the session has replaced the sample, analysed it and broadcast; this
        // view follows in its change callback. On failure nothing has changed.
        juce::String error;
        if (! session.loadAndAnalyse (file, processor.formatManager, error) && showWarning != nullptr)
            showWarning (readableLoadError (error));
    }

    bool WaveformView::updatePlayPositions()
    {
        std::array<double, VoiceEngine::numVoices> now {};
        size_t count = 0;
        for (const auto& position : processor.voiceEngine.voicePositions)
        {
            const auto p = position.load (std::memory_order_relaxed);
            if (p >= 0.0)
                now[count++] = (double) session.loopStart + p;
        }

        if (count == playPositions.size() && std::equal (now.begin(), now.begin() + (std::ptrdiff_t) count, playPositions.begin()))
            return false;

        playPositions.assign (now.begin(), now.begin() + (std::ptrdiff_t) count);
        repaintPlotArea();
        return true;
    }

    //==============================================================================
    void WaveformView::setVisibleRange (double start, double end)
    {
        const auto n = (double) juce::jmax ((juce::int64) 1, sampleLength());
        const auto minSpan = juce::jmax (0.02 * session.sampleRate, 64.0);

        // Never less than the minimum, never more than the whole sample; the minimum wins
        // for a sample shorter than it. The cap is max (n, minSpan) rather than n so that the
        // range a call produced comes out unchanged when it is applied again: with n as the
        // cap, a short sample's minimum span would shrink to the sample on the next scroll.
        auto span = end - start;
        span = span < minSpan ? minSpan : juce::jmin (span, juce::jmax (n, minSpan));
        start = start < 0.0 ? 0.0 : juce::jmin (juce::jmax (n - span, 0.0), start);

        viewStart = start;
        viewEnd = start + span;
        plotImage = {};
        repaint();
    }

    void WaveformView::zoomToLoop()
    {
        if (sampleLength() <= 0)
        {
            viewStart = 0.0;
            viewEnd = 1.0;
            repaint();
            return;
        }

        const auto loopStart = (double) session.loopStart;
        const auto loopEnd = (double) session.getLoopEndInSample();
        const auto margin = 0.03 * (loopEnd - loopStart);
        setVisibleRange (loopStart - margin, loopEnd + margin);
    }

    void WaveformView::centreOn (double position)
    {
        const auto half = 0.5 * (viewEnd - viewStart);
        setVisibleRange (position - half, position + half);
    }

    double WaveformView::xToSample (float x) const noexcept
    {
        const auto span = viewEnd - viewStart;
        return viewStart + (double) (x - (float) plotBounds.getX()) / (double) juce::jmax (plotBounds.getWidth(), 1) * span;
    }

    float WaveformView::sampleToX (double position) const noexcept
    {
        const auto span = viewEnd - viewStart;
        return (float) plotBounds.getX() + (float) ((position - viewStart) / span * (double) plotBounds.getWidth());
    }

    float WaveformView::sampleToOverviewX (double position) const noexcept
    {
        const auto n = (double) juce::jmax ((juce::int64) 1, sampleLength());
        return (float) overviewBounds.getX() + (float) (position / n * (double) overviewBounds.getWidth());
    }

    int WaveformView::loopHandleAt (float x) const noexcept
    {
        const auto tolerance = 8.0f * scale;
        if (std::abs (x - sampleToX ((double) session.loopStart)) < tolerance)
            return 1;
        if (std::abs (x - sampleToX ((double) session.getLoopEndInSample())) < tolerance)
            return 2;
        return 0;
    }

    juce::int32 WaveformView::markerAt (float x) const noexcept
    {
        const auto tolerance = 6.0f * scale;
        juce::int32 best = 0;
        float bestDistance = tolerance;
        for (const auto& m : session.markers)
        {
            const auto distance = std::abs (x - sampleToX ((double) m.position));
            if (distance < bestDistance)   // strictly nearer: the earlier marker wins a tie
            {
                best = m.id;
                bestDistance = distance;
            }
        }
        return best;
    }

    double WaveformView::samplesPerBeat() const noexcept
    {
        return session.sampleRate * 60.0 / session.bpm;
    }

    double WaveformView::pixelsPerBeat() const noexcept
    {
        return samplesPerBeat() / (viewEnd - viewStart) * (double) plotBounds.getWidth();
    }

    //==============================================================================
    void WaveformView::resized()
    {
        const auto s = scale;
        const int w = getWidth(), h = getHeight();

        const int overviewHeight = juce::jmin (h, juce::roundToInt (30.0f * s));
        const int gap = juce::roundToInt (2.0f * s);
        overviewBounds = { 0, gap, juce::jmax (w, 0), juce::jmax (overviewHeight - 2 * gap, 0) };

        const int rest = h - overviewHeight;
        const int rulerHeight = juce::jmin (rest, juce::roundToInt (22.0f * s));
        rulerBounds = { 0, overviewHeight, w, rulerHeight };
        plotBounds = { 0, overviewHeight + rulerHeight, w, rest - rulerHeight };

        plotImage = {};
        overviewImage = {};
    }

    void WaveformView::changeListenerCallback (juce::ChangeBroadcaster*)
    {
        plotImage = {};
        overviewImage = {};

        // An exact comparison: on Linux "loop.wav" and "Loop.wav" are two files, and the second
        // must not inherit the first one's zoom and selection.
        if (session.filePath != shownFilePath)
        {
            shownFilePath = session.filePath;
            selectedMarkerId = 0;
            hoverMarkerId = 0;
            zoomToLoop();
        }
        else if (sampleLength() > 0)
        {
            // The same path loaded again may hold a shorter sample: keep the range inside it.
            setVisibleRange (viewStart, viewEnd);
        }

        repaint();
    }
}
