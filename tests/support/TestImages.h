#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// Painting into images and measuring their pixels, for the GUI suites. Everything paints
// into a juce::Image through JUCE's software renderer, so no display is needed.
namespace testsupport
{
    // An ARGB image of width x height logical pixels at `scale` physical pixels per logical
    // pixel, cleared to `background`, with `paint` run on a context scaled by `scale`
    // (so hairline and physical-pixel rules see the scale).
    juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                            float scale = 1.0f, juce::Colour background = juce::Colours::transparentBlack);

    // The component and its children painted as on screen (look-and-feel and all).
    juce::Image paintComponent (juce::Component& c, float scale = 1.0f,
                                juce::Colour background = juce::Colours::transparentBlack);

    // The (unpremultiplied) colour of one physical pixel; transparent outside the image.
    juce::Colour pixelAt (const juce::Image& image, int x, int y);

    // Average of the premultiplied pixels of a region (clipped to the image), returned
    // unpremultiplied: the colour the region shows when viewed from afar.
    juce::Colour averageColour (const juce::Image& image, juce::Rectangle<int> region);

    // Largest difference of any of the four channels.
    int channelDistance (juce::Colour a, juce::Colour b);
    bool coloursNear (juce::Colour a, juce::Colour b, int tolerance);

    // Bounding box of the pixels whose colour differs from `background` by more than
    // `tolerance` in any channel; empty when none does.
    juce::Rectangle<int> paintedBounds (const juce::Image& image,
                                        juce::Colour background = juce::Colours::transparentBlack,
                                        int tolerance = 8);

    // Number of pixels of a region (clipped to the image) for which `test` holds.
    int countPixels (const juce::Image& image, juce::Rectangle<int> region,
                     const std::function<bool (juce::Colour)>& test);

    // Same size and the same colour at every pixel.
    bool sameImage (const juce::Image& a, const juce::Image& b);

    // Number of pixels of a region (clipped to both images) whose colours differ by more
    // than `tolerance` in any channel.
    int countDifferingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> region, int tolerance = 0);

    // Writes the image as NAME.png into the folder named by QUONDA_TEST_IMAGES, for a person
    // to look at; does nothing when the variable is not set.
    void saveForLook (const juce::Image& image, const juce::String& name);
}
