// The sample game end to end: start-up over the data the build writes, the
// first frames, clicks replayed by the input recorder, and broken data roots.
#include "core/InputRecorder.h"
#include "core/level/Decor.h"
#include "core/level/Level.h"
#include "core/level/Scene.h"
#include "framework/Mouse.h"
#include "game/AdventureCore.h"
#include "sample/SampleBuilder.h"
#include "script/ScriptManager.h"
#include "tests/support/SequenceWriter.h"
#include "tests/support/SampleGame.h"

#include <gtest/gtest.h>
#include <lua5.1/lua.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int32_t kCentreX = 512;
constexpr int32_t kCentreY = 384;

std::string Global(CAdventureCore& core, const char* name)
{
    lua_State* L = core.GetScriptManager().GetLuaState();
    lua_getglobal(L, name);
    const char* text = lua_tostring(L, -1);
    std::string value = text ? text : "";
    lua_pop(L, 1);
    return value;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// Whether the picture's centre shows the place: one of the shades its
// faces are painted in.
bool CentreShowsPlace(const CSampleGame& game, int place)
{
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> picture = game.ReadPresentedPicture(width, height);
    if (picture.empty())
        return false;
    const uint32_t centre = picture[size_t(height / 2) * width + width / 2];
    const uint32_t colour = kSamplePlaces[place].colour;
    for (int percent : {60, 80, 90, 100, 110, 120}) {
        uint32_t shade = 0;
        for (int shift : {0, 8, 16})
            shade |= std::min<uint32_t>(255, ((colour >> shift) & 0xFF) * uint32_t(percent) / 100) << shift;
        if (NearColour(centre, shade))
            return true;
    }
    return false;
}

bool IsCurrent(CAdventureCore& core, int place)
{
    const char* decor = core.GetCurDecorName();
    const char* scene = core.GetCurSceneName();
    return decor && scene && std::string(decor) == kSamplePlaces[place].decor &&
           std::string(scene) == kSamplePlaces[place].scene;
}

// Lines of the parts still standing in: the sprite-world item has no loader
// yet (its record is refused, and the scene reader says so), and the decors'
// frames need the 3D scene database reader.
bool IsStandInLine(const std::string& line)
{
    for (const char* known : {"item CSpwItem invalide", "CSceneLoader \\ Create ):Erreur lecture item",
                              "CDecor \\ LoadFrames ) : probleme de chargement de db"})
        if (line.find(known) != std::string::npos)
            return true;
    return false;
}

class SampleGameTest : public ::testing::TestWithParam<CSampleGame::Mode> {
protected:
    void SetUp() override { ASSERT_TRUE(m_game.HasData()) << "the build's sample data is missing"; }

    CSampleGame m_game{GetParam()};
};

TEST_P(SampleGameTest, StartupCreatesEveryServiceAndLogsNoError)
{
    ASSERT_TRUE(m_game.Start()) << m_game.Log();
    CAdventureCore* core = m_game.Core();
    ASSERT_NE(core, nullptr);
    EXPECT_NE(core->GetInterface(), nullptr);
    EXPECT_NE(core->GetSaveManager(), nullptr);
    EXPECT_NE(core->GetInputRecorder(), nullptr);
    EXPECT_EQ(core->GetFontManager().GetFontCount(), 13u);
    EXPECT_EQ(core->GetStringManager().GetString(1), "Sample game");
    // The global script ran, with its old-dialect forms.
    EXPECT_EQ(Global(*core, "LEVEL"), "Sample");
    ASSERT_EQ(core->GetScriptManager().ExecuteString("PLACE3 = PlaceNumber(\"Warp_3\")"), 0);
    EXPECT_EQ(Global(*core, "PLACE3"), "3");
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

// The level file read from the data: two decors, four panoramas, their zones.
TEST_P(SampleGameTest, TheLevelHoldsTwoDecorsAndFourPanoramas)
{
    ASSERT_TRUE(m_game.Start()) << m_game.Log();
    std::string name;
    CLevel* loaded = nullptr;
    ASSERT_TRUE(CLevel::Load("Levels\\Sample.lvl", name, loaded)) << m_game.Log();
    std::unique_ptr<CLevel> level(loaded);
    EXPECT_EQ(name, "Sample");
    EXPECT_EQ(level->GetDecors().size(), 2u);
    for (const SamplePlace& place : kSamplePlaces) {
        CDecor* decor = level->FindDecor(place.decor);
        ASSERT_NE(decor, nullptr) << place.decor;
        CScene* scene = decor->FindScene(place.scene);
        ASSERT_NE(scene, nullptr) << place.scene;
        EXPECT_EQ(scene->GetType(), 0) << place.scene;
    }
    for (const std::string& line : m_game.ErrorLines())
        EXPECT_TRUE(IsStandInLine(line)) << line;
}

INSTANTIATE_TEST_SUITE_P(Modes, SampleGameTest,
                         ::testing::Values(CSampleGame::Mode::kInstalled, CSampleGame::Mode::kDeveloper));

// The road of a click, replayed by the input recorder.
class SampleGamePlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_game.HasData()) << "the build's sample data is missing";
        ASSERT_TRUE(m_game.Start()) << m_game.Log();
        m_core = m_game.Core();
        ASSERT_TRUE(m_game.RunUntil([this] { return IsCurrent(*m_core, 0); })) << m_game.Log();
    }

    // Replays a click at the screen's centre and runs frames until place is
    // current (or the frames run out).
    bool ClickCentreAndArriveAt(int place)
    {
        GetMouse().SetPosition(kCentreX, kCentreY);
        const std::string sequence = CSequenceWriter()
                                         .Mouse(0, 0, 0, 20)
                                         .Mouse(CMouse::kLeft, 0, 0, 60)
                                         .Mouse(0, 0, 0, 140)
                                         .Build();
        CInputRecorder* recorder = m_core->GetInputRecorder();
        recorder->SetFileReader([sequence](const std::string&, std::string& bytes) {
            bytes = sequence;
            return true;
        });
        recorder->PlaySequence("Scp\\Click.rec");
        return m_game.RunUntil([&] { return IsCurrent(*m_core, place) && CentreShowsPlace(m_game, place); });
    }

    CSampleGame m_game;
    CAdventureCore* m_core = nullptr;
};

