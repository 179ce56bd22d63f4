/*
 * Prepares the core, the log and the level data that the level tests run on. LevelTest loads
 * single levels straight from bytes and owns the result, while ActiveLevelTest writes a level file
 * and its sounds to the temporary install and has a started core load it. The order in SetUp
 * matters: configuration, core, files, load, state, and then the lookup of Hall.
 */
#include "tests/core/LevelFixture.h"
#include "tests/support/RiffWriter.h"
#include "tests/support/SoundSamples.h"

#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "framework/Log.h"
#include "items/Item.h"

LevelTest::LevelTest()
{
    m_core = &MakeCore();
    SetLoggingEnabled(true);
    CreateLog(m_folder.File("bin/report.log").c_str(), true, false);
    RegisterTestItemClass();
    // The event list lives outside the fixture, so entries from an earlier test would otherwise
    // still be in it.
    TestItemEvents().clear();
}

bool LevelTest::LoadBytes(const std::vector<uint8_t>& bytes)
{
    CLevel* level = nullptr;
    const bool loaded = CLevel::Load(bytes, "Levels\\test.lvl", m_levelName, level);
    // Takes ownership whatever the result, so a partly read level can be examined after a failure.
    // The level of an earlier call is deleted here, and pointers into it become invalid.
    m_level.reset(level);
    return loaded;
}

LevelFileItem LevelTest::Item(const std::string& name, int32_t kind, const std::string& file,
                              std::vector<std::string> sounds)
{
    return {name, kTestItemClass, TestItemData(kind, file, std::move(sounds))};
}

void ActiveLevelTest::SetUp()
{
    WriteConfig("[OPTION]\nLOG=1\nDEVMODE=1\n" + ExtraOptions());
    // The constructor has already made a core; this one is made after the configuration is
    // written, and m_core must point to it from here on.
    m_core = &MakeCore();
    CoreStartup parameters = Parameters();
    parameters.developerDataRoot = DataRoot();
    ASSERT_TRUE(m_core->Create(std::move(parameters)));
    CLevelFileWriter writer("Level1");
    LevelFileDecor& hall = writer.AddDecor("Hall", "hall");
    LevelFileScene first;
    first.name = "Warp_1";
    first.items = {Item("Pano", CItem::kWarp), Item("Fire", CItem::kSpw, "spw\\abXc.spw"),
                   Item("Hero", CItem::k3D, "", {"step.wav"}), Item("North", CItem::kView),
                   Item("Door", CItem::kZone, "", {"creak.wav"}), Item("Guard", CItem::k3D)};
    LevelFileScene second;
    second.name = "Warp_2";
    // Hero appears in Warp_1 as well, so an item name is unique within a scene at most.
    second.items = {Item("Hero", CItem::k3D), Item("Exit", CItem::kZone, "", {"step.wav"}),
                    Item("Torch", CItem::kSpw, "spw\\abYc.SPW")};
    hall.scenes = {first, second};
    hall.ambiance = {{"wind.wav"}};
    LevelFileDecor& garden = writer.AddDecor("Garden", "garden");
    LevelFileScene lawn;
    lawn.name = "Lawn";
    lawn.type = 2;
    lawn.items = {Item("Z", CItem::kZone), Item("A", CItem::k3D), Item("View", CItem::kFixedView),
                  Item("S", CItem::kSpw, "spw\\s.spw"), Item("B", CItem::k3D)};
    LevelFileScene shed;
    shed.name = "Shed";
    shed.type = 1;
    shed.items = {Item("Pano", CItem::kWarp), Item("Box", CItem::kZone)};
    garden.scenes = {lawn, shed};
    LevelFileDecor& tower = writer.AddDecor("Tower", "tower");
    for (const char* name : {"Warp_7", "Warp_1234", "Roof"}) {
        LevelFileScene& scene = tower.scenes.emplace_back();
        scene.name = name;
    }
    const std::vector<uint8_t> bytes = writer.Build();
    m_folder.Write("data/Levels/Hall.lvl", std::string(bytes.begin(), bytes.end()));
    const std::vector<uint8_t> tone = MakeWav(1, 22050, 16, PcmBytes(MakeSquare(2205, 1, 22050, 441, 4000)));
    // These are the sounds named by Hall's items and ambience; one tone serves for all three.
    for (const char* sound : {"step.wav", "creak.wav", "wind.wav"})
        m_folder.Write(std::string("data/") + sound, std::string(tone.begin(), tone.end()));
    ASSERT_TRUE(m_core->RunLoadLevel("Levels\\Hall.lvl"));
    // The level is addressed by the name stored inside the file, Level1, and not by the file name
    // Hall.lvl used to load it.
    ASSERT_TRUE(m_core->RunSetStateLevel("Level1", "Hall", "Warp_1", ""));
    m_hall = m_core->GetCurLevel()->FindDecor("Hall");
    ASSERT_TRUE(m_hall);
}

// Searches Hall alone, so Lawn or Roof cannot be reached this way. It needs m_hall, which SetUp
// fills last.
CScene* ActiveLevelTest::Scene(const char* name) const { return m_hall->FindScene(name); }
