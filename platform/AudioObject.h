#pragma once
#include <atomic>
#include <cstdint>

namespace Platform {

// The reference count of the audio stand-in's objects: made with one
// reference, deleted by the Release that drops the last.
class CAudioObject {
public:
    CAudioObject() = default;
    CAudioObject(const CAudioObject&) = delete;
    CAudioObject& operator=(const CAudioObject&) = delete;

    uint32_t AddRef() { return ++m_references; }
    uint32_t Release()
    {
        const uint32_t left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~CAudioObject() = default;

private:
    std::atomic<uint32_t> m_references{1};
};

}  // namespace Platform
