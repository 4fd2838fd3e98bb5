#pragma once

#include "editor/WaveformView.h"
#include "kitcontrols/ControlsFixture.h"
#include "support/TestImages.h"
#include "support/ScratchDir.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

// The waveform view on a real processor and session, with a generated loop, and probes for
// what a paint drew (texts) and what a change asked to repaint.
namespace waveformtest
{
    using controlstest::mouseEvent;

    constexpr double rate = 48000.0;
    constexpr double bpm = 120.0;
    constexpr juce::int64 beat = 24000;                 // samples per beat at 120 BPM, 48 kHz
    constexpr juce::int64 loopStart = 48000;            // one second in
    constexpr juce::int64 loopEnd = loopStart + 16 * beat;
    constexpr int sampleFrames = 12 * 48000;

    const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier };
    const juce::ModifierKeys alt { juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier };
    const juce::ModifierKeys button = controlstest::button;
    const juce::ModifierKeys none {};

    // A scratch folder with the view tests' sample files.
    struct ScratchFolder : testsupport::ScratchDir
    {
        ScratchFolder() : ScratchDir ("quonda-wave-") {}

        // Clicks on every beat at 120 BPM over a 500 Hz tone, so that zero crossings lie
        // every 48 samples: stereo, 24-bit.
        juce::File writeLoop (const juce::String& name, int frames = sampleFrames, double fileRate = rate) const
        {
            auto b = testsupport::makeClicks (2, frames, fileRate, bpm, 0, 5.0, 0.6f);
            const auto tone = testsupport::makeSine (2, frames, fileRate, 500.0, 0.25f);
            for (int c = 0; c < 2; ++c)
                b.addFrom (c, 0, tone, c, 0, frames);
            auto f = file (name);
            EXPECT_TRUE (testsupport::writeWav (f, b, fileRate));
            return f;
        }

        juce::File writeText (const juce::String& name, const juce::String& text) const
        {
            auto f = file (name);
            EXPECT_TRUE (f.replaceWithText (text));
            return f;
        }
    };

    // A processor with a waveform view of 624 x 240 at scale 1 (or as given); load errors
    // and pad selections are collected instead of shown.
    struct ViewRig
    {
        explicit ViewRig (int width = 624, int height = 240, float scale = 1.0f)
            : view (std::make_unique<lorvex::WaveformView> (processor))
        {
            view->showWarning = [this] (const juce::String& m) { warnings.add (m); };
            view->onPadSelected = [this] (int pad) { padsSelected.push_back (pad); };
            view->scale = scale;
            view->setSize (width, height);
        }

        // Loads the loop, sets 120 BPM and a four-bar region from one second in, chops it
        // into 16 grid slices and zooms to it.
        void loadGridLoop (const juce::String& name = "loop.wav")
        {
            view->loadFile (scratch.writeLoop (name));
            ASSERT_TRUE (session.hasSample()) << warnings.joinIntoString ("; ");
            session.setBpm (bpm);
            session.setLoopRegion (loopStart, loopEnd);
            session.gridChop (16);
            testsupport::pumpMessages();
            ASSERT_EQ (session.loopStart, loopStart);
            ASSERT_EQ (session.loopEnd, loopEnd);
            ASSERT_EQ (session.markers.size(), 16u);
            view->zoomToLoop();
        }

        lorvex::WaveformView& v() { return *view; }
        const lorvex::ChopMarker& marker (int index) const { return session.markers[(size_t) index]; }
        float markerX (int index) const { return view->sampleToX ((double) marker (index).position); }
        float plotY() const { return (float) view->getPlotBounds().getCentreY(); }
        float rulerY() const { return (float) view->getRulerBounds().getCentreY(); }
        float overviewY() const { return (float) view->getOverviewBounds().getCentreY(); }

        int request() const { return processor.voiceEngine.previewRequest.load(); }
        juce::int64 previewStart() const { return processor.voiceEngine.previewStart.load(); }
        juce::int64 previewEnd() const { return processor.voiceEngine.previewEnd.load(); }
        void forgetRequest() { processor.voiceEngine.previewRequest.store (0); }

        void press (juce::Point<float> at, juce::ModifierKeys mods = button)
        {
            view->mouseDown (mouseEvent (*view, at, mods, at));
            downAt = at;
        }
        void dragTo (juce::Point<float> at, juce::ModifierKeys mods = button)
        {
            view->mouseDrag (mouseEvent (*view, at, mods, downAt, 1, true));
        }
        void release (juce::Point<float> at)
        {
            view->mouseUp (mouseEvent (*view, at, none, downAt, 1, at != downAt));
        }
        void click (juce::Point<float> at, juce::ModifierKeys mods = button)
        {
            press (at, mods);
            release (at);
        }
        void move (juce::Point<float> at) { view->mouseMove (mouseEvent (*view, at, none, at)); }
        void wheel (juce::Point<float> at, float dx, float dy, juce::ModifierKeys mods = none)
        {
            juce::MouseWheelDetails w {};
            w.deltaX = dx;
            w.deltaY = dy;
            view->mouseWheelMove (mouseEvent (*view, at, mods, at), w);
        }

        ScratchFolder scratch;
        LorvexProcessor processor;
        lorvex::SampleSession& session = processor.session;
        std::unique_ptr<lorvex::WaveformView> view;
        juce::StringArray warnings;
        std::vector<int> padsSelected;
        juce::Point<float> downAt;
    };

    //==============================================================================
    // What a paint drew as text: each run of glyphs drawn in one go, with its font and the
    // position of its first glyph, recorded by a software renderer that paints as usual.
    struct TextRun
    {
        std::vector<int> glyphs;
        juce::Font font;
        juce::Point<float> at;
    };

    class TextRecordingContext : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;

        void drawGlyph (int glyph, const juce::AffineTransform& t) override
        {
            const juce::Point<float> at (t.getTranslationX(), t.getTranslationY());
            const auto& font = getFont();
            if (runOpen && ! runs.empty() && runs.back().font == font && at.y == runs.back().at.y && at.x >= lastX)
                runs.back().glyphs.push_back (glyph);
            else
                runs.push_back ({ { glyph }, font, at });
            runOpen = true;
            lastX = at.x;
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
        }

        // Anything else drawn between two texts ends the current run.
        void setFill (const juce::FillType& f) override { runOpen = false; juce::LowLevelGraphicsSoftwareRenderer::setFill (f); }
        void fillRect (const juce::Rectangle<int>& r, bool replace) override { runOpen = false; juce::LowLevelGraphicsSoftwareRenderer::fillRect (r, replace); }
        void fillRect (const juce::Rectangle<float>& r) override { runOpen = false; juce::LowLevelGraphicsSoftwareRenderer::fillRect (r); }
        void fillPath (const juce::Path& p, const juce::AffineTransform& t) override { runOpen = false; juce::LowLevelGraphicsSoftwareRenderer::fillPath (p, t); }

        std::vector<TextRun> runs;

    private:
        bool runOpen = false;
        float lastX = 0.0f;
    };

    // The glyphs a text comes out as in a font, found by drawing it the same way.
    inline std::vector<int> glyphsOf (const juce::String& text, const juce::Font& font)
    {
        juce::Image scratch (juce::Image::ARGB, 4, 4, true);
        TextRecordingContext context (scratch);
        {
            juce::Graphics g (context);
            g.setFont (font);
            g.drawSingleLineText (text, 0, 2);
        }
        std::vector<int> glyphs;
        for (const auto& run : context.runs)
            glyphs.insert (glyphs.end(), run.glyphs.begin(), run.glyphs.end());
        return glyphs;
    }

    struct PaintedTexts
    {
        juce::Image image;
        std::vector<TextRun> runs;

        // Where a run of exactly this text was drawn (the first such run), if any.
        std::optional<juce::Point<float>> find (const juce::String& text) const
        {
            for (const auto& run : runs)
                if (run.glyphs == glyphsOf (text, run.font))
                    return run.at;
            return std::nullopt;
        }

        bool contains (const juce::String& text) const { return find (text).has_value(); }

        // Whether a run of exactly this text starts (its first glyph's baseline-left point)
        // inside the area.
        bool drewIn (const juce::String& text, juce::Rectangle<float> area) const
        {
            for (const auto& run : runs)
                if (area.contains (run.at) && run.glyphs == glyphsOf (text, run.font))
                    return true;
            return false;
        }
    };

    // The component painted as on screen at `scale` physical pixels per pixel, with its texts.
    inline PaintedTexts paintWithTexts (juce::Component& c, float scale = 1.0f)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                           juce::roundToInt ((float) c.getHeight() * scale), true);
        TextRecordingContext context (image);
        {
            juce::Graphics g (context);
            g.addTransform (juce::AffineTransform::scale (scale));
            c.paintEntireComponent (g, true);
        }
        return { image, context.runs };
    }

    //==============================================================================
    // Records what a component asks to repaint: JUCE hands every repaint of a visible
    // component to its cached image first (the component owns the image).
    struct RepaintRecorder
    {
        explicit RepaintRecorder (juce::Component& c) : component (c)
        {
            component.setVisible (true);
            component.setCachedComponentImage (new Recording (component, areas));
        }
        ~RepaintRecorder() { component.setCachedComponentImage (nullptr); }

        std::vector<juce::Rectangle<int>> take() { auto a = areas; areas.clear(); return a; }

        struct Recording : juce::CachedComponentImage
        {
            Recording (juce::Component& c, std::vector<juce::Rectangle<int>>& a) : component (c), areas (a) {}
            void paint (juce::Graphics& g) override { component.paint (g); }
            bool invalidateAll() override { areas.push_back (component.getLocalBounds()); return false; }
            bool invalidate (const juce::Rectangle<int>& area) override { areas.push_back (area); return false; }
            void releaseResources() override {}

            juce::Component& component;
            std::vector<juce::Rectangle<int>>& areas;
        };

        juce::Component& component;
        std::vector<juce::Rectangle<int>> areas;
    };
}
