/*
 * Draws scene objects, one material group at a time, through the renderer state that CDisplay
 * holds. QueueVisibleObjects and QueueObjects push the states, enable the lights and pass each
 * accepted object to QueueMesh, which sets the world transform and hands each group to SetMaterial
 * and DrawEntry. SetCamera has to come before culling and drawing, since it both stores the camera
 * and loads the view and projection; SetScene supplies the materials. Flush draws whatever entries
 * holds, by depth. Camera, scene and lights are bare pointers and must outlive their use here.
 */
#include "engine3d/RenderQueue.h"

#include <algorithm>

#include "engine3d/3DScene.h"
#include "engine3d/Camera.h"
#include "engine3d/Light.h"
#include "engine3d/Mesh.h"
#include "engine3d/NodeMatrix.h"
#include "engine3d/RelativeTransform.h"
#include "framework/Display.h"
#include "framework/Direct3D2DTexture.h"
#include "framework/IndexBuffer.h"
#include "framework/VertexFormat.h"
#include "views3d/Material.h"

namespace {

// Bits tested in CLight::kind, which EnableLights turns into the kRenderer values.
// kLightAttenuated covers three bits, and one of them is enough.
constexpr uint32_t kLightDirectional = 0x02;
constexpr uint32_t kLightPoint = 0x08;
constexpr uint32_t kLightSpot = 0x10;
constexpr uint32_t kLightAttenuated = 0x7000;
constexpr int32_t kRendererPoint = 1;
constexpr int32_t kRendererDirectional = 2;
constexpr int32_t kRendererSpot = 4;
constexpr int32_t kRendererAttenuated = 0x10;
constexpr float kLightRange = 10000000.0f;

// Slots for SetTransform. Bone matrices start at slot 19, clear of these three.
constexpr int32_t kWorldSlot = 0;
constexpr int32_t kProjectionSlot = 1;
constexpr int32_t kViewSlot = 2;

// Bits of CMaterial::flags that SetMaterial tests. Several may be set together, but additive wins
// over subtractive.
constexpr uint32_t kMaterialAlphaTest = 0x01;
constexpr uint32_t kMaterialAdditive = 0x02;
constexpr uint32_t kMaterialSubtractive = 0x04;
constexpr uint32_t kMaterialTwoSided = 0x40;
constexpr uint32_t kMaterialConstantColour = 0x1000;
constexpr uint32_t kMaterialOpaqueTexture = 0x10000;

constexpr uint32_t kImmediateFormat = 0x2211;

// A name the filter keeps: empty, or starting with a letter or digit.
bool IsPlainName(const std::string& name)
{
    if (name.empty())
        return true;
    const unsigned char first = static_cast<unsigned char>(name[0]);
    // Plain ASCII ranges, whatever the locale: a first byte of 233 lies above 'z' (122) and fails.
    return (first >= '0' && first <= '9') || (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
}

}  // namespace

CRenderQueue::CRenderQueue()
{
    entries.reserve(kReserved);
    sortedEntries.reserve(kReserved);
}

// DrawEntry uses this buffer just for meshes with vertexBones but neither partitions nor a vertex
// buffer of their own.
void CRenderQueue::CreateVertexBuffer()
{
    vertexBuffer = CRefPtr<CVertexBuffer>(
        CDisplay::CreateVertexBuffer(kImmediateVertices, CVertexFormat(kImmediateFormat, 2), CDisplay::kDynamicBuffer));
}

void CRenderQueue::ReleaseVertexBuffer() { vertexBuffer = CRefPtr<CVertexBuffer>(); }

// Lights are matched by address. Only the first match goes, so a light added twice needs two
// calls; an unlisted one changes nothing.
void CRenderQueue::RemoveLight(const CLight& light)
{
    const auto found = std::find(lightList.begin(), lightList.end(), &light);
    if (found != lightList.end())
        lightList.erase(found);
}

// The view is the inverse of the camera node's world matrix as it is now. Call this again after
// the camera moves: culling reads the node afresh, but the loaded view would still be the old one.
void CRenderQueue::SetCamera(const CCamera& newCamera)
{
    camera = &newCamera;
    CDisplay::SetTransform(kViewSlot, NodeWorldMatrix(newCamera.Node()).Inverse());
    CDisplay::SetTransform(kProjectionSlot, newCamera.GetProjectionMatrix());
}

void CRenderQueue::EnableLights()
{
    if (lightList.empty()) {
        CDisplay::SetLighting(false);
        return;
    }
    const int32_t count = std::min<int32_t>(int32_t(lightList.size()), kMaxLights);
    for (int32_t i = 0; i < count; ++i) {
        const CLight& light = *lightList[size_t(i)];
        CDisplay::SetLightEnable(i, true);
        // Kinds combine: 0x1008 has the point bit and one attenuation bit, which gives 1 | 0x10 =
        // 0x11.
        int32_t kind = (light.kind & kLightDirectional) ? kRendererDirectional : 0;
        if (light.kind & kLightPoint)
            kind |= kRendererPoint;
        if (light.kind & kLightSpot)
            kind |= kRendererSpot;
        if (light.kind & kLightAttenuated)
            kind |= kRendererAttenuated;
        // The cones reach the renderer closed.
        CDisplay::SetLight(i, kind, light.ambient, light.diffuse, light.specular, light.attenuation0,
                           light.attenuation1, light.attenuation2, kLightRange, 0.0f, 0.0f, 0.0f);
        // Placement is read from the node at each call; the direction is the node's own z axis
        // turned into world space.
        CDisplay::SetLightPosition(i, light.node.WorldPosition());
        CDisplay::SetLightDirection(i, light.node.WorldRotation().Rotate({0, 0, 1}));
    }
    // Slots past the count may still be on from a longer list.
    for (int32_t i = count; i < kMaxLights; ++i)
        CDisplay::SetLightEnable(i, false);
    CDisplay::SetLighting(true);
}

// The result is a view into the scene's own vector, so it holds only while that vector is
// unchanged. An empty one means drawing without materials.
std::span<const CMaterial* const> CRenderQueue::MaterialsOf(const CMesh& mesh) const
{
    if (!m_scene)
        return {};
    // A name alone is not enough: the entry must hold this very mesh object, or a namesake from
    // elsewhere would get the wrong materials.
    const auto found = m_scene->meshes.find(mesh.name);
    if (found == m_scene->meshes.end() || &found->second.mesh != &mesh)
        return {};
    return found->second.groupMaterials;
}

// Draws nothing until a camera is set. Bones are passed as null, so this path loads no bone
// matrices.
void CRenderQueue::QueueVisibleObjects(const C3DObjectGroup& group, bool filter)
{
    CDisplay::PushStates(false);
    EnableLights();
    for (const C3DObject& object : group.objects) {
        if (!object.mesh || (filter && !IsPlainName(object.name)) || !camera)
            continue;
        // The box is tested in the camera's space, which needs the full placement; the rotation
        // alone would lose its offset and scale.
        const CRelativeTransform placement = ComputeRelativeTransform(camera->Node(), object.frame, kRelativeFull);
        if (!(camera->ClassifyBox(placement, object.mesh->bounds) & CCamera::kOutside))
            QueueMesh(object, *object.mesh, MaterialsOf(*object.mesh), nullptr);
    }
    CDisplay::PopStates();
}

void CRenderQueue::QueueObjects(const C3DObjectGroup* bones, const C3DObjectGroup& group)
{
    CDisplay::PushStates(false);
    EnableLights();
    for (const C3DObject& object : group.objects) {
        if (!object.mesh || !IsPlainName(object.name))
            continue;
        // The bones must be in their slots before the draw; the next skinned object overwrites
        // them.
        if (object.mesh->flags & CMesh::kSkinned)
            LoadSkin(*object.mesh, bones);
        QueueMesh(object, *object.mesh, MaterialsOf(*object.mesh), bones);
    }
    CDisplay::PopStates();
}

// Unlike QueueObjects, this neither pushes states nor enables lights, so the caller sets those up.
void CRenderQueue::QueueSkinnedMesh(const C3DObject& object, const C3DObjectGroup* bones, const C3DSceneMesh& mesh)
{
    LoadSkin(mesh.mesh, bones);
    QueueMesh(object, mesh, bones);
}

void CRenderQueue::LoadSkin(const CMesh& mesh, const C3DObjectGroup* bones)
{
    // Meshes with partitions load their bones partition by partition.
    if (!mesh.partitions.empty() || !bones)
        return;
    CDisplay::SetBlendMatrixCount(int32_t(mesh.bindMatrices.size()));
    // Bind matrix k goes with object k of the bone group, so only indices in both lists and below
    // 256 load: 60 matrices with 40 objects load 40.
    const size_t count = std::min({mesh.bindMatrices.size(), bones->objects.size(), size_t(kBoneSlots)});
    for (size_t k = 0; k < count; ++k)
        LoadBone(*bones, k, mesh.bindMatrices[k], k);
}

// Nothing is checked here: callers keep object inside bones.objects and slot below kBoneSlots.
void CRenderQueue::LoadBone(const C3DObjectGroup& bones, size_t object, const CMatrix4& bind, size_t slot)
{
    CDisplay::SetTransform(kBoneSlot + int32_t(slot), bind * NodeWorldMatrix(bones.objects[object].frame));
}

void CRenderQueue::QueueMesh(const C3DObject& object, const C3DSceneMesh& mesh, const C3DObjectGroup* bones)
{
    QueueMesh(object, mesh.mesh, mesh.groupMaterials, bones);
}

// Groups are consecutive runs of triangles, so first sums the counts so far: groups of 4, 2 and 5
// triangles start at 0, 4 and 6.
void CRenderQueue::QueueMesh(const C3DObject& object, const CMesh& mesh, std::span<const CMaterial* const> materials,
                             const C3DObjectGroup* bones)
{
    const CMatrix4 world = NodeWorldMatrix(object.frame);
    CDisplay::SetTransform(kWorldSlot, world);
    int32_t first = 0;
    for (int32_t g = 0; g < mesh.groupCount; ++g) {
        // A group without a stored count has 0 triangles, and one past the materials gets null,
        // which SetMaterial ignores.
        const int32_t count = size_t(g) < mesh.groupFaceCounts.size() ? mesh.groupFaceCounts[size_t(g)] : 0;
        const CMaterial* material = size_t(g) < materials.size() ? materials[size_t(g)] : nullptr;
        if (IsDeferred(material)) {
            float depth = 0.0f;
            if (camera) {
                const CFrame& eye = camera->Node();
                const float scale = eye.WorldScale() == 0.0f ? 1.0f : eye.WorldScale();
                const C3DVector centre = object.frame.ToWorld(mesh.bounds.centre);
                depth = eye.WorldRotation().InverseRotate(centre - eye.WorldPosition()).z / scale;
            }
            entries.push_back({depth, g, count, first, &mesh, bones, material, world});
        } else {
            // Each group is bracketed, so its blending or culling does not carry over into the
            // next.
            CDisplay::PushStates(false);
            SetMaterial(material);
            DrawEntry(mesh, g, count, first, bones);
            CDisplay::PopStates();
        }
        first += count;
    }
}

// Each entry brings its own copy of the world matrix, but mesh, bones and material are pointers
// that must still be valid. The entries stay until Clear.
void CRenderQueue::Flush()
{
    sortedEntries.clear();
    // Sorting pointers spares moving the matrices. entries must not grow while they are in use, or
    // they would dangle.
    for (CRenderQueueEntry& entry : entries)
        sortedEntries.push_back(&entry);
    std::sort(sortedEntries.begin(), sortedEntries.end(),
              [](const CRenderQueueEntry* a, const CRenderQueueEntry* b) { return FartherFirst(*a, *b); });
    for (const CRenderQueueEntry* entry : sortedEntries) {
        CDisplay::PushStates(false);
        SetMaterial(entry->material);
        CDisplay::SetTransform(kWorldSlot, entry->world);
        if (entry->mesh)
            DrawEntry(*entry->mesh, entry->group, entry->triangleCount, entry->firstTriangle, entry->bones);
        CDisplay::PopStates();
    }
}

// Sets states without restoring them, so callers bracket it with PushStates and PopStates. The
// order of the blocks matters, because a later SetBlendFunc replaces an earlier one. A null
// material, or materialsEnabled at 0, leaves everything as it was.
void CRenderQueue::SetMaterial(const CMaterial* material)
{
    if (!material || !materialsEnabled)
        return;
    const CColor& diffuse = material->diffuse;
    CDisplay::EnableConstantColor(false);
    CDisplay::SetConstantColor(diffuse);
    const uint32_t packed = diffuse.ToARGB();
    CDisplay::Color(&packed);
    CDisplay::SetMaterial(material->ambient, diffuse, material->specular, material->emissive, material->power);
    CDisplay::SetStageOps(0, 3, 2, 0, 3, 2, 0);
    const uint32_t flags = material->flags;
    if (flags & kMaterialConstantColour)
        CDisplay::EnableConstantColor(true);
    if (flags & kMaterialTwoSided)
        CDisplay::SetCullMode(0);
    const Scene3D::C3DTexture* texture = material->texture;
    // With an empty light list EnableLights turns lighting off, so an untextured group is given
    // the constant colour, set to the diffuse above.
    if (!texture && lightList.empty())
        CDisplay::EnableConstantColor(true);
    if (1.0f - diffuse.a > 0.0f) {
        CDisplay::SetBlendEnable(true);
        CDisplay::SetBlendFunc(7, 0, 9);
    }
    if (flags & kMaterialAdditive) {
        CDisplay::SetBlendEnable(true);
        CDisplay::SetBlendFunc(1, 0, 1);
    } else if (flags & kMaterialSubtractive) {
        CDisplay::SetBlendEnable(true);
        CDisplay::SetBlendFunc(1, 1, 1);
    }
    if (flags & kMaterialAlphaTest) {
        CDisplay::SetAlphaTest(true);
        CDisplay::SetAlphaFunc(4, 0.5f);
    }
    if (texture) {
        if (texture->surface.format.Has(kPixelAlpha) && !(flags & kMaterialOpaqueTexture)) {
            // Blended texels should not hide what is drawn behind them later, so depth writes
            // stop. With the alpha test they stay on, since rejected texels write no depth.
            if (!(flags & kMaterialAlphaTest))
                CDisplay::SetDepthWrite(false);
            CDisplay::SetBlendEnable(true);
            CDisplay::SetBlendFunc(7, 0, 9);
        }
        CDisplay::SetStageOps(0, 3, 3, 0, 3, 3, 0);
        CDisplay::SetTexture(0, texture->surface.Texture());
        CDisplay::SetMaterial(material->ambient, diffuse, material->specular, material->emissive, material->power);
    }
}

// Uses the first source the mesh has: partitions, its vertex buffer, or the raw lists. Partitions
// draw whole index buffers and ignore both triangle arguments; the vertex buffer path needs only
// the count, as each group has its own index buffer.
void CRenderQueue::DrawEntry(const CMesh& mesh, int32_t group, int32_t triangleCount, int32_t firstTriangle,
                             const C3DObjectGroup* bones)
{
    if (group < 0)
        return;
    if (!mesh.partitions.empty()) {
        if (size_t(group) >= mesh.partitions.size())
            return;
        for (const CMeshPartition& partition : mesh.partitions[size_t(group)]) {
            if (!partition.vertexBuffer)
                continue;
            CDisplay::SetStreamSource(0, partition.vertexBuffer.Get());
            if (!partition.boneNames.empty() && bones) {
                CDisplay::SetBlendMatrixCount(int32_t(partition.boneNodes.size()));
                const size_t count = std::min({partition.boneNodes.size(), partition.bindMatrices.size(),
                                               size_t(kBoneSlots)});
                // Slot i takes the partition's bone i, and boneNodes[i] says which object of the
                // group moves it, so each partition refills the slots from 0.
                for (size_t i = 0; i < count; ++i) {
                    const int32_t node = partition.boneNodes[i];
                    // A bone the group lacks keeps the slot's earlier matrix.
                    if (node >= 0 && size_t(node) < bones->objects.size())
                        LoadBone(*bones, size_t(node), partition.bindMatrices[i], i);
                }
            } else {
                CDisplay::SetBlendMatrixCount(0);
            }
            for (const CMeshPartition::IndexGroup& indices : partition.indexGroups) {
                if (!indices.buffer)
                    continue;
                CDisplay::SetIndices(indices.buffer.Get(), 0);
                CDisplay::SetPrimitive(int32_t(indices.identifier), int32_t(indices.buffer->IndexCount()));
                CDisplay::DrawPrimitive();
            }
        }
        return;
    }
    if (mesh.vertexBuffer) {
        if (size_t(group) < mesh.indexBuffers.size() && mesh.indexBuffers[size_t(group)]) {
            CDisplay::SetStreamSource(0, mesh.vertexBuffer.Get());
            CDisplay::SetIndices(mesh.indexBuffers[size_t(group)].Get(), 0);
            CDisplay::SetPrimitive(CDisplay::kTriangles, 3 * triangleCount);
            CDisplay::DrawPrimitive();
        }
        return;
    }
    // Immediate mode over the group's corners that exist.
    const size_t begin = size_t(std::max(firstTriangle, 0)) * 3;
    // Cut to whole stored triangles. With 5 faces but 14 indices, min(14, 15) / 3 * 3 is 12, so 3
    // triangles from triangle 2 run from index 6 to 12 rather than 15.
    const size_t stored = std::min(mesh.indices.size(), 3 * size_t(std::max(mesh.faceCount, 0))) / 3 * 3;
    const size_t end = std::min((size_t(std::max(firstTriangle, 0)) + size_t(std::max(triangleCount, 0))) * 3, stored);
    if (begin >= end)
        return;
    const bool skinned = !mesh.vertexBones.empty();
    if (skinned)
        CDisplay::SetImmediateBuffer(vertexBuffer.Get());
    CDisplay::Begin(CDisplay::kTriangles);
    for (size_t t = begin; t < end; t += 3) {
        // One bad index drops the whole triangle, so corners still arrive in threes.
        if (mesh.indices[t] >= mesh.vertices.size() || mesh.indices[t + 1] >= mesh.vertices.size() ||
            mesh.indices[t + 2] >= mesh.vertices.size())
            continue;
        // Texture coordinates and normals are stored per corner and indexed by c, positions and
        // bones per vertex and indexed by v.
        for (size_t c = t; c < t + 3; ++c) {
            const uint16_t v = mesh.indices[c];
            if (c < mesh.texCoords.size())
                CDisplay::TexCoord2(0, &mesh.texCoords[c].u);
            if (c < mesh.cornerNormals.size())
                CDisplay::Normal(&mesh.cornerNormals[c].x);
            if (skinned) {
                // The vertex follows one bone at full weight, bone 0 if it has no entry; the
                // second influence is zeroed.
                CDisplay::BlendWeight(0, 1.0f, v < mesh.vertexBones.size() ? mesh.vertexBones[v] : 0);
                CDisplay::BlendWeight(1, 0.0f, 0);
            }
            CDisplay::Vertex3(&mesh.vertices[v].x);
        }
    }
    CDisplay::End();
    if (skinned)
        CDisplay::SetImmediateBuffer(nullptr);
}
