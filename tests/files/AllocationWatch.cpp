/*
 * Replaces the global new and delete so that, while a CAllocationWatch lives, a request's size
 * passes through Allow, which records the largest and refuses those above the limit with
 * bad_alloc.
 */
#include "tests/files/AllocationWatch.h"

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
    // A failed exchange reloads largest, so a thread stops once another has stored a size as big.
    while (size > largest && !m_largest.compare_exchange_weak(largest, size)) {
    }
    return size <= m_refuseAbove;
}

void* operator new(std::size_t size)
{
    CAllocationWatch* watch = g_watch.load(std::memory_order_relaxed);
    if (watch && !watch->Allow(size))
        throw std::bad_alloc();
    // malloc(0) may return null, which would look like failure.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
