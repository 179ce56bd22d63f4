#include "views3d/ViewShadows.h"

#include "engine3d/3DScene.h"
#include "engine3d/Camera.h"
#include "engine3d/Light.h"
#include "engine3d/Mesh.h"
#include "engine3d/NodeMatrix.h"
#include "engine3d/RelativeTransform.h"
#include "framework/BgrBlock.h"
#include "framework/Display.h"
#include "framework/RenderStates.h"
#include "framework/VectorLanes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <numbers>

namespace {

constexpr int32_t kWorldSlot = 0;
// Three corners for each of the 65,536 faces 16-bit indices allow at most.
constexpr size_t kMaxBufferVertices = 3 * 65536;
// A corner as the receivers' vertex buffer packs it: position, then diffuse.
struct SPackedCorner {
    float x, y, z;
    uint32_t diffuse;
};
static_assert(sizeof(SPackedCorner) == 16);

// The camera's frustum and the receiver's placement in its space, copied out
// once per receiver for the vertex loop.
struct SOutcodeSpace {
    SOutcodeSpace(const CCamera& camera, const CRelativeTransform& placement)
        : nearZ(camera.NearDistance()), farZ(camera.FarDistance()), left(camera.WindowLeft()),
          right(camera.WindowRight()), top(camera.WindowTop()), bottom(camera.WindowBottom()),
          rotation(placement.rotation), translation(placement.translation)
    {
    }

