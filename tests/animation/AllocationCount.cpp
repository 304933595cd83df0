#include "AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

// Every plain operator new and delete of this test program goes through these, which count
// the bytes of each block as the allocator sized it.

namespace {

std::atomic<std::size_t> gHeld{0};
std::atomic<std::size_t> gPeak{0};

void* take(std::size_t size)
{
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p)
        throw std::bad_alloc();
    const std::size_t now = gHeld += malloc_usable_size(p);
    std::size_t peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void give(void* p) noexcept
{
    if (!p)
        return;
    gHeld -= malloc_usable_size(p);
    std::free(p);
}

} // namespace

std::size_t AllocationCount::held()
{
    return gHeld;
}
std::size_t AllocationCount::peak()
{
    return gPeak;
}
void AllocationCount::resetPeak()
{
    gPeak = gHeld.load();
}

void* operator new(std::size_t size)
{
    return take(size);
}
void* operator new[](std::size_t size)
{
    return take(size);
}
void operator delete(void* p) noexcept
{
    give(p);
}
void operator delete[](void* p) noexcept
{
    give(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    give(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    give(p);
}
