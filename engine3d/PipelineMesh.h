#pragma once
#include <cstdint>
#include <span>

#include "engine3d/OrientedBox.h"
#include "engine3d/Plane.h"
#include "framework/3DVector.h"

// What the software vertex pipeline reads of a mesh: a read-only look that a
// mesh hands out, its arrays kept alive by the mesh.
struct CPipelineMesh {
    enum : uint32_t {
        kDeformed = 0x10,           // marked vertices follow the node's parent; lit in camera space
        kRenderNormals = 0x20,      // render-vertex normals present
        kTextureCoordinates = 0x100,
    };

    COrientedBox box;
    uint32_t flags = 0;
    std::span<const C3DVector> positions;
    // Per vertex; bit 1: the vertex follows the node's parent.
    std::span<const uint8_t> marks;
    // Three position indices per triangle.
    std::span<const uint16_t> indices;
    // One plane per triangle (unit normal, distance), model space.
    std::span<const CPlane> planes;
    // Vertices stored bone by bone: the count of each bone's run.
    std::span<const uint16_t> boneVertexCounts;
    uint32_t renderVertexCount = 0;

    size_t VertexCount() const { return positions.size(); }
    size_t TriangleCount() const { return indices.size() / 3; }
    // Every index names a vertex, every triangle has its plane, and the marks
    // (when given) cover the vertices.
    bool IsConsistent() const
    {
        if (planes.size() < TriangleCount() || (!marks.empty() && marks.size() < positions.size()))
            return false;
        for (size_t i = 0; i < TriangleCount() * 3; ++i)
            if (indices[i] >= positions.size())
                return false;
        return true;
    }
};
