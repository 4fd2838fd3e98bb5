/*
 * Captures a plug-in's editor as a PNG. takeScreenshot creates a RealtimeAudio for the plug-in and
 * opens the editor in an EditorWindow. It applies the scale and, if asked, a width between 0.6 and
 * 2.5 times the natural width. waitForPicture then polls the screen until two reads in a row match
 * and show more than one colour. The window is closed and the editor destroyed before the file is
 * written, and the shot's size and colour count are reported.
 */
#include "Screenshot.h"
#include "EditorWindow.h"
#include "tools/support/RealtimeAudio.h"
#include "Render.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace quondahost
{
    namespace
    {
        // The message-loop slice between screen reads and after a resize.
        constexpr double pollSeconds = 0.1;
        // The window's resize limits, in times its natural size.
        constexpr double smallestWindow = 0.6, largestWindow = 2.5;

        bool samePicture (const juce::Image& a, const juce::Image& b)
        {
            // An invalid image, including the empty previous one on the first poll, never matches,
            // so a picture needs two equal reads in a row.
            if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
                return false;

            const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
            // Only the pixel bytes of each row are compared, not any padding at the line ends.
            const auto rowBytes = (size_t) (da.width * da.pixelStride);

            for (int y = 0; y < da.height; ++y)
                if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), rowBytes) != 0)
                    return false;

            return true;
        }

        // Resizes the open editor to `width` points (times the host's pixel scale) at its
        // natural aspect; fails when the plug-in keeps another width.
        juce::Result resizeToWidth (juce::AudioProcessorEditor& editor, juce::Rectangle<int> natural, int width, double scale)
        {
            // The hosted editor asks the plug-in whether it takes the size, as a host does when
            // the user drags the window's edge, and keeps the size the plug-in answers with.
            const auto height = (double) width * natural.getHeight() / juce::jmax (natural.getWidth(), 1);
            // Example: a natural size of 800 by 400 with width 1000 and scale 2 asks for 2000 by
            // 1000 pixels.
            const int wanted = juce::roundToInt (width * scale);
            editor.setSize (wanted, juce::roundToInt (height * scale));
            runMessageLoopFor (pollSeconds);

            // A difference of one pixel is allowed for rounding.
            if (std::abs (editor.getWidth() - wanted) > 1)
                return juce::Result::fail ("the plug-in kept its window " + juce::String (editor.getWidth())
                                           + " pixels wide, not " + juce::String (wanted));
            return juce::Result::ok();
        }
    }

    int countColours (const juce::Image& image)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        std::vector<juce::uint32> colours;
        // Collects every ARGB value, then counts the distinct ones after sorting; memory grows
        // with width times height.
        colours.reserve ((size_t) data.width * (size_t) data.height);

        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
                colours.push_back (data.getPixelColour (x, y).getARGB());

        std::sort (colours.begin(), colours.end());
        return (int) (std::unique (colours.begin(), colours.end()) - colours.begin());
    }

    juce::Result waitForPicture (XScreenReader& screen, const EditorWindow& window, double timeoutSeconds,
                                 juce::Image& picture)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutSeconds * 1000.0;
        juce::Image previous;
        // why keeps the last failure, so the timeout message can say what went wrong.
        auto why = juce::Result::fail ("nothing was read");

        while (juce::Time::getMillisecondCounterHiRes() < end)
        {
            runMessageLoopFor (pollSeconds);

            juce::Image current;
            why = screen.read (window.nativeWindow(), current);

            if (why.wasOk() && samePicture (current, previous))
            {
                // A steady picture of one colour, such as a window not yet drawn, keeps the loop
                // polling.
                if (countColours (current) > 1)
                {
                    picture = current;
                    return juce::Result::ok();
                }

                why = juce::Result::fail ("the window shows one colour only");
            }

            // The next read is compared with this one, whether or not this read succeeded.
            previous = current;
        }

        return juce::Result::fail ("the plug-in's window did not paint within " + juce::String (timeoutSeconds)
                                   + " s (" + why.getErrorMessage() + ")");
    }

    juce::Result takeScreenshot (juce::AudioPluginInstance& plugin, XScreenReader& screen, const ScreenshotJob& job,
                                 Screenshot& shot)
    {
        quondasupport::RealtimeAudio audio (plugin, 48000.0, 512);
        // Lets the plug-in run its messages with audio going before the editor opens.
        runMessageLoopFor (job.settleSeconds);

        if (! plugin.hasEditor())
            return juce::Result::fail ("the plug-in has no editor");

        // The editor is owned here and reset explicitly after its window is gone.
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());

        if (editor == nullptr)
            return juce::Result::fail ("the plug-in has no editor");

        const auto natural = editor->getLocalBounds();

        if (job.width > 0)
        {
            // Example: a natural width of 800 accepts widths from 480 to 2000.
            const int narrowest = juce::roundToInt (smallestWindow * natural.getWidth());
            const int widest = juce::roundToInt (largestWindow * natural.getWidth());

            if (job.width < narrowest || job.width > widest)
            {
                // widthRefused tells the caller that the failure came from the width limits.
                shot.widthRefused = true;
                return juce::Result::fail ("--width " + juce::String (job.width) + " is outside the window's limits: "
                                           + juce::String (narrowest) + " to " + juce::String (widest) + " points wide");
            }
        }

        juce::Image picture;
        auto result = juce::Result::ok();
        {
            // The inner scope destroys the window before the editor is reset below.
            EditorWindow window (*editor);
            // The hosted editor hands the factor to the plug-in, which resizes its own
            // window; ours follows.
            editor->setScaleFactor ((float) job.scale);

            // A failed resize skips the wait and is returned after the editor is taken down.
            if (job.width > 0)
                result = resizeToWidth (*editor, natural, job.width, job.scale);

            if (result.wasOk())
                result = waitForPicture (screen, window, job.paintTimeoutSeconds, picture);

            // whileOpen runs only after a good picture, while the window still exists.
            if (result.wasOk() && job.whileOpen)
                job.whileOpen();
        }

        editor.reset();
        runMessageLoopFor (pollSeconds);    // lets the plug-in take its view down

        if (result.failed())
            return result;

        // Deleted first because JUCE's FileOutputStream appends to an existing file.
        job.out.deleteFile();
        juce::FileOutputStream stream (job.out);
        juce::PNGImageFormat png;

        if (! stream.openedOk() || ! png.writeImageToStream (picture, stream))
            return juce::Result::fail ("cannot write " + job.out.getFullPathName());

        shot.width = picture.getWidth();
        shot.height = picture.getHeight();
        // The saved picture's distinct colour count, which is above 1 here because waitForPicture
        // only accepts such pictures.
        shot.colours = countColours (picture);
        return juce::Result::ok();
    }
}
