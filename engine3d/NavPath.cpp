/*
 * Moves a walker along a path: finds the segment nearest to its position, then spends the distance
 * segment by segment from there. An empty path returns the position itself as arrived.
 */
#include "engine3d/NavPath.h"

#include "engine3d/DistanceQueries.h"
#include "engine3d/Clamp.h"

CNavPath::Step CNavPath::PointOnPath(const C3DVector& position, float distance) const
{
    if (points.empty())
        return {position, true};
    if (points.size() == 1)
        return {points.front(), false};

    // The nearest segment; on equal distances the later one.
    constexpr float kLargest = 3.4028235e38f;
    float best = kLargest;
    size_t segment = points.size();
    float u = 0.0f;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const CSegmentPoint nearest = NearestPointOnSegment(position, points[i], points[i + 1]);
        const float distanceSq = (nearest.point - position).LengthSquared();
        if (distanceSq <= best) {
            best = distanceSq;
            segment = i;
            u = nearest.u;
        }
    }
    if (segment == points.size())
        return {points.front(), false};

    size_t b = segment;
    float length = (points[b + 1] - points[b]).Length();
    // On points at x = 0, 10 and 14, a walker at 8 going 5 has rest = 13. Past the first segment 3
    // remain of 4, so it stands at 13.
    float rest = length * Clamp(u, 0.0f, 1.0f) + distance;
    // Landing exactly on the last point is not yet arrival; the walker must have distance left
    // over.
    while (rest > length) {
        if (b + 2 == points.size())
            return {points.back(), true};
        rest -= length;
        ++b;
        length = (points[b + 1] - points[b]).Length();
    }
    // A segment of no length has no direction: the walker stays on its point.
    if (length == 0.0f)
        return {points[b], false};
    return {points[b] + (points[b + 1] - points[b]) * (rest / length), false};
}
