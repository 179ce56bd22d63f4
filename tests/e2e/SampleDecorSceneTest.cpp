// The sample's hall built as a decor scene of the 3D scene manager from the
// installed data, and drawn in both render modes inside a software frame.
#include "tests/e2e/SampleGameChecks.h"
#include "views3d/3DSceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace e2e;

TEST(SampleDecorSceneTest, TheHallBuildsAndDraws)
{
    CIntactSampleGame game(CSampleGame::Mode::kInstalled);
    ASSERT_TRUE(game.HasData()) << "the build's sample data is missing";
    ASSERT_TRUE(game.Start()) << game.Log();
    C3DSceneManager& manager = *game.Core()->Get3DSceneManager();

    CDecorScene* hall = manager.CreateDecorScene("Hall", "db\\Hall.db");
    ASSERT_NE(hall, nullptr) << game.Log();
    std::vector<std::string> cameras;
    for (const CCamera& camera : hall->cameras)
        cameras.push_back(camera.Name());
    EXPECT_EQ(cameras, (std::vector<std::string>{"Default", "houHall", "houHall_Projector"}));
    EXPECT_EQ(manager.TextureFilesRead(), 1u) << "tga\\chest.tga, once";
    const CMaterial* wood = manager.FindMaterialByName("Wood");
    ASSERT_NE(wood, nullptr);
    ASSERT_NE(wood->texture, nullptr);
    EXPECT_EQ(wood->texture->surface.width, 2) << "the picture, not the checkerboard";
    EXPECT_NE(game.Log().find("Building collision mesh: #Ground"), std::string::npos);

    size_t withMesh = 0;
    for (const CDecorObject& object : hall->objects.objects)
        withMesh += object.mesh != nullptr;
    // The floor, two walls, the chest, the trigger volume in front of it and
    // the mirror.
    EXPECT_EQ(withMesh, 6u);
    hall->currentCamera = hall->cameras[1];
    for (const bool hardware : {false, true}) {
        manager.OverrideRenderMode(hardware);
        CMeshBatcher& batcher = hardware ? manager.HardwareBatcher() : manager.SoftwareBatcher();
        const uint32_t before = batcher.SubmittedMeshes();
        manager.BeginSoftwareFrame();
        manager.AddSceneLights(*hall);
        manager.DrawDecorScene(*hall, false);
        manager.ClearLights();
        manager.EndSoftwareFrame();
        EXPECT_EQ(batcher.SubmittedMeshes() - before, withMesh) << (hardware ? "hardware" : "software");
        EXPECT_GT(batcher.VisibleMeshes(), 0u) << (hardware ? "hardware" : "software");
    }
    manager.OverrideRenderMode(std::nullopt);
    EXPECT_TRUE(manager.DestroyDecorScene("Hall"));
    game.RunPasses(2);
    EXPECT_TRUE(game.ErrorLines().empty()) << Joined(game.ErrorLines());
}

}  // namespace
