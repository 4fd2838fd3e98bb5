#pragma once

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
}
