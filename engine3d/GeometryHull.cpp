/*
 * Builds a convex hull by adding points one at a time to a Delaunay mesh inside a huge enclosing
 * tetrahedron, and separately diagonalises a symmetric 3x3 matrix by Jacobi rotations. For each
 * point, the tetrahedra whose circumsphere holds it are removed, the faces left unpaired form the
 * border of the cavity, and new tetrahedra join that border to the point. Vertex order carries
 * meaning: enclosing corners have the highest indices and stay in front, which is how the final
 * pass finds hull faces. An input that cannot be finished gives an empty list, never a partial
 * hull.
 */
#include <cmath>

#include "engine3d/Geometry.h"

// Convex hull and the eigen decomposition of the box fit.

namespace {

// The hull's own instance of the run-time generator's formula, restarted on
// every call so that a hull depends only on its points.
class CHullRandom {
public:
    // Unsigned arithmetic wraps modulo 2^32 by definition. Results run from 0 to 32767; from the
    // starting state the first is 81073782 >> 16 = 1237.
    int32_t Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int32_t>((m_state >> 16) & 0x7FFF);
    }

private:
    uint32_t m_state = 367;
};

constexpr size_t kMaxFaces = 451;
constexpr double kLargestFloat = 3.4028234663852886e38;
// The enclosing tetrahedron's corners in units of the points' extents.
constexpr double kEnclosing[4][3] = {{80, -10, -10}, {-10, 80, -10}, {-10, -10, 80}, {-10, -10, -10}};

struct SPoint {
    double v[3];
};

// Vertices index the jittered points, the enclosing corners being count to count + 3. Those
// corners come first and input points follow in ascending order, so a shared face reads the same
// from both of its tetrahedra.
struct STetrahedron {
    int32_t vertex[4] = {-1, -1, -1, -1};  // vertex[0] -1: a free slot
    double centre[3] = {0, 0, 0};
    double radiusSq = 0;
};

struct SFace {
    int32_t v[3];
    bool operator==(const SFace&) const = default;
};

// A point exactly on the sphere counts as inside.
bool Contains(const STetrahedron& t, const SPoint& p)
{
    double s = t.radiusSq;
    for (int axis = 0; axis < 3; ++axis) {
        const double d = p.v[axis] - t.centre[axis];
        s -= d * d;
        if (s < 0.0)
            return false;
    }
    return true;
}

// The circumsphere of the face's three vertices and p, by Cramer's rule on
// (v_k - p) . c = (|v_k|^2 - |p|^2) / 2. False for a flat tetrahedron.
bool Circumsphere(const std::vector<SPoint>& points, const SFace& face, const SPoint& p, STetrahedron& t)
{
    // Worked case: p at the origin and one vertex at 2 on each axis give rhs 2, 2, 2 and det 8, so
    // the centre is (1, 1, 1) and radiusSq is 3.
    double row[3][3], rhs[3];
    for (int k = 0; k < 3; ++k) {
        const SPoint& v = points[size_t(face.v[k])];
        rhs[k] = 0.0;
        for (int axis = 0; axis < 3; ++axis) {
            row[k][axis] = v.v[axis] - p.v[axis];
            // The factored difference of squares loses fewer digits than subtracting two large
            // squares when the points lie far from the origin.
            rhs[k] += (v.v[axis] - p.v[axis]) * (v.v[axis] + p.v[axis]) / 2.0;
        }
    }
    const auto det3 = [](const double (&m)[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double det = det3(row);
    if (det == 0.0 || !std::isfinite(det))
        return false;
    double radiusSq = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        double m[3][3];
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j)
                m[k][j] = j == axis ? rhs[k] : row[k][j];
        t.centre[axis] = det3(m) / det;
        const double d = p.v[axis] - t.centre[axis];
        radiusSq += d * d;
    }
    t.radiusSq = radiusSq;
    return std::isfinite(radiusSq);
}

}  // namespace

