/*
 * Holds a ground of indexed triangles, links those that touch and lays smoothed ways across it.
 * SetGround or SetGroundByPairs fills the arrays through Replace and then the neighbour lists that
 * AStar follows. FindPath places both ends on the ground with LocatePoint, advances the search
 * stamp, lets AStar set the parents, walks them back from the goal into points and hands these to
 * Smooth. Search state lives in the triangle records and is told from older searches by the stamp,
 * so one mesh can run only one search at a time.
 */
#include "engine3d/NavMesh.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "engine3d/Clamp.h"
#include "engine3d/EdgeTriangle.h"
#include "engine3d/Geometry.h"
#include "framework/Log.h"

namespace {

constexpr float kThird = 0.33333334f;
constexpr float kLargest = 3.4028235e38f;
// Compared with a squared length: ends up to 0.01 apart count as the same place.
constexpr float kTrivialDistanceSq = 0.0001f;
constexpr float kOffGroundDistance = 10.0f;
constexpr int kSmoothingPasses = 32;

// s weighs q, t weighs r and p gets the rest, 1 - s - t. With s and t both in 0..1 the point can
// still lie outside the triangle: s = t = 1 gives q + r - p.
C3DVector TrianglePoint(const C3DVector& p, const C3DVector& q, const C3DVector& r, float s, float t)
{
    return p + (q - p) * s + (r - p) * t;
}

}  // namespace

// Clears before it checks, so a refused ground leaves no old triangles behind. For the same reason
// the spans must not view this mesh's own arrays.
bool CNavMesh::Replace(std::span<const C3DVector> vertices, std::span<const uint16_t> indices)
{
    m_vertices.clear();
    m_indices.clear();
    m_triangles.clear();
    const size_t triangles = indices.size() / 3;
    // Only whole triangles are checked. One or two indices left over at the end are stored but
    // belong to no triangle.
    const bool indexPastVertices =
        std::any_of(indices.begin(), indices.begin() + std::ptrdiff_t(triangles * 3),
                    [&](uint16_t index) { return index >= vertices.size(); });
    if (vertices.size() > kMaxElements || triangles > kMaxElements || indexPastVertices) {
        LogMessage("Erreur( CNavMesh \\ SetGround ) : sol refuse (%zu sommets, %zu triangles) !\n", vertices.size(),
                   triangles);
        return false;
    }
    m_vertices.assign(vertices.begin(), vertices.end());
    m_indices.assign(indices.begin(), indices.end());
    // Fresh records start with marks of 0, while m_searchStamp keeps counting across grounds.
    m_triangles.resize(triangles);
    return true;
}

