#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine3d/Plane.h"
#include "framework/3DVector.h"

// A read-only look at a mesh's triangles: the vertex positions, three
// vertex indices per triangle, one face plane and three edge planes per
// triangle. Edge i runs from the triangle's vertex i to vertex (i + 1) mod 3
// with the inside on the non-negative side of its plane. The mesh that hands
// it out keeps the arrays alive.
struct CMeshTriangleData {
    std::span<const C3DVector> positions;
    std::span<const uint16_t> indices;
    std::span<const CPlane> facePlanes;
    std::span<const CPlane> edgePlanes;

    size_t TriangleCount() const { return indices.size() / 3; }

    // Whether the triangle, its planes and its three vertices are all there.
    bool HasTriangle(size_t triangle) const
    {
        if (triangle >= TriangleCount() || triangle >= facePlanes.size() || triangle * 3 + 2 >= edgePlanes.size())
            return false;
        for (size_t k = 0; k < 3; ++k)
            if (indices[triangle * 3 + k] >= positions.size())
                return false;
        return true;
    }

    const C3DVector& Vertex(size_t triangle, size_t corner) const { return positions[indices[triangle * 3 + corner]]; }
    const CPlane& FacePlane(size_t triangle) const { return facePlanes[triangle]; }
    const CPlane& EdgePlane(size_t triangle, size_t edge) const { return edgePlanes[triangle * 3 + edge]; }
};
