/*
 * Checks the backdrop JPEG compiled into the binary. The name lookup returns it only for its exact
 * name, and its frame header gives the expected size, component count and baseline coding. Its
 * pixels are dark overall, with a warmer and brighter top third. When the generator tool is built,
 * it writes byte-identical files on two runs, and both must match the embedded bytes.
 */
#include <juce_graphics/juce_graphics.h>

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace
{
    // build/bin/make-backdrop; the sanitizer build has no tools.
    juce::File backdropTool()
    {
        // A set build-directory variable wins; otherwise the tool is looked for beside the test
        // executable.
        const auto dir = juce::SystemStats::getEnvironmentVariable ("QUONDA_BUILD_DIR", {});
        return dir.isNotEmpty() ? juce::File (dir).getChildFile ("bin/make-backdrop")
                                : juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("make-backdrop");
    }

    // The frame header of a JPEG: the marker that starts it and the sizes it gives.
    struct JpegFrame { int marker = 0, width = 0, height = 0, components = 0; };

    // Walks the segments after the start-of-image bytes FF D8 and returns the first start-of-frame
    // header; a malformed or missing frame gives all zeros. Each segment is FF, a marker byte and
    // a big-endian length that counts its own two bytes but not the marker, so a segment at 2 with
    // length 17 puts the next one at 21.
    JpegFrame readFrame (const juce::uint8* data, size_t size)
    {
        if (size < 4 || data[0] != 0xff || data[1] != 0xd8)
            return {};
        size_t pos = 2;
        while (pos + 4 <= size && data[pos] == 0xff)
        {
            const int marker = data[pos + 1];
            const size_t length = ((size_t) data[pos + 2] << 8) | data[pos + 3];
            // C0 to CF are frame markers except C4, C8 and CC, which JPEG uses for other segments.
            // The frame stores precision at +4, then height, width and component count, so the
            // returned width comes from +7 and +8.
            if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
            {
                if (pos + 10 > size)
                    return {};
                return { marker, (data[pos + 7] << 8) | data[pos + 8], (data[pos + 5] << 8) | data[pos + 6], data[pos + 9] };
            }
            pos += 2 + length;
        }
        return {};
    }

    struct Tone { double brightness = 0, warmth = 0; };

    // Mean brightness (0..1) and mean red minus blue (0..255) of a band of rows.
    Tone toneOf (const juce::Image& image, int top, int bottom)
    {
        double b = 0, w = 0, n = 0;
        // Every second row and column is sampled: the band 0 to 341 of a 1536-wide image reads 171
        // rows of 768 pixels.
        for (int y = top; y < bottom; y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
            {
                const auto c = image.getPixelAt (x, y);
                b += c.getPerceivedBrightness();
                w += (double) c.getRed() - (double) c.getBlue();
                ++n;
            }
        return { b / n, w / n };
    }
}

TEST (Backdrop, NamedResourceLookup)
{
    int size = -1;
    EXPECT_EQ (BinaryData::getNamedResource ("backdrop_jpg", size), BinaryData::backdrop_jpg);
    EXPECT_EQ (size, BinaryData::backdrop_jpgSize);
    EXPECT_GT (size, 4);

    for (const char* name : { (const char*) nullptr, "", "backdrop.jpg", "Backdrop_jpg", "backdrop_jp" })
    {
        // Preset to a nonzero value so the check proves that a miss writes zero.
        size = 123;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr) << (name != nullptr ? name : "null");
        EXPECT_EQ (size, 0);
    }
}

TEST (Backdrop, ADarkPictureWarmerAndBrighterAbove)
{
    const auto frame = readFrame ((const juce::uint8*) BinaryData::backdrop_jpg, (size_t) BinaryData::backdrop_jpgSize);
    EXPECT_EQ (frame.width, 1536);
    EXPECT_EQ (frame.height, 1024);
    EXPECT_EQ (frame.components, 3);
    EXPECT_EQ (frame.marker, 0xc0) << "baseline";

    const auto image = juce::ImageFileFormat::loadFrom (BinaryData::backdrop_jpg, (size_t) BinaryData::backdrop_jpgSize);
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (1536, 1024));

    // 341 and 683 split the 1024 rows into thirds; only the top and bottom thirds are compared
    // with each other.
    const auto whole = toneOf (image, 0, 1024);
    const auto upper = toneOf (image, 0, 341);
    const auto lower = toneOf (image, 683, 1024);
    EXPECT_LT (whole.brightness, 0.2) << "dark";
    EXPECT_GT (upper.brightness, lower.brightness + 0.03);
    EXPECT_GT (upper.warmth, lower.warmth + 5.0);
    EXPECT_GT (upper.warmth, 0.0);
}

TEST (Backdrop, GeneratorWritesTheEmbeddedBytesOnEveryRun)
{
    if (! backdropTool().existsAsFile())
        GTEST_SKIP() << "make-backdrop is not built here";

    // The temporary file's path is used only as a name; a directory is created there so the two
    // runs write into separate fresh subdirectories.
    const juce::TemporaryFile scratch;
    const auto dir = scratch.getFile();
    ASSERT_TRUE (dir.createDirectory());

    juce::MemoryBlock runs[2];
    for (int i = 0; i < 2; ++i)
    {
        const auto out = dir.getChildFile ("run" + juce::String (i));
        juce::ChildProcess process;
        ASSERT_TRUE (process.start (juce::StringArray { backdropTool().getFullPathName(), out.getFullPathName() }));
        const auto output = process.readAllProcessOutput();
        ASSERT_TRUE (process.waitForProcessToFinish (120000)) << "hang guard";
        ASSERT_EQ (process.getExitCode(), 0u) << output;
        ASSERT_TRUE (out.getChildFile ("backdrop.jpg").loadFileAsData (runs[i]));
    }
    dir.deleteRecursively();

    EXPECT_TRUE (runs[0] == runs[1]) << "two runs differ";
    EXPECT_TRUE (runs[0] == juce::MemoryBlock (BinaryData::backdrop_jpg, (size_t) BinaryData::backdrop_jpgSize))
        << "the embedded backdrop is not what the generator writes: run it and commit resources/images/backdrop.jpg";
}
