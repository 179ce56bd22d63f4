#pragma once
#include <atomic>
#include <cstddef>

// Watches the blocks the program asks of operator new, on every thread,
// while it lives: it keeps the size of the largest, and refuses
// (std::bad_alloc) every request above refuseAbove, so a reader that trusts
// a length costs the test no memory. One watch at a time; defined with this
// program's replacement of operator new.
class CAllocationWatch {
public:
    explicit CAllocationWatch(size_t refuseAbove);
    ~CAllocationWatch();
    CAllocationWatch(const CAllocationWatch&) = delete;
    CAllocationWatch& operator=(const CAllocationWatch&) = delete;

    size_t Largest() const { return m_largest.load(); }

    // Called by operator new: false refuses the request.
    bool Allow(size_t size);

private:
    size_t m_refuseAbove;
    std::atomic<size_t> m_largest{0};
};
