/*
 * Paints into software-rendered ARGB images and measures them for the GUI tests. paintImage is
 * where every image is made: it sizes the image in physical pixels, fills the background and
 * scales the context, and paintComponent only supplies a callback that paints the component. Each
 * measuring function that takes a region first clips it to the image bounds, so a region past the
 * edge reads fewer pixels and never reads out of range. channelDistance is the one colour metric
 * behind coloursNear, paintedBounds and countDifferingPixels, so a tolerance means the same thing
 * in each.
 */
#include "TestImages.h"

namespace testsupport
{
    juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                            float scale, juce::Colour background)
    {
        // Sizes round to the nearest physical pixel and never drop below 1: 100 logical pixels at
        // scale 1.5 give 150, and a zero-width component still gets a 1-pixel-wide image.
        const int w = juce::jmax (1, juce::roundToInt ((float) width * scale));
        const int h = juce::jmax (1, juce::roundToInt ((float) height * scale));
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        // The image is created already cleared to transparent, so a transparent background needs
        // no fill.
        if (! background.isTransparent())
            g.fillAll (background);
        // The transform is added after the fill, so the fill covers every physical pixel while
        // paint works in logical coordinates.
        g.addTransform (juce::AffineTransform::scale (scale));
        paint (g);
        return image;
    }

    juce::Image paintComponent (juce::Component& c, float scale, juce::Colour background)
    {
        return paintImage (c.getWidth(), c.getHeight(),
                           [&c] (juce::Graphics& g) { c.paintEntireComponent (g, true); },
                           scale, background);
    }

    juce::Colour pixelAt (const juce::Image& image, int x, int y)
    {
        if (! image.getBounds().contains (x, y))
            return juce::Colours::transparentBlack;
        return image.getPixelAt (x, y);
    }

    juce::Colour averageColour (const juce::Image& image, juce::Rectangle<int> region)
    {
        // Clipping first means an empty region, or one wholly outside the image, returns
        // transparent black instead of dividing by a zero pixel count.
        region = region.getIntersection (image.getBounds());
        if (region.isEmpty())
            return juce::Colours::transparentBlack;

        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        double a = 0, r = 0, gr = 0, b = 0;
        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
            {
                const auto c = data.getPixelColour (x, y);
                // Each channel is weighted by alpha, so transparent pixels add nothing to the
                // colour. Half opaque red and half fully transparent gives r / a = 255 and alpha a
                // / n = 0.5: red at half opacity.
                const double alpha = c.getFloatAlpha();
                a += alpha;
                r += alpha * c.getRed();
                gr += alpha * c.getGreen();
                b += alpha * c.getBlue();
            }

        // Every pixel fully transparent leaves no colour to average.
        if (a <= 0)
            return juce::Colours::transparentBlack;

        const double n = (double) region.getWidth() * region.getHeight();
        return juce::Colour ((juce::uint8) juce::roundToInt (r / a), (juce::uint8) juce::roundToInt (gr / a),
                             (juce::uint8) juce::roundToInt (b / a), (float) (a / n));
    }

    int channelDistance (juce::Colour a, juce::Colour b)
    {
        return juce::jmax (std::abs ((int) a.getAlpha() - (int) b.getAlpha()),
                           std::abs ((int) a.getRed() - (int) b.getRed()),
                           std::abs ((int) a.getGreen() - (int) b.getGreen()),
                           std::abs ((int) a.getBlue() - (int) b.getBlue()));
    }

    bool coloursNear (juce::Colour a, juce::Colour b, int tolerance)
    {
        return channelDistance (a, b) <= tolerance;
    }

    juce::Rectangle<int> paintedBounds (const juce::Image& image, juce::Colour background, int tolerance)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        // The box starts inverted; any differing pixel widens it, and right still at -1 after the
        // scan means no pixel differed.
        int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                auto c = data.getPixelColour (x, y);
                // Fully transparent pixels carry no colour; compare them as transparent black.
                if (c.getAlpha() == 0)
                    c = juce::Colours::transparentBlack;
                if (channelDistance (c, background) > tolerance)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }
            }

        if (right < 0)
            return {};
        // Inclusive extremes become a size: marked pixels at x 3 and x 5 give a width of 5 - 3 + 1
        // = 3.
        return { left, top, right - left + 1, bottom - top + 1 };
    }

    bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        // Images of different size never match; pixels are then compared exactly, with no
        // tolerance.
        if (a.getBounds() != b.getBounds())
            return false;
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                    return false;
        return true;
    }

    int countDifferingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> region, int tolerance)
    {
        // Clipping to both images means differently sized images are compared only over their
        // common part; with tolerance 0 any channel difference at all counts.
        region = region.getIntersection (a.getBounds()).getIntersection (b.getBounds());
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
        int n = 0;
        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
                n += channelDistance (da.getPixelColour (x, y), db.getPixelColour (x, y)) > tolerance ? 1 : 0;
        return n;
    }

    int countPixels (const juce::Image& image, juce::Rectangle<int> region,
                     const std::function<bool (juce::Colour)>& test)
    {
        region = region.getIntersection (image.getBounds());
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        int n = 0;
        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
                if (test (data.getPixelColour (x, y)))
                    ++n;
        return n;
    }

    void saveForLook (const juce::Image& image, const juce::String& name)
    {
        // With the variable unset or empty, or an invalid image, nothing is written, so ordinary
        // test runs leave no files behind.
        const auto folder = juce::SystemStats::getEnvironmentVariable ("QUONDA_TEST_IMAGES", {});
        if (folder.isEmpty() || ! image.isValid())
            return;

        // A relative folder name resolves against the working directory of the test run.
        const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (folder));
        dir.createDirectory();
        auto file = dir.getChildFile (juce::File::createLegalFileName (name) + ".png");
        // FileOutputStream writes at the end of an existing file, so the old PNG is deleted first
        // to be replaced whole.
        file.deleteFile();
        juce::FileOutputStream out (file);
        // A file that cannot be opened is skipped without any error.
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
