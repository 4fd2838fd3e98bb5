/*
 * Shared helpers for layout-solver tests. cellIs compares a solved cell's rectangle with an
 * expected one and, on failure, prints both sets of numbers. findSection and findCaption look up
 * solver results by name or text. oneGroupSection, knob and button build solver input in one call
 * each.
 */
#pragma once

#include "kit/layout/LayoutSolver.h"

#include <gtest/gtest.h>
#include <cmath>

namespace layouttest
{
    namespace L = tq::layout;

    struct Rect { float x, y, w, h; };

    // Each of x, y, w and h may differ from the expected value by at most tol. With the default
    // 0.001, an x of 10.0005 against 10 passes and 10.002 fails.
    inline ::testing::AssertionResult cellIs (const L::Result& r, const juce::String& id, Rect e, float tol = 0.001f)
    {
        const auto* c = r.findCell (id);
        if (c == nullptr)
            return ::testing::AssertionFailure() << "no cell " << id;
        if (std::abs (c->x - e.x) > tol || std::abs (c->y - e.y) > tol
            || std::abs (c->w - e.w) > tol || std::abs (c->h - e.h) > tol)
            return ::testing::AssertionFailure() << id << " is (" << c->x << ", " << c->y << ", " << c->w << ", " << c->h
                                                 << "), expected (" << e.x << ", " << e.y << ", " << e.w << ", " << e.h << ")";
        return ::testing::AssertionSuccess();
    }

    // Returns the first section whose name matches, or nullptr if none does. The pointer points
    // into r, so it is only valid while r lives.
    inline const L::Section* findSection (const L::Result& r, const juce::String& name)
    {
        for (auto& s : r.sections)
            if (s.name == name)
                return &s;
        return nullptr;
    }

    inline const L::Caption* findCaption (const L::Result& r, const juce::String& text)
    {
        for (auto& c : r.captions)
            if (c.text == text)
                return &c;
        return nullptr;
    }

    // A section of one group.
    inline L::Node oneGroupSection (const juce::String& name, int rowKind, int widthKind,
                                    std::vector<L::Item> items, const juce::String& headerId = {})
    {
        // The section name is passed as both the first and the second argument of section, and the
        // header id defaults to empty.
        return L::section (name, name, { L::Group { rowKind, std::move (items), widthKind } }, headerId);
    }

    // Span defaults to one, the fourth field is left empty and the flag is false. knob and button
    // differ only in their ControlKind.
    inline L::Item knob (const juce::String& id, int span = 1) { return { id, span, L::ControlKind::knob, {}, false }; }
    inline L::Item button (const juce::String& id, int span = 1) { return { id, span, L::ControlKind::textButton, {}, false }; }
}
