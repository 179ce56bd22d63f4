#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "framework/3DVector.h"

// Render vertices: the corners of one position that share a normal (within a
// squared difference of 0.001) and a material group share one render
// vertex. Render vertices are numbered group by group, positions ascending
// within a group, and a position's normal candidates in the order they were
// opened.
struct CRenderVertexTables {
    std::vector<uint16_t> cornerVertices;  // per corner: its render vertex (0 when it has none)
    std::vector<uint16_t> groupVertexCounts;  // per group
    std::vector<uint16_t> vertexPositions;  // per render vertex: its position
    std::vector<uint16_t> vertexNormals;  // per render vertex: index into normals
    std::vector<C3DVector> normals;  // one per candidate, in the order first used
};

class CRenderVertexGrouping {
public:
    static constexpr float kNormalTolerance = 0.001f;

    // indices and cornerNormals are per corner, faceGroups per face (three
    // corners each). Corners whose position, normal or face is missing, or
    // whose group is not below groupCount, get no render vertex. False (and
    // empty tables) when more than 65,535 render vertices would be needed.
    static bool Group(size_t positionCount, std::span<const uint16_t> indices,
                      std::span<const C3DVector> cornerNormals, std::span<const uint16_t> faceGroups,
                      size_t groupCount, CRenderVertexTables& tables);
};
