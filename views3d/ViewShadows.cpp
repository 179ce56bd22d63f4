#include "views3d/ViewShadows.h"

#include "engine3d/3DScene.h"
#include "engine3d/Camera.h"
#include "engine3d/Light.h"
#include "engine3d/Mesh.h"
#include "engine3d/NodeMatrix.h"
#include "engine3d/RelativeTransform.h"
#include "framework/Display.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int32_t kWorldSlot = 0;
// Three corners for each of the 65,536 faces 16-bit indices allow at most.
constexpr size_t kMaxBufferVertices = 3 * 65536;

// The camera's frustum, copied out once per receiver for the vertex loop.
struct SFrustum {
    explicit SFrustum(const CCamera& camera)
        : nearZ(camera.NearDistance()), farZ(camera.FarDistance()), left(camera.WindowLeft()),
          right(camera.WindowRight()), top(camera.WindowTop()), bottom(camera.WindowBottom())
    {
    }

    uint32_t Outcode(const C3DVector& p) const
    {
        uint32_t code = 0;
        if (p.z < nearZ)
            code |= CCamera::kOutNear;
        else if (p.z > farZ)
            code |= CCamera::kOutFar;
        if (p.x < p.z * left)
            code |= CCamera::kOutLeft;
        else if (p.x > p.z * right)
            code |= CCamera::kOutRight;
        if (p.y < p.z * top)
            code |= CCamera::kOutTop;
        else if (p.y > p.z * bottom)
            code |= CCamera::kOutBottom;
        return code;
    }

    float nearZ, farZ, left, right, top, bottom;
};

}  // namespace

CMatrix4 ReflectionMatrix(const CVector4& plane)
{
    const float a = plane.x, b = plane.y, c = plane.z, d = plane.w;
    CMatrix4 m;
    m(0, 0) = b * b + c * c - a * a;
    m(0, 1) = -2 * a * b;
    m(0, 2) = -2 * a * c;
    m(1, 0) = -2 * a * b;
    m(1, 1) = a * a + c * c - b * b;
    m(1, 2) = -2 * b * c;
    m(2, 0) = -2 * a * c;
    m(2, 1) = -2 * b * c;
    m(2, 2) = a * a + b * b - c * c;
    m(3, 0) = -2 * a * d;
    m(3, 1) = -2 * b * d;
    m(3, 2) = -2 * c * d;
    return m;
}

void ReflectFrame(const CVector4& plane, CFrame& node)
{
    const CMatrix4 reflection = ReflectionMatrix(plane);
    const CQuaternion rotation = node.WorldRotation();
    const C3DVector position = reflection.TransformPoint(node.WorldPosition());
    const C3DVector forward = reflection.TransformDirection(rotation.Rotate({0, 0, 1}));
    const C3DVector up = reflection.TransformDirection(rotation.Rotate({0, -1, 0}));
    node.SetPosition(CFrame::Root(), position);
    node.SetRotation(CFrame::Root(), CQuaternion::LookAt(forward, up));
}

EMirrorSide MirrorSideOf(const CVector4& plane, const C3DVector& centre, float radius)
{
    const float t = plane.x * centre.x + plane.y * centre.y + plane.z * centre.z + plane.w;
    if (t < -radius)
        return EMirrorSide::kBehind;
    if (t > -radius && t < radius)
        return EMirrorSide::kAcross;
    return EMirrorSide::kInFront;
}

void SetUpShadowCamera(CCamera& camera)
{
    constexpr int32_t kSize = 256;
    camera.SetProjection(std::numbers::pi_v<float> / 3.0f, kSize, kSize, kSize, kSize);
    camera.SetViewportOrigin(kSize / 2, kSize / 2);
    camera.SetViewportRect(CViewport(0, 0, kSize - 1, kSize - 1));
    camera.SetNear(1.0f);
    camera.SetFar(1000000.0f);
}

float ShadowFieldOfView(const CCamera& camera, const C3DVector& point, float radius)
{
    const float distance = std::sqrt((point - camera.Node().WorldPosition()).LengthSquared());
    return 2.0f * std::atan(radius / distance);
}