std::vector<CHullTriangle> CGeometry::ConvexHull(std::span<const C3DVector> input)
{
    const size_t n = input.size();
    if (n == 0 || n > size_t(INT32_MAX) - 4)
        return {};
    std::vector<SPoint> points(n + 4);
    double lo[3] = {input[0].x, input[0].y, input[0].z}, hi[3] = {lo[0], lo[1], lo[2]};
    for (size_t i = 0; i < n; ++i) {
        points[i] = {{input[i].x, input[i].y, input[i].z}};
        for (int axis = 0; axis < 3; ++axis) {
            lo[axis] = std::min(lo[axis], points[i].v[axis]);
            hi[axis] = std::max(hi[axis], points[i].v[axis]);
        }
    }
    const double extent[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
    // A flat or collinear set has no hull with a volume: no triangles.
    if (!(extent[0] > 0.0 && extent[1] > 0.0 && extent[2] > 0.0))
        return {};

    // The jitter breaks ties such as the eight corners of a cube, which share one sphere. With a
    // largest extent of 10 a coordinate moves at most 5e-5. The caller's points stay as they are.
    const double amplitude = 1e-5 * std::max({extent[0], extent[1], extent[2]});
    CHullRandom random;
    for (size_t i = 0; i < n; ++i)
        for (double& coordinate : points[i].v)
            coordinate += (0.5 - random.Next() * (1.0 / 32767.0)) * amplitude;
    for (size_t j = 0; j < 4; ++j)
        for (int axis = 0; axis < 3; ++axis)
            points[n + j].v[axis] = lo[axis] + extent[axis] * kEnclosing[j][axis];

    const int32_t count = static_cast<int32_t>(n);
    // The pool does not grow; running out of slots ends in an empty result. The free list is
    // filled from the top down, so pop_back hands out slot 1 first.
    std::vector<STetrahedron> slots(6 * n + 36);
    std::vector<size_t> freeSlots;
    for (size_t slot = slots.size(); slot-- > 1;)
        freeSlots.push_back(slot);
    slots[0].vertex[0] = count;
    slots[0].vertex[1] = count + 1;
    slots[0].vertex[2] = count + 2;
    slots[0].vertex[3] = count + 3;
    // With centre 0 this radius takes in the first point as long as its squared distance from the
    // origin is no larger.
    slots[0].radiusSq = kLargestFloat;

    std::vector<SFace> faces;
    faces.reserve(kMaxFaces);
    for (int32_t i = 0; i < count; ++i) {
        const SPoint& p = points[size_t(i)];
        faces.clear();
        for (size_t slot = 0; slot < slots.size(); ++slot) {
            STetrahedron& t = slots[slot];
            if (t.vertex[0] < 0 || !Contains(t, p))
                continue;
            const int32_t* v = t.vertex;
            // Dropping one vertex at a time keeps the rest in order, so equal faces compare equal
            // without sorting.
            const SFace cavity[4] = {{v[1], v[2], v[3]}, {v[0], v[2], v[3]}, {v[0], v[1], v[3]}, {v[0], v[1], v[2]}};
            t.vertex[0] = -1;
            freeSlots.push_back(slot);
            for (const SFace& face : cavity) {
                bool removed = false;
                // A face met twice lies between two removed tetrahedra, inside the cavity, so both
                // copies go. The search can wait for four faces because those of the first
                // tetrahedron all differ.
                if (faces.size() >= 4) {
                    for (size_t k = 0; k < faces.size(); ++k) {
                        if (faces[k] == face) {
                            faces[k] = faces.back();
                            faces.pop_back();
                            removed = true;
                            break;
                        }
                    }
                }
                if (removed)
                    continue;
                if (faces.size() + 1 > kMaxFaces)
                    return {};
                faces.push_back(face);
            }
        }
        // Insertion waits for the end of the scan, so new tetrahedra are not tested against the
        // point that made them.
        for (const SFace& face : faces) {
            // Without an enclosing corner the new tetrahedron would consist of input points alone,
            // and the final pass has no use for it.
            if (face.v[0] < count)
                continue;
            STetrahedron t;
            if (freeSlots.empty() || !Circumsphere(points, face, p, t))
                return {};
            t.vertex[0] = face.v[0];
            t.vertex[1] = face.v[1];
            t.vertex[2] = face.v[2];
            t.vertex[3] = i;
            slots[freeSlots.back()] = t;
            freeSlots.pop_back();
        }
    }

    std::vector<CHullTriangle> hull;
    // One enclosing corner in front of three input points marks a hull face. The indices ascend,
    // so the winding does not tell which side is outside.
    for (const STetrahedron& t : slots)
        if (t.vertex[0] >= 0 && t.vertex[1] < count)
            hull.push_back({t.vertex[1], t.vertex[2], t.vertex[3]});
    return hull;
}

// Off-diagonal values are read from the upper triangle alone. Reaching the limit of 50 sweeps is
// not reported to the caller.
CEigenSystem CGeometry::JacobiEigen(const float (&matrix)[9])
{
    float a[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[i][j] = matrix[i * 3 + j];
    float v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // d is the running diagonal, b its value at the start of the sweep and z the changes since.
    // Rebuilding d from b + z after a sweep keeps rounding errors from piling up.
    float d[3], b[3], z[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        d[i] = b[i] = a[i][i];

    const auto rotate = [](float& x, float& y, float s, float tau) {
        const float g = x, h = y;
        x = g - s * (h + g * tau);
        y = h + s * (g - h * tau);
    };
    constexpr int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int sweep = 1; sweep <= 50; ++sweep) {
        const float sm = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        if (sm == 0.0f)
            break;
        // The first three sweeps leave small elements for later: with sm 0.9, those up to about
        // 0.02 wait.
        const float threshold = sweep < 4 ? 0.022222223f * sm : 0.0f;
        for (const auto& pair : kPairs) {
            const int p = pair[0], q = pair[1];
            const float g = 100.0f * std::fabs(a[p][q]);
            // From the fifth sweep on, an element that could not alter either diagonal value even
            // a hundredfold becomes 0, which lets sm reach exactly 0.
            if (sweep > 4 && std::fabs(d[p]) + g == std::fabs(d[p]) && std::fabs(d[q]) + g == std::fabs(d[q])) {
                a[p][q] = 0.0f;
                continue;
            }
            if (!(std::fabs(a[p][q]) > threshold))
                continue;
            float h = d[q] - d[p];
            float t;
            // Here h dwarfs the element, so the plain quotient is accurate enough and a huge theta
            // is never squared.
            if (std::fabs(h) + g == std::fabs(h)) {
                t = a[p][q] / h;
            } else {
                const float theta = 0.5f * h / a[p][q];
                // The smaller root keeps the turn within 45 degrees. Diagonal values 2 and 2 with
                // element 1 give theta 0, t 1 and h 1, so the diagonal becomes 1 and 3.
                t = 1.0f / (std::fabs(theta) + std::sqrt(1.0f + theta * theta));
                if (theta < 0.0f)
                    t = -t;
            }
            const float c = 1.0f / std::sqrt(t * t + 1.0f);
            const float s = t * c;
            const float tau = s / (1.0f + c);
            h = t * a[p][q];
            z[p] -= h;
            z[q] += h;
            d[p] -= h;
            d[q] += h;
            a[p][q] = 0.0f;
            // One of these three loops runs, once, for the remaining index; the split keeps all
            // access in the upper triangle.
            for (int j = 0; j < p; ++j)
                rotate(a[j][p], a[j][q], s, tau);
            for (int j = p + 1; j < q; ++j)
                rotate(a[p][j], a[j][q], s, tau);
            for (int j = q + 1; j < 3; ++j)
                rotate(a[p][j], a[q][j], s, tau);
            for (int j = 0; j < 3; ++j)
                rotate(v[j][p], v[j][q], s, tau);
        }
        for (int i = 0; i < 3; ++i) {
            b[i] += z[i];
            d[i] = b[i];
            z[i] = 0.0f;
        }
    }
    CEigenSystem result;
    for (int i = 0; i < 3; ++i) {
        result.values[i] = d[i];
        result.vectors[i] = {v[i][0], v[i][1], v[i][2]};
    }
    return result;
}
