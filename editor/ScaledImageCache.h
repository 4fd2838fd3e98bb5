#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <list>
#include <map>

namespace lorvex
{
    // One scaled copy of a resource image, for one pixel size; a null image when the
    // resource could not be decoded or the size was empty.
    struct ImageCacheEntry
    {
        juce::String name;
        juce::int32 width = 0;
        juce::int32 height = 0;
        juce::Image image;
    };

    // Copies of resource images cut to an aspect ratio and scaled to a pixel size, kept so
    // that a window paints its backdrop without rescaling on every frame. Each resource is
    // decoded once (a failure too); the scaled copies are kept in order of creation and the
    // oldest is given up first once the count or the bytes of pixels would exceed the
    // limits. Message thread only: it takes no lock.
    class ScaledImageCache
    {
    public:
        using Decoder = std::function<juce::Image (const juce::String& name)>;

        static constexpr int defaultMaxEntries = 25;
        static constexpr size_t defaultMaxBytes = (size_t) 64 * 1024 * 1024;

        explicit ScaledImageCache (Decoder decoder = decodeResource, int maxEntries = defaultMaxEntries,
                                   size_t maxBytes = defaultMaxBytes);

        // The named image cut from its centre to the aspect of width by height and scaled
        // to exactly that many pixels; null for an unknown resource or an empty size.
        juce::Image get (const juce::String& name, int width, int height);

        const std::list<ImageCacheEntry>& entries() const noexcept { return scaledImages; }
        size_t bytesHeld() const noexcept { return bytes; }

        // The embedded resource of that name decoded by the first image format that reads
        // it, or a null image.
        static juce::Image decodeResource (const juce::String& name);

        // The centre of source cut to the aspect of width by height, halved step by step
        // while it is at least twice as wide, then resampled to exactly width x height.
        static juce::Image cutAndScale (const juce::Image& source, int width, int height);

    private:
        void dropOldest();

        Decoder decoder;
        int maxEntries;
        size_t maxBytes;
        std::map<juce::String, juce::Image> decodedImages;
        std::list<ImageCacheEntry> scaledImages;
        size_t bytes = 0;
    };

    // The window's backdrop at its pixel size, from one process-wide cache that lives until
    // the library is unloaded.
    juce::Image getScaledResourceImage (const juce::String& name, int width, int height);
}
