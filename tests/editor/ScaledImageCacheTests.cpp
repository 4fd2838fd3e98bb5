#include "editor/ScaledImageCache.h"

#include "support/TestImages.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace
{
    // A cache over made-up pictures, counting how often each name is decoded.
    struct FakeResources
    {
        std::map<juce::String, int> decodes;
        std::map<juce::String, juce::Image> pictures;

        lorvex::ScaledImageCache::Decoder decoder()
        {
            return [this] (const juce::String& name) {
                ++decodes[name];
                auto it = pictures.find (name);
                return it != pictures.end() ? it->second : juce::Image();
            };
        }
    };

    juce::Image filled (int w, int h, juce::Colour c)
    {
        juce::Image image (juce::Image::RGB, w, h, false);
        image.clear (image.getBounds(), c);
        return image;
    }

    // The centre of the bright pixels of an image.
    juce::Point<float> brightCentre (const juce::Image& image)
    {
        double sx = 0, sy = 0, n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const double b = image.getPixelAt (x, y).getBrightness();
                sx += b * (x + 0.5);
                sy += b * (y + 0.5);
                n += b;
            }
        return n > 0 ? juce::Point<float> ((float) (sx / n), (float) (sy / n)) : juce::Point<float>();
    }

    // Painting gives back memory that still holds its pixels, and a new image without alpha
    // may be handed that memory uncleared. Filling and dropping a few large white images
    // makes the copies that follow as they would be in a window that has painted before.
    void leaveWhitePixelsInFreedMemory()
    {
        for (int i = 0; i < 4; ++i)
        {
            juce::Image white (juce::Image::RGB, 4096, 2048, false);
            white.clear (white.getBounds(), juce::Colours::white);
        }
    }

    juce::String sizesOf (const lorvex::ScaledImageCache& cache)
    {
        juce::StringArray sizes;
        for (const auto& e : cache.entries())
            sizes.add (juce::String (e.width) + "x" + juce::String (e.height));
        return sizes.joinIntoString (" ");
    }
}

TEST (ScaledImageCache, CutsThePicturesCentreToTheAspectOfTheSize)
{
    // A 1536 x 1024 picture whose columns 109..1426 (the cut for 896 x 696) are grey with
    // blue first and last columns, and red outside them.
    FakeResources res;
    auto picture = filled (1536, 1024, juce::Colours::red);
    picture.clear ({ 109, 0, 1318, 1024 }, juce::Colours::grey);
    picture.clear ({ 109, 0, 1, 1024 }, juce::Colours::blue);
    picture.clear ({ 1426, 0, 1, 1024 }, juce::Colours::blue);
    res.pictures["wide"] = picture;

    lorvex::ScaledImageCache cache (res.decoder());
    const auto copy = cache.get ("wide", 896, 696);
    ASSERT_EQ (copy.getWidth(), 896);
    ASSERT_EQ (copy.getHeight(), 696);
    int redPixels = 0;
    for (int y = 0; y < 696; y += 5)
        for (int x = 0; x < 896; ++x)
            if (copy.getPixelAt (x, y).getRed() > copy.getPixelAt (x, y).getGreen() + 20)
                ++redPixels;
    EXPECT_EQ (redPixels, 0) << "nothing from outside the cut";
    for (int x : { 0, 895 })
        EXPECT_GT (copy.getPixelAt (x, 348).getBlue(), copy.getPixelAt (x, 348).getGreen() + 20) << "the cut's own edge at " << x;

    // A mark at the picture's centre lands at the copy's centre, for wide and tall sizes
    // and for reductions that halve first; all else stays black, whatever the memory
    // held before.
    auto marked = filled (1536, 1024, juce::Colours::black);
    marked.clear ({ 764, 508, 8, 8 }, juce::Colours::white);
    res.pictures["marked"] = marked;
    for (auto size : { juce::Point<int> (300, 100), juce::Point<int> (100, 300), juce::Point<int> (896, 696),
                       juce::Point<int> (2240, 1740), juce::Point<int> (40, 40) })
    {
        leaveWhitePixelsInFreedMemory();
        const auto c = cache.get ("marked", size.x, size.y);
        ASSERT_EQ (c.getBounds(), juce::Rectangle<int> (size.x, size.y));
        const auto centre = brightCentre (c);
        EXPECT_NEAR (centre.x, size.x / 2.0f, 1.0f) << size.toString();
        EXPECT_NEAR (centre.y, size.y / 2.0f, 1.0f) << size.toString();

        // The mark is 8 picture pixels wide; resampling blurs it by a pixel or so.
        const float k = juce::jmax (size.x / 1536.0f, size.y / 1024.0f);
        const auto markArea = juce::Rectangle<float> (8.0f * k + 4.0f, 8.0f * k + 4.0f).withCentre (size.toFloat() / 2.0f);
        int litElsewhere = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                if (! markArea.contains ((float) x + 0.5f, (float) y + 0.5f) && c.getPixelAt (x, y) != juce::Colours::black)
                    ++litElsewhere;
        EXPECT_EQ (litElsewhere, 0) << size.toString();
    }
}