bool CNavMesh::SetGround(std::span<const C3DVector> vertices, std::span<const uint16_t> indices)
{
    if (!Replace(vertices, indices))
        return false;
    // Triangles meet where they share an edge as an index pair, in either
    // direction, and a point triangle meets every triangle using its vertex.
    const size_t n = m_triangles.size();
    std::vector<std::pair<uint32_t, uint32_t>> edges;  // (edge key, triangle)
    std::vector<std::pair<uint16_t, uint32_t>> users;  // (vertex, triangle)
    edges.reserve(n * 3);
    users.reserve(n * 3);
    for (uint32_t i = 0; i < n; ++i)
        for (size_t k = 0; k < 3; ++k) {
            // The smaller index goes in the upper half, so both directions give one key: 5 to 2
            // and 2 to 5 both become 2 * 65536 + 5 = 131077.
            const uint32_t a = m_indices[i * 3 + k], b = m_indices[i * 3 + (k + 1) % 3];
            edges.push_back({std::min(a, b) << 16 | std::max(a, b), i});
            users.push_back({m_indices[i * 3 + k], i});
        }
    // Sorting brings equal keys together, so each shared edge or vertex becomes one run that
    // linkGroup can take whole.
    std::sort(edges.begin(), edges.end());
    std::sort(users.begin(), users.end());
    std::vector<std::vector<uint16_t>> lists(n);
    // Links each triangle of the run that passes joins with the others in it, in both directions.
    // A pair is often pushed more than once, which the final unique removes.
    const auto linkGroup = [&](auto first, auto last, auto joins) {
        for (auto x = first; x != last; ++x) {
            if (!joins(x->second))
                continue;
            for (auto y = first; y != last; ++y) {
                // A point triangle appears three times in its own run and must not become its own
                // neighbour.
                if (x->second == y->second)
                    continue;
                lists[x->second].push_back(uint16_t(y->second));
                lists[y->second].push_back(uint16_t(x->second));
            }
        }
    };
    for (size_t begin = 0; begin < edges.size();) {
        size_t end = begin;
        while (end < edges.size() && edges[end].first == edges[begin].first)
            ++end;
        linkGroup(edges.begin() + std::ptrdiff_t(begin), edges.begin() + std::ptrdiff_t(end),
                  [](uint32_t) { return true; });
        begin = end;
    }
    for (size_t begin = 0; begin < users.size();) {
        size_t end = begin;
        while (end < users.size() && users[end].first == users[begin].first)
            ++end;
        // Only point triangles may link through a vertex. Ordinary triangles that merely touch at
        // a corner stay unlinked.
        linkGroup(users.begin() + std::ptrdiff_t(begin), users.begin() + std::ptrdiff_t(end),
                  [&](uint32_t triangle) { return IsPoint(triangle); });
        begin = end;
    }
    for (size_t i = 0; i < n; ++i) {
        std::vector<uint16_t>& list = lists[i];
        // unique drops only adjacent duplicates, so the sort has to come first; it also gives the
        // ascending order.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        m_triangles[i].neighbours = std::move(list);
    }
    return true;
}

bool CNavMesh::SetGroundByPairs(std::span<const C3DVector> vertices, std::span<const uint16_t> indices)
{
    if (!Replace(vertices, indices))
        return false;
    const size_t n = m_triangles.size();
    // Visiting pairs in this order fills the lists ascending without a sort: triangle i first
    // receives its lower neighbours, then the higher ones.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i; j < n; ++j)
            if (AreAdjacent(i, j))
                Link(i, j);
    return true;
}

bool CNavMesh::IsPoint(size_t triangle) const
{
    const uint16_t* v = &m_indices[triangle * 3];
    return v[0] == v[1] && v[1] == v[2];
}

// Answers whether the pair still has to be linked: a pair already linked gives false, as does a
// triangle with itself. SetGroundByPairs relies on this to link no pair twice.
bool CNavMesh::AreAdjacent(size_t i, size_t j) const
{
    if (i == j || IsLinked(i, j))
        return false;
    const uint16_t* a = &m_indices[i * 3];
    const uint16_t* b = &m_indices[j * 3];
    for (size_t k = 0; k < 3; ++k)
        for (size_t l = 0; l < 3; ++l) {
            const uint16_t a0 = a[k], a1 = a[(k + 1) % 3], b0 = b[l], b1 = b[(l + 1) % 3];
            if ((a0 == b0 && a1 == b1) || (a0 == b1 && a1 == b0))
                return true;
        }
    const auto uses = [](const uint16_t* t, uint16_t v) { return t[0] == v || t[1] == v || t[2] == v; };
    // A point triangle's edges run from a vertex to itself and match no edge of an ordinary
    // triangle, so it is joined by vertex use instead.
    return (IsPoint(i) && uses(b, a[0])) || (IsPoint(j) && uses(a, b[0]));
}

bool CNavMesh::IsLinked(size_t i, size_t j) const
{
    const std::vector<uint16_t>& list = m_triangles[i].neighbours;
    return std::find(list.begin(), list.end(), j) != list.end();
}

void CNavMesh::Link(size_t i, size_t j)
{
    m_triangles[i].neighbours.push_back(uint16_t(j));
    m_triangles[j].neighbours.push_back(uint16_t(i));
}

