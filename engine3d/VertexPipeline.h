#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine3d/AlignedArray.h"
#include "engine3d/PipelineMesh.h"
#include "engine3d/RelativeTransform.h"
#include "framework/3DVector.h"
#include "framework/Color.h"
#include "framework/Timer.h"

class CCamera;
class CFrame;
class CLight;
class COcclusionBuffer;

// The software vertex stage: one mesh of one node at a time is transformed
// into camera space, classified against the frustum, culled and projected,
// leaving per-vertex, per-render-vertex and per-triangle arrays for the
// lighting and texture passes and the mesh batcher. Draws nothing.
class CVertexPipeline {
public:
    // Pass flags: the caller sets some, the passes add others.
    enum : uint32_t {
        kStage0Coordinates = 0x1,
        kStage1Coordinates = 0x2,
        kParallelProjection = 0x200,
        kOffsetProjection = 0x400,
        kSkipCulling = 0x1000,
        kSkipProjection = 0x2000,
        kNoClipping = 0x4000,
        kDiffuseColours = 0x20000,
        kSpecularColours = 0x40000,
        kMarkedFollowParent = 0x80000,
        kTransform = 0x100000,
        kClassifyBox = 0x200000,
        kLight = 0x400000,
        kSpecular = 0x800000,
        kDeformed = 0x1000000,
        kOcclusionTest = 0x2000000,
        kStoredDiffuse = 0x10000000,
    };
    // Vertex flag bits beside the outcode.
    enum : uint8_t {
        kVertexUsed = 0x80,
    };
    enum : uint8_t {
        kTriangleHidden = 0x40,
    };
    static constexpr uint32_t kUnset = 0x10000000;
    static constexpr uint32_t kCapacityStep = 2048;
    static constexpr uint32_t kLightStep = 8;

    struct ScreenVertex {
        float x = 0, y = 0, depth = 0, rhw = 0;
    };
    struct Vector4 {
        float x = 0, y = 0, z = 0, w = 0;
    };
    using TexCoord = CTexCoord;
    // A light of the list made ready for one mesh, in the space the mesh is
    // lit in. Colours are in 0..255.
    struct PreparedLight {
        C3DVector position;
        C3DVector direction;  // towards the light
        uint32_t kind = 0;
        CColor diffuseProduct{0, 0, 0, 1};
        CColor specularProduct{0, 0, 0, 1};
        float a0 = 0, a1 = 0, a2 = 0;
        float exponent = 0;
        CColor colour1{0, 0, 0, 1};  // ambient
        CColor colour2{0, 0, 0, 1};  // diffuse
        CColor colour3{0, 0, 0, 1};  // specular
        float rangeFactor = 0;       // the material power once the specular pass ran
        float coneCos = 0;
    };
    struct TextureStage {
        uint32_t mode = 0;
        const TexCoord* source = nullptr;  // three per triangle
        TexCoord offset;
        TexCoord scale;
    };
    enum Timer { kBoxTimer, kLightingTimer, kNormalsTimer, kVertexTimer, kCullTimer, kTexGenTimer,
                 kProjectTimer, kGroupTimer, kOcclusionTimer, kSpareTimer, kTimerCount };

    CVertexPipeline(uint32_t vertexCapacity, uint32_t triangleCapacity, uint32_t lightCapacity);

    void ResizeVertexArrays(uint32_t vertexCapacity, uint32_t triangleCapacity, uint32_t renderVertexCapacity,
                            uint32_t lightCapacity);
    void EnsureCapacity(const CPipelineMesh& mesh);

    void AddLight(const CLight& light);
    void RemoveLight(const CLight& light);
    void ClearLights() { m_lights.clear(); }

    // Classification, transform, culling and projection of a mesh attached to
    // node. A mesh whose indices, planes or marks do not match its vertices
    // is refused with a log line and counts as invisible.
    void TransformVertices(const CCamera& camera, const CFrame& node, const CPipelineMesh& mesh, uint32_t& flags);
    // The same for a mesh stored in runs, one per bone of the skeleton (its
    // bone nodes in order). A mesh without runs is skipped.
    void TransformSkinnedVertices(const CCamera& camera, std::span<const CFrame* const> bones,
                                  const CPipelineMesh& mesh, uint32_t& flags);
    // The mesh box against the occlusion buffer under the camera transform:
    // true when it is hidden.
    bool OcclusionTestBox(const CCamera& camera, const CRelativeTransform& placement, const COrientedBox& box) const;
    // Hides (0x40) each kept triangle that the occlusion buffer shows hidden,
    // and, when some vertex needed clipping, each whose screen rectangle lies
    // wholly outside the viewport. Nothing without an occlusion buffer.
    void OcclusionTestTriangles(const CCamera& camera, const CPipelineMesh& mesh);
    void EndMesh();

