#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/DbUV.h"
#include "engine3d/Matrix4.h"
#include "engine3d/OrientedBox.h"
#include "engine3d/Plane.h"
#include "framework/3DVector.h"
#include "framework/VertexFormat.h"

// Up to four weighted bones of a vertex: slots index skinBoneNames; -1 marks
// an empty slot, and the slots after the first -1 are ignored.
struct DbSkinInfluence {
    int32_t bones[4] = {-1, -1, -1, -1};
    float weights[4] = {};

    constexpr bool operator==(const DbSkinInfluence&) const = default;
};

struct DbIndexGroup {
    uint32_t identifier = 0;  // the primitive kind of the built mesh
    std::vector<uint16_t> indices;

    bool operator==(const DbIndexGroup&) const = default;
};

// A prebuilt render partition: its vertices are stored as 212-byte renderer
// records and held here as the engine's vertex.
struct DbMeshPartition {
    std::vector<CVertex> vertices;
    std::vector<DbIndexGroup> indexGroups;
    std::vector<std::string> boneNames;

    bool operator==(const DbMeshPartition&) const = default;
};

// Bit of DbMeshRecord::flags: transform was read from the file.
constexpr uint32_t kDbMeshTransformValid = 0x10;

// A mesh of a scene database. Lists per corner hold one entry per entry of
// indices, lists per vertex one per position, lists per face one per triangle.
struct DbMeshRecord {
    std::string name;
    // A fresh record's box is all zeros, axes included, as a record that
    // stores none reads and writes back.
    COrientedBox box{{}, 0.0f, {}, {}};
    std::string extraName;
    int32_t vertexCount = 0;
    int32_t faceCount = 0;
    int32_t indexCount = 0;
    std::vector<std::string> materialNames;
    std::vector<C3DVector> positions;
    std::vector<int32_t> valuesA;
    std::vector<uint8_t> faceMaterials;  // per face: index into materialNames
    std::vector<int32_t> valuesB;
    std::vector<uint16_t> indices;  // three position indices per face
    std::vector<uint32_t> cornerColours;
    std::vector<C3DVector> cornerNormals;
    std::vector<DbUV> uvSet0;
    std::vector<DbUV> uvSet1;
    std::vector<DbUV> uvSet2;
    std::vector<int32_t> valuesC;
    std::vector<uint16_t> valuesD;
    std::vector<uint16_t> materialFaceCounts;
    std::vector<std::string> boneNames;
    std::vector<uint8_t> vertexBones;  // per position: index into boneNames
    std::vector<uint16_t> cornerVertices;  // per corner: its render vertex
    std::vector<uint16_t> materialVertexCounts;
    std::vector<uint16_t> vertexPositions;  // per render vertex: index into positions
    std::vector<uint16_t> vertexNormals;  // per render vertex: index into normals
    std::vector<C3DVector> normals;
    std::vector<CPlane> facePlanes;
    std::vector<CPlane> edgePlanes;  // three per face
    uint32_t flags = 0;  // not stored in the file
    std::vector<std::string> skinBoneNames;
    std::vector<DbSkinInfluence> skinInfluences;
    CMatrix4 transform;
    uint32_t vertexFormat0 = 0;
    uint32_t vertexFormat1 = 0;
    std::vector<std::vector<DbMeshPartition>> partitions;

    bool operator==(const DbMeshRecord&) const = default;
};
