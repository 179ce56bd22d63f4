#pragma once
#include <cstdint>
#include <span>

#include "engine3d/DbUV.h"
#include "engine3d/OrientedBox.h"
#include "engine3d/Plane.h"
#include "framework/3DVector.h"

class CMaterial;

// A texture coordinate pair, as meshes store them.
using CTexCoord = DbUV;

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
    // Per vertex; 1: the vertex follows the node's parent.
    std::span<const uint8_t> marks;
    // Three position indices per triangle.
    std::span<const uint16_t> indices;
    // One plane per triangle (unit normal, distance), model space.
    std::span<const CPlane> planes;
    // Vertices stored bone by bone: the count of each bone's run.
    std::span<const uint16_t> boneVertexCounts;
    uint32_t renderVertexCount = 0;
    // Per render vertex: its position vertex and its normal.
    std::span<const uint16_t> renderPositions;
    std::span<const C3DVector> renderNormals;
    // Per render vertex: the index of its normal among the vertex normals a
    // deformed mesh rebuilds.
    std::span<const uint16_t> renderNormalIndices;
    // Per triangle corner (three per triangle): texture coordinates (with
    // kTextureCoordinates), normal index and render-vertex index.
    std::span<const CTexCoord> cornerTexCoords;
    std::span<const uint16_t> cornerNormals;
    std::span<const uint16_t> cornerRenderVertices;
    uint32_t normalCount = 0;
    // Per material group: its run of render vertices (groups in order, the
    // runs one after the other) and its material (null: the group is left
    // alone by the lighting).
    std::span<const uint16_t> groupRenderVertexCounts;
    std::span<const CMaterial* const> groupMaterials;

    size_t VertexCount() const { return positions.size(); }
    size_t TriangleCount() const { return indices.size() / 3; }
    // Every index names a vertex, every triangle has its plane, and the marks
    // (when given) cover the vertices; the per-corner and per-render-vertex
    // arrays, when given, cover the triangles and the render vertices and
    // name what exists.
    bool IsConsistent() const
    {
        const size_t corners = TriangleCount() * 3;
        if (planes.size() < TriangleCount() || (!marks.empty() && marks.size() < positions.size()))
            return false;
        for (size_t i = 0; i < corners; ++i)
            if (indices[i] >= positions.size())
                return false;
        const auto covers = [corners](size_t size) { return size == 0 || size >= corners; };
        if (!covers(cornerTexCoords.size()) || !covers(cornerNormals.size()) || !covers(cornerRenderVertices.size()))
            return false;
        if (!renderPositions.empty() && renderPositions.size() < renderVertexCount)
            return false;
        if (!renderNormals.empty() && renderNormals.size() < renderVertexCount)
            return false;
        for (size_t i = 0; i < renderPositions.size(); ++i)
            if (renderPositions[i] >= positions.size())
                return false;
        for (size_t i = 0; i < cornerNormals.size(); ++i)
            if (cornerNormals[i] >= normalCount)
                return false;
        if (!renderNormalIndices.empty() && renderNormalIndices.size() < renderVertexCount)
            return false;
        for (size_t i = 0; i < renderNormalIndices.size(); ++i)
            if (renderNormalIndices[i] >= normalCount)
                return false;
        for (size_t i = 0; i < cornerRenderVertices.size(); ++i)
            if (cornerRenderVertices[i] >= renderVertexCount)
                return false;
        return true;
    }
};
