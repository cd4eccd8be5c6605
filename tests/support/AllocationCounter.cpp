/*
 * Replaces global operator new and delete so that the forms below pass through counters kept per
 * thread. start() zeroes both counters and turns counting on; stop() only turns it off, so the
 * totals can still be read afterwards. Memory comes from malloc or aligned_alloc, and free accepts
 * both, which lets one release() serve all the deletes.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    // Plain values with constant initialisers, so touching them inside operator new does not
    // itself allocate.
    thread_local bool counting = false;
    thread_local std::size_t allocations = 0;
    thread_local std::size_t deallocations = 0;

    void release (void* p) noexcept
    {
        if (counting && p != nullptr)
            ++deallocations;
        std::free (p);
    }

    void* allocate (std::size_t size)
    {
        if (counting)
            ++allocations;

        // malloc (0) may return null, which would be mistaken for running out of memory.
        if (size == 0)
            size = 1;

        if (void* p = std::malloc (size))
            return p;

        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (counting)
            ++allocations;

        const auto align = static_cast<std::size_t> (alignment);
        // Rounds the size up to a multiple of the alignment, as aligned_alloc expects: 20 bytes at
        // alignment 16 give 35 / 16 * 16 = 32.
        const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
        if (void* p = std::aligned_alloc (align, rounded))
            return p;

        throw std::bad_alloc();
    }
}

namespace AllocationCounter
{
    std::size_t count() noexcept { return allocations; }
    std::size_t deallocationCount() noexcept { return deallocations; }
    void start() noexcept { allocations = 0; deallocations = 0; counting = true; }
    void stop() noexcept { counting = false; }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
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
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
