#pragma once

#include <atomic>
#include <cstddef>

/**
    Counts heap allocations (and frees) made by the current thread while a scope is active.
    The test binary replaces the global operator new to feed it.
*/
namespace AllocationCounter
{
    /** Allocations seen on this thread since the last start(). */
    std::size_t count() noexcept;
    /** Frees through operator delete seen on this thread since the last start(). */
    std::size_t deallocationCount() noexcept;
    void start() noexcept;
    void stop() noexcept;

    struct Scope
    {
        Scope() noexcept { start(); }
        ~Scope() { stop(); }
        std::size_t allocations() const noexcept { return count(); }
        std::size_t deallocations() const noexcept { return deallocationCount(); }
    };
}