// True for triangles that have a vertex index in common but are not linked, such as two that touch
// only at a corner.
bool CNavMesh::SharesVertex(size_t i, size_t j) const
{
    if (i == j || IsLinked(i, j))
        return false;
    for (size_t k = 0; k < 3; ++k)
        for (size_t l = 0; l < 3; ++l)
            if (m_indices[i * 3 + k] == m_indices[j * 3 + l])
                return true;
    return false;
}

C3DVector CNavMesh::GetCentroid(size_t triangle) const
{
    const C3DVector sum = Corner(triangle, 0) + Corner(triangle, 1) + Corner(triangle, 2);
    return {sum.x * kThird, sum.y * kThird, sum.z * kThird};
}

CNavMesh::Location CNavMesh::LocatePoint(const C3DVector& p) const
{
    Location best;
    float bestDistance = kLargest;
    for (size_t i = 0; i < m_triangles.size(); ++i) {
        const C3DVector& a = Corner(i, 0);
        C3DVector candidate = a;
        float distance;
        // Both edges of a point triangle have no length, so its distance is measured to the vertex
        // directly.
        if (IsPoint(i)) {
            distance = (a - p).LengthSquared();
        } else {
            const CEdgeTriangle triangle{a, Corner(i, 1) - a, Corner(i, 2) - a};
            float s = 0.0f, t = 0.0f;
            distance = CGeometry::TriangleDistanceSq(p, triangle, s, t);
            // s and t place the nearest point along the two edges from corner a.
            candidate = a + triangle.edge0 * s + triangle.edge1 * t;
        }
        if (distance < bestDistance) {
            bestDistance = distance;
            best = {candidate, int32_t(i)};
        }
    }
    return best;
}

// Uses the current m_searchStamp without advancing it. The caller has to do that first, as
// FindPath does, or marks of the previous search would pass for this one's.
bool CNavMesh::AStar(int32_t startParent, int32_t start, int32_t goal)
{
    const int32_t n = int32_t(m_triangles.size());
    if (start < 0 || start >= n || goal < 0 || goal >= n)
        return false;
    const int32_t stamp = m_searchStamp;
    NavTriangleRecord& first = m_triangles[size_t(start)];
    // Set before the early return, since an earlier search may have left a parent that FindPath
    // would then follow.
    first.parent = startParent;
    if (start == goal)
        return true;
    const C3DVector target = GetCentroid(size_t(goal));
    first.openMark = stamp;
    first.g = 0.0f;
    first.h = (target - GetCentroid(size_t(start))).LengthSquared();
    first.f = first.h + first.g;
    std::vector<int32_t> open{start};
    while (!open.empty()) {
        // A linear scan takes the lowest f; on equal values the entry that has been open longest
        // wins.
        size_t chosen = 0;
        float least = kLargest;
        for (size_t k = 0; k < open.size(); ++k)
            if (m_triangles[size_t(open[k])].f < least) {
                least = m_triangles[size_t(open[k])].f;
                chosen = k;
            }
        const int32_t current = open[chosen];
        open.erase(open.begin() + std::ptrdiff_t(chosen));
        NavTriangleRecord& c = m_triangles[size_t(current)];
        // Any value other than the stamp means not open; stamp - 1 takes the mark back.
        c.openMark = stamp - 1;
        if (current == goal)
            return true;
        const C3DVector centre = GetCentroid(size_t(current));
        for (uint16_t neighbour : c.neighbours) {
            NavTriangleRecord& next = m_triangles[neighbour];
            const C3DVector nextCentre = GetCentroid(neighbour);
            const float g = c.g + (nextCentre - centre).LengthSquared();
            const float h = (target - nextCentre).LengthSquared();
            const float f = h + g;
            const bool reached = next.openMark == stamp || next.closedMark == stamp;
            // The start triangle has g = 0, so no later f falls below its own and its parent stays
            // startParent, which ends the chain.
            if (reached && next.f <= f)
                continue;
            next.g = g;
            next.h = h;
            next.f = f;
            next.parent = current;
            // Squared costs do not add up like lengths: two steps of 1 cost 2, while h over the
            // same distance of 2 is 4. A closed triangle can therefore turn out cheaper later and
            // is opened again.
            if (next.closedMark == stamp)
                next.closedMark = stamp - 1;
            // A triangle already open keeps its single entry; the scan reads its new f from the
            // record.
            if (next.openMark != stamp) {
                open.push_back(neighbour);
                next.openMark = stamp;
            }
        }
        c.closedMark = stamp;
    }
    return false;
}

