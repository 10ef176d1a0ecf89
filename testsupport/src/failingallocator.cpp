/*
 * Replaces the program's global operator new and delete so that a countdown can make allocations
 * fail. The new forms all end in Allocate, which asks ShouldFail before taking memory from the C
 * heap, and the delete forms give it back with free. FailAllocationAfter starts the countdown and
 * DisarmAllocationFailure stops it. RunWithEachAllocationFailing uses both to repeat a run, moving
 * the failure one allocation further each time.
 */
#include <testsupport/failingallocator.h>

#include <korv/exception.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long> g_remaining{-1}; // below 0: never fail
std::atomic<bool> g_failed{false};

// Steps the countdown once per attempt and stays at 0 when it gets there: after
// FailAllocationAfter(2), two attempts pass and the third and later ones fail.
bool ShouldFail()
{
    long remaining = g_remaining.load(std::memory_order_relaxed);
    if (remaining < 0)
        return false;
    if (remaining == 0)
    {
        g_failed.store(true, std::memory_order_relaxed);
        return true;
    }
    g_remaining.store(remaining - 1, std::memory_order_relaxed);
    return false;
}

// What operator new does when memory runs out: ask the new handler (the base library's raises
// its memory exception), else raise std::bad_alloc.
void* Allocate(std::size_t size, std::size_t alignment)
{
    // malloc may answer null for size 0, which would look like a failure below, while operator new
    // must return a real pointer.
    if (size == 0)
        size = 1;
    for (;;)
    {
        void* p = nullptr;
        // Alignment 0 stands for a plain request. For the others the size is rounded up to a
        // multiple of the alignment, as aligned_alloc wants: 40 bytes at 32 become 64.
        if (!ShouldFail())
            p = alignment ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                          : std::malloc(size);
        if (p)
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        // A handler that returns gets another try, which counts as an attempt of its own. While
        // attempts keep failing, a handler has to throw, or be uninstalled, for the loop to end.
        handler();
    }
}
} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size, 0);
}
void* operator new[](std::size_t size)
{
    return Allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return Allocate(size, static_cast<std::size_t>(alignment));
}
// The nothrow forms (std::stable_sort's buffer, for one) must come from the same heap as the
// deletes below; a failure gives null, as they promise.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // An exception leaving a noexcept function would terminate the program, so the handler's is
    // caught here too.
    try
    {
        return Allocate(size, 0);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(size, static_cast<std::size_t>(alignment));
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept
{
    return operator new(size, alignment, tag);
}
// Memory from malloc and aligned_alloc alike is released by free, so the deletes ignore size and
// alignment.
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

namespace TestSupport
{
void FailAllocationAfter(long allowed)
{
    g_failed.store(false, std::memory_order_relaxed);
    g_remaining.store(allowed, std::memory_order_relaxed);
}

void DisarmAllocationFailure()
{
    // The failure flag is left as it is, because the runner reads it after disarming.
    g_remaining.store(-1, std::memory_order_relaxed);
}

bool AllocationFailed()
{
    return g_failed.load(std::memory_order_relaxed);
}

// The run number is the count of allocations let through, so the first run without a failure gives
// the answer directly: an attempt that makes 3 allocations fails with 0, 1 and 2 allowed, and 3 is
// returned.
int RunWithEachAllocationFailing(const std::function<void()>& attempt, const std::function<void()>& afterFailure)
{
    constexpr long maxRuns = 1000000;
    for (long allowed = 0; allowed < maxRuns; ++allowed)
    {
        FailAllocationAfter(allowed);
        try
        {
            attempt();
            DisarmAllocationFailure();
            if (!AllocationFailed())
                return static_cast<int>(allowed);
            ADD_FAILURE() << "allocation " << allowed << " failed, yet the run completed";
            return static_cast<int>(allowed);
        }
        catch (const Korv::CMemoryException&)
        {
            // Disarmed first in every handler, since reporting a failure and running afterFailure
            // may allocate.
            DisarmAllocationFailure();
        }
        catch (const Korv::CException& e)
        {
            DisarmAllocationFailure();
            ADD_FAILURE() << "allocation " << allowed << " failed and raised: " << e.Describe();
            return static_cast<int>(allowed);
        }
        catch (const std::exception& e)
        {
            DisarmAllocationFailure();
            ADD_FAILURE() << "allocation " << allowed << " failed and raised: " << e.what();
            return static_cast<int>(allowed);
        }
        if (afterFailure)
            afterFailure();
    }
    // The limit ends the loop for an attempt that raises the memory exception every time.
    ADD_FAILURE() << "still failing after " << maxRuns << " allocations";
    return static_cast<int>(maxRuns);
}
} // namespace TestSupport
