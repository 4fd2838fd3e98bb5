#pragma once

#include <cstddef>

namespace stretchtest
{
// Counts operator new calls made on this thread while an instance is alive.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();
    std::size_t count() const;

private:
    std::size_t startCount;
    bool wasCounting;
};
}
