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

// Makes operator new on this thread throw std::bad_alloc for requests of at least
// `minBytes` while an instance is alive, as an exhausted heap would.
class ScopedAllocationFailure
{
public:
    explicit ScopedAllocationFailure (std::size_t minBytes);
    ~ScopedAllocationFailure();

private:
    std::size_t previous;
};
}
