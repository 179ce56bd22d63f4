/*
 * Builds a small level on disk, loads it through the core and checks the panorama item that
 * becomes the scene's background. Start does the whole way: it writes the files, creates the core
 * and then picks level, decor and scene in that order. The cube faces and the camera are reached
 * through the class, not the item.
 */
#include "tests/core/LevelFixture.h"

#include "core/level/Scene.h"
#include "items/WarpItem.h"
#include "tests/support/JP6Writer.h"

namespace {

// A current level whose scene "S" has the panorama item "Pano" showing file.
class WarpItemTest : public LevelTest {
protected:
    // The panorama written is always hall.jp6; file is only the name stored in the item, so
    // another name gives a level that points to nothing.
    void Start(const std::string& file)
    {
        const auto jp6 = WriteJP6(0x20001, 32, 32, MarkedCubeFaces(32));
        WriteData("Pano/hall.jp6", std::string(jp6.begin(), jp6.end()));
        LevelFileItem pano{"Pano", "CWarpItem", {}};
        // The item's data is its name followed by its file, in this order.
        CLevelFileWriter::AppendString(pano.data, "Pano");
        CLevelFileWriter::AppendString(pano.data, file);
        CLevelFileWriter writer("Level1");
        LevelFileScene scene;
        scene.name = "S";
        scene.items = {pano};
        writer.AddDecor("D", "d").scenes = {scene};
        const std::vector<uint8_t> bytes = writer.Build();
        WriteData("Levels/test.lvl", std::string(bytes.begin(), bytes.end()));
        WriteData("INS/Install.ins", m_install.ReadData("INS/Install.ins") +
                                         "AddFile(\"Levels\\test.lvl\",255,0)\nAddFile(\"Pano\\hall.jp6\",255,0)\n");
        ASSERT_TRUE(m_core->Create(Parameters())) << Log();
        ASSERT_TRUE(m_core->RunLoadLevel("Levels\\test.lvl")) << Log();
        ASSERT_TRUE(m_core->SetCurLevel("Level1"));
        ASSERT_TRUE(m_core->SetCurDecor("D"));
        ASSERT_TRUE(m_core->SetCurScene("S"));
    }
    // Null when the scene has no background or one of another type. A scene must be current.
    CWarpItem* Warp() const { return dynamic_cast<CWarpItem*>(m_core->GetCurScene()->GetBackground()); }
};

TEST_F(WarpItemTest, APanoramaSceneShowsItsCube)
{
    Start("Pano\\hall.jp6");
    CWarpItem* warp = Warp();
    ASSERT_NE(warp, nullptr) << Log();
    EXPECT_EQ(warp->GetName(), "Pano");
    EXPECT_EQ(CWarpItem::Faces().GetLastFaceSize(), 32);
    ASSERT_NE(CWarpItem::GetCubeCameras(), nullptr);
    // Without settings of its own, each region has the cursor of its own number.
    const int32_t expect[CWarpItem::kCursorCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (int32_t region = 0; region < CWarpItem::kCursorCount; ++region)
        EXPECT_EQ(warp->GetCursor(region), expect[region]) << region;
    // The right edge is the last column inside the view: 639 for a width of 640.
    EXPECT_EQ(CWarpItem::GetPanoramaCamera().Viewport().right, m_core->GetScreenWidth() - 1);
    EXPECT_EQ(CWarpItem::GetPanoramaCamera().NearDistance(), 1.5f);

    CWarpItem::ReleaseFaces();
    // -1 means that no faces are loaded.
    EXPECT_EQ(CWarpItem::Faces().GetLastFaceSize(), -1);
}

TEST_F(WarpItemTest, AMissingPanoramaLeavesTheSceneWithoutBackground)
{
    // The level itself still loads and its scene can be chosen; only the item fails.
    Start("Pano\\missing.jp6");
    EXPECT_EQ(Warp(), nullptr);
    const std::string log = Log();
    // The failure is logged at three steps, from opening the file up to making the object.
    EXPECT_NE(log.find("Erreur( CWarpItem \\ Loadpanorama ) : Erreur ouverture fichier Pano\\missing.jp6 !"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Erreur( CWarpItem \\ Create ) : Lecture panarama impossible !"), std::string::npos);
    EXPECT_NE(log.find("Erreur( CWarpItem \\ Creater ) : Erreur création objet  !"), std::string::npos);
}

}  // namespace
