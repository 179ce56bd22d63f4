// The sample game end to end: start-up over the data the build writes, the
// level it plays, and broken data roots.
#include "core/level/Decor.h"
#include "core/level/Level.h"
#include "core/level/Scene.h"
#include "engine3d/3DScene.h"
#include "files/BFLoader.h"
#include "tests/e2e/SampleGameChecks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace e2e;

class SampleGameTest : public ::testing::TestWithParam<CSampleGame::Mode> {
protected:
    void SetUp() override { ASSERT_TRUE(m_game.HasData()) << "the build's sample data is missing"; }

    CIntactSampleGame m_game{GetParam()};
};

TEST_P(SampleGameTest, StartupCreatesEveryServiceAndLogsNoError)
{
    ASSERT_TRUE(m_game.Start()) << m_game.Log();
    CAdventureCore* core = m_game.Core();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->GetScreenWidth(), 1024);
    EXPECT_TRUE(core->IsRenderHardware());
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
TEST_P(SampleGameTest, TheLevelHoldsThreeDecorsFourPanoramasAndAFixedView)
{
    ASSERT_TRUE(m_game.Start()) << m_game.Log();
    std::string name;
    CLevel* loaded = nullptr;
    ASSERT_TRUE(CLevel::Load("Levels\\Sample.lvl", name, loaded)) << m_game.Log();
    std::unique_ptr<CLevel> level(loaded);
    EXPECT_EQ(name, "Sample");
    EXPECT_EQ(level->GetDecors().size(), 3u);
    for (const SamplePlace& place : kSamplePlaces) {
        CDecor* decor = level->FindDecor(place.decor);
        ASSERT_NE(decor, nullptr) << place.decor;
        CScene* scene = decor->FindScene(place.scene);
        ASSERT_NE(scene, nullptr) << place.scene;
        EXPECT_EQ(scene->GetType(), 0) << place.scene;
    }
    CDecor* lobby = level->FindDecor(kSamplePictureView.decor);
    ASSERT_NE(lobby, nullptr);
    CScene* portrait = lobby->FindScene(kSamplePictureView.scene);
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->GetType(), 2);
    CScene* gate = level->FindDecor("Garden")->FindScene("Warp_1");
    for (const char* item : {"Pano", "Door", "Path", "Butterfly"})
        EXPECT_NE(gate->FindItemRecord(item), nullptr) << item;
    EXPECT_EQ(m_game.ErrorLines(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Modes, SampleGameTest,
                         ::testing::Values(CSampleGame::Mode::kInstalled, CSampleGame::Mode::kDeveloper));

// Broken data roots: the engine's log line and a clean refusal or a game
// that goes on without the broken part.
struct BrokenRoot {
    const char* name;
    void (*damage)(const CSampleGame& game);
    bool startsUp;
    const char* logLine;
    // What the player is told when start-up fails, with the path it names.
    const char* playerLine = "";
    CSampleGame::Mode mode = CSampleGame::Mode::kDeveloper;
    // The log's error lines, all of them, "{data}" standing for the
    // installed data folder.
    std::vector<const char*> errorLines = {};
};

void Truncate(const std::string& path, uintmax_t size) { fs::resize_file(path, size); }

const BrokenRoot kBrokenRoots[] = {
    {"MissingGlobalScript", [](const CSampleGame& g) { fs::remove(g.LooseFile("Scp/Global.scp")); }, false,
     "Erreur( CCore \\ Create ) : Erreur creation script manager. !", "", CSampleGame::Mode::kDeveloper,
     {"Erreur ( CScriptManager \\ Create ) : Création de table de script impossible !",
      "Erreur( CCore \\ Create ) : Erreur creation script manager. !"}},
    {"MissingInterfaceScript", [](const CSampleGame& g) { fs::remove(g.LooseFile("Scp/Interface.scp")); }, false,
     "Erreur( CCore \\ Create )", "", CSampleGame::Mode::kDeveloper,
     {"Erreur ( CScriptManager \\ CreateScript ) : Erreur de chargement du script 'Scp\\Interface.scp' !",
      "Erreur ( CInterface \\ Create ) : Erreur appel fonction de base !",
      "Erreur( CCore \\ Create ) : Erreur allocation interface !"}},
    // The interface script's load, then the test's own.
    {"TruncatedLevelFile", [](const CSampleGame& g) { Truncate(g.LooseFile("Levels/Sample.lvl"), 40); }, true,
     "Erreur( CCore \\ LoadLevel ) : Erreur lecture level Levels\\Sample.lvl. !", "", CSampleGame::Mode::kDeveloper,
     {"Erreur( CLevel \\ Load ) : Erreur nombre d'elements 3 invalide !",
      "Erreur( CCore \\ LoadLevel ) : Erreur lecture level Levels\\Sample.lvl. !",
      "Erreur( CCore \\ SetCurLevel ) : Erreur Level Sample introuvable !",
      "Erreur( CLevel \\ Load ) : Erreur nombre d'elements 3 invalide !",
      "Erreur( CCore \\ LoadLevel ) : Erreur lecture level Levels\\Sample.lvl. !"}},
    {"MissingConfig", [](const CSampleGame& g) { fs::remove(fs::path(g.ExecutablePath()).parent_path() / "config.ini"); },
     false, "", "config.ini is missing: it was looked for as /", CSampleGame::Mode::kInstalled},
    {"MissingDataFolder", [](const CSampleGame& g) { fs::remove_all(g.InstalledFile("")); }, false,
     "Erreur( CCore \\ Create ) : dossier de données introuvable : /", "the data folder does not exist: /",
     CSampleGame::Mode::kInstalled,
     {"Erreur( CCore \\ Create ) : Erreur création file manager !",
      "Erreur( CCore \\ Create ) : dossier de données introuvable : {data} !"}},
    // The archive's own line is the library's; the core's names the first
    // file it cannot read.
    {"TruncatedArchive",
     [](const CSampleGame& g) {
         const std::string archive = g.InstalledFile("cd1/cmn_cmn.bf");
         Truncate(archive, fs::file_size(archive) / 2);
     },
     false, "cmn_cmn.bf : ", "cmn_cmn.bf is damaged or cut short: ", CSampleGame::Mode::kInstalled,
     {"Erreur( CCore \\ Create ) : Erreur creation gestionnaire de string !"}},
    // A missing archive: the player is told which file could not be opened.
    {"MissingArchive", [](const CSampleGame& g) { fs::remove(g.InstalledFile("cd1/cmn_cmn.bf")); }, false,
     "Erreur( CCore \\ Create ) : Erreur creation gestionnaire de string !", "cd1/cmn_cmn.bf cannot be opened",
     CSampleGame::Mode::kInstalled,
     {"Erreur( CFileManager \\ Open ) : archive introuvable : {data}/cd1/cmn_cmn.bf !",
      "Erreur( CCore \\ Create ) : Erreur creation gestionnaire de string !"}},
};

class BrokenSampleTest : public ::testing::TestWithParam<BrokenRoot> {};

TEST_P(BrokenSampleTest, LogsAndEndsCleanly)
{
    const BrokenRoot& broken = GetParam();
    {
        CSampleGame game(broken.mode);
        ASSERT_TRUE(game.HasData());
        broken.damage(game);
        EXPECT_EQ(game.Start(), broken.startsUp) << game.Log();
        if (!broken.startsUp) {
            EXPECT_NE(CCore::GetInstance()->GetStartupFailure().find(broken.playerLine), std::string::npos)
                << CCore::GetInstance()->GetStartupFailure();
        }
        if (broken.startsUp) {
            // The interface script's load and choice of level, refused.
            game.RunUntil([&] { return game.Log().find("SetCurLevel") != std::string::npos; });
            CAdventureCore* core = game.Core();
            ASSERT_NE(core, nullptr);
            core->RunLoadLevel("Levels\\Sample.lvl");
        }
        EXPECT_NE(game.Log().find(broken.logLine), std::string::npos) << game.Log();
        std::string data = game.InstalledFile("");
        data.pop_back();
        game.Shutdown();
        EXPECT_EQ(game.ErrorLines(), Filled(broken.errorLines, "data", data));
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

// The hall's model, read through the file manager from the installed
// archive, texture included; the centre of its camera looks at the floor.
TEST(SampleHallModelTest, TheHallLoadsFromTheArchiveAndItsCameraSeesTheFloor)
{
    CIntactSampleGame game(CSampleGame::Mode::kInstalled);
    ASSERT_TRUE(game.HasData());
    ASSERT_TRUE(game.Start()) << game.Log();
    CBFLoader loader(game.Core()->GetFileManager(), "db\\");
    C3DScene scene;
    ASSERT_NO_THROW(scene.Load("Hall.db", &loader));
    // The view camera and the projector.
    ASSERT_EQ(scene.cameras.size(), 2u);
    EXPECT_EQ(scene.cameras[0].Name(), "houHall");
    EXPECT_EQ(scene.cameras[1].Name(), "houHall_Projector");
    EXPECT_EQ(scene.textures.at("chest.tga").surface.width, 2);
    EXPECT_NE(scene.FindObject("Chest"), nullptr);
    // The lamp and the light the shadows fall from.
    EXPECT_EQ(scene.lights.size(), 2u);
    scene.BuildCollisionMeshes({});
    const CFrame& eye = scene.cameras[0].Node();
    const C3DVector ahead = eye.WorldRotation().Rotate({0, 0, 1});
    const C3DPick pick = scene.Pick(eye.WorldPosition(), eye.WorldPosition() + ahead * 1000.0f, 0.01f);
    ASSERT_NE(pick.object, nullptr);
    EXPECT_EQ(pick.object->name, "#Ground");
    EXPECT_NEAR(pick.point.y, 0.0f, 1e-3f);
    EXPECT_TRUE(game.ErrorLines().empty()) << Joined(game.ErrorLines());
}
