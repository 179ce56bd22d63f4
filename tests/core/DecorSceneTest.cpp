// Decor scenes of the 3D scene manager: built from a .db file read through
// the core's file manager into the manager's caches of textures, materials,
// meshes and collision meshes, with their object trees, cameras and lights.
#include "tests/core/CoreFixture.h"

#include "engine3d/SceneDatabase.h"
#include "tests/support/SyntheticScene.h"
#include "tests/support/TgaFixture.h"
#include "views3d/3DSceneManager.h"

#include <string>
#include <vector>

namespace {

std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

DbMeshRecord Triangle(const std::string& name, const std::string& material)
{
    DbMeshRecord record = BuildMeshRecord(name, {{0, 0, 10}, {1, 0, 10}, {0, 1, 10}}, {0, 1, 2}, {0}, {material});
    CSceneDatabase::PrepareMesh(record);
    return record;
}

// Two materials sharing "wood.tga", one naming a picture that is missing;
// meshes "Post" and "Beam"; cameras "Cam01", "Cam02"; lights "L1" with its
// own attenuation and "L2" without.
CSceneDatabase Yard()
{
    CSceneDatabase db;
    for (const auto& [name, texture] : {std::pair{"Oak", "wood.tga"}, {"Pine", "wood.tga"}, {"Stone", "gone.tga"}}) {
        DbMaterialRecord& material = db.materials[name];
        material.name = name;
        material.textureName = texture;
        material.colour1 = 0xFFFFFFFF;
    }
    db.meshes["Post"] = Triangle("Post", "Oak");
    db.meshes["Beam"] = Triangle("Beam", "Missing");
    db.hierarchy["Post"] = BuildNode("Post", "", {1, 2, 3}, "Post");
    db.hierarchy["Beam"] = BuildNode("Beam", "Post", {0, 1, 0}, "Beam");
    db.hierarchy["Lamp"] = BuildNode("Lamp", "", {5, 0, 0});
    for (const char* name : {"Cam01", "Cam02"}) {
        DbCameraRecord& camera = db.cameras[name];
        camera.name = name;
        camera.fieldOfView = 1.0f;
        camera.nearPlane = 1.0f;
        camera.farPlane = 100.0f;
    }
    DbLightRecord& first = db.lights["L1"];
    first.name = "L1";
    first.flags = 0x108;
    first.attenuation0 = 2.0f;
    first.attenuation1 = 0.5f;
    first.attenuation2 = 0.25f;
    DbLightRecord& second = db.lights["L2"];
    second.name = "L2";
    second.flags = 0x108;
    second.attenuation0 = 0.0f;
    second.attenuation1 = -1.0f;
    second.attenuation2 = -1.0f;
    return db;
}

std::string WoodPicture()
{
    STgaFixture tga;
    tga.width = tga.height = 2;
    tga.pixelDepth = 24;
    tga.pixels = {0x8B5A2B, 0x6B4423, 0x6B4423, 0x8B5A2B};
    return WriteTgaFixture(tga);
}

class DecorSceneTest : public CoreTest {
protected:
    DecorSceneTest() : m_core(MakeDeveloperCore())
    {
        CoreStartup parameters = Parameters();
        parameters.developerDataRoot = DataRoot();
        EXPECT_TRUE(m_core.Create(std::move(parameters)));
        m_folder.Write("data/db/yard.db", Bytes(Yard().SaveToBytes()));
        m_folder.Write("data/tga/wood.tga", WoodPicture());
    }
    // Loose files under the data root.
    CCore& MakeDeveloperCore()
    {
        WriteConfig("[OPTION]\nLOG=1\nDEVMODE=1\n");
        return MakeCore();
    }
    C3DSceneManager& Manager() { return *m_core.Get3DSceneManager(); }

