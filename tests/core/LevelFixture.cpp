#include "tests/core/LevelFixture.h"

#include "framework/Log.h"

LevelTest::LevelTest()
{
    m_core = &MakeCore();
    SetLoggingEnabled(true);
    CreateLog(m_folder.File("bin/report.log").c_str(), true, false);
    RegisterTestItemClass();
    TestItemEvents().clear();
}

bool LevelTest::LoadBytes(const std::vector<uint8_t>& bytes)
{
    CLevel* level = nullptr;
    const bool loaded = CLevel::Load(bytes, "Levels\\test.lvl", m_levelName, level);
    m_level.reset(level);
    return loaded;
}

LevelFileItem LevelTest::Item(const std::string& name, int32_t kind, const std::string& file,
                              std::vector<std::string> sounds)
{
    return {name, kTestItemClass, TestItemData(kind, file, std::move(sounds))};
}
