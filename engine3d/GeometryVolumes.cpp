/*
 * Builds boxes around point sets and carries boxes between node spaces and the world. Extents come
 * from running minima and maxima, taken along the world axes or along axes fitted to the surface
 * of the convex hull. An axis box is carried by moving its eight corners and boxing them again,
 * while an oriented box has its centre, axes and half extents carried separately. Oriented boxes
 * with content are put together in MakeBox, which keeps the radius in step with the half extents.
 */
#include <cmath>

#include "engine3d/Geometry.h"
#include "engine3d/RelativeTransform.h"
#include "framework/Frame.h"

// Boxes of point sets and their transport between node spaces.

namespace {

constexpr float kLargest = 3.4028235e38f;

COrientedBox MakeBox(const C3DVector& centre, const C3DVector (&axes)[3], const float (&halves)[3])
{
    COrientedBox box;
    box.centre = centre;
    for (int i = 0; i < 3; ++i) {
        box.axis[i] = axes[i];
        box.halfExtent[i] = halves[i];
    }
    // Half the box's diagonal, given perpendicular unit axes: halves of 1, 2 and 2 give a radius
    // of 3.
    box.radius = std::sqrt(halves[0] * halves[0] + halves[1] * halves[1] + halves[2] * halves[2]);
    return box;
}

// 1 / the node's world scale, a scale of 0 reading as 1.
float InverseScale(const CFrame& node)
{
    const float scale = node.WorldScale();
    return scale == 0.0f ? 1.0f : 1.0f / scale;
}

// Scale, then rotation, then position; FromWorld undoes these in the opposite order, so the two
// must change together.
C3DVector ToWorld(const CFrame& node, const C3DVector& p)
{
    return node.WorldRotation().Rotate(p * node.WorldScale()) + node.WorldPosition();
}

C3DVector FromWorld(const CFrame& node, const C3DVector& p)
{
    return node.WorldRotation().InverseRotate(p - node.WorldPosition()) * InverseScale(node);
}

void Widen(CAxisBox& box, const C3DVector& p)
{
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
}

// Minimum above maximum, so the first point widened in replaces both. A box that received no point
// stays inverted.
constexpr CAxisBox kInvertedBox{{kLargest, kLargest, kLargest}, {-kLargest, -kLargest, -kLargest}};

// The result encloses the moved box and can be larger than it: a square from -1 to 1 turned by 45
// degrees comes out at about -1.414 to 1.414. Bits 0, 1 and 2 of corner choose between minimum and
// maximum in x, y and z.
template <typename Carry>
CAxisBox CarryCorners(const CAxisBox& box, Carry carry)
{
    CAxisBox result = kInvertedBox;
    for (int corner = 0; corner < 8; ++corner) {
        const C3DVector p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                          (corner & 4) ? box.max.z : box.min.z);
        Widen(result, carry(p));
    }
    return result;
}

// A half extent carried by a change of scale: 0 reads as 1, and a product
// that comes out 0 as well.
float CarryHalfExtent(float half, float factor)
{
    // A half extent of 0 with factor 2 becomes 2, and one of 3 with factor 0 becomes 1, so a flat
    // box gains thickness when carried.
    const float carried = (half == 0.0f ? 1.0f : half) * factor;
    return carried == 0.0f ? 1.0f : carried;
}

// The axis callback must only rotate, because axes are directions and keep their length. The whole
// change of scale goes through factor into the half extents, and MakeBox derives the radius anew
// from those.
template <typename CarryPoint, typename CarryAxis>
COrientedBox CarryOrientedBox(const COrientedBox& box, float factor, CarryPoint point, CarryAxis axis)
{
    const C3DVector axes[3] = {axis(box.axis[0]), axis(box.axis[1]), axis(box.axis[2])};
    const float halves[3] = {CarryHalfExtent(box.halfExtent[0], factor), CarryHalfExtent(box.halfExtent[1], factor),
                             CarryHalfExtent(box.halfExtent[2], factor)};
    return MakeBox(point(box.centre), axes, halves);
}

