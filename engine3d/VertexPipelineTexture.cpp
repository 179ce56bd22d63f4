/*
 * Fills the pipeline's own buffers with corner texture coordinates, vertex normals and fog colours
 * for one mesh. GenerateTexCoords works through two texture stages and returns a bit for each
 * stage that ended with coordinates. Its sphere map mode calls RebuildVertexNormals for a deformed
 * mesh, which sums the triangle normals already in m_triangleNormals, and its light disc mode
 * calls LightDisc, which can also hide triangles. The fog step reads m_vertexFlags and the screen
 * positions, so the vertices must have been flagged and projected before it runs.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine3d/Camera.h"
#include "engine3d/Geometry.h"
#include "engine3d/Light.h"
#include "engine3d/RelativeTransform.h"
#include "engine3d/VertexPipeline.h"
#include "engine3d/TimedScope.h"
#include "framework/FloatToInt.h"
#include "framework/SqrtTables.h"

// Texture coordinates, vertex normals and fog of the software pipeline.

namespace {

constexpr uint32_t kTextureSource = 0;
constexpr uint32_t kTextureSphereMap = 1;
constexpr uint32_t kTextureScaled = 2;
constexpr uint32_t kTextureLightDisc = 8;
constexpr uint32_t kTexturePlanar = 16;
constexpr float kPlanarDensity = 0.004f;
constexpr float kAxisTolerance = 0.001f;
constexpr uint32_t kFogRamp = 1;
constexpr uint32_t kFogOpaque = 2;

}  // namespace

uint32_t CVertexPipeline::GenerateTexCoords(const CCamera& camera, const CFrame& node, const CPipelineMesh& mesh,
                                            uint32_t flags)
{
    CTimedScope timed(m_timers[kTexGenTimer]);
    if (!Fits(mesh))
        return 0;
    // Triangles past m_triangleCapacity get no coordinates.
    const size_t triangles = std::min(mesh.TriangleCount(), size_t(m_triangleCapacity));
    const size_t corners = triangles * 3;
    // The mesh's own coordinates count only when there are three for each triangle of the whole
    // mesh, which keeps source[c] in range below. A stage's own source comes without a length, so
    // whoever sets it must make it just as long.
    const bool meshCoordinates = (mesh.flags & CPipelineMesh::kTextureCoordinates) &&
                                 mesh.cornerTexCoords.size() >= mesh.TriangleCount() * 3;
    uint32_t result = 0;
    for (int s = 0; s < 2; ++s) {
        TextureStage& stage = m_stages[s];
        const TexCoord* source = stage.source ? stage.source : (meshCoordinates ? mesh.cornerTexCoords.data() : nullptr);
        TexCoord* out = m_texCoords[s].Data();
        const TexCoord* current = nullptr;
        // The flags are read at each call, so a triangle that an earlier stage hid in the current
        // flags is skipped by the next one. The corners of a skipped triangle keep whatever the
        // buffer held before.
        const auto kept = [this](size_t t) { return !(m_currentTriangleFlags[t] & kTriangleHidden); };
        switch (stage.mode) {
        case kTextureSource:
            // Passed on without a copy. With no source this stays null and the stage's bit is left
            // out of the result.
            current = source;
            break;
        case kTextureScaled:
            // Nothing to scale: no coordinates, as in mode 0 without a source.
            if (!source)
                break;
            // With offset 0.5 and scale 2, a source u of 0.25 becomes 0.5 + 2 * 0.25 = 1.
            for (size_t t = 0; t < triangles; ++t)
                if (kept(t))
                    for (size_t c = t * 3; c < t * 3 + 3; ++c)
                        out[c] = {stage.offset.u + stage.scale.u * source[c].u,
                                  stage.offset.v + stage.scale.v * source[c].v};
            current = out;
            break;
        case kTextureSphereMap: {
            const bool deformed = (flags & kDeformed) != 0;
            // A deformed mesh is looked up by normal index, a rigid one by render vertex. If the
            // arrays needed for its case are too short, the stage ends without coordinates.
            if (deformed ? mesh.cornerNormals.size() < corners
                         : (mesh.cornerRenderVertices.size() < corners ||
                            mesh.renderNormals.size() < mesh.renderVertexCount))
                break;
            if (deformed) {
                CTimedScope normals(m_timers[kNormalsTimer]);
                RebuildVertexNormals(mesh);
            } else {
                // A rigid mesh keeps its stored normals, so one rotation relative to the camera
                // serves them all; the translation is left out because normals are directions.
                const CRelativeTransform turn = ComputeRelativeTransform(camera.Node(), node, kRelativeRotation);
                // The buffer grows and never shrinks, so a smaller mesh after a larger one needs
                // no new allocation.
                m_sphereNormals.resize(std::max(m_sphereNormals.size(), size_t(mesh.renderVertexCount)));
                for (size_t v = 0; v < mesh.renderVertexCount; ++v)
                    m_sphereNormals[v] = turn.rotation.Transform(mesh.renderNormals[v]);
            }
            for (size_t t = 0; t < triangles; ++t) {
                if (!kept(t))
                    continue;
                for (size_t c = t * 3; c < t * 3 + 3; ++c) {
                    // For a rigid mesh this binds to element 0 merely to have something to refer
                    // to; the value is not used.
                    const Vector4& rebuilt = m_vertexNormals[deformed ? mesh.cornerNormals[c] : 0];
                    const C3DVector n =
                        deformed ? C3DVector(rebuilt.x, rebuilt.y, rebuilt.z) : m_sphereNormals[mesh.cornerRenderVertices[c]];
                    // Brings a normal component from -1..1 to 0..1: -1 gives 0, 0 gives 0.5 and 1
                    // gives 1. The z component plays no part.
                    out[c] = {(n.x + 1.0f) * 0.5f, (n.y + 1.0f) * 0.5f};
                }
            }
            current = out;
            break;
        }
        case kTextureLightDisc:
            LightDisc(node, mesh, stage, out);
            current = out;
            break;
        case kTexturePlanar:
            for (size_t t = 0; t < triangles; ++t) {
                if (!kept(t))
                    continue;
                const C3DVector& n = mesh.planes[t].normal;
                // The cross product vanishes when the normal lies along the chosen axis, so
                // another axis is tried. A normal of (0, 0, 1) gives zero with z, then (-1, 0, 0)
                // with y.
                C3DVector across = C3DVector::Cross(n, {0, 0, 1});
                if (across.LengthSquared() < kAxisTolerance)
                    across = C3DVector::Cross(n, {0, 1, 0});
                if (across.LengthSquared() < kAxisTolerance)
                    across = C3DVector::Cross(n, {1, 0, 0});
                const C3DVector down = C3DVector::Cross(n, across);
                for (size_t k = 0; k < 3; ++k) {
                    const C3DVector& p = mesh.positions[mesh.indices[t * 3 + k]];
                    // For a normal of (1, 0, 0), across is (0, -1, 0) and down is (0, 0, -1), so
                    // moving 250 units along y shifts u by 250 * 0.004 = 1. The positions are the
                    // mesh's own, so the texture stays fixed to the model.
                    out[t * 3 + k] = {kPlanarDensity * C3DVector::Dot(across, p),
                                      kPlanarDensity * C3DVector::Dot(down, p)};
                }
            }
            current = out;
            break;
        default:
            break;
        }
        m_currentTexCoords[s] = current;
        if (current)
            result |= 1u << s;
    }
    return result;
}

// Projects the first light onto each visible triangle's plane as a disc. The stage's scale.u is
// used as the light's radius, not as a texture scale.
void CVertexPipeline::LightDisc(const CFrame& node, const CPipelineMesh& mesh, const TextureStage& stage,
                                TexCoord* out)
{
    if (m_lights.empty())
        return Invisible();
    // The light is brought into the mesh's space once, so the planes and positions can be used as
    // they are.
    const C3DVector light = IntoModel(node, m_lights.front()->node.WorldPosition());
    const float r = stage.scale.u;
    if (!CGeometry::SpheresOverlap(light, 2.0f * r, mesh.box.centre, mesh.box.radius))
        return Invisible();
    // Hide marks go into the masked flags when those are current, otherwise into m_triangleFlags.
    uint8_t* flags = m_currentTriangleFlags == m_maskedFlags.Data() ? m_maskedFlags.Data() : m_triangleFlags.Data();
    const size_t triangles = std::min(mesh.TriangleCount(), size_t(m_triangleCapacity));
    for (size_t t = 0; t < triangles; ++t) {
        if (flags[t] & kTriangleHidden)
            continue;
        const CPlane& plane = mesh.planes[t];
        const float h = C3DVector::Dot(plane.normal, light) - plane.distance;
        // The light's sphere does not cut this plane. Leaving here also keeps r * r - h * h above
        // zero for the root below. The assignment replaces the whole flag, dropping its other
        // bits.
        if (std::fabs(h) >= r) {
            flags[t] = kTriangleHidden;
            continue;
        }
        const C3DVector foot = light - plane.normal * h;
        // The sphere cuts the plane in a circle of radius sqrt(r * r - h * h), and k maps that
        // radius to 0.5. With r = 5 and h = 3 the circle has radius 4 and k is 0.125, so a point 4
        // units from the foot along e lands at offset.u + 0.5.
        const float k = 0.5f / std::sqrt(r * r - h * h);
        const C3DVector& first = mesh.positions[mesh.indices[t * 3]];
        const C3DVector edge = mesh.positions[mesh.indices[t * 3 + 1]] - first;
        const float length = edge.Length();
        // A first edge of no length gives zero axes, and all three corners then get the plain
        // stage offset.
        const C3DVector e = length > 0.0f ? edge * (1.0f / length) : C3DVector();
        const C3DVector b = C3DVector::Cross(e, plane.normal);
        for (size_t c = 0; c < 3; ++c) {
            const C3DVector offset = mesh.positions[mesh.indices[t * 3 + c]] - foot;
            out[t * 3 + c] = {stage.offset.u + k * C3DVector::Dot(e, offset),
                              stage.offset.v + k * C3DVector::Dot(b, offset)};
        }
    }
}

// Rebuilds smooth normals by adding up the unit normals of the triangles around each normal index
// and scaling the sum back to unit length.
void CVertexPipeline::RebuildVertexNormals(const CPipelineMesh& mesh)
{
    if (!Fits(mesh))
        return;
    const size_t normals = std::min(size_t(mesh.normalCount), size_t(m_renderVertexCapacity));
    // Cleared before the length check below, so a mesh without enough corner normals leaves zeros
    // rather than the previous mesh's normals.
    for (size_t i = 0; i < normals; ++i)
        m_vertexNormals[i] = {};
    const size_t triangles = std::min(mesh.TriangleCount(), size_t(m_triangleCapacity));
    if (mesh.cornerNormals.size() < triangles * 3)
        return;
    for (size_t t = 0; t < triangles; ++t) {
        const Vector4& n = m_triangleNormals[t];
        const float lengthSq = n.x * n.x + n.y * n.y + n.z * n.z;
        // Bringing each normal to unit length first gives large and small triangles equal weight.
        // A zero normal adds nothing.
        const float scale = lengthSq > 0.0f ? FastInvSqrt(lengthSq) : 0.0f;
        const bool hidden = m_currentTriangleFlags[t] == kTriangleHidden;
        for (size_t k = 0; k < 3; ++k) {
            // A hidden triangle still adds to corners whose position is marked used, so normals at
            // the border of the visible part take in their hidden neighbours.
            if (hidden && !(m_vertexFlags[mesh.indices[t * 3 + k]] & kVertexUsed))
                continue;
            const size_t index = mesh.cornerNormals[t * 3 + k];
            if (index >= normals)
                continue;
            Vector4& sum = m_vertexNormals[index];
            sum.x += n.x * scale;
            sum.y += n.y * scale;
            sum.z += n.z * scale;
            sum.w = 1.0f;  // a normal that received a triangle
        }
    }
    for (size_t i = 0; i < normals; ++i) {
        Vector4& sum = m_vertexNormals[i];
        const float lengthSq = sum.x * sum.x + sum.y * sum.y + sum.z * sum.z;
        // Normals that no triangle reached, or whose contributions cancelled out, stay as they
        // are; this keeps a zero length out of the inverse root.
        if (sum.w != 1.0f || lengthSq == 0.0f)
            continue;
        const float scale = FastInvSqrt(lengthSq);
        sum.x *= scale;
        sum.y *= scale;
        sum.z *= scale;
    }
}

// Writes the fog value into the top byte of each render vertex's specular colour. On a return of
// 0, m_currentSpecular is left as it was.
uint32_t CVertexPipeline::ComputeFogAlpha(const CPipelineMesh& mesh)
{
    if ((m_fogMode != kFogRamp && m_fogMode != kFogOpaque) || !Fits(mesh))
        return 0;
    const size_t count = std::min(size_t(mesh.renderVertexCount), size_t(m_renderVertexCapacity));
    if (m_fogMode == kFogRamp && mesh.renderPositions.size() < count)
        return 0;
    for (size_t c = 0; c < count; ++c) {
        if (m_fogMode == kFogOpaque) {
            m_specular[c] = 0xFFFFFFFFu;
            continue;
        }
        const uint16_t p = mesh.renderPositions[c];
        const uint8_t flag = m_vertexFlags[p];
        uint32_t value;
        // These two flag bits settle the value before the screen position is read.
        if (flag & 0x10) {
            value = 0xFF000000u;
        } else if (flag & 0x20) {
            value = 0;
        } else {
            // rhw is a reciprocal, larger when nearer, so m_fogStart is the larger bound. With
            // m_fogScale 1000 and w 0.05 below m_fogStart, the value is 255 - 50 = 205, stored as
            // 0xCD000000.
            const float w = m_screen[p].rhw;
            if (w < m_fogEnd)
                value = 0;
            else if (w >= m_fogStart)
                value = 0xFF000000u;
            else
                value = uint32_t((255 - FloatToInt<int32_t>((m_fogStart - w) * m_fogScale)) & 0xFF) << 24;
        }
        m_specular[c] = value;
    }
    m_currentSpecular = m_specular.Data();
    return kSpecularColours;
}
