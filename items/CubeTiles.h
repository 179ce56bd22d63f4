#pragma once
#include "items/TileMask.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Ondrel {
class CSurface;
}

// Saves the dirty tiles of the six face pictures before sprites are painted
// into them, and writes them back after the frame, so the faces return to the
// pristine panorama. The faces are locked by the caller.
class CCubeTiles {
public:
    static constexpr size_t kBufferStep = 4096;
    using Masks = std::array<CTileMask, 6>;
    using Faces = std::array<Ondrel::CSurface*, 6>;

    void CollectRuns(const Masks& masks, const Faces& faces);
    void CopyRuns(const Masks& masks, const Faces& faces);

    size_t BufferSize() const { return m_buffer.size(); }

private:
    template <typename Visit>
    static void ForEachRun(const Masks& masks, const Faces& faces, Visit visit);
    void Grow(size_t needed);

    // Shared by the six faces, grown in steps and never shrunk.
    std::vector<uint8_t> m_buffer;
};