float ShadowIntensityAt(const CLight& light, const C3DVector& position)
{
    const CFrame& node = light.node;
    const C3DVector v = node.WorldRotation().InverseRotate(position - node.WorldPosition()) * (1.0f / node.WorldScale());
    const float distance = std::sqrt(v.LengthSquared());
    if (light.kind & CLight::kPoint)
        return CLight::ShadowIntensity(light, distance);
    if (!(light.kind & CLight::kSpot))
        return 0.0f;
    // Straight along the axis when the character stands on the light.
    const float k = distance > 0.0f ? v.z / distance : 1.0f;
    if (k <= light.coneCos)
        return 0.0f;
    const float full = CLight::ShadowIntensity(light, distance);
    if (!(light.kind & CLight::kRangeMode))
        return full * std::pow(k, light.coneExponent);
    if (k > light.attenuation2)
        return full;
    return full * (k - light.coneCos) / (light.attenuation2 - light.coneCos);
}

int32_t ShadowIntensityByte(float intensity)
{
    const float scaled = intensity * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : int32_t(scaled);
}

size_t CShadowReceivers::ProjectOnObject(const CCamera& shadowCamera, const C3DObject& object, const CMesh& mesh,
                                         int32_t intensity)
{
    const CRelativeTransform placement = ComputeRelativeTransform(shadowCamera.Node(), object.frame, kRelativeFull);
    if (shadowCamera.ClassifyBox(placement, mesh.bounds) == CCamera::kOutside)
        return 0;
    CDisplay::SetTransform(kWorldSlot, NodeWorldMatrix(object.frame));
    const size_t vertexCount = mesh.vertices.size();
    m_outcodes.resize(vertexCount);
    uint32_t* codes = m_outcodes.data();
    const C3DVector* vertices = mesh.vertices.data();
    const SFrustum frustum(shadowCamera);
    uint32_t all = ~0u;
    for (size_t i = 0; i < vertexCount; ++i) {
        const C3DVector p = placement.rotation.Transform(vertices[i]) + placement.translation;
        codes[i] = frustum.Outcode(p);
        all &= codes[i];
    }
    if (all != 0)
        return 0;
    const uint32_t a = uint32_t(std::clamp(intensity, 0, 255));
    const uint32_t grey = a << 24 | a << 16 | a << 8 | a;
    const C3DVector light = object.frame.FromWorld(shadowCamera.Node().WorldPosition());
    m_corners.clear();
    const size_t faces = std::min({size_t(std::max(mesh.faceCount, 0)), mesh.indices.size() / 3, mesh.facePlanes.size()});
    const uint16_t* indices = mesh.indices.data();
    for (size_t f = 0; f < faces; ++f) {
        const uint16_t i0 = indices[3 * f], i1 = indices[3 * f + 1], i2 = indices[3 * f + 2];
        if (std::max({i0, i1, i2}) >= vertexCount)
            continue;
        if ((codes[i0] & codes[i1] & codes[i2]) != 0)
            continue;
        if (mesh.facePlanes[f].SignedDistance(light) < 0.0f)
            continue;
        m_corners.push_back(vertices[i0]);
        m_corners.push_back(vertices[i1]);
        m_corners.push_back(vertices[i2]);
    }
    if (m_corners.empty())
        return 0;
    CVertexBuffer* buffer = BufferFor(m_corners.size());
    if (buffer)
        CDisplay::SetImmediateBuffer(buffer);
    CDisplay::Begin(CDisplay::kTriangles);
    CDisplay::Color(&grey);
    for (const C3DVector& corner : m_corners)
        CDisplay::Vertex3(&corner.x);
    CDisplay::End();
    if (buffer)
        CDisplay::SetImmediateBuffer(nullptr);
    return m_corners.size() / 3;
}

CVertexBuffer* CShadowReceivers::BufferFor(size_t count)
{
    if (m_buffer && m_buffer->VertexCount() >= count)
        return m_buffer.Get();
    // Grown by half again, so that a few larger receivers do not remake it
    // each time.
    const size_t previous = m_buffer ? m_buffer->VertexCount() : 0;
    const size_t wanted = std::max(count, previous + previous / 2);
    m_buffer = CRefPtr<CVertexBuffer>();
    if (wanted > kMaxBufferVertices)
        return nullptr;
    m_buffer = CRefPtr<CVertexBuffer>(CDisplay::CreateVertexBuffer(
        uint32_t(wanted), CVertexFormat(kVertexPosition | kVertexDiffuse, 0), CDisplay::kDynamicBuffer));
    return m_buffer.Get();
}

size_t CShadowReceivers::ProjectOnGroup(const CCamera& shadowCamera, const C3DObjectGroup& group, int32_t intensity)
{
    size_t drawn = 0;
    for (const C3DObject& object : group.objects)
        if (object.mesh)
            drawn += ProjectOnObject(shadowCamera, object, *object.mesh, intensity);
    return drawn;
}
