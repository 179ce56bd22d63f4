/*
 * Writes small levels in memory, loads them and checks two paths: from a scene's item records to
 * live items, and from a mouse click to a change of scene. Both tests run in the same order: build
 * one decor with one scene, load it, find the scene by name, create its items, use them, release
 * them. The records are there as soon as the level is loaded, while the items need CreateItems.
 * The test owns the level and reaches the scene and its items through it.
 */
#include "core/level/Decor.h"
#include "core/level/Level.h"
#include "core/level/Scene.h"
#include "framework/Mouse.h"
#include "items/FixedViewItem.h"
#include "items/ZoneItem.h"
#include "tests/items/ItemFixture.h"
#include "tests/support/ItemRecordWriter.h"
#include "tests/support/LevelFileWriter.h"
#include "views3d/FixedView3DItem.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class LevelItemsTest : public ItemTest {
public:
    // Records name their class as text, so both loaders are registered before any level is loaded.
    LevelItemsTest()
    {
        CZoneItem::RegisterLoader();
        CFixedViewItem::RegisterLoader();
    }
};

// A level file's scene records become the scene's items through the factory:
// the fixed view first, so the zones after it find their background.
TEST_F(LevelItemsTest, SceneRecordsBecomeABackgroundAndItsZones)
{
    CItemRecordWriter::Zone door;
    door.name = "Door";
    door.corners = {C3DVector{10, 10, 0}, C3DVector{30, 10, 0}, C3DVector{30, 30, 0}, C3DVector{10, 30, 0}};
    door.decor = "Garden";
    door.scene = "Pond";
    door.view = "North";
    CLevelFileWriter writer("Level1");
    LevelFileScene room;
    room.name = "Room";
    room.type = CItemScene::k3D;
    // Nothing here registers CGhostItem, so two of these three records are left after loading and
    // the log names the class that was not found.
    room.items = {{"View", "CFixedViewItem", CItemRecordWriter::FixedViewData("View", "Pics\\Room.jpg", "Room3D")},
                  {"Ghost", "CGhostItem", {1, 2, 3}},
                  {"Door", "CZoneItem", CItemRecordWriter::ZoneData(door)}};
    writer.AddDecor("Hall", "hall").scenes = {room};

    std::string levelName;
    CLevel* loaded = nullptr;
    ASSERT_TRUE(CLevel::Load(writer.Build(), "Levels\\test.lvl", levelName, loaded));
    // Load hands out a raw pointer; taking it over at once frees the level even when a later
    // ASSERT leaves the test early.
    std::unique_ptr<CLevel> level(loaded);
    CScene* scene = level->FindDecor("Hall")->FindScene("Room");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetRecords().size(), 2u);
    EXPECT_NE(Log().find("CGhostItem introuvable"), std::string::npos);

    ASSERT_TRUE(scene->CreateItems());
    // The record names CFixedViewItem, yet this k3D scene must come out with a CFixedView3DItem,
    // which is what the cast checks.
    auto* view = dynamic_cast<CFixedView3DItem*>(scene->GetBackgroundItem());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetSceneName(), "Room3D");
    auto* zone = dynamic_cast<CZoneItem*>(scene->FindItem("Door"));
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetNotifyValue(), static_cast<CItemScene*>(scene));
    EXPECT_TRUE(zone->HitTest(20, 20));
    EXPECT_FALSE(zone->HitTest(40, 20));
    scene->Release();
}

// The scene's update carries a click on its zone to the scene's script and,
// on its yes, to the zone's target place.
TEST_F(LevelItemsTest, SceneUpdateTakesAClickToTheScriptAndTheTarget)
{
    AddScript("Scp\\Room.scp",
              "ROOM = {}\n"
              "calls = \"\"\n"
              "function ROOM.ZoneClicNotify(name, over, clic)\n"
              "  calls = calls .. name .. over .. clic .. \";\"\n"
              "  return 1\n"
              "end\n");
    CItemRecordWriter::Zone door;
    door.name = "Door";
    door.corners = {C3DVector{10, 10, 0}, C3DVector{30, 10, 0}, C3DVector{30, 30, 0}, C3DVector{10, 30, 0}};
    door.decor = "Garden";
    door.scene = "Pond";
    door.view = "North";
    CLevelFileWriter writer("Level1");
    LevelFileScene room;
    room.name = "Room";
    room.type = CItemScene::kPanorama;
    room.scriptFile = "Scp\\Room.scp";
    room.items = {{"View", "CFixedViewItem", CItemRecordWriter::FixedViewData("View", "Pics\\Room.jpg", "")},
                  {"Door", "CZoneItem", CItemRecordWriter::ZoneData(door)}};
    writer.AddDecor("Hall", "hall").scenes = {room};
    std::string levelName;
    CLevel* loaded = nullptr;
    ASSERT_TRUE(CLevel::Load(writer.Build(), "Levels\\test.lvl", levelName, loaded));
    std::unique_ptr<CLevel> level(loaded);
    CScene* scene = level->FindDecor("Hall")->FindScene("Room");
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->GetScriptId(), -1);
    ASSERT_TRUE(scene->CreateItems());

    GetMouse().SetPosition(20, 20);
    scene->Update(100);
    // Copying the current buttons into the last ones before pressing makes a fresh press: up in
    // the previous frame, down in this one. The first update reported over 1 and click 0, this one
    // reports over 1 and click 1, hence "Door10;Door11;".
    m_core->GetLastMouseButtons() = m_core->GetMouseButtons();
    m_core->GetMouseButtons()[0] = 1;
    scene->Update(140);
    EXPECT_EQ(Global("calls"), "Door10;Door11;");
    EXPECT_EQ(m_core->sceneChanges, std::vector<std::string>{"Garden|Pond|North"});
    EXPECT_EQ(m_core->GetLastFocusTag(), "ZCNDoor");
    scene->Release();
}

}  // namespace
