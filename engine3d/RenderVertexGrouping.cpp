/*
 * Splits mesh positions into render vertices, so that each has one normal and one material group.
 * Corners are first bucketed by position, then each bucket's normals are merged into candidates,
 * and finally the distinct pairs of group and candidate are sorted; a pair's place in that order
 * is its render vertex number. The corner table is filled last by looking the pairs up again.
 */
#include "engine3d/RenderVertexGrouping.h"

#include <algorithm>

namespace {

// Keeps numbers within 0 to 65534, which fit the 16-bit tables.
constexpr size_t kMaxRenderVertices = 65535;
constexpr uint32_t kNoCandidate = UINT32_MAX;

struct Candidate {
    C3DVector normal;
    int32_t normalIndex = -1;
};

}  // namespace

bool CRenderVertexGrouping::Group(size_t positionCount, std::span<const uint16_t> indices,
                                  std::span<const C3DVector> cornerNormals, std::span<const uint16_t> faceGroups,
                                  size_t groupCount, CRenderVertexTables& tables)
{
    tables = CRenderVertexTables();
    const size_t corners = indices.size();
    tables.cornerVertices.assign(corners, 0);
    tables.groupVertexCounts.assign(groupCount, 0);
    // Only corners with all their data count: 10 indices, 9 normals and 2 faces leave 6.
    const size_t usable = std::min({corners, cornerNormals.size(), faceGroups.size() * 3});

    // The corners of each position, in corner order (a counting sort).
    std::vector<uint32_t> firstCorner(positionCount + 1, 0);
    for (size_t c = 0; c < usable; ++c)
        if (indices[c] < positionCount && faceGroups[c / 3] < groupCount)
            ++firstCorner[indices[c] + 1];
    for (size_t v = 0; v < positionCount; ++v)
        firstCorner[v + 1] += firstCorner[v];
    // With positions 1, 0, 1 at corners 0 to 2, firstCorner is {0, 1, 3} and this list becomes {1,
    // 0, 2}.
    std::vector<uint32_t> cornersByPosition(firstCorner[positionCount]);
    std::vector<uint32_t> fill(firstCorner.begin(), firstCorner.end() - 1);
    for (size_t c = 0; c < usable; ++c)
        if (indices[c] < positionCount && faceGroups[c / 3] < groupCount)
            cornersByPosition[fill[indices[c]]++] = uint32_t(c);

    // Normal candidates per position; candidates are numbered position by
    // position, so their numbers order them as the emission needs.
    std::vector<Candidate> candidates;
    std::vector<uint32_t> cornerCandidate(corners, kNoCandidate);
    for (size_t v = 0; v < positionCount; ++v) {
        const size_t first = candidates.size();
        for (uint32_t i = firstCorner[v]; i < firstCorner[v + 1]; ++i) {
            const uint32_t c = cornersByPosition[i];
            const C3DVector& n = cornerNormals[c];
            size_t found = first;
            // A normal is compared with the one that opened the candidate, not with later joiners,
            // so a candidate cannot drift. The first match wins, which makes the result depend on
            // corner order.
            while (found < candidates.size() && (n - candidates[found].normal).LengthSquared() > kNormalTolerance)
                ++found;
            if (found == candidates.size())
                candidates.push_back({n, -1});
            cornerCandidate[c] = uint32_t(found);
        }
    }

    // One render vertex per (group, candidate) pair that has corners.
    std::vector<uint64_t> pairs;
    pairs.reserve(usable);
    for (size_t c = 0; c < usable; ++c)
        if (cornerCandidate[c] != kNoCandidate)
            pairs.push_back(uint64_t(faceGroups[c / 3]) << 32 | cornerCandidate[c]);
    // The group sits in the high 32 bits, so sorting goes by group first and then by candidate.
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    if (pairs.size() > kMaxRenderVertices) {
        tables = CRenderVertexTables();
        return false;
    }
    tables.vertexPositions.reserve(pairs.size());
    tables.vertexNormals.reserve(pairs.size());
    std::vector<uint16_t> candidatePosition(candidates.size());
    for (size_t v = 0; v < positionCount; ++v)
        for (uint32_t i = firstCorner[v]; i < firstCorner[v + 1]; ++i)
            candidatePosition[cornerCandidate[cornersByPosition[i]]] = uint16_t(v);
    for (const uint64_t pair : pairs) {
        Candidate& candidate = candidates[uint32_t(pair)];
        // A candidate used by several groups stores its normal once, at its first use.
        if (candidate.normalIndex < 0) {
            candidate.normalIndex = int32_t(tables.normals.size());
            tables.normals.push_back(candidate.normal);
        }
        tables.vertexPositions.push_back(candidatePosition[uint32_t(pair)]);
        tables.vertexNormals.push_back(uint16_t(candidate.normalIndex));
        ++tables.groupVertexCounts[pair >> 32];
    }
    for (size_t c = 0; c < usable; ++c) {
        if (cornerCandidate[c] == kNoCandidate)
            continue;
        const uint64_t key = uint64_t(faceGroups[c / 3]) << 32 | cornerCandidate[c];
        // The key is certain to be in pairs, so lower_bound finds its exact place.
        tables.cornerVertices[c] = uint16_t(std::lower_bound(pairs.begin(), pairs.end(), key) - pairs.begin());
    }
    return true;
}