TEST_F(SampleGamePlayTest, TheFirstFramesShowTheGardenGate)
{
    EXPECT_TRUE(m_game.RunUntil([this] { return CentreShowsPlace(m_game, 0); }));
    for (const std::string& line : m_game.ErrorLines())
        EXPECT_TRUE(IsStandInLine(line)) << line;
}

// The door's script moves the player itself (its own target is the pond).
TEST_F(SampleGamePlayTest, AClickOnTheScriptedDoorRunsItsScriptToTheHall)
{
    ASSERT_TRUE(ClickCentreAndArriveAt(2)) << m_game.Log();
    EXPECT_EQ(Global(*m_core, "CLICKED"), "Door");
}

// The hall's script answers yes: the stairs' own target applies.
TEST_F(SampleGamePlayTest, AZoneWhoseScriptAnswersYesLeadsToItsTarget)
{
    ASSERT_TRUE(ClickCentreAndArriveAt(2)) << m_game.Log();
    ASSERT_TRUE(ClickCentreAndArriveAt(3)) << m_game.Log();
    EXPECT_EQ(Global(*m_core, "CLICKED"), "Stairs");
}

// Broken data roots: the engine's log line and a clean refusal or a game
// that goes on without the broken part.
struct BrokenRoot {
    const char* name;
    void (*damage)(const CSampleGame& game);
    bool startsUp;
    const char* logLine;
};

void Truncate(const std::string& path, uintmax_t size) { fs::resize_file(path, size); }

const BrokenRoot kBrokenRoots[] = {
    {"MissingGlobalScript", [](const CSampleGame& g) { fs::remove(g.LooseFile("Scp/Global.scp")); }, false,
     "Erreur( CCore \\ Create ) : Erreur creation script manager. !"},
    {"MissingInterfaceScript", [](const CSampleGame& g) { fs::remove(g.LooseFile("Scp/Interface.scp")); }, false,
     "Erreur( CCore \\ Create )"},
    {"TruncatedLevelFile", [](const CSampleGame& g) { Truncate(g.LooseFile("Levels/Sample.lvl"), 40); }, true,
     "Erreur( CCore \\ LoadLevel ) : Erreur lecture level Levels\\Sample.lvl. !"},
};

class BrokenSampleTest : public ::testing::TestWithParam<BrokenRoot> {};

TEST_P(BrokenSampleTest, LogsAndEndsCleanly)
{
    const BrokenRoot& broken = GetParam();
    {
        CSampleGame game(CSampleGame::Mode::kDeveloper);
        ASSERT_TRUE(game.HasData());
        broken.damage(game);
        EXPECT_EQ(game.Start(), broken.startsUp) << game.Log();
        if (broken.startsUp) {
            game.RunPasses(20);
            CAdventureCore* core = game.Core();
            ASSERT_NE(core, nullptr);
            // Whether or not the frame ran the queued load, the file is refused.
            core->RunLoadLevel("Levels\\Sample.lvl");
        }
        EXPECT_NE(game.Log().find(broken.logLine), std::string::npos) << game.Log();
    }
}

INSTANTIATE_TEST_SUITE_P(Roots, BrokenSampleTest, ::testing::ValuesIn(kBrokenRoots),
                         [](const auto& info) { return std::string(info.param.name); });

// A damaged archive: every file in it is unreadable, so the engine refuses to
// start, with the archive's error in the log.
TEST(BrokenSampleArchive, LogsTheArchiveErrorAndRefusesToStart)
{
    CSampleGame game(CSampleGame::Mode::kInstalled);
    ASSERT_TRUE(game.HasData());
    const std::string archive = game.InstalledFile("cd1/cmn_cmn.bf");
    {
        std::fstream file(archive, std::ios::in | std::ios::out | std::ios::binary);
        file.write("damaged header!!", 16);
    }
    EXPECT_FALSE(game.Start());
    EXPECT_NE(game.Log().find("BigFile Error"), std::string::npos) << game.Log();
}

}  // namespace
