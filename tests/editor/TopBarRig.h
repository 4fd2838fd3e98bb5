#pragma once

#include "editor/EditorLayout.h"
#include "editor/TopBar.h"
#include "engine/LorvexProcessor.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>
#include <memory>

// The real processor and a top bar whose controls sit in a plain window-sized parent, as
// the plug-in window holds them: placed in the instrument layout's cells at a UI scale.
// The tap clock and the file chooser are replaced, so tests tap at exact times and answer
// the chooser themselves.
namespace topbartest
{
    struct ChooserCall
    {
        juce::String title, patterns;
        std::function<void (const juce::File&)> onResult;
    };

    struct Rig
    {
        LorvexProcessor processor;
        lorvex::SampleSession& session = processor.session;
        tq::layout::Result layout = lorvex::buildInstrumentLayout();
        juce::Component window;
        std::unique_ptr<lorvex::TopBar> bar;

        double now = 1000.0;                  // the tap clock, in seconds
        std::vector<ChooserCall> chooserCalls;
        juce::Array<juce::File> loaded;       // what reached onLoadFile
        // A name of its own: ctest runs the cases in parallel processes, and a name found free
        // by two of them at once would be one folder that the first to finish deletes.
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("topbar-" + juce::Uuid().toString());

        explicit Rig (float scale = 1.0f)
        {
            folder.createDirectory();
            makeBar();
            show (scale);
        }

        ~Rig()
        {
            bar.reset();
            folder.deleteRecursively();
        }

        void makeBar()
        {
            bar = std::make_unique<lorvex::TopBar> (processor);
            bar->clock = [this] { return now; };
            bar->launchChooser = [this] (const juce::String& title, const juce::String& patterns,
                                         std::function<void (const juce::File&)> onResult)
            {
                chooserCalls.push_back ({ title, patterns, std::move (onResult) });
            };
            bar->onLoadFile = [this] (const juce::File& f) { loaded.add (f); };

            // As the window does: the top bar's children become the window's, in list order.
            const auto children = bar->getChildren();
            for (auto* c : children)
                window.addAndMakeVisible (c);
        }

        void show (float scale)
        {
            window.setSize (juce::roundToInt ((float) layout.width * scale), juce::roundToInt ((float) layout.height * scale));
            bar->layout = &layout;
            bar->scale = scale;
            bar->resized();
        }

        // A stereo 44.1 kHz WAV of clicks on every beat at 120 BPM, eight seconds (four bars).
        juce::File writeLoop (const juce::String& relativePath = "loop.wav")
        {
            auto file = folder.getChildFile (relativePath);
            file.getParentDirectory().createDirectory();
            const double rate = 44100.0;
            EXPECT_TRUE (testsupport::writeWav (file, testsupport::makeClicks (2, (int) (8.0 * rate), rate, 120.0), rate));
            return file;
        }

        // Loads and analyses a loop as the waveform's loading does, and lets the broadcast in.
        void load (const juce::String& relativePath = "loop.wav")
        {
            juce::String error;
            ASSERT_TRUE (session.loadAndAnalyse (writeLoop (relativePath), processor.formatManager, error)) << error;
            testsupport::pumpMessages();
        }

        // A click as the user makes it (disabled buttons ignore it), with its broadcasts.
        static void click (juce::Button& b)
        {
            b.triggerClick();
            testsupport::pumpMessages();
        }

        void tapAt (double seconds)
        {
            now = seconds;
            click (bar->tapButton);
        }

        juce::Button& sourceButton (const char* id)
        {
            auto* b = dynamic_cast<juce::Button*> (bar->sourceBar.findControl (id));
            EXPECT_NE (b, nullptr) << id;
            return *b;
        }

        juce::String fileLine()
        {
            auto* l = dynamic_cast<juce::Label*> (bar->sourceBar.findControl ("file"));
            return l != nullptr ? l->getText() : juce::String ("<no file label>");
        }

        void setParameter (const char* id, float plainValue)
        {
            auto* p = processor.parameters.getParameter (id);
            ASSERT_NE (p, nullptr) << id;
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
        }

        float parameter (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

        int suggestions() const
        {
            return (int) std::count_if (session.markers.begin(), session.markers.end(),
                                        [] (const lorvex::ChopMarker& m) { return ! m.confirmed; });
        }
    };
}
