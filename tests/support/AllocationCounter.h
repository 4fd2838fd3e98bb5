#pragma once

#include <cstddef>

// Counts calls of the global operator new and delete on the calling thread while a Scope
// is alive, so a test can show that a code path never allocates or frees.
namespace allocationcount
{
    struct Scope
    {
        Scope();
        ~Scope();
        long allocations() const;
        long frees() const;
    };

    // Makes operator new on this thread throw std::bad_alloc for requests of at least
    // `minBytes` while alive, as an exhausted heap would.
    struct FailFrom
    {
        explicit FailFrom (std::size_t minBytes);
        ~FailFrom();
        std::size_t previous;
    };
}
