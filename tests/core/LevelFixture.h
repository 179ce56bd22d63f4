#pragma once
#include "core/level/Level.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/LevelFileWriter.h"
#include "tests/support/TestSceneItems.h"

#include <memory>
#include <string>
#include <vector>

class CDecor;
class CScene;

// A core over a temporary install, the test item class registered and the
// engine log written to the install's report.log.
class LevelTest : public CoreTest {
protected:
    LevelTest();

    // Loads a level from bytes; the level is kept in m_level.
    bool LoadBytes(const std::vector<uint8_t>& bytes);
    // An item record of the test class.
    static LevelFileItem Item(const std::string& name, int32_t kind, const std::string& file = "",
                              std::vector<std::string> sounds = {});

    CCore* m_core = nullptr;
    std::unique_ptr<CLevel> m_level;
    std::string m_levelName;
};

// A started core (developer mode over the data root) with the level file
// "Levels\Hall.lvl" loaded and made current. Decor "Hall": panorama scenes
// Warp_1 and Warp_2; decor "Garden": 3D scene Lawn and scene Shed of type 1;
// decor "Tower": scenes Warp_7, Warp_1234 and Roof without items.
class ActiveLevelTest : public LevelTest {
protected:
    void SetUp() override;
    // Extra config.ini lines of section "OPTION".
    virtual std::string ExtraOptions() const { return ""; }
    CScene* Scene(const char* name) const;

    CDecor* m_hall = nullptr;
};
