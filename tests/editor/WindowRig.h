#pragma once

#include "PadTestRig.h"
#include "WaveformFixture.h"
#include "editor/LorvexEditor.h"
#include "kitcontrols/ControlsFixture.h"
#include "support/TestImages.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The pad views' rig (the real processor, prepared at 48 kHz, played block by block) with
// the plug-in window on it, built directly as createEditor builds it (no peer: it paints
// into images). The help bar sees no mouse, and the file chooser and the load warning are
// answered by the test, as neither can open without a display.
namespace windowtest
{
    using controlstest::mouseEvent;
    using testsupport::pumpMessages;

    using padtest::rate;
    using padtest::blockSize;

    struct ChooserCall
    {
        juce::String title, patterns;
        std::function<void (const juce::File&)> onResult;
    };

    struct WindowRig : padtest::Rig
    {
        explicit WindowRig (bool openWindow = true)
        {
            if (openWindow)
                open();
        }

        // A new window; its timer is stopped, so that a test's ticks are the only ones.
        LorvexEditor& open()
        {
            editor = std::make_unique<LorvexEditor> (processor);
            editor->stopTimer();
            editor->getHelpBar().hoveredComponent = [] { return (juce::Component*) nullptr; };
            editor->getWaveformView().showWarning = [this] (const juce::String& m) { warnings.add (m); };
            editor->getTopBar().launchChooser = [this] (const juce::String& title, const juce::String& patterns,
                                                        std::function<void (const juce::File&)> onResult)
            {
                chooserCalls.push_back ({ title, patterns, std::move (onResult) });
            };
            return *editor;
        }

        void close() { editor.reset(); }

        LorvexEditor& window() { return *editor; }
        lorvex::WaveformView& waveform() { return editor->getWaveformView(); }
        lorvex::PadGrid& grid() { return editor->getPadGrid(); }
        lorvex::PadEditor& padEditor() { return editor->getPadEditor(); }
        lorvex::TopBar& topBar() { return editor->getTopBar(); }

        // The window at a width, its height kept to the layout's aspect as the host's resize is.
        void setWidth (int width)
        {
            const auto& l = editor->layout();
            editor->setSize (width, juce::roundToInt ((double) width * l.height / l.width));
        }

        void tick() { editor->timerCallback(); }

        // A file dropped on the waveform, as the user loads one, with its broadcasts.
        void drop (const juce::File& file)
        {
            waveform().filesDropped ({ file.getFullPathName() }, 10, 10);
            pumpMessages();
        }

        // Eight seconds of stereo noise at 48 kHz: every slice of it sounds unlike every other,
        // so a correlation tells which one plays.
        juce::File writeNoise (const juce::String& name = "noise.wav", double seconds = 8.0)
        {
            auto file = scratch.file (name);
            EXPECT_TRUE (testsupport::writeWav (file, testsupport::makeNoise (2, (int) (seconds * rate), 7), rate));
            return file;
        }

        // Clicks on every beat at 120 BPM over a tone, analysed and cut as a drum loop is.
        juce::File writeLoop (const juce::String& name = "loop.wav") { return scratch.writeLoop (name); }

        // Waits until every warped copy the processor asked for has arrived (10 s hang guard).
        void settleRenders()
        {
            EXPECT_TRUE (testsupport::pumpUntil ([this] { return processor.getPendingRenderCount() == 0; }, 10000));
            pumpMessages();
        }

        juce::Button& sourceButton (const char* id)
        {
            auto* b = dynamic_cast<juce::Button*> (topBar().sourceBar.findControl (id));
            EXPECT_NE (b, nullptr) << id;
            return *b;
        }

        juce::String fileLine()
        {
            auto* l = dynamic_cast<juce::Label*> (topBar().sourceBar.findControl ("file"));
            return l != nullptr ? l->getText() : juce::String ("<no file label>");
        }

        // A click as the user makes it, with its broadcasts.
        static void click (juce::Button& b)
        {
            b.triggerClick();
            pumpMessages();
        }

        // A press (and, unless held, a release) on a pad of the shown bank.
        void pressPad (int pad)
        {
            auto& g = grid();
            const auto at = g.padBounds (pad % lorvex::PadGrid::padsPerBank).getCentre().toFloat();
            g.mouseDown (mouseEvent (g, at, controlstest::button, at));
        }

        void releasePad (int pad)
        {
            auto& g = grid();
            const auto at = g.padBounds (pad % lorvex::PadGrid::padsPerBank).getCentre().toFloat();
            g.mouseUp (mouseEvent (g, at, {}, at));
        }

        juce::String sectionTitle (const char* name)
        {
            for (const auto& s : editor->layout().sections)
                if (s.name == name)
                    return s.title;
            return "<no section " + juce::String (name) + ">";
        }

        waveformtest::ScratchFolder scratch;
        lorvex::SampleSession& session = processor.session;
        std::unique_ptr<LorvexEditor> editor;     // goes before the processor
        juce::StringArray warnings;
        std::vector<ChooserCall> chooserCalls;
    };
}
