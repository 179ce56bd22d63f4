#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine3d/DbMeshRecord.h"
#include "engine3d/Matrix4.h"
#include "engine3d/MeshTriangleData.h"
#include "engine3d/OrientedBox.h"
#include "engine3d/PipelineMesh.h"
#include "engine3d/Plane.h"
#include "framework/3DVector.h"
#include "framework/IndexBuffer.h"
#include "framework/RefPtr.h"
#include "framework/VertexBuffer.h"

class CFrame;

// A prebuilt render partition of a mesh: its vertices, its index groups
// (the identifier is the primitive kind) and its bones bound to scene nodes.
struct CMeshPartition {
    struct IndexGroup {
        uint32_t identifier = 0;
        CRefPtr<CIndexBuffer> buffer;
    };
    std::vector<IndexGroup> indexGroups;
    std::vector<std::string> boneNames;
    std::vector<int32_t> boneNodes;
    std::vector<CMatrix4> bindMatrices;
    CRefPtr<CVertexBuffer> vertexBuffer;
};

// One object of the scene's skin group as binding sees it: its name and its
// node; its place in the list is its node index.
struct CMeshBone {
    std::string_view name;
    const CFrame* node = nullptr;
};

// The engine's mesh, built from one .db mesh record: positions and
// triangles, face and edge planes, material groups, render vertices, the
// renderer's buffers and skin bindings. Records from files are checked
// before anything is built: a bad one builds nothing and is logged.
class CMesh {
public:
    // Flags of the mesh.
    enum : int32_t {
        kHasCollisionData = 0x1,
        kHasRenderData = 0x2,
        kSingleBoneSkin = 0x10,
        kHasCornerNormals = 0x20,
        kHasTexCoords = 0x100,
        kMatrixFromFile = 0x200,
        kSkinned = 0x400,
    };
    // Build flags.
    enum : uint32_t {
        kBuildCollision = 0x1,
        kBuildRender = 0x2,
        kBuildVertexMarks = 0x10,
    };
    static constexpr uint32_t kSceneBuild = 0x13;
    static constexpr uint32_t kCollisionBuild = 0x3;

    CMesh() = default;
    CMesh(const CMesh&) = delete;
    CMesh& operator=(const CMesh&) = delete;

    // Fills the mesh from record; false (logged, nothing built) when the
    // record fails Validate.
    bool Build(const DbMeshRecord& record, uint32_t buildFlags);
    static bool BuildFromDb(const DbMeshRecord& record, CMesh& mesh, uint32_t buildFlags)
    {
        return mesh.Build(record, buildFlags);
    }
    // Why record cannot be built with buildFlags, or "" when it can.
    static std::string Validate(const DbMeshRecord& record, uint32_t buildFlags);

    // The triangles as the geometry library reads them; valid while the mesh
    // keeps its arrays.
    CMeshTriangleData TriangleData() const
    {
        return {vertices, std::span<const uint16_t>(indices.data(), 3 * size_t(faceCount)), facePlanes, edgePlanes};
    }

    // The mesh as the software vertex pipeline reads it, each material group
    // lit with the entry of groupMaterials at its index (none past its end);
    // valid while the mesh keeps its arrays.
    CPipelineMesh PipelineView(std::span<const CMaterial* const> groupMaterials = {}) const;

    void LoadRenderBatches(const DbMeshRecord& record);
    void CreateRenderBuffers();
    // Binds the bones to the scene's skin group by name and creates the
    // buffers; nothing happens for an empty group.
    void BindSkinBones(std::span<const CMeshBone> nodes);

    std::string name;
    COrientedBox bounds;
    int32_t flags = 0;
    int32_t vertexCount = 0;
    int32_t faceCount = 0;
    int32_t cornerCount = 0;
    int32_t renderVertexCount = 0;
    int32_t normalCount = 0;
    int32_t groupCount = 0;
    std::vector<C3DVector> vertices;
    std::vector<uint8_t> vertexMarks;
    std::vector<uint8_t> vertexBones;
    std::vector<uint16_t> groupFaceCounts;
    std::vector<int32_t> valuesB;
    std::vector<CPlane> facePlanes;
    std::vector<uint16_t> faceGroups;
    std::vector<uint16_t> indices;
    std::vector<uint16_t> cornerRenderVertices;
    std::vector<uint16_t> cornerNormalIndices;
    std::vector<DbUV> texCoords;
    std::vector<CPlane> edgePlanes;
    std::vector<uint16_t> groupRenderVertexCounts;
    std::vector<uint16_t> renderVertexPositions;
    std::vector<uint16_t> renderVertexNormals;
    std::vector<C3DVector> normals;
    std::vector<std::string> boneNames;
    CMatrix4 transform;
    std::vector<CMatrix4> bindMatrices;
    std::vector<C3DVector> cornerNormals;
    CRefPtr<CVertexBuffer> vertexBuffer;
    std::vector<CRefPtr<CIndexBuffer>> indexBuffers;
    std::vector<std::string> skinBoneNames;
    std::vector<DbSkinInfluence> skinInfluences;
    std::vector<int32_t> skinPalette;
    std::vector<std::vector<CMeshPartition>> partitions;

    // Derived at build: positions per material group when the positions are
    // stored group after group (else empty), and positions per bone when
    // they are stored bone after bone (else empty).
    std::vector<uint16_t> groupVertexCounts;
    std::vector<uint16_t> boneVertexCounts;

private:
    void BuildFacePlanes(const DbMeshRecord& record);
    void BuildEdgePlanes(const DbMeshRecord& record);
    void BuildRenderData(const DbMeshRecord& record);
    void DeriveRuns();
};