    // Texture coordinates of both stages for the mesh: the stage bits
    // (kStage0Coordinates, kStage1Coordinates) of the stages that end with
    // coordinates. Modes: 0 the source, 1 sphere map, 2 offset + scale x
    // source, 8 a disc of radius scale.u around the first light cut by each
    // triangle's plane (hiding triangles it misses, the mesh when it misses
    // the mesh), 16 planar; other modes give none. Mode 2 with nothing to
    // scale gives none, as mode 0 does.
    uint32_t GenerateTexCoords(const CCamera& camera, const CFrame& node, const CPipelineMesh& mesh,
                               uint32_t flags);
    // The vertex normals of a deformed mesh from its camera-space triangle
    // normals.
    void RebuildVertexNormals(const CPipelineMesh& mesh);
    // Fog in the specular alpha: mode 1 a ramp over reciprocal depth, mode 2
    // opaque. kSpecularColours when applied, else 0.
    uint32_t ComputeFogAlpha(const CPipelineMesh& mesh);
    // kDiffuseColours when the stored colours are the source.
    uint32_t GetDiffuseSourceFlag() const { return m_diffuseSourceMode == 1 ? uint32_t(kDiffuseColours) : 0u; }

    // Lighting. Static meshes are lit in model space, deformed ones
    // (kDeformed) in camera space from their rebuilt normals.
    void PrepareLights(const CCamera& camera, const CFrame& node, const CPipelineMesh& mesh, uint32_t flags);
    // Specular colours of the specular lights; the specular array.
    const uint32_t* ComputeSpecular(const CCamera& camera, const CFrame& node, const CPipelineMesh& mesh,
                                    uint32_t flags);
    // Diffuse colours: ambient, emissive or stored colours and every
    // prepared light; the diffuse array (or the stored colours unchanged
    // when no light is prepared).
    const uint32_t* ComputeVertexColours(const CCamera& camera, const CFrame& node, const CPipelineMesh& mesh,
                                         uint32_t flags)
    {
        return CombineColours(camera, node, mesh, flags);
    }
    const uint32_t* CombineColours(const CCamera& camera, const CFrame& node, const CPipelineMesh& mesh,
                                   uint32_t flags);
    static void AddDiffuseTerm(CColor& colour, const PreparedLight& light, const C3DVector& p, const C3DVector& n);
    static void AddSpecularTerm(CColor& colour, const PreparedLight& light, const C3DVector& eye,
                                const C3DVector& p, const C3DVector& n);
    // The colour passes of a lit mesh in the mesh batcher's order (stored
    // colours, lights and specular with kLight and kSpecular, fog): flags
    // with the colour bits of what became current.
    uint32_t LightMesh(const CCamera& camera, const CFrame& node, const CPipelineMesh& mesh, uint32_t flags);
    const std::vector<PreparedLight>& PreparedLights() const { return m_prepared; }
    // Where the caller puts a mesh's stored colours (one per render vertex,
    // RenderVertexCapacity() of them).
    uint32_t* DiffuseArray() { return m_diffuse.Data(); }
    uint32_t* SpecularArray() { return m_specular.Data(); }
    const uint32_t* CurrentDiffuse() const { return m_currentDiffuse; }
    void SetCurrentDiffuse(const uint32_t* colours) { m_currentDiffuse = colours; }

    void SetFogMode(uint32_t mode) { m_fogMode = mode; }
    // Start and end as reciprocal depths, and the ramp scale.
    void SetFogParameters(float start, float end, float scale)
    {
        m_fogStart = start;
        m_fogEnd = end;
        m_fogScale = scale;
    }
    void SetDiffuseSourceMode(uint32_t mode) { m_diffuseSourceMode = mode; }
    const TexCoord* CurrentTexCoords(int stage) const { return m_currentTexCoords[stage]; }
    const uint32_t* CurrentSpecular() const { return m_currentSpecular; }
    const Vector4& VertexNormal(size_t normal) const { return m_vertexNormals[normal]; }

    void SetOcclusionBuffer(const COcclusionBuffer* buffer) { m_occlusion = buffer; }
    // One byte per triangle (non-zero: keep) for the next mesh only.
    void SetTriangleMask(const uint8_t* mask) { m_triangleMask = mask; }
    TextureStage& Stage(int stage) { return m_stages[stage]; }

