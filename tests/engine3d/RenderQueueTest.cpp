/*
 * Checks what the render queue does to the display, without looking at a picture. The tests hand
 * it lights, materials, objects and bones, then read the current state blocks, the transforms and
 * the calls noted by the recording device. State changes have to be undone by the end of a draw,
 * which several tests confirm through ExpectBalanced. Calls are cleared before a draw is counted,
 * because building meshes uses the same device.
 */
#include "engine3d/RenderQueue.h"

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "engine3d/3DScene.h"
#include "engine3d/Camera.h"
#include "engine3d/Light.h"
#include "engine3d/Mesh.h"
#include "engine3d/NodeMatrix.h"
#include "framework/DirectDrawSurface.h"
#include "framework/IndexBuffer.h"
#include "framework/RenderStates.h"
#include "tests/framework/DisplayFixture.h"
#include "tests/support/SyntheticScene.h"
#include "views3d/Material.h"

namespace {

// A unit quad in the x-y plane facing -z, one material group.
DbMeshRecord QuadRecord(const std::string& name)
{
    return BuildMeshRecord(name, {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}, {0, 1, 2, 0, 2, 3}, {0, 0},
                           {"Paint"});
}

// Adds quads, scene objects and a camera to the display fixture, with helpers that count draws and
// check the state stacks.
class RenderQueueTest : public DisplayTest {
protected:
    // A mesh built on the recording device (static buffers).
    CMesh& Mesh(const std::string& name)
    {
        CMesh& mesh = m_meshes.emplace_back();
        EXPECT_TRUE(mesh.Build(QuadRecord(name), CMesh::kSceneBuild));
        return mesh;
    }
    C3DObject& Object(C3DObjectGroup& group, const std::string& name, CMesh* mesh, const C3DVector& position,
                      const CQuaternion& rotation = CQuaternion())
    {
        return group.objects.emplace_back(group.root, name, 0, mesh, rotation, position, 1.0f);
    }
    // Counts indexed and plain draws together, so a test need not know which kind the queue chose.
    size_t Draws() const
    {
        return m_device.CountCalls(EDeviceCall::DrawPrimitive) + m_device.CountCalls(EDeviceCall::DrawIndexedPrimitive);
    }
    // Every pushed stack back at its base level.
    static void ExpectBalanced()
    {
        // A current entry of kBase means that as many levels were popped as were pushed.
        const CRenderStates& states = CDisplay::States();
        EXPECT_EQ(states.raster.CurrentEntry(), CStateStack<SRasterBlock>::kBase);
        EXPECT_EQ(states.blend.CurrentEntry(), CStateStack<SBlendBlock>::kBase);
        EXPECT_EQ(states.material.CurrentEntry(), CStateStack<SMaterialBlock>::kBase);
        EXPECT_EQ(states.lighting.CurrentEntry(), CStateStack<SLightingBlock>::kBase);
    }

