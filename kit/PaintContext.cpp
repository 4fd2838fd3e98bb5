/*
 * Two paint helpers: a dark-band test that walks up the parent chain, and a stroke width of at
 * least one physical pixel.
 */
#include "kit/PaintContext.h"

namespace tq
{
    bool isOnDark (const juce::Component* c)
    {
        if (c == nullptr)
            return false;

        static const juce::Identifier darkTopId ("tqDarkTop");
        int offset = 0;

        for (auto* p = c; p != nullptr; p = p->getParentComponent())
        {
            if (p != c)
                if (auto* darkTop = p->getProperties().getVarPointer (darkTopId))
                    return (int) *darkTop + 1 >= offset + c->getHeight();

            offset += p->getY();
        }

        return false;
    }

    float hairlineWidth (juce::Graphics& g, float x)
    {
        const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
        return juce::jmax (std::floor (x), 1.0f / juce::jmax (pixelScale, 1.0f));
    }
}
