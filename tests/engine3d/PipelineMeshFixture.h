#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine3d/Camera.h"
#include "engine3d/PipelineMesh.h"
#include "engine3d/VertexPipeline.h"

// Hand-built meshes and a camera for the software vertex pipeline's tests.
namespace PipelineMeshFixture {

// The default camera on a 640 x 480 screen centred on its middle.
struct ScreenCamera : CCamera {
    ScreenCamera()
    {
        SetViewportRect(CViewport(0, 0, 639, 479));
        SetViewportOrigin(320, 240);
    }
};

// A mesh built by hand in the x-y plane: quads facing -z (towards a camera
// at the origin when the node stands at positive z).
struct QuadMesh {
    std::vector<C3DVector> positions;
    std::vector<uint16_t> indices;
    std::vector<CPlane> planes;
    std::vector<uint8_t> marks;
    std::vector<uint16_t> runs;
    // One render vertex and one normal per vertex, facing -z.
    std::vector<uint16_t> renderPositions;
    std::vector<C3DVector> renderNormals;
    std::vector<CTexCoord> cornerTexCoords;
    std::vector<uint16_t> cornerIndices;

    void AddTriangle(uint16_t a, uint16_t b, uint16_t c)
    {
        indices.insert(indices.end(), {a, b, c});
        const C3DVector n = C3DVector::Cross(positions[b] - positions[a], positions[c] - positions[a]).Normalized();
        planes.push_back({n, C3DVector::Dot(n, positions[a])});
    }
    // A square of side 2 centred on (x, y, z); backwards turns it away.
    void AddQuad(float x, float y, float z = 0.0f, bool backwards = false)
    {
        const uint16_t base = uint16_t(positions.size());
        positions.insert(positions.end(), {{x - 1, y - 1, z}, {x + 1, y - 1, z}, {x + 1, y + 1, z}, {x - 1, y + 1, z}});
        if (backwards) {
            AddTriangle(base, uint16_t(base + 2), uint16_t(base + 3));
            AddTriangle(base, uint16_t(base + 1), uint16_t(base + 2));
        } else {
            AddTriangle(base, uint16_t(base + 3), uint16_t(base + 2));
            AddTriangle(base, uint16_t(base + 2), uint16_t(base + 1));
        }
    }
    CPipelineMesh View() const
    {
        CPipelineMesh mesh;
        C3DVector lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
        for (const C3DVector& p : positions) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        const C3DVector half = (hi - lo) * 0.5f;
        mesh.box.centre = (lo + hi) * 0.5f;
        mesh.box.halfExtent[0] = half.x;
        mesh.box.halfExtent[1] = half.y;
        mesh.box.halfExtent[2] = half.z;
        mesh.box.radius = half.Length();
        mesh.positions = positions;
        mesh.indices = indices;
        mesh.planes = planes;
        mesh.marks = marks;
        mesh.boneVertexCounts = runs;
        mesh.renderVertexCount = uint32_t(positions.size());
        mesh.normalCount = uint32_t(positions.size());
        return mesh;
    }
};

constexpr uint32_t kTransform = CVertexPipeline::kTransform | CVertexPipeline::kClassifyBox;

// The mesh with its per-corner and per-render-vertex arrays filled: render
// vertex i is vertex i with normal i; corner coordinates count up.
struct FullMesh : QuadMesh {
    CPipelineMesh Full(bool withCoordinates = true)
    {
        renderPositions.clear();
        renderNormals.clear();
        for (size_t i = 0; i < positions.size(); ++i) {
            renderPositions.push_back(uint16_t(i));
            renderNormals.push_back({0, 0, -1});
        }
        cornerTexCoords.clear();
        for (size_t c = 0; c < indices.size(); ++c)
            cornerTexCoords.push_back({float(c), float(c) * 0.5f});
        CPipelineMesh mesh = View();
        mesh.renderPositions = renderPositions;
        mesh.renderNormals = renderNormals;
        mesh.renderNormalIndices = renderPositions;
        mesh.cornerNormals = indices;
        mesh.cornerRenderVertices = indices;
        if (withCoordinates) {
            mesh.flags |= CPipelineMesh::kTextureCoordinates;
            mesh.cornerTexCoords = cornerTexCoords;
        }
        return mesh;
    }
    // One material group over all render vertices.
    CPipelineMesh Lit(const CMaterial* material)
    {
        groupCounts = {uint16_t(positions.size())};
        materials = {material};
        CPipelineMesh mesh = Full(false);
        mesh.groupRenderVertexCounts = groupCounts;
        mesh.groupMaterials = materials;
        return mesh;
    }

    std::vector<uint16_t> groupCounts;
    std::vector<const CMaterial*> materials;
};

}  // namespace PipelineMeshFixture
