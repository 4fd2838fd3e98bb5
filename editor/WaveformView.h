#pragma once

#include "engine/LorvexProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <functional>
#include <vector>

namespace lorvex
{
    /** The large view in the middle of the instrument window: the loaded sample in three
        strips (the whole-sample overview, the ruler with beats, bars and the loop handles,
        and the zoomable plot with the chop markers and playheads), and where the user
        previews, places, moves, confirms and deletes markers, moves the loop region, zooms,
        scrolls and drops audio files.

        Message thread only. Every edit goes through the session, whose change broadcast
        refreshes this view along with the others.
    */
    class WaveformView : public juce::Component,
                         public juce::FileDragAndDropTarget,
                         public juce::ChangeListener
    {
    public:
        enum class DragMode : int
        {
            none = 0,
            marker = 1,
            loopStart = 2,
            loopEnd = 3,
            overview = 4,
            preview = 5
        };

        explicit WaveformView (LorvexProcessor& processor);
        ~WaveformView() override;

        // Called with a pad index 0..31 when a marker click or double-click makes a pad current.
        std::function<void (int)> onPadSelected;
        // Shows a load error to the user: a warning box titled "Lorvex" by default. Tests,
        // which cannot show a window, replace it.
        std::function<void (const juce::String& message)> showWarning;
        // The window's UI scale, written by the window before each resized().
        float scale = 1.0f;

        // Decodes and analyses a file into the session, or shows why it could not. Runs the
        // whole analysis before it returns.
        void loadFile (const juce::File& file);

        // Takes the voices' published play positions; repaints the plot strip and returns
        // true only when the list of playheads changed.
        bool updatePlayPositions();

        //==============================================================================
        // The visible range of the plot, in (fractional) sample positions, half-open.
        void setVisibleRange (double start, double end);
        void zoomToLoop();
        void centreOn (double position);
        double getViewStart() const noexcept { return viewStart; }
        double getViewEnd() const noexcept { return viewEnd; }

        // Mappings between component x and sample positions.
        double xToSample (float x) const noexcept;
        float sampleToX (double position) const noexcept;
        float sampleToOverviewX (double position) const noexcept;

        // 1 for the loop start handle, 2 for the loop end handle, 0 for neither.
        int loopHandleAt (float x) const noexcept;
        // The id of the marker nearest to x within reach, 0 for none.
        juce::int32 markerAt (float x) const noexcept;

        juce::Rectangle<int> getOverviewBounds() const noexcept { return overviewBounds; }
        juce::Rectangle<int> getRulerBounds() const noexcept { return rulerBounds; }
        juce::Rectangle<int> getPlotBounds() const noexcept { return plotBounds; }

        DragMode getDragMode() const noexcept { return dragMode; }
        juce::int32 getSelectedMarkerId() const noexcept { return selectedMarkerId; }
        juce::int32 getHoverMarkerId() const noexcept { return hoverMarkerId; }
        bool isFileDragOver() const noexcept { return fileDragOver; }
        const std::vector<double>& getPlayPositions() const noexcept { return playPositions; }
        // The cached waveform pictures; null until painted, dropped when what they show changes.
        const juce::Image& getPlotImage() const noexcept { return plotImage; }
        const juce::Image& getOverviewImage() const noexcept { return overviewImage; }

        //==============================================================================
        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        void paint (juce::Graphics&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void resized() override;

        bool isInterestedInFileDrag (const juce::StringArray& files) override;
        void fileDragEnter (const juce::StringArray& files, int x, int y) override;
        void fileDragExit (const juce::StringArray& files) override;
        void filesDropped (const juce::StringArray& files, int x, int y) override;

        void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    private:
        // Painting (WaveformViewPaint.cpp).
        void paintEmptyState (juce::Graphics& g);
        void paintOverview (juce::Graphics& g);
        void paintRuler (juce::Graphics& g);
        void paintPlot (juce::Graphics& g);
        void paintMarkers (juce::Graphics& g);
        void drawPeaks (juce::Graphics& g, juce::Rectangle<int> target, double start, double end, juce::Image& cache);

        // Samples of the loaded sample, 0 when none: every gesture needs more than 0.
        juce::int64 sampleLength() const noexcept { return session.getSampleLength(); }
        // Samples per beat at the session's tempo, and how wide a beat is in the plot.
        double samplesPerBeat() const noexcept;
        double pixelsPerBeat() const noexcept;
        juce::Rectangle<int> plotArea() const { return plotBounds.getIntersection (getLocalBounds()); }
        void repaintPlotArea() { repaint (plotArea()); }

        void startPreviewAt (juce::int64 position);
        void stopHeldPreview();
        void centreOnOverviewX (float x);
        juce::int64 samplePositionAt (float x) const noexcept;

        juce::Image plotImage, overviewImage;
        LorvexProcessor& processor;
        SampleSession& session;
        juce::Rectangle<int> overviewBounds, rulerBounds, plotBounds;
        double viewStart = 0.0, viewEnd = 1.0;
        DragMode dragMode = DragMode::none;
        juce::int32 selectedMarkerId = 0;
        juce::int32 hoverMarkerId = 0;
        juce::int32 dragMarkerId = 0;
        bool dragMoved = false;
        juce::int64 dragLoopStart = 0, dragLoopEnd = 0;
        float mouseDownX = 0.0f;
        juce::String shownFilePath;
        bool fileDragOver = false;
        std::vector<double> playPositions;
        // A preview this view's own mouse gesture started and has not stopped yet.
        bool previewHeld = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformView)
    };

    // The empty-state picture: a faint grid, a small waveform icon and the message.
    void drawEmptyWaveform (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& message, float s);
}
