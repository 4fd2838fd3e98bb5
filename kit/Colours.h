#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tq
{
    // The kit's named colours, shared by its painters and the instrument editor's views.
    namespace colours
    {
        inline const juce::Colour background { 0xff0c0d10 }; // window background
        inline const juce::Colour panel      { 0xff17181c }; // panels, alert windows, list boxes
        inline const juce::Colour raised     { 0xff24252b }; // button and editor faces; bar sliders on dark
        inline const juce::Colour sunken     { 0xff0f1013 }; // slider background; bar sliders off dark
        inline const juce::Colour outline    { 0xff2d2e33 }; // outlines of editors, alerts, tabs, groups
        inline const juce::Colour ink        { 0xfff3e7d8 }; // primary text
        inline const juce::Colour text       { 0xffefe5d8 }; // theme text: titles, editors, alerts, caret
        inline const juce::Colour label      { 0xffd0bfa6 }; // labels, toggles, slider text boxes
        inline const juce::Colour muted      { 0xffa09689 }; // secondary text: captions, tabs, menu headers
        inline const juce::Colour dim        { 0xff6d665e }; // disabled and inactive marks and text
        inline const juce::Colour amber      { 0xffe6a56e }; // highlight lines, knob default dot
        inline const juce::Colour accent     { 0xffc9783f }; // fills and focus
        inline const juce::Colour logo       { 0xffd9a679 }; // the maker's logo mark
        inline const juce::Colour subtitle   { 0xffa29684 }; // the header's subtitle
    }

    // The six-colour accent palette; the index wraps (6 is entry 0, -1 entry 5).
    juce::Colour paletteColour (int index);

    // Each of red, green and blue moved towards white: 255 - (255 - c) * k, truncated.
    // Alpha is kept.
    juce::Colour lightened (juce::Colour c, float k);
    // Each of red, green and blue scaled by k, truncated. Alpha is kept.
    juce::Colour darkened (juce::Colour c, float k);
    // The alpha byte multiplied by factor, rounded and capped at 255.
    juce::Colour alphaTimes (juce::Colour c, float factor);

    // sqrt (0.241 r² + 0.691 g² + 0.068 b²) of the channels as 0..1.
    float perceivedBrightness (juce::Colour c);
    // Text that reads on a coloured face: near-black 0xff111215 on a face brighter than
    // 0.55, else ink.
    juce::Colour readableTextOn (juce::Colour face);
}