    uint32_t Outcode(const C3DVector& vertex) const
    {
        const C3DVector p = rotation.Transform(vertex) + translation;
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

    // Outcode for a vector of vertices at once, without branches: the same
    // sums in the same order, and each "else" a mask of the test before it.
    // (Vectors go by reference: eight-lane ones by value would change the
    // calling convention between code with and without 256-bit vectors.)
    template <class U>
    [[gnu::always_inline]] void Outcodes(U& codes, const U& ux, const U& uy, const U& uz) const
    {
        using F = typename TLanes<U>::Float;
        using I = typename TLanes<U>::Int;
        const F vx = F(ux), vy = F(uy), vz = F(uz);
        const float* m = rotation.m;
        const F x = m[0] * vx + m[1] * vy + m[2] * vz + translation.x;
        const F y = m[3] * vx + m[4] * vy + m[5] * vz + translation.y;
        const F z = m[6] * vx + m[7] * vy + m[8] * vz + translation.z;
        const I outNear = z < nearZ;
        const I outFar = (z > farZ) & ~outNear;
        const I outLeft = x < z * left;
        const I outRight = (x > z * right) & ~outLeft;
        const I outTop = y < z * top;
        const I outBottom = (y > z * bottom) & ~outTop;
        codes = U((outNear & int32_t(CCamera::kOutNear)) | (outFar & int32_t(CCamera::kOutFar)) |
                  (outLeft & int32_t(CCamera::kOutLeft)) | (outRight & int32_t(CCamera::kOutRight)) |
                  (outTop & int32_t(CCamera::kOutTop)) | (outBottom & int32_t(CCamera::kOutBottom)));
    }

    float nearZ, farZ, left, right, top, bottom;
    CMatrix3 rotation;
    C3DVector translation;
};

[[gnu::always_inline]] inline void LoadBlock(SBgrBlock& block, const uint8_t* words) { block = LoadBgrBlock(words); }
[[gnu::always_inline]] inline void LoadBlock(SBgrBlockPair& pair, const uint8_t* words)
{
    pair = LoadBgrBlockPair(words);
}

// The outcodes of whole blocks of vertices from vertex i on, stored from
// codes + i and ANDed into all; i ends at the first vertex left over.
template <class Block>
[[gnu::always_inline]] inline void OutcodeBlocks(const SOutcodeSpace& space, std::span<const C3DVector> vertices,
                                                 uint32_t* codes, size_t& i, uint32_t& all)
{
    using U = decltype(Block::x0);
    constexpr size_t kLanes = sizeof(U) / sizeof(uint32_t);
    const auto* words = reinterpret_cast<const uint8_t*>(vertices.data());
    U ands = U{} + ~0u;
    for (; i + kLanes <= vertices.size(); i += kLanes) {
        Block block;
        LoadBlock(block, words + i * sizeof(C3DVector));
        U lanes;
        space.Outcodes(lanes, block.x0, block.x1, block.x2);
        std::memcpy(codes + i, &lanes, sizeof lanes);
        ands &= lanes;
    }
    for (size_t lane = 0; lane < kLanes; ++lane)
        all &= ands[lane];
}

// Every vertex's outcode and their AND: pairs of four-vertex blocks when the
// code has 256-bit vectors, then single blocks, then the vertices left over.
// The vertices' x, y, z are three interleaved 32-bit words, regrouped as
// the picture blocks regroup theirs.
template <bool kPairs>
[[gnu::always_inline]] inline uint32_t OutcodeVertices(const SOutcodeSpace& space, std::span<const C3DVector> vertices,
                                                       uint32_t* codes)
{
    static_assert(sizeof(C3DVector) == 3 * sizeof(uint32_t));
    size_t i = 0;
    uint32_t all = ~0u;
    if constexpr (std::endian::native == std::endian::little) {
        if constexpr (kPairs)
            OutcodeBlocks<SBgrBlockPair>(space, vertices, codes, i, all);
        OutcodeBlocks<SBgrBlock>(space, vertices, codes, i, all);
    }
    for (; i < vertices.size(); ++i) {
        codes[i] = space.Outcode(vertices[i]);
        all &= codes[i];
    }
    return all;
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] uint32_t OutcodeVerticesAvx2(const SOutcodeSpace& space, std::span<const C3DVector> vertices,
                                                     uint32_t* codes)
{
    return OutcodeVertices<true>(space, vertices, codes);
}
#endif

uint32_t OutcodeVerticesBaseline(const SOutcodeSpace& space, std::span<const C3DVector> vertices, uint32_t* codes)
{
    return OutcodeVertices<false>(space, vertices, codes);
}

// What the face loop reads of a receiver.
struct SFaceTest {
    const uint16_t* indices;  // three to a face
    const CPlane* planes;     // one to a face
    size_t faces;
    const uint32_t* codes;  // one to a vertex
    size_t vertexCount;
    C3DVector light;  // in the receiver's space
};

// The corners of the faces first .. end - 1 that no frustum plane has all
// three corners outside and that face the light, three to a face, appended
// to corners. kChecked skips faces with an index past the vertices; without
// it every index must be within them.
template <bool kChecked>
[[gnu::always_inline]] inline void KeepFaces(const SFaceTest& test, size_t first, size_t end,
                                             std::vector<uint16_t>& corners)
{
    const uint16_t* index = test.indices + 3 * first;
    for (size_t f = first; f < end; ++f, index += 3) {
        const uint16_t i0 = index[0], i1 = index[1], i2 = index[2];
        if (kChecked && std::max({i0, i1, i2}) >= test.vertexCount)
            continue;
        if ((test.codes[i0] & test.codes[i1] & test.codes[i2]) != 0)
            continue;
        if (test.planes[f].SignedDistance(test.light) < 0.0f)
            continue;
        corners.insert(corners.end(), {i0, i1, i2});
    }
}

// Faces go by runs of kChunkFaces. The corners of a run mostly lie within
// a short span of vertices; when every vertex of that span is outside one
// same frustum plane, so is every face of the run, and the run is passed
// over whole. A run whose span is long is tested face by face.
constexpr size_t kChunkFaces = 32;
constexpr size_t kMaxChunkSpan = 512;

// The lowest and highest lane, folded in halves.
[[gnu::always_inline]] inline void LowHigh(U16x8 lows, U16x8 highs, uint16_t& low, uint16_t& high)
{
    U16x8 l = __builtin_shufflevector(lows, lows, 4, 5, 6, 7, 0, 1, 2, 3);
    U16x8 h = __builtin_shufflevector(highs, highs, 4, 5, 6, 7, 0, 1, 2, 3);
    lows = l < lows ? l : lows;
    highs = h > highs ? h : highs;
    l = __builtin_shufflevector(lows, lows, 2, 3, 0, 1, 2, 3, 0, 1);
    h = __builtin_shufflevector(highs, highs, 2, 3, 0, 1, 2, 3, 0, 1);
    lows = l < lows ? l : lows;
    highs = h > highs ? h : highs;
    low = std::min(lows[0], lows[1]);
    high = std::max(highs[0], highs[1]);
}
[[gnu::always_inline]] inline void LowHigh(const U16x16& lows, const U16x16& highs, uint16_t& low, uint16_t& high)
{
    const U16x8 l0 = __builtin_shufflevector(lows, lows, 0, 1, 2, 3, 4, 5, 6, 7);
    const U16x8 l1 = __builtin_shufflevector(lows, lows, 8, 9, 10, 11, 12, 13, 14, 15);
    const U16x8 h0 = __builtin_shufflevector(highs, highs, 0, 1, 2, 3, 4, 5, 6, 7);
    const U16x8 h1 = __builtin_shufflevector(highs, highs, 8, 9, 10, 11, 12, 13, 14, 15);
    LowHigh(l1 < l0 ? l1 : l0, h1 > h0 ? h1 : h0, low, high);
}

[[gnu::always_inline]] inline uint32_t AndOfLanes(U32x4 v)
{
    v &= __builtin_shufflevector(v, v, 2, 3, 0, 1);
    return v[0] & v[1];
}
[[gnu::always_inline]] inline uint32_t AndOfLanes(const U32x8& v)
{
    return AndOfLanes(__builtin_shufflevector(v, v, 0, 1, 2, 3) & __builtin_shufflevector(v, v, 4, 5, 6, 7));
}

// The lowest and highest of a run's 3 x kChunkFaces indices.
template <class U16>
[[gnu::always_inline]] inline void IndexSpan(const uint16_t* indices, uint16_t& low, uint16_t& high)
{
    constexpr size_t kLanes = sizeof(U16) / sizeof(uint16_t);
    static_assert(3 * kChunkFaces % kLanes == 0);
    U16 lows, highs;
    std::memcpy(&lows, indices, sizeof lows);
    highs = lows;
    for (size_t i = kLanes; i < 3 * kChunkFaces; i += kLanes) {
        U16 v;
        std::memcpy(&v, indices + i, sizeof v);
        lows = v < lows ? v : lows;
        highs = v > highs ? v : highs;
    }
    LowHigh(lows, highs, low, high);
}

// The AND of codes first .. last.
template <class U32>
[[gnu::always_inline]] inline uint32_t AndOfSpan(const uint32_t* codes, size_t first, size_t last)
{
    constexpr size_t kLanes = sizeof(U32) / sizeof(uint32_t);
    U32 ands = U32{} + ~0u;
    size_t i = first;
    for (; i + kLanes <= last + 1; i += kLanes) {
        U32 v;
        std::memcpy(&v, codes + i, sizeof v);
        ands &= v;
    }
    uint32_t all = AndOfLanes(ands);
    for (; i <= last; ++i)
        all &= codes[i];
    return all;
}

template <class U16, class U32>
[[gnu::always_inline]] inline void KeepFacesByRuns(const SFaceTest& test, std::vector<uint16_t>& corners)
{
    size_t f = 0;
    for (; f + kChunkFaces <= test.faces; f += kChunkFaces) {
        uint16_t low, high;
        IndexSpan<U16>(test.indices + 3 * f, low, high);
        if (high >= test.vertexCount) {
            KeepFaces<true>(test, f, f + kChunkFaces, corners);
            continue;
        }
        if (size_t(high - low) < kMaxChunkSpan && AndOfSpan<U32>(test.codes, low, high) != 0)
            continue;
        KeepFaces<false>(test, f, f + kChunkFaces, corners);
    }
    KeepFaces<true>(test, f, test.faces, corners);
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] void KeepFacesAvx2(const SFaceTest& test, std::vector<uint16_t>& corners)
{
    KeepFacesByRuns<U16x16, U32x8>(test, corners);
}
#endif

void KeepFacesBaseline(const SFaceTest& test, std::vector<uint16_t>& corners)
{
    KeepFacesByRuns<U16x8, U32x4>(test, corners);
}

void KeepFacesFor(const SFaceTest& test, std::vector<uint16_t>& corners)
{
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2"))
        return KeepFacesAvx2(test, corners);
#endif
    KeepFacesBaseline(test, corners);
}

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

uint32_t ShadowOutcodes(const CCamera& camera, const CRelativeTransform& placement,
                        std::span<const C3DVector> points, uint32_t* codes)
{
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx2"))
        return OutcodeVerticesAvx2(SOutcodeSpace(camera, placement), points, codes);
#endif
    return ShadowOutcodesBaseline(camera, placement, points, codes);
}

uint32_t ShadowOutcodesBaseline(const CCamera& camera, const CRelativeTransform& placement,
                                std::span<const C3DVector> points, uint32_t* codes)
{
    return OutcodeVerticesBaseline(SOutcodeSpace(camera, placement), points, codes);
}

size_t CShadowReceivers::ProjectOnObject(const CCamera& shadowCamera, const C3DObject& object, const CMesh& mesh,
                                         int32_t intensity)
{
    const CRelativeTransform placement = ComputeRelativeTransform(shadowCamera.Node(), object.frame, kRelativeFull);
    if (shadowCamera.ClassifyBox(placement, mesh.bounds) == CCamera::kOutside)
        return 0;
    CDisplay::SetTransform(kWorldSlot, NodeWorldMatrix(object.frame));
    const std::span<const C3DVector> vertices(mesh.vertices);
    m_outcodes.resize(vertices.size());
    if (ShadowOutcodes(shadowCamera, placement, vertices, m_outcodes.data()) != 0)
        return 0;
    const C3DVector light = object.frame.FromWorld(shadowCamera.Node().WorldPosition());
    const size_t faces = std::min({size_t(std::max(mesh.faceCount, 0)), mesh.indices.size() / 3, mesh.facePlanes.size()});
    m_corners.clear();
    KeepFacesFor({mesh.indices.data(), mesh.facePlanes.data(), faces, m_outcodes.data(), vertices.size(), light},
                 m_corners);
    if (m_corners.empty())
        return 0;
    const uint32_t a = uint32_t(std::clamp(intensity, 0, 255));
    DrawCorners(vertices, a << 24 | a << 16 | a << 8 | a);
    return m_corners.size() / 3;
}

void CShadowReceivers::DrawCorners(std::span<const C3DVector> vertices, uint32_t colour)
{
    // The display gives every vertex its constant colour while one is set.
    const SConstantColorBlock& constant = CDisplay::States().constantColor.Current();
    if (constant.enable)
        colour = constant.color.ToARGB();
    CVertexBuffer* buffer = BufferFor(m_corners.size());
    if (!buffer || buffer->VertexSize() != sizeof(SPackedCorner)) {
        CDisplay::Begin(CDisplay::kTriangles);
        CDisplay::Color(&colour);
        for (uint16_t corner : m_corners)
            CDisplay::Vertex3(&vertices[corner].x);
        CDisplay::End();
        return;
    }
    buffer->Lock(0, 0, 0);
    auto* packed = static_cast<SPackedCorner*>(buffer->GetData());
    for (uint16_t corner : m_corners) {
        const C3DVector& p = vertices[corner];
        *packed++ = {p.x, p.y, p.z, colour};
    }
    buffer->Unlock();
    CDisplay::SetStreamSource(0, buffer);
    CDisplay::SetIndices(nullptr, 0);
    CDisplay::SetPrimitive(CDisplay::kTriangles, int32_t(m_corners.size()));
    CDisplay::DrawPrimitive();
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
