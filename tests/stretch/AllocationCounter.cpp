/*
 * Replaces every global operator new and delete with versions built on malloc, aligned_alloc and
 * free. Each thread keeps its own allocation count and its own size threshold for forced failures.
 * The scoped classes save the previous thread-local value on construction and put it back on
 * destruction, so they nest. Only allocations made on the thread that created an instance are
 * counted or made to fail.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

// The suite replaces the global allocation functions so that tests can show that a
// transform or a block of processing allocates nothing.
namespace
{
thread_local bool counting = false;
thread_local std::size_t allocations = 0;
thread_local std::size_t failFrom = 0; // 0: never fail

void* allocate (std::size_t size)
{
    // The failure is checked before counting, so a refused request is not counted.
    if (failFrom != 0 && size >= failFrom)
        throw std::bad_alloc();
    if (counting)
        ++allocations;
    // Asks malloc for one byte when the size is zero, so a null result from malloc(0) is never
    // mistaken for failure.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (failFrom != 0 && size >= failFrom)
        throw std::bad_alloc();
    if (counting)
        ++allocations;
    const auto a = static_cast<std::size_t> (alignment);
    // Rounds the size up to a multiple of the alignment, which aligned_alloc requires. For
    // example, 100 bytes at alignment 64 becomes 128, and 0 bytes becomes one alignment.
    const auto rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc (a, rounded == 0 ? a : rounded))
        return p;
    throw std::bad_alloc();
}
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms turn any failure, forced ones included, into nullptr.
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
// Every delete form calls free, which releases memory from both malloc and aligned_alloc.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace stretchtest
{
// The starting count is a snapshot, so count() reports only allocations since construction, even
// inside an outer counter.
ScopedAllocationCounter::ScopedAllocationCounter() : startCount (allocations), wasCounting (counting)
{
    counting = true;
}

// Restores the previous flag rather than clearing it, so an inner counter does not stop an outer
// one.
ScopedAllocationCounter::~ScopedAllocationCounter() { counting = wasCounting; }

std::size_t ScopedAllocationCounter::count() const { return allocations - startCount; }
}

namespace stretchtest
{
// Saves the enclosing threshold and puts it back on destruction.
ScopedAllocationFailure::ScopedAllocationFailure (std::size_t minBytes) : previous (failFrom) { failFrom = minBytes; }
ScopedAllocationFailure::~ScopedAllocationFailure() { failFrom = previous; }
}
