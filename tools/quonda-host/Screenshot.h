#pragma once

#include "XDisplay.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

namespace quondahost
{
    class EditorWindow;

    struct ScreenshotJob
    {
        juce::File out;                     // the PNG to write
        double scale = 1.0;                 // the window's size over the editor's natural size
        // Points wide the window is resized to once open, as a user dragging its corner
        // resizes it (its height keeps the natural aspect); 0 keeps the natural size.
        int width = 0;
        double settleSeconds = 0.5;         // real time the plug-in runs before its window opens
        double paintTimeoutSeconds = 10.0;
        // Runs on the message thread once the picture is taken, while the window is open.
        std::function<void()> whileOpen;
    };

    struct Screenshot
    {
        int width = 0, height = 0;
        int colours = 0;                    // distinct colours in the picture
        bool widthRefused = false;          // the job's width lies outside the window's limits
    };

    // Runs the plug-in as a DAW does (prepared, an audio thread processing silent blocks in
    // real time), lets it settle, opens its editor in a window of `scale` times the editor's
    // natural size, waits until the window has painted, writes its pixels as a PNG and
    // closes the window. Fails, with the reason, when the plug-in has no editor, the job's
    // width lies outside the window's limits (0.6 to 2.5 times its natural width), the
    // plug-in keeps another width, the window never paints or the file cannot be written.
    juce::Result takeScreenshot (juce::AudioPluginInstance&, XScreenReader&, const ScreenshotJob&, Screenshot&);

    // The window's picture once it has painted: read about every 100 ms, while the message
    // loop runs, until two reads in a row agree and show more than one colour. There is no
    // signal for a plug-in's first paint, so this is how a host knows it is on screen.
    juce::Result waitForPicture (XScreenReader&, const EditorWindow&, double timeoutSeconds, juce::Image& picture);

    // The number of distinct colours in an image.
    int countColours (const juce::Image&);
}