    CCore& m_core;
};

TEST_F(DecorSceneTest, AYardIsBuiltIntoTheCaches)
{
    CDecorScene* scene = Manager().CreateDecorScene("Yard", "db\\yard.db");
    ASSERT_NE(scene, nullptr) << Log();
    EXPECT_EQ(Manager().FindDecorScene("Yard"), scene);
    EXPECT_EQ(scene->fileName, "db\\yard.db");

    std::vector<std::string> cameras;
    for (const CCamera& camera : scene->cameras)
        cameras.push_back(camera.Name());
    EXPECT_EQ(cameras, (std::vector<std::string>{"Default", "Cam01", "Cam02"}));
    EXPECT_EQ(scene->currentCamera.Name(), "Default");
    EXPECT_NEAR(scene->cameras[0].NearDistance(), 5.0f, 1e-6f);

    // The second light keeps the first one's attenuation; the first replaced the template's.
    ASSERT_EQ(scene->lights.size(), 2u);
    for (const CLight& light : scene->lights) {
        EXPECT_FLOAT_EQ(light.attenuation0, 2.0f) << light.name;
        EXPECT_FLOAT_EQ(light.attenuation1, 0.5f) << light.name;
        EXPECT_FLOAT_EQ(light.attenuation2, 0.25f) << light.name;
    }

    // "wood.tga" is read once for two materials; the missing picture is a checkerboard.
    EXPECT_EQ(Manager().TextureFilesRead(), 1u);
    ASSERT_EQ(Manager().Textures().size(), 2u);
    EXPECT_EQ(Manager().Textures().at("wood.tga").surface.width, 2);
    EXPECT_EQ(Manager().Textures().at("gone.tga").surface.width, 32);
    const CMaterial* oak = Manager().FindMaterialByName("Oak");
    ASSERT_NE(oak, nullptr);
    EXPECT_EQ(oak->texture, &Manager().Textures().at("wood.tga"));
    EXPECT_EQ(Manager().FindMaterialByName("Missing"), nullptr);

    // "Beam" names no material it can find: its group is left without one.
    ASSERT_EQ(Manager().MeshBatches().count("Beam"), 1u);
    EXPECT_EQ(Manager().MeshBatches().at("Beam").groupMaterials, (std::vector<const CMaterial*>{nullptr}));
    EXPECT_EQ(Manager().MeshBatches().at("Post").groupMaterials, (std::vector<const CMaterial*>{oak}));
    EXPECT_NE(Log().find("Building collision mesh: Beam"), std::string::npos);
    EXPECT_NE(Log().find("Building collision mesh: Post"), std::string::npos);

    // Objects in depth-first order, roots in name order.
    std::vector<std::string> names;
    for (const CDecorObject& object : scene->objects.objects)
        names.push_back(object.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Lamp", "Post", "Beam"}));
    const CDecorObject* beam = C3DSceneManager::FindObjectWithMesh(*scene, "Beam");
    ASSERT_NE(beam, nullptr);
    EXPECT_EQ(beam->WorldPosition(), C3DVector(1, 3, 3));
    EXPECT_NE(C3DSceneManager::FindObjectWithoutMesh(*scene, "Lamp"), nullptr);
    EXPECT_EQ(C3DSceneManager::FindObjectWithMesh(*scene, "Lamp"), nullptr);
    EXPECT_EQ(scene->collisionObjects.objects.size(), 3u);

    EXPECT_FALSE(Manager().DestroyDecorScene("Nothing"));
    EXPECT_TRUE(Manager().DestroyDecorScene("Yard"));
    EXPECT_EQ(Manager().FindDecorScene("Yard"), nullptr);
}

TEST_F(DecorSceneTest, AFileThatDoesNotReadBuildsNothing)
{
    std::vector<uint8_t> bytes = Yard().SaveToBytes();
    bytes[4] = 19;
    m_folder.Write("data/db/new.db", Bytes(bytes));
    m_folder.Write("data/db/cut.db", Bytes(Yard().SaveToBytes()).substr(0, 40));
    struct Case {
        const char* file;
        const char* logged;
    };
    const Case kCases[] = {
        {"db\\new.db", "Erreur( C3DSceneManager \\ CreateDecorScene ) : db\\new.db : Load, invalid .db file"},
        {"db\\cut.db", "Erreur( C3DSceneManager \\ CreateDecorScene ) : db\\cut.db : Load, invalid .db file"},
        {"db\\none.db", "Erreur( C3DSceneManager \\ CreateDecorScene ) : db\\none.db introuvable !"},
        {"..\\bin\\config.ini", "Erreur( C3DSceneManager \\ CreateDecorScene ) : ..\\bin\\config.ini introuvable !"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Manager().CreateDecorScene("Key", c.file), nullptr) << c.file;
        EXPECT_EQ(Manager().FindDecorScene("Key"), nullptr) << c.file;
        EXPECT_NE(Log().find(c.logged), std::string::npos) << c.file << "\n" << Log();
    }
    EXPECT_TRUE(Manager().Materials().empty());
    EXPECT_TRUE(Manager().MeshBatches().empty());
}

// A display reset drops the textures' device resources and reads them again.
TEST_F(DecorSceneTest, AResetReloadsTheTextures)
{
    ASSERT_NE(Manager().CreateDecorScene("Yard", "db\\yard.db"), nullptr);
    Manager().ReleaseTextures();
    EXPECT_FALSE(Manager().Textures().at("wood.tga").surface.HasDeviceObject());
    Manager().RestoreTextures();
    EXPECT_EQ(Manager().TextureFilesRead(), 2u);
    EXPECT_TRUE(Manager().Textures().at("wood.tga").surface.HasDeviceObject());
    EXPECT_EQ(Manager().Textures().at("wood.tga").surface.width, 2);
    EXPECT_EQ(Manager().Textures().at("gone.tga").surface.width, 32);
}

// Both modes draw every object that places a mesh once; a new frame forgets
// the last frame's per-draw copies.
TEST_F(DecorSceneTest, DrawingInBothModes)
{
    CDecorScene* scene = Manager().CreateDecorScene("Yard", "db\\yard.db");
    ASSERT_NE(scene, nullptr);
    for (const bool hardware : {false, true}) {
        Manager().OverrideRenderMode(hardware);
        CMeshBatcher& batcher = hardware ? Manager().HardwareBatcher() : Manager().SoftwareBatcher();
        EXPECT_EQ(Manager().GetRenderTarget(),
                  hardware ? m_core.GetFrameSurface() : static_cast<const Ondrel::CSurface*>(&Manager().GetWorkSurface()));
        Manager().BeginSoftwareFrame();
        Manager().AddSceneLights(*scene);
        EXPECT_EQ(batcher.Lights().size(), 2u);
        const uint32_t before = batcher.SubmittedMeshes();
        Manager().DrawDecorScene(*scene, false);
        EXPECT_EQ(batcher.SubmittedMeshes() - before, 2u) << hardware;
        Manager().DrawCollisionNamed(*scene, true);
        EXPECT_EQ(batcher.SubmittedMeshes() - before, 4u) << hardware;
        batcher.CopyMaterial(CMaterial());
        Manager().EndSoftwareFrame();
        Manager().ClearLights();
        EXPECT_TRUE(batcher.Lights().empty());
        Manager().BeginSoftwareFrame();
        EXPECT_TRUE(batcher.MaterialCopies().empty()) << hardware;
        Manager().EndSoftwareFrame();
    }
    Manager().OverrideRenderMode(std::nullopt);
}

// The object tree: a missing parent is the root, the first of two objects of
// one name takes the children, a missing mesh is null, and neither a root
// named "" nor a very deep chain keeps the walk from finishing.
TEST(DecorObjectTree, NodesBecomeObjectsDepthFirst)
{
    C3DSceneManager::MeshMap meshes;
    meshes.try_emplace("Box");
    C3DSceneManager::Hierarchy hierarchy;
    hierarchy["A1"] = BuildNode("A", "", {1, 0, 0}, "Box");
    hierarchy["A2"] = BuildNode("A", "", {2, 0, 0});
    hierarchy["Child"] = BuildNode("Child", "A", {0, 1, 0}, "Nothing");
    hierarchy["Stray"] = BuildNode("Stray", "Ghost", {0, 0, 1});
    CDecorObjectGroup group;
    C3DSceneManager::InstantiateHierarchy(hierarchy, "", meshes, group);
    // Each "A" is walked into, so "Child" comes twice; "Stray" hangs under
    // nothing that is walked.
    std::vector<std::string> names;
    for (const CDecorObject& object : group.objects)
        names.push_back(object.name);
    ASSERT_EQ(names, (std::vector<std::string>{"A", "Child", "A", "Child"}));
    EXPECT_EQ(group.objects[0].mesh, &meshes.at("Box").mesh);
    EXPECT_EQ(group.objects[2].mesh, nullptr);
    for (const size_t child : {1, 3}) {
        EXPECT_EQ(group.objects[child].mesh, nullptr);
        EXPECT_EQ(group.objects[child].WorldPosition(), C3DVector(1, 1, 0)) << "under the first A";
    }

    // Walked from its own parent, a node whose parent does not exist hangs from the root.
    CDecorObjectGroup strays;
    C3DSceneManager::InstantiateHierarchy(hierarchy, "Ghost", meshes, strays);
    ASSERT_EQ(strays.objects.size(), 1u);
    EXPECT_EQ(strays.objects[0].WorldPosition(), C3DVector(0, 0, 1));
}

TEST(DecorObjectTree, AnEmptyNamedRootAndADeepChainFinish)
{
    C3DSceneManager::MeshMap meshes;
    C3DSceneManager::Hierarchy empty;
    empty[""] = BuildNode("", "", {});
    empty["B"] = BuildNode("B", "", {});
    CDecorObjectGroup group;
    C3DSceneManager::InstantiateHierarchy(empty, "", meshes, group);
    EXPECT_EQ(group.objects.size(), 2u);

    constexpr int kDepth = 100000;
    C3DSceneManager::Hierarchy chain;
    for (int i = 0; i < kDepth; ++i)
        chain["N" + std::to_string(i)] = BuildNode("N" + std::to_string(i), i ? "N" + std::to_string(i - 1) : "",
                                                   {1, 0, 0});
    CDecorObjectGroup deep;
    C3DSceneManager::InstantiateHierarchy(chain, "", meshes, deep);
    ASSERT_EQ(deep.objects.size(), size_t(kDepth));
    EXPECT_EQ(deep.objects.back().name, "N99999");
    EXPECT_FLOAT_EQ(deep.objects.back().WorldPosition().x, float(kDepth));
}

}  // namespace