const C3DVector kWorldAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// The box on the given axes that holds every point.
COrientedBox BoxOnAxes(std::span<const C3DVector> points, const C3DVector (&axes)[3])
{
    float lo[3] = {kLargest, kLargest, kLargest}, hi[3] = {-kLargest, -kLargest, -kLargest};
    for (const C3DVector& p : points)
        for (int k = 0; k < 3; ++k) {
            // Extents are measured as projections, which are true distances only on unit axes.
            const float along = C3DVector::Dot(p, axes[k]);
            lo[k] = std::min(lo[k], along);
            hi[k] = std::max(hi[k], along);
        }
    C3DVector centre;
    float halves[3];
    for (int k = 0; k < 3; ++k) {
        // Midpoints along the axes are summed back into a position, which needs the axes to be
        // perpendicular as well. Projections from 2 to 6 add 4 times the axis and give a half
        // extent of 2.
        centre = centre + axes[k] * ((lo[k] + hi[k]) * 0.5f);
        halves[k] = (hi[k] - lo[k]) * 0.5f;
    }
    return MakeBox(centre, axes, halves);
}

}  // namespace

CAxisBox CGeometry::AxisBoxOfPoints(std::span<const C3DVector> points)
{
    CAxisBox box = kInvertedBox;
    for (const C3DVector& p : points) {
        // Separate tests without else, since the first point has to set both the minimum and the
        // maximum.
        if (p.x < box.min.x) box.min.x = p.x;
        if (p.x > box.max.x) box.max.x = p.x;
        if (p.y < box.min.y) box.min.y = p.y;
        if (p.y > box.max.y) box.max.y = p.y;
        if (p.z < box.min.z) box.min.z = p.z;
        if (p.z > box.max.z) box.max.z = p.z;
    }
    return box;
}

COrientedBox CGeometry::AxisBoxAsOrientedBox(std::span<const C3DVector> points)
{
    const CAxisBox bounds = AxisBoxOfPoints(points);
    const C3DVector centre = (bounds.min + bounds.max) * 0.5f;
    const C3DVector half = (bounds.max - bounds.min) * 0.5f;
    const float halves[3] = {half.x, half.y, half.z};
    // The box's edges run along the world axes whatever their length.
    return MakeBox(centre, kWorldAxes, halves);
}

// The axes come from the hull's surface and not from the points themselves, so interior points and
// uneven point density do not turn the box.
COrientedBox CGeometry::FitOrientedBox(std::span<const C3DVector> points)
{
    if (points.empty())
        return {};
    const std::vector<CHullTriangle> hull = ConvexHull(points);
    C3DVector weighted;
    float areaSum = 0.0f;
    struct SWeighted {
        C3DVector p0, p1, p2, m;
        float area;
    };
    std::vector<SWeighted> triangles;
    triangles.reserve(hull.size());
    for (const CHullTriangle& t : hull) {
        // Hull triangles hold indices into points, so the span must stay unchanged while they are
        // read.
        const C3DVector& p0 = points[size_t(t[0])];
        const C3DVector& p1 = points[size_t(t[1])];
        const C3DVector& p2 = points[size_t(t[2])];
        // Half the length of the cross product of two edges is the triangle's area: perpendicular
        // edges of 3 and 4 give 6.
        const float a = C3DVector::Cross(p0 - p2, p0 - p1).Length() * 0.5f;
        const C3DVector m = (p0 + p1 + p2) * 0.33333334f;
        triangles.push_back({p0, p1, p2, m, a});
        areaSum += a;
        weighted = weighted + m * a;
    }
    // No hull (a flat, collinear or too large set): the world axes.
    if (!(areaSum > 0.0f) || !std::isfinite(areaSum))
        return BoxOnAxes(points, kWorldAxes);

    // Centroid of the surface, with each triangle's midpoint weighted by its area.
    const C3DVector mean = weighted * (1.0f / areaSum);
    const float mu[3] = {mean.x, mean.y, mean.z};
    float covariance[9] = {};
    for (const SWeighted& t : triangles) {
        const float m[3] = {t.m.x, t.m.y, t.m.z};
        const float a[3] = {t.p0.x, t.p0.y, t.p0.z};
        const float b[3] = {t.p1.x, t.p1.y, t.p1.z};
        const float c[3] = {t.p2.x, t.p2.y, t.p2.z};
        // Adds the triangle's second moments about the origin, with a factor of one twelfth. As a
        // check, if all vertices have coordinate 1 on both axes, the bracket is 12 and the sum
        // grows by exactly the area.
        for (int j = 0; j < 3; ++j)
            for (int l = 0; l < 3; ++l)
                covariance[j * 3 + l] +=
                    (9.0f * m[j] * m[l] + a[j] * a[l] + b[j] * b[l] + c[j] * c[l]) * t.area * 0.083333336f;
    }
    // Moves the moments from the origin to the centroid. They are not divided by the area, which
    // would change the eigenvalues but not the directions used below.
    for (int j = 0; j < 3; ++j)
        for (int l = 0; l < 3; ++l)
            covariance[j * 3 + l] -= areaSum * mu[j] * mu[l];

    const CEigenSystem eigen = JacobiEigen(covariance);
    C3DVector axes[3];
    // BoxOnAxes measures along these vectors, so they have to be of unit length.
    for (int k = 0; k < 3; ++k)
        axes[k] = eigen.Vector(k).Normalized();
    return BoxOnAxes(points, axes);
}