    uint32_t VertexCapacity() const { return m_vertexCapacity; }
    uint32_t TriangleCapacity() const { return m_triangleCapacity; }
    uint32_t RenderVertexCapacity() const { return m_renderVertexCapacity; }
    uint32_t LightCapacity() const { return m_lightCapacity; }
    uint32_t OutcodeOr() const { return m_outcodeOr; }
    uint32_t OutcodeAnd() const { return m_outcodeAnd; }
    uint32_t ProjectedVertices() const { return m_projectedVertices; }
    uint32_t SubmittedMeshes() const { return m_submittedMeshes; }
    uint32_t VisibleMeshes() const { return m_visibleMeshes; }
    const std::vector<const CLight*>& Lights() const { return m_lights; }
    const Vector4& Position(size_t vertex) const { return m_positions[vertex]; }
    const ScreenVertex& Screen(size_t vertex) const { return m_screen[vertex]; }
    uint8_t VertexFlag(size_t vertex) const { return m_vertexFlags[vertex]; }
    uint8_t TriangleFlag(size_t triangle) const { return m_currentTriangleFlags[triangle]; }
    const uint8_t* CurrentTriangleFlags() const { return m_currentTriangleFlags; }
    const Vector4& TriangleNormal(size_t triangle) const { return m_triangleNormals[triangle]; }
    const C3DVector& EyePoint() const { return m_eye; }
    const CTimer& GetTimer(Timer timer) const { return m_timers[timer]; }
    // Whether every array starts on a 64-byte boundary.
    bool IsStorageAligned() const;

protected:
    CTimer& MutableTimer(Timer timer) { return m_timers[timer]; }

private:
    // A world point in the node's space; a node of scale 0 reads as 1.
    static C3DVector IntoModel(const CFrame& node, const C3DVector& world);
    // Position and normal of render vertex c as the lighting sees them.
    bool CanLight(const CPipelineMesh& mesh, bool deformed) const;
    // Texture mode 8: a disc of the first light on each triangle's plane.
    void LightDisc(const CFrame& node, const CPipelineMesh& mesh, const TextureStage& stage, TexCoord* out);
    C3DVector LitPosition(const CPipelineMesh& mesh, size_t c, bool deformed) const;
    C3DVector LitNormal(const CPipelineMesh& mesh, size_t c, bool deformed) const;
    void TransformAndClip(const CCamera& camera, const CFrame& node, const CPipelineMesh& mesh, uint32_t flags);
    void TransformTwoNode(const CCamera& camera, const CFrame& node, const CPipelineMesh& mesh);
    void TransformSkinned(const CCamera& camera, std::span<const CFrame* const> bones, const CPipelineMesh& mesh);
    void ClassifyVertex(const CCamera& camera, size_t vertex, const CRelativeTransform& placement,
                        const C3DVector& p);
    void StartClassifying();
    void CullTriangles(const CCamera& camera, const CFrame& node, const CPipelineMesh& mesh, uint32_t variant);
    // The deformed variants test the camera-space triangles: no node is read.
    void CullDeformed(const CPipelineMesh& mesh, uint32_t variant);
    // Writes triangle t's flag and marks the vertices of a kept triangle.
    void KeepOrHide(const CPipelineMesh& mesh, size_t t, bool hidden, bool unclipped);
    void Project(const CCamera& camera, const CPipelineMesh& mesh, uint32_t projection);
    void FinishTriangleFlags(const CPipelineMesh& mesh);
    void Invisible() { m_outcodeAnd = 0x3f; }
    // Whether the mesh is consistent and its counts fit the arrays (it went
    // through TransformVertices): the later passes touch nothing otherwise.
    bool Fits(const CPipelineMesh& mesh) const;
    // A refused mesh: invisible, the mask dropped.
    void Skip();
    // Counts a mesh that survived classification; marks it unclipped when no
    // vertex needs clipping.
    bool CountVisible(uint32_t& flags);

    CAlignedArray<Vector4> m_positions;
    CAlignedArray<ScreenVertex> m_screen;
    CAlignedArray<uint8_t> m_vertexFlags;
    CAlignedArray<uint8_t> m_triangleFlags;
    CAlignedArray<uint8_t> m_maskedFlags;
    const uint8_t* m_currentTriangleFlags = nullptr;
    CAlignedArray<Vector4> m_triangleNormals;
    C3DVector m_eye;
    C3DVector m_viewDirection;
    CAlignedArray<Vector4> m_vertexNormals;
    std::vector<const CLight*> m_lights;
    std::vector<PreparedLight> m_prepared;
    CAlignedArray<uint32_t> m_diffuse;
    CAlignedArray<uint32_t> m_specular;
    const uint32_t* m_currentDiffuse = nullptr;
    const uint32_t* m_currentSpecular = nullptr;
    TextureStage m_stages[2];
    CAlignedArray<TexCoord> m_texCoords[2];
    const TexCoord* m_currentTexCoords[2] = {nullptr, nullptr};
    // Camera-space render-vertex normals of the sphere map.
    std::vector<C3DVector> m_sphereNormals;
    float m_fogStart = 0.0f, m_fogEnd = 0.0f, m_fogScale = 0.0f;
    uint32_t m_diffuseSourceMode = kUnset;
    uint32_t m_fogMode = kUnset;
    uint32_t m_outcodeOr = 0;
    uint32_t m_outcodeAnd = 0;
    const COcclusionBuffer* m_occlusion = nullptr;
    const uint8_t* m_triangleMask = nullptr;
    uint32_t m_triangleCapacity = 0, m_vertexCapacity = 0, m_lightCapacity = 0, m_renderVertexCapacity = 0;
    CTimer m_timers[kTimerCount];
    uint32_t m_projectedVertices = 0, m_submittedMeshes = 0, m_visibleMeshes = 0;
};
