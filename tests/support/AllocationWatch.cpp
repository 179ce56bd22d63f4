#include "tests/support/AllocationWatch.h"

#include <cstdlib>
#include <new>

namespace {

std::atomic<CAllocationWatch*> g_watch{nullptr};

}  // namespace

CAllocationWatch::CAllocationWatch(size_t refuseAbove) : m_refuseAbove(refuseAbove) { g_watch = this; }

CAllocationWatch::~CAllocationWatch() { g_watch = nullptr; }

bool CAllocationWatch::Allow(size_t size)
{
    size_t largest = m_largest.load();
    while (size > largest && !m_largest.compare_exchange_weak(largest, size)) {
    }
    return size <= m_refuseAbove;
}

namespace {

// The block, or null when the watch refuses it or memory is out.
void* Allocate(std::size_t size) noexcept
{
    CAllocationWatch* watch = g_watch.load(std::memory_order_relaxed);
    if (watch && !watch->Allow(size))
        return nullptr;
    return std::malloc(size ? size : 1);
}

void* AllocateOrThrow(std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}

}  // namespace

// Every unaligned form, so that each block is freed by the form that matches
// how it was made.
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