// Axes fitted by covariance do not guarantee the smallest box, so the world-aligned one can win.
// The product of half extents is an eighth of the volume, which leaves the comparison unchanged;
// on a tie the fitted box is returned.
COrientedBox CGeometry::ChooseSmallerVolume(std::span<const C3DVector> points)
{
    const COrientedBox fitted = FitOrientedBox(points);
    const COrientedBox aligned = AxisBoxAsOrientedBox(points);
    const auto volume = [](const COrientedBox& box) {
        return box.halfExtent[0] * box.halfExtent[1] * box.halfExtent[2];
    };
    return volume(aligned) < volume(fitted) ? aligned : fitted;
}

CAxisBox CGeometry::AxisBoxNodeToNode(const CFrame& target, const CFrame& source, const CAxisBox& box)
{
    // Both steps are applied to each corner before boxing. Going through a world axis box would
    // enclose twice and could grow the result further.
    return CarryCorners(box, [&](const C3DVector& p) { return FromWorld(target, ToWorld(source, p)); });
}

CAxisBox CGeometry::AxisBoxNodeToWorld(const CFrame& node, const CAxisBox& box)
{
    return CarryCorners(box, [&](const C3DVector& p) { return ToWorld(node, p); });
}

CAxisBox CGeometry::AxisBoxWorldToNode(const CFrame& node, const CAxisBox& box)
{
    return CarryCorners(box, [&](const C3DVector& p) { return FromWorld(node, p); });
}

COrientedBox CGeometry::OrientedBoxNodeToNode(const CFrame& target, const CFrame& source, const COrientedBox& box)
{
    return CarryOrientedBox(
        box, source.WorldScale() * InverseScale(target),
        [&](const C3DVector& p) { return FromWorld(target, ToWorld(source, p)); },
        [&](const C3DVector& a) { return target.WorldRotation().InverseRotate(source.WorldRotation().Rotate(a)); });
}

COrientedBox CGeometry::OrientedBoxNodeToWorld(const CFrame& node, const COrientedBox& box)
{
    return CarryOrientedBox(
        box, node.WorldScale(), [&](const C3DVector& p) { return ToWorld(node, p); },
        [&](const C3DVector& a) { return node.WorldRotation().Rotate(a); });
}

COrientedBox CGeometry::OrientedBoxWorldToNode(const CFrame& node, const COrientedBox& box)
{
    return CarryOrientedBox(
        box, InverseScale(node), [&](const C3DVector& p) { return FromWorld(node, p); },
        [&](const C3DVector& a) { return node.WorldRotation().InverseRotate(a); });
}

// Positions lie in consecutive runs, one for each group: counts of 3, 0 and 2 give vertices 0 to 2
// to the first node and 3 to 4 to the third.
COrientedBox CGeometry::GroupedVerticesBoxInNode(const CFrame& target, std::span<const CFrame* const> nodes,
                                                 std::span<const C3DVector> positions,
                                                 std::span<const uint16_t> groupCounts)
{
    CAxisBox bounds = kInvertedBox;
    size_t first = 0;
    const size_t groups = std::min(nodes.size(), groupCounts.size());
    for (size_t k = 0; k < groups; ++k) {
        const size_t count = groupCounts[k];
        // Tested before the node, so an empty group without a node is passed over and does not end
        // the walk.
        if (count == 0)
            continue;
        // A group that runs past the vertices, or has no node, ends the walk.
        if (first + count > positions.size() || !nodes[k])
            break;
        const CRelativeTransform carry = ComputeRelativeTransform(target, *nodes[k], kRelativeFull);
        for (size_t i = first; i < first + count; ++i)
            Widen(bounds, carry.rotation.Transform(positions[i]) + carry.translation);
        first += count;
    }
    // first advances only after a group has been carried, so 0 means that bounds is still
    // inverted. Groups carried before an early end still count.
    if (first == 0)
        return {};
    const C3DVector half = (bounds.max - bounds.min) * 0.5f;
    const float halves[3] = {half.x, half.y, half.z};
    return MakeBox((bounds.min + bounds.max) * 0.5f, kWorldAxes, halves);
}
