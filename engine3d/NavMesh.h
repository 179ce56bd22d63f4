#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine3d/NavPath.h"
#include "framework/3DVector.h"

// One triangle of a ground and its state in the current search.
struct NavTriangleRecord {
    std::vector<uint16_t> neighbours;  // ascending
    int32_t parent = -1;
    int32_t openMark = 0;
    int32_t closedMark = 0;
    float f = 0.0f;
    float g = 0.0f;
    float h = 0.0f;
};

// The walkable ground of a view in world space (y up the screen, grounds in
// x-z), and the search of ways over it: A* over the adjacent triangles with
// the centroids as nodes and squared distances as costs, then the way laid
// through the centroids and smoothed inside its triangles.
class CNavMesh {
public:
    // At most this many vertices and triangles: indices and neighbours are
    // 16-bit.
    static constexpr size_t kMaxElements = 65536;

    // Replaces the ground: index count / 3 triangles. A ground past the 16-bit
    // limits, or with an index past its vertices, is refused with a log line
    // and leaves the mesh empty. False when refused.
    bool SetGround(std::span<const C3DVector> vertices, std::span<const uint16_t> indices);
    // The same, finding neighbours by testing every pair of triangles.
    bool SetGroundByPairs(std::span<const C3DVector> vertices, std::span<const uint16_t> indices);

    C3DVector GetCentroid(size_t triangle) const;

    struct Location {
        C3DVector point;
        int32_t triangle = -1;
    };
    // The nearest ground point and its triangle; (0, 0, 0) and -1 on an empty
    // ground. On equal distances the lower triangle wins.
    Location LocatePoint(const C3DVector& p) const;

    // True when goal was reached from start; the parents lead back.
    bool AStar(int32_t startParent, int32_t start, int32_t goal);
    CNavPath FindPath(const C3DVector& start, const C3DVector& goal);

    bool AreAdjacent(size_t i, size_t j) const;
    bool IsLinked(size_t i, size_t j) const;
    void Link(size_t i, size_t j);
    bool SharesVertex(size_t i, size_t j) const;

    size_t TriangleCount() const { return m_triangles.size(); }
    const NavTriangleRecord& Triangle(size_t triangle) const { return m_triangles[triangle]; }
    const std::vector<C3DVector>& Vertices() const { return m_vertices; }
    const std::vector<uint16_t>& Indices() const { return m_indices; }
    int32_t SearchStamp() const { return m_searchStamp; }

private:
    bool Replace(std::span<const C3DVector> vertices, std::span<const uint16_t> indices);
    const C3DVector& Corner(size_t triangle, size_t k) const { return m_vertices[m_indices[triangle * 3 + k]]; }
    bool IsPoint(size_t triangle) const;
    void Smooth(std::deque<C3DVector>& points, const std::deque<int32_t>& triangles) const;

    std::vector<C3DVector> m_vertices;
    std::vector<uint16_t> m_indices;
    std::vector<NavTriangleRecord> m_triangles;
    int32_t m_searchStamp = 0;
};
