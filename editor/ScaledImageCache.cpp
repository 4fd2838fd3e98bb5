#include "editor/ScaledImageCache.h"

#include "BinaryData.h"

namespace lorvex
{
    namespace
    {
        size_t pixelBytes (const juce::Image& image)
        {
            if (! image.isValid())
                return 0;
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
            return (size_t) data.lineStride * (size_t) data.height;
        }

        // Image::rescaled leaves a copy without alpha (every decoded JPEG) uncleared, and
        // the renderer covers the copy's last column a little short of fully, so that
        // column would keep a trace of whatever the memory held before, such as pixels
        // that earlier painting gave back. Drawing into a cleared copy makes the result
        // depend on the picture alone.
        juce::Image resampled (const juce::Image& source, int width, int height)
        {
            if (source.getWidth() == width && source.getHeight() == height)
                return source;

            juce::Image copy (source.getFormat(), width, height, true, *source.getPixelData()->createType());
            {
                juce::Graphics g (copy);
                g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
                g.drawImageTransformed (source, juce::AffineTransform::scale ((float) width / (float) source.getWidth(),
                                                                              (float) height / (float) source.getHeight()));
            }
            return copy;
        }
    }

    ScaledImageCache::ScaledImageCache (Decoder d, int entries, size_t byteLimit)
        : decoder (std::move (d)), maxEntries (juce::jmax (1, entries)), maxBytes (byteLimit)
    {
    }

    juce::Image ScaledImageCache::decodeResource (const juce::String& name)
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource (name.toRawUTF8(), size);
        if (data == nullptr || size <= 4)
            return {};
        return juce::ImageFileFormat::loadFrom (data, (size_t) size);
    }

    juce::Image ScaledImageCache::cutAndScale (const juce::Image& source, int width, int height)
    {
        if (! source.isValid() || width <= 0 || height <= 0)
            return {};

        const float W = (float) source.getWidth(), H = (float) source.getHeight();
        const float k = juce::jmax ((float) height / H, (float) width / W);
        const int cw = juce::roundToInt ((float) width / k), ch = juce::roundToInt ((float) height / k);
        auto cut = source.getClippedImage ({ (source.getWidth() - cw) / 2, (source.getHeight() - ch) / 2, cw, ch });

        // One resampling step averages only a small neighbourhood, so a large reduction in
        // one go would alias; halving first keeps a small window's backdrop smooth.
        while (cut.getWidth() >= 2 * width)
            cut = resampled (cut, cut.getWidth() / 2, juce::jmax (1, cut.getHeight() / 2));

        return resampled (cut, width, height);
    }

    void ScaledImageCache::dropOldest()
    {
        bytes -= pixelBytes (scaledImages.front().image);
        scaledImages.pop_front();
    }

    juce::Image ScaledImageCache::get (const juce::String& name, int width, int height)
    {
        for (const auto& entry : scaledImages)
            if (entry.width == width && entry.height == height && entry.name == name)
                return entry.image;

        while ((int) scaledImages.size() >= maxEntries)
            dropOldest();

        auto decoded = decodedImages.find (name);
        if (decoded == decodedImages.end())
            decoded = decodedImages.emplace (name, decoder != nullptr ? decoder (name) : juce::Image()).first;

        auto image = cutAndScale (decoded->second, width, height);

        // Bounded by memory too: at 2.5 times the window on a screen with two pixels per
        // point one copy is about 62 MB, so a count alone could hold over a gigabyte. The
        // newest copy is always kept, whatever its size.
        const auto size = pixelBytes (image);
        while (! scaledImages.empty() && bytes + size > maxBytes)
            dropOldest();

        scaledImages.push_back ({ name, width, height, image });
        bytes += size;
        return image;
    }

    juce::Image getScaledResourceImage (const juce::String& name, int width, int height)
    {
        static ScaledImageCache cache;
        return cache.get (name, width, height);
    }
}