// No points means an empty ground or no way between the two triangles. Ends that nearly coincide
// give the start alone.
CNavPath CNavMesh::FindPath(const C3DVector& start, const C3DVector& goal)
{
    CNavPath path;
    if ((goal - start).LengthSquared() <= kTrivialDistanceSq) {
        path.points.push_back(start);
        return path;
    }
    const Location from = LocatePoint(start);
    const Location to = LocatePoint(goal);
    if (from.triangle < 0 || to.triangle < 0)
        return path;
    // Makes the marks of earlier searches stale at once, without a pass over the triangles.
    ++m_searchStamp;
    path.goalOffGround = (to.point - goal).Length() > kOffGroundDistance ? 1 : 0;
    if (!AStar(-1, from.triangle, to.triangle))
        return path;

    std::deque<int32_t> triangles;
    path.points.push_front(to.point);
    triangles.push_front(to.triangle);
    // The chain back from the goal; a guard against a chain longer than the
    // ground (it cannot be, each link was set by a strictly better cost).
    size_t steps = 0;
    // With parents 9 to 7, 7 to 4 and 4 to -1, the centroid of 7 is added, while 4 is left out
    // because from.point stands for it. The points become from, centroid of 7, to, beside
    // triangles 4, 7, 9.
    for (int32_t t = m_triangles[size_t(to.triangle)].parent; t != -1 && steps < m_triangles.size(); ++steps) {
        const int32_t parent = m_triangles[size_t(t)].parent;
        if (parent != -1) {
            path.points.push_front(GetCentroid(size_t(t)));
            triangles.push_front(t);
        }
        t = parent;
    }
    path.points.push_front(from.point);
    triangles.push_front(from.triangle);
    Smooth(path.points, triangles);
    return path;
}

// points[v] must lie in triangles[v], so both lists need the same length; FindPath pushes to them
// in step. The first and last points never move.
void CNavMesh::Smooth(std::deque<C3DVector>& points, const std::deque<int32_t>& triangles) const
{
    if (points.size() <= 2)
        return;
    for (int pass = 0; pass < kSmoothingPasses; ++pass)
        for (size_t v = 1; v + 1 < points.size(); ++v) {
            const size_t triangle = size_t(triangles[v]);
            const C3DVector& a = Corner(triangle, 0);
            const C3DVector& b = Corner(triangle, 1);
            const C3DVector& c = Corner(triangle, 2);
            // points[v - 1] already holds this pass's new value, so a change travels forward along
            // the way within one pass.
            const C3DVector sum = points[v - 1] + points[v] + points[v + 1];
            const C3DVector q(sum.x * kThird, sum.y * kThird, sum.z * kThird);
            float s = 0.0f, t = 0.0f;
            CGeometry::Barycentric(q, a, b, c, s, t);
            // Clamping s and t leaves a's share unbounded below: s = 0.8 and t = 0.6 give a -0.4.
            // The second round starts from b, clamps that share to 0 and yields 0.4 of b and 0.6
            // of c, inside the triangle.
            const C3DVector onA = TrianglePoint(a, b, c, Clamp(s, 0.0f, 1.0f), Clamp(t, 0.0f, 1.0f));
            CGeometry::Barycentric(onA, b, a, c, s, t);
            points[v] = TrianglePoint(b, a, c, Clamp(s, 0.0f, 1.0f), Clamp(t, 0.0f, 1.0f));
        }
}