TEST (ScaledImageCache, ReusesEntriesAndKeepsTheMostRecent)
{
    FakeResources res;
    res.pictures["p"] = filled (300, 200, juce::Colours::orange);
    lorvex::ScaledImageCache cache (res.decoder());

    // Asking twice for one size gives the same pixels, scaled once.
    const auto first = cache.get ("p", 60, 40);
    const auto again = cache.get ("p", 60, 40);
    EXPECT_TRUE (first == again) << "the same pixel data";
    EXPECT_EQ (cache.entries().size(), 1u);

    // Back and forth between two sizes keeps two entries.
    const auto other = cache.get ("p", 90, 50);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE (cache.get ("p", 60, 40) == first);
        EXPECT_TRUE (cache.get ("p", 90, 50) == other);
    }
    EXPECT_EQ (sizesOf (cache), "60x40 90x50");

    // Thirty sizes in a row leave the 25 most recent, oldest given up first.
    for (int w = 1; w <= 30; ++w)
        cache.get ("p", w, 10);
    ASSERT_EQ (cache.entries().size(), 25u);
    EXPECT_EQ (cache.entries().front().width, 6);
    EXPECT_EQ (cache.entries().back().width, 30);
    EXPECT_EQ (res.decodes["p"], 1) << "decoded once";
}

TEST (ScaledImageCache, GivesUpTheOldestWhenThePixelsExceedTheBudget)
{
    FakeResources res;
    res.pictures["p"] = filled (400, 400, juce::Colours::teal);
    const size_t budget = 3 * (100 * 100 * 3) + 3000;   // three RGB copies of about 100 x 100
    lorvex::ScaledImageCache cache (res.decoder(), 25, budget);

    for (int h : { 100, 101, 102, 103, 104 })
        cache.get ("p", 100, h);
    EXPECT_EQ (sizesOf (cache), "100x102 100x103 100x104");
    EXPECT_LE (cache.bytesHeld(), budget);

    // A copy larger than the whole budget is still kept, alone, so the window keeps its
    // backdrop at any size.
    const auto big = cache.get ("p", 200, 200);
    EXPECT_EQ (big.getWidth(), 200);
    EXPECT_EQ (sizesOf (cache), "200x200");
    EXPECT_TRUE (cache.get ("p", 200, 200) == big);

    // Smaller copies push the large one out again.
    cache.get ("p", 10, 10);
    EXPECT_EQ (sizesOf (cache), "10x10");
}

TEST (ScaledImageCache, UnknownNamesAndEmptySizesGiveCachedNullImages)
{
    FakeResources res;
    res.pictures["p"] = filled (64, 64, juce::Colours::white);
    lorvex::ScaledImageCache cache (res.decoder());

    for (auto size : { juce::Point<int> (100, 80), juce::Point<int> (50, 40), juce::Point<int> (100, 80) })
        EXPECT_FALSE (cache.get ("missing", size.x, size.y).isValid());
    EXPECT_EQ (res.decodes["missing"], 1) << "a failed decode is not retried";

    for (auto size : { juce::Point<int> (0, 80), juce::Point<int> (80, 0), juce::Point<int> (-5, 10), juce::Point<int> (0, 80) })
        EXPECT_FALSE (cache.get ("p", size.x, size.y).isValid()) << size.toString();
    EXPECT_EQ (sizesOf (cache), "100x80 50x40 0x80 80x0 -5x10");
    EXPECT_EQ (cache.bytesHeld(), 0u);
}

TEST (ScaledImageCache, TheWindowsBackdropAtItsPixelSize)
{
    const auto copy = lorvex::getScaledResourceImage ("backdrop_jpg", 896, 696);
    ASSERT_TRUE (copy.isValid());
    EXPECT_EQ (copy.getBounds(), juce::Rectangle<int> (896, 696));
    EXPECT_TRUE (lorvex::getScaledResourceImage ("backdrop_jpg", 896, 696) == copy);
    EXPECT_FALSE (lorvex::getScaledResourceImage ("nothing_jpg", 896, 696).isValid());

    // The process-wide cache keeps the stated limits: 30 sizes leave 25.
    lorvex::ScaledImageCache cache;
    for (int w = 1; w <= 30; ++w)
        cache.get ("backdrop_jpg", w, 8);
    EXPECT_EQ (cache.entries().size(), 25u);
    EXPECT_EQ (lorvex::ScaledImageCache::defaultMaxBytes, (size_t) 64 * 1024 * 1024);
}
