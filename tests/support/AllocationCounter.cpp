/*
 * Replaces the global operator new and delete so that tests can count heap use and force
 * allocations to fail. Every form of new goes to one of two helpers: one for plain allocations
 * through malloc and one for aligned allocations through posix_memalign. Every form of delete goes
 * to one helper that calls free. The counters and the failure threshold are thread_local, so
 * allocations made by other threads never reach a test's Scope.
 */
#include "AllocationCounter.h"
#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{
    thread_local bool counting = false;
    thread_local long allocationCount = 0;
    thread_local long freeCount = 0;
    // FailFrom saves the old value and restores it when it ends, so nested limits unwind in order.
    thread_local std::size_t failFrom = 0;   // 0: never fail

    void* allocate (std::size_t size)
    {
        // Checked before counting, so refused requests never add to allocationCount.
        if (failFrom != 0 && size >= failFrom)
            throw std::bad_alloc();
        if (counting)
            ++allocationCount;
        // A request for zero bytes still takes one byte, so new gives a distinct non-null pointer.
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (failFrom != 0 && size >= failFrom)
            throw std::bad_alloc();
        if (counting)
            ++allocationCount;
        // posix_memalign needs a multiple of sizeof(void*), so an alignment of 4 becomes 8 on a
        // 64-bit build.
        const auto a = std::max (static_cast<std::size_t> (alignment), sizeof (void*));
        void* p = nullptr;
        if (posix_memalign (&p, a, size == 0 ? 1 : size) == 0)
            return p;
        throw std::bad_alloc();
    }

    void release (void* p) noexcept
    {
        // Deleting null is not counted as a free.
        if (p == nullptr)
            return;
        if (counting)
            ++freeCount;
        std::free (p);
    }
}

namespace allocationcount
{
Scope::Scope()
{
    // Counts reset at construction; the destructor only clears the flag, and an inner Scope's end
    // also stops an outer one.
    allocationCount = 0;
    freeCount = 0;
    counting = true;
}
Scope::~Scope() { counting = false; }
long Scope::allocations() const { return allocationCount; }
long Scope::frees() const { return freeCount; }

FailFrom::FailFrom (std::size_t minBytes) : previous (failFrom) { failFrom = minBytes; }
FailFrom::~FailFrom() { failFrom = previous; }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // FailFrom refusals also surface here as nullptr instead of an exception.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }

void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
