#pragma once

#include "kit/layout/LayoutResult.h"

namespace tq::layout
{
    // An editor window that has a solved layout.
    class Editor
    {
    public:
        virtual ~Editor() = default;
        virtual const Result& layout() const = 0;
    };
}
