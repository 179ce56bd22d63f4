#pragma once
#include <algorithm>
#include <cstddef>
#include <new>

// A fixed-capacity array of plain values whose storage starts on a 64-byte
// boundary. Made again (contents not kept) by Resize.
template <typename T>
class CAlignedArray {
public:
    static constexpr size_t kAlignment = 64;

    CAlignedArray() = default;
    ~CAlignedArray() { Free(); }
    CAlignedArray(const CAlignedArray&) = delete;
    CAlignedArray& operator=(const CAlignedArray&) = delete;

    // capacity elements, each set to fill.
    void Resize(size_t capacity, const T& fill)
    {
        Free();
        if (capacity == 0)
            return;
        m_data = static_cast<T*>(::operator new(capacity * sizeof(T), std::align_val_t(kAlignment)));
        m_capacity = capacity;
        std::fill(m_data, m_data + capacity, fill);
    }

    size_t Capacity() const { return m_capacity; }
    T* Data() { return m_data; }
    const T* Data() const { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }

private:
    void Free()
    {
        if (m_data)
            ::operator delete(m_data, std::align_val_t(kAlignment));
        m_data = nullptr;
        m_capacity = 0;
    }

    T* m_data = nullptr;
    size_t m_capacity = 0;
};