    // A deque, because Mesh hands out references that must stay valid when further meshes are
    // added at the end.
    std::deque<CMesh> m_meshes;
    CCamera m_camera;
};

TEST_F(RenderQueueTest, LightsReachTheRenderer)
{
    // Nine lights for eight slots: one more than the renderer can take. The queue keeps their
    // addresses, so they must stay in place while it uses them.
    std::deque<CLight> lights(9);
    lights[0].kind = 0x3008;
    lights[0].attenuation1 = 0.5f;
    lights[1].kind = 0x02;
    lights[2].kind = 0x10;
    const CQuaternion turn = CQuaternion::FromAxisAngle(C3DVector(1, 2, 3).Normalized(), 0.7f);
    lights[2].node.SetRotation(CFrame::Root(), turn);
    lights[2].node.SetPosition(CFrame::Root(), {4, 5, 6});
    CRenderQueue queue;
    for (const CLight& light : lights)
        queue.AddLight(light);
    queue.EnableLights();
    const CRenderStates& states = CDisplay::States();
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(states.lights[size_t(i)].Current().enable) << i;
    EXPECT_TRUE(states.lighting.Current().enable);
    // The kinds are translated on the way to the renderer: 0x3008 arrives as 0x11, 0x02 as 2 and
    // 0x10 as 4.
    EXPECT_EQ(states.lights[0].Current().kind, 0x11);
    EXPECT_EQ(states.lights[0].Current().attenuation[1], 0.5f);
    EXPECT_EQ(states.lights[1].Current().kind, 2);
    const SLightBlock& spot = states.lights[2].Current();
    EXPECT_EQ(spot.kind, 4);
    EXPECT_EQ(spot.outerCone, 0.0f);
    EXPECT_EQ(spot.range, 10000000.0f);
    EXPECT_EQ(spot.position, C3DVector(4, 5, 6));
    const CQuaternion q = lights[2].node.WorldRotation();
    // The z axis of the light's node in world space, written out from the quaternion; without a
    // rotation it is (0, 0, 1). It is worked out here separately so that the check does not lean
    // on the code under test.
    const C3DVector z(2 * (q.x * q.z + q.w * q.y), 2 * (q.y * q.z - q.w * q.x),
                      q.w * q.w - q.x * q.x - q.y * q.y + q.z * q.z);
    EXPECT_NEAR(spot.direction.x, z.x, 1e-6f);
    EXPECT_NEAR(spot.direction.y, z.y, 1e-6f);
    EXPECT_NEAR(spot.direction.z, z.z, 1e-6f);

    // Three lights: the other slots are switched off.
    queue.ClearLights();
    for (size_t i = 0; i < 3; ++i)
        queue.AddLight(lights[i]);
    queue.EnableLights();
    // Slots 3 to 7 are still on from the first call, so EnableLights has to switch them off
    // itself.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(states.lights[size_t(i)].Current().enable, i < 3) << i;
    // Removing keeps the order of the rest.
    queue.RemoveLight(lights[1]);
    EXPECT_EQ(queue.lightList, (std::vector<const CLight*>{&lights[0], &lights[2]}));
    // None: lighting off.
    queue.ClearLights();
    queue.EnableLights();
    EXPECT_FALSE(states.lighting.Current().enable);
}

TEST_F(RenderQueueTest, MaterialStates)
{
    Scene3D::C3DTexture alphaTexture, opaqueTexture;
    alphaTexture.surface.Create(2, 2, CPixelFormat::kA8R8G8B8, Ondrel::CDirectDrawSurface::kTexture);
    opaqueTexture.surface.Create(2, 2, CPixelFormat::kX8R8G8B8, Ondrel::CDirectDrawSurface::kTexture);
    // The defaults are the states of a plain opaque material, and each row names only what differs
    // from them.
    struct Expected {
        bool constant = false;
        bool blend = false;
        int32_t source = 0, op = 0, destination = 1;
        bool alphaTest = false;
        int32_t cull = 2;
        bool depthWrite = true;
        int32_t stageOp = 2;  // 3 with a texture
    };
    struct Row {
        const char* name;
        uint32_t flags;
        float alpha;
        const Scene3D::C3DTexture* texture;
        bool lights;
        Expected expected;
    };
    // The rows show which setting wins. Alpha below 1 blends with 7 and 9, but flag 0x02 turns
    // that into 1 and 1. A texture with alpha blends too and stops depth writes, unless the alpha
    // test keeps them on or flag 0x10000 keeps the material opaque. The constant colour comes on
    // through flag 0x1000, or when there is neither a light nor a texture.
    const Row rows[] = {
        {"opaque, lit", 0, 1, nullptr, true, {}},
        {"untextured without lights", 0, 1, nullptr, false, {.constant = true}},
        {"translucent", 0, 0.5f, nullptr, true, {.blend = true, .source = 7, .op = 0, .destination = 9}},
        {"additive", 0x02, 1, nullptr, true, {.blend = true, .source = 1, .op = 0, .destination = 1}},
        {"translucent additive", 0x02, 0.5f, nullptr, true, {.blend = true, .source = 1, .op = 0, .destination = 1}},
        {"subtractive", 0x04, 1, nullptr, true, {.blend = true, .source = 1, .op = 1, .destination = 1}},
        {"alpha test", 0x01, 1, nullptr, true, {.alphaTest = true}},
        {"constant colour", 0x1000, 1, nullptr, true, {.constant = true}},
        {"two-sided", 0x40, 1, nullptr, true, {.cull = 0}},
        {"texture with alpha", 0, 1, &alphaTexture, true,
         {.blend = true, .source = 7, .op = 0, .destination = 9, .depthWrite = false, .stageOp = 3}},
        {"texture with alpha, alpha test", 0x01, 1, &alphaTexture, true,
         {.blend = true, .source = 7, .op = 0, .destination = 9, .alphaTest = true, .stageOp = 3}},
        {"texture with alpha kept opaque", 0x10000, 1, &alphaTexture, true, {.stageOp = 3}},
        {"opaque texture without lights", 0, 1, &opaqueTexture, false, {.stageOp = 3}},
    };
    const CLight light;
    for (const Row& row : rows) {
        // A new queue for each row, so that no light is carried over from the row before.
        CRenderQueue queue;
        if (row.lights)
            queue.AddLight(light);
        CMaterial material;
        material.SetDiffuse(0.5f, 0.25f, 1.0f, row.alpha);
        material.flags = row.flags;
        material.texture = row.texture;
        // The bracket takes back everything SetMaterial changes, so each row starts from the base
        // states.
        CDisplay::PushStates(false);
        queue.SetMaterial(&material);
        const CRenderStates& states = CDisplay::States();
        const Expected& e = row.expected;
        EXPECT_EQ(states.constantColor.Current().enable, e.constant) << row.name;
        // The colour is stored even in the rows where its use is switched off.
        EXPECT_EQ(states.constantColor.Current().color, material.diffuse) << row.name;
        const SBlendBlock& blend = states.blend.Current();
        EXPECT_EQ(blend.enable, e.blend) << row.name;
        EXPECT_EQ(blend.source, e.source) << row.name;
        EXPECT_EQ(blend.op, e.op) << row.name;
        EXPECT_EQ(blend.destination, e.destination) << row.name;
        EXPECT_EQ(states.alphaTest.Current().enable, e.alphaTest) << row.name;
        if (e.alphaTest) {
            EXPECT_EQ(states.alphaTest.Current().func, 4) << row.name;
            EXPECT_EQ(states.alphaTest.Current().ref, 0.5f) << row.name;
        }
        EXPECT_EQ(states.raster.Current().cull, e.cull) << row.name;
        EXPECT_EQ(states.depth.Current().write, e.depthWrite) << row.name;
        EXPECT_EQ(states.stages[0].Current().colorOp, e.stageOp) << row.name;
        EXPECT_EQ(states.material.Current().diffuse, material.diffuse) << row.name;
        CDisplay::PopStates();
        ExpectBalanced();
    }

    // Switched off, or without a material: nothing changes.
    CRenderQueue queue;
    CMaterial glass;
    glass.SetDiffuse(1, 1, 1, 0.1f);
    // With these flags and an alpha of 0.1 the material would switch on blending and the alpha
    // test and switch off culling, so applying it by mistake would show in the checks below.
    glass.flags = 0x1041;
    queue.materialsEnabled = 0;
    queue.SetMaterial(&glass);
    queue.materialsEnabled = 1;
    queue.SetMaterial(nullptr);
    EXPECT_FALSE(CDisplay::States().blend.Current().enable);
    EXPECT_FALSE(CDisplay::States().alphaTest.Current().enable);
    EXPECT_EQ(CDisplay::States().raster.Current().cull, 2);
}

TEST_F(RenderQueueTest, OutOfRangeColourComponentsPackAs255)
{
    CRenderQueue queue;
    CMaterial material;
    // Red is above the range and blue below it. The packed result is 0xFFFF7FFF: both become 255,
    // and green 0.5 x 255 = 127.5 is cut to 127, or 0x7F.
    material.SetDiffuse(1.2f, 0.5f, -0.1f, 1.0f);
    queue.SetMaterial(&material);
    // Has to be on before the draw, since the vertices are read back afterwards.
    m_device.SetKeepDrawnVertices(true);
    CDisplay::Begin(CDisplay::kTriangles);
    for (int i = 0; i < 3; ++i) {
        const float p[3] = {float(i), 0, 0};
        CDisplay::Vertex3(p);
    }
    CDisplay::End();
    ASSERT_EQ(m_device.DrawnVertices().size(), 1u);
    EXPECT_EQ(CVertexFormat(0x2011, 2).Unpack(m_device.DrawnVertices()[0].data()).diffuse, 0xFFFF7FFFu);
}

TEST_F(RenderQueueTest, VisibleObjectsAreCulledAndFiltered)
{
    CMesh& mesh = Mesh("Quad");
    struct Row {
        const char* name;
        C3DVector position;
        bool filter;
        bool drawn;
        float turn = 0.0f;  // about y
    };
    // With the filter on, names starting with # or _ are skipped, while an empty name or one
    // starting with a digit is drawn. The second #Ground row shows that the name alone hides
    // nothing. An object that crosses the near plane must be drawn too.
    const Row rows[] = {
        {"Inside", {0, 0, 10}, true, true},
        {"Behind", {0, 0, -50}, true, false},
        {"Straddling", {0, 0, 1}, true, true, 1.5707964f},  // z from 0 to 2, the near plane at 1
        {"#Ground", {0, 0, 10}, true, false},
        {"#Ground", {0, 0, 10}, false, true},
        {"_Shadow", {0, 0, 10}, true, false},
        {"", {0, 0, 10}, true, true},
        {"9Lives", {0, 0, 10}, true, true},
    };
    for (const Row& row : rows) {
        C3DObjectGroup group;
        Object(group, row.name, &mesh, row.position, CQuaternion::FromAxisAngle({0, 1, 0}, row.turn));
        // An object without a mesh stands in every group and must be passed over, so the count
        // stays at one or zero.
        Object(group, "NoMesh", nullptr, row.position);
        CRenderQueue queue;
        queue.SetCamera(m_camera);
        // Building the quad and setting the camera come before this point and must not count.
        m_device.ClearCalls();
        queue.QueueVisibleObjects(group, row.filter);
        EXPECT_EQ(Draws(), row.drawn ? 1u : 0u) << row.name << " " << row.filter;
        EXPECT_TRUE(queue.entries.empty());
        ExpectBalanced();
    }
}

TEST_F(RenderQueueTest, CameraAndWorldTransforms)
{
    CMesh& mesh = Mesh("Quad");
    m_camera.Node().SetPosition(CFrame::Root(), {1, 2, 3});
    C3DObjectGroup group;
    C3DObject& object = Object(group, "Quad", &mesh, {0, 0, 10});
    CRenderQueue queue;
    queue.SetCamera(m_camera);
    EXPECT_EQ(queue.camera, &m_camera);
    const CMatrix4 view = CDisplay::GetTransform(2);
    // The view matrix undoes the camera's position, and the translation sits in the last row: a
    // camera at (1, 2, 3) gives -1 and -3 here.
    EXPECT_NEAR(view.m[3][0], -1.0f, 1e-6f);
    EXPECT_NEAR(view.m[3][2], -3.0f, 1e-6f);
    EXPECT_EQ(CDisplay::GetTransform(1), m_camera.GetProjectionMatrix());
    queue.QueueMesh(object, mesh, {}, nullptr);
    // Without bones the mesh is placed by the world matrix of its own object.
    EXPECT_EQ(CDisplay::GetTransform(0), NodeWorldMatrix(object.frame));
    EXPECT_EQ(m_device.CallTexts(EDeviceCall::DrawIndexedPrimitive).size(), 1u);
}

// Bone matrices of a skinned mesh: bind k times the world of bone k, in slot
// 19 + k; a partition loads its own bones; immediate mode carries the bone.
TEST_F(RenderQueueTest, Skinning)
{
    C3DObjectGroup bones;
    Object(bones, "Bone0", nullptr, {1, 0, 0});
    Object(bones, "Bone1", nullptr, {0, 2, 0});
    CMatrix4 bind0, bind1;
    // A scale and a translation do not commute, so a product taken in the wrong order would show.
    bind0.SetScale(2.0f);
    bind1.SetTranslation({0, 0, 5});

    CMesh& mesh = Mesh("Skin");
    mesh.bindMatrices = {bind0, bind1};
    C3DObjectGroup group;
    C3DObject& object = Object(group, "Skin", &mesh, {0, 0, 10});
    C3DScene scene;  // a scene mesh standing for the object's
    C3DSceneMesh& sceneMesh = scene.meshes["Skin"];
    sceneMesh.mesh.Build(QuadRecord("Skin"), CMesh::kSceneBuild);
    // The scene mesh is built separately, so it needs its own copy of the bind matrices.
    sceneMesh.mesh.bindMatrices = mesh.bindMatrices;
    CRenderQueue queue;
    queue.QueueSkinnedMesh(object, &bones, sceneMesh);
    const CRenderStates& states = CDisplay::States();
    EXPECT_EQ(states.blendMatrixCount.Current().count, 2);
    // The bind matrix acts first. With bone 0 at x = 1, the corner (1, 1, 0) is doubled to (2, 2,
    // 0) and then moved to (3, 2, 0); the other order would give (4, 2, 0).
    EXPECT_EQ(states.paletteMatrices[0], bind0 * NodeWorldMatrix(bones.objects[0].frame));
    EXPECT_EQ(states.paletteMatrices[1], bind1 * NodeWorldMatrix(bones.objects[1].frame));
    // Back to 0 by hand, so that the partition's own bracket can be seen to restore it below.
    CDisplay::SetBlendMatrixCount(0);

    // A partition: its own bones (by node position) and blend count, inside
    // the group's bracket.
    CMeshPartition partition;
    partition.vertexBuffer = mesh.vertexBuffer;
    partition.boneNames = {"Bone1"};
    // The partition's first matrix belongs to node 1, so slot 0 has to be filled from the second
    // bone. Taking the slot number for the bone number would pick the first.
    partition.boneNodes = {1};
    partition.bindMatrices = {bind0};
    partition.indexGroups.push_back({5, mesh.indexBuffers[0]});
    mesh.partitions = {{partition}};
    m_device.ClearCalls();
    queue.QueueMesh(object, mesh, {}, &bones);
    EXPECT_EQ(states.paletteMatrices[0], bind0 * NodeWorldMatrix(bones.objects[1].frame));
    EXPECT_EQ(Draws(), 1u);
    EXPECT_EQ(states.blendMatrixCount.Current().count, 0);  // popped

    // Immediate mode: two blend words per corner into the queue's buffer.
    mesh.partitions.clear();
    // With neither partitions nor a vertex buffer, the mesh has to be drawn in immediate mode.
    mesh.vertexBuffer = CRefPtr<CVertexBuffer>();
    mesh.vertexBones = {1, 0, 1, 0};
    // One pair for each of the six triangle corners, not for each of the four vertices;
    // vertexBones above goes by vertex.
    mesh.texCoords = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
    queue.CreateVertexBuffer();
    ASSERT_TRUE(queue.vertexBuffer);
    EXPECT_EQ(queue.vertexBuffer->VertexCount(), 1024u);
    // Set after the draws above, so that the only vertices kept are those of the draw below.
    m_device.SetKeepDrawnVertices(true);
    m_device.ClearCalls();
    queue.QueueObjects(&bones, group);
    ASSERT_EQ(m_device.DrawnVertices().size(), 1u);
    const CVertexFormat format(0x2211, 2);
    const std::vector<uint8_t>& drawn = m_device.DrawnVertices()[0];
    ASSERT_EQ(drawn.size(), 6 * format.VertexSize());
    for (size_t c = 0; c < 6; ++c) {
        const CVertex v = format.Unpack(drawn.data() + c * format.VertexSize());
        const uint16_t position = mesh.indices[c];
        // The position goes out as it is in the mesh; moving it is left to the palette matrix that
        // the corner names.
        EXPECT_EQ(v.position[0], mesh.vertices[position].x) << c;
        EXPECT_EQ(v.blendWeights[0], 1.0f) << c;
        // The palette word follows the position and the one packed weight.
        const uint8_t* palette = drawn.data() + c * format.VertexSize() + 16;
        // The bone is looked up by the corner's vertex, so corners that share a vertex carry the
        // same bone.
        EXPECT_EQ(palette[0], mesh.vertexBones[position]) << c;
        EXPECT_EQ(palette[1], 0) << c;
        EXPECT_EQ(v.texCoords[0][1], mesh.texCoords[c].v) << c;
    }
    EXPECT_EQ(CDisplay::States().draw.Current().streams[0], nullptr);  // the default buffer again
    EXPECT_TRUE(queue.entries.empty());
    ExpectBalanced();
    queue.ReleaseVertexBuffer();
    EXPECT_FALSE(queue.vertexBuffer);
}

TEST_F(RenderQueueTest, FlushDrawsDeepestFirst)
{
    CMesh& mesh = Mesh("Quad");
    CRenderQueue queue;
    // The depths are added out of order, so neither the order of arrival nor its reverse would
    // pass.
    for (float depth : {5.0f, 20.0f, 10.0f}) {
        CRenderQueueEntry entry;
        entry.depth = depth;
        entry.triangleCount = 2;
        entry.mesh = &mesh;
        entry.world.SetTranslation({depth, 0, 0});
        queue.entries.push_back(entry);
    }
    m_device.ClearCalls();
    // Drawing the farthest first lets nearer translucent surfaces blend over what lies behind
    // them.
    queue.Flush();
    ASSERT_EQ(queue.sortedEntries.size(), 3u);
    // The sorted list holds pointers and is read before Clear empties the queue.
    EXPECT_EQ(queue.sortedEntries[0]->depth, 20.0f);
    EXPECT_EQ(queue.sortedEntries[1]->depth, 10.0f);
    EXPECT_EQ(queue.sortedEntries[2]->depth, 5.0f);
    EXPECT_EQ(Draws(), 3u);
    EXPECT_EQ(queue.entries.size(), 3u);  // until Clear
    queue.Clear();
    EXPECT_TRUE(queue.entries.empty());
    // Clear keeps the storage, so refilling the queue up to kReserved entries needs no new
    // allocation.
    EXPECT_GE(queue.entries.capacity(), CRenderQueue::kReserved);
    ExpectBalanced();
}

}  // namespace
