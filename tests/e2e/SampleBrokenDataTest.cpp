// Broken data under the running sample game: each case damages one file of
// the loose data, plays to where the game reads it and finds exactly the
// engine's log lines for it; then the game goes on where it was, or at its
// menu when no place is left, or refuses to start, and never crashes. A game
// that goes on keeps drawing its frames with one pointer.
#include "game/AdventureSaveManager.h"
#include "sample/SampleBuilder.h"
#include "tests/e2e/SampleGameChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace e2e;

enum class Damage { kRemoved, kCutShort };

struct BrokenData {
    const char* name;
    // The damaged file, once the game has played what comes before it.
    std::string (*file)(const CSampleGame& game);
    Damage damage;
    // What the game does at the gate before and after the damage (either may
    // be null: then start-up reads the file).
    void (*before)(CSampleGame& game);
    void (*after)(CSampleGame& game);
    // The scene current a few frames later; null when there is none.
    const char* scene;
    // The error lines, "{file}" standing for the damaged file.
    std::vector<const char*> lines;
    // The screen open then: the game's menu when the player was left in no
    // place; null for none.
    const char* screen = nullptr;
    // A later click of the player's, true when it did what it should; null
    // for none.
    bool (*goOn)(CSampleGame& game) = nullptr;
    bool startsUp = true;
};

constexpr const char* kMenus = "SCP\\Interface\\Menus.scp";

std::string Run(CSampleGame& game, const std::string& line)
{
    CAdventureCore& core = *game.Core();
    EXPECT_EQ(core.GetScriptManager().ExecuteString(line.c_str()), 0) << line;
    return Global(core, "r");
}

bool GoTo(CSampleGame& game, const char* decor, const char* scene, const char* view)
{
    CAdventureCore* core = game.Core();
    core->ChangeScene(decor, scene, view);
    return game.RunUntil([&] {
        const char* current = core->GetCurSceneName();
        return current && std::string(current) == scene && !core->IsTransitionRunning();
    });
}

std::string SlotFile(const CSampleGame& game)
{
    auto* saves = dynamic_cast<CAdventureSaveManager*>(game.Core()->GetSaveManager());
    return saves && saves->ProfileFolder() ? *saves->ProfileFolder() + "/Save.001" : std::string();
}

std::string CurrentScreen(CAdventureCore& core)
{
    const CScriptOwner* screen = core.GetCurScreen();
    return screen ? screen->GetScriptFile() : std::string();
}

bool Settled(CAdventureCore& core)
{
    return !core.IsTransitionRunning() && !core.GetInputRecorder()->IsReplaying();
}

// A replayed left click at a point of the screen, once nothing else runs.
void ClickAt(CSampleGame& game, int32_t x, int32_t y)
{
    CAdventureCore& core = *game.Core();
    game.RunUntil([&] { return Settled(core); });
    GetMouse().SetPosition(x, y);
    ReplayLeftClick(core);
}

// The garden gate's door, at the centre of its front view.
void ClickTheDoor(CSampleGame& game)
{
    CAdventureCore& core = *game.Core();
    ClickAt(game, core.GetScreenWidth() / 2, core.GetScreenHeight() / 2);
    EXPECT_TRUE(game.RunUntil([&] { return Global(core, "CLICKED") == "Door" && Settled(core); })) << game.Log();
}

// The garden's path, on the gate's right face, still leads to the pond.
bool TheGardenPathLeadsOn(CSampleGame& game)
{
    CAdventureCore& core = *game.Core();
    core.SetCameraView("Right", false);
    game.RunPasses(3);
    return ClickCentreAndArriveAt(game, 1);
}

// "New game" on the menu: the menu closes, and with no place to play in the
// game comes back to it.
bool NewGameComesBackToTheMenu(CSampleGame& game)
{
    CAdventureCore& core = *game.Core();
    game.RunUntil([&] { return Settled(core); });
    const CWidget* newGame = NamedWidget(core, "NewGame");
    if (!newGame)
        return false;
    ClickAt(game, int32_t((newGame->GetX() + newGame->GetWidth() / 2) * float(core.GetScreenWidth())),
            int32_t((newGame->GetY() + newGame->GetHeight() / 2) * float(core.GetScreenHeight())));
    return game.RunUntil([&] { return CurrentScreen(core).empty(); }) &&
           game.RunUntil([&] { return CurrentScreen(core) == kMenus && Settled(core); });
}

// A square of the presented picture from a point down and right, where the
// pointer's arrow hangs from its tip.
std::vector<uint32_t> SquareAt(const CSampleGame& game, int32_t x, int32_t y)
{
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> picture = game.ReadPresentedPicture(width, height);
    std::vector<uint32_t> square;
    for (int32_t row = y; row < std::min(y + 24, height); ++row)
        for (int32_t column = x; column < std::min(x + 24, width); ++column)
            square.push_back(picture[size_t(row) * size_t(width) + size_t(column)]);
    return square;
}

// The frames keep being drawn with one pointer: moved, the pointer leaves
// nothing behind where it was and shows where it went. Both points lie where
// the panorama does not turn.
bool OnePointerFollowsTheMouse(CSampleGame& game)
{
    const int32_t x1 = 400, y1 = 300, x2 = 600, y2 = 450;
    GetMouse().SetPosition(x1, y1);
    game.RunPasses(5);
    const std::vector<uint32_t> pointerAt1 = SquareAt(game, x1, y1), emptyAt2 = SquareAt(game, x2, y2);
    GetMouse().SetPosition(x2, y2);
    game.RunPasses(5);
    return !pointerAt1.empty() && SquareAt(game, x1, y1) != pointerAt1 && SquareAt(game, x2, y2) != emptyAt2;
}

// Slot 1 of the player's profile, listed again as a load screen lists it.
void SaveIntoSlot1(CSampleGame& game)
{
    ASSERT_EQ(Run(game, "r = UpdateTextSav('Player')"), "0");
    fs::create_directories(fs::path(SlotFile(game)).parent_path());
    ASSERT_EQ(Run(game, "r = SaveGameSav(1, 'Garden')"), "0") << game.Log();
}

// The lines of a place whose panorama cannot be read: the panorama's, then
// each zone's and sprite's that needed it.
std::vector<const char*> UnshownPlaceLines(const char* place, int zones, bool sprite = false)
{
    static std::deque<std::string> texts;  // the lines' storage, for the test's life
    texts.push_back(std::string("Erreur( CWarpItem \\ Loadpanorama ) : Erreur ouverture fichier Pano\\") + place +
                    ".jp6 !");
    std::vector<const char*> lines = {texts.back().c_str(),
                                      "Erreur( CWarpItem \\ Create ) : Lecture panarama impossible !",
                                      "Erreur( CWarpItem \\ Creater ) : Erreur création objet  !"};
    for (int zone = 0; zone < zones; ++zone) {
        if (sprite && zone == 2)
            lines.push_back("Erreur( CSpwItem \\ Creater ):Erreur pointeur de warp invalide !");
        lines.push_back("Erreur( CZoneItem \\ Creater ) : Erreur pointeur de warp invalide  !");
    }
    return lines;
}

// The gate is entered three times before the test ends (at start-up, when
// the logos close, at "New game"); twice its script's start names the
// butterfly that could not be made.
std::vector<const char*> FirstPanoramaLines()
{
    std::vector<const char*> lines;
    const char* butterfly = "Erreur ( CScriptFunction \\ SetExaminable ) : le sprite est invalide !";
    for (int entry = 0; entry < 3; ++entry) {
        const std::vector<const char*> place = UnshownPlaceLines("Warp_1", 3, true);
        lines.insert(lines.end(), place.begin(), place.end());
        if (entry != 1)
            lines.push_back(butterfly);
    }
    return lines;
}

const BrokenData kCases[] = {
    {"MissingScreenPageScript", [](const CSampleGame& g) { return g.LooseFile("Scp/Interface/CreditsInterface.scp"); },
     Damage::kRemoved, nullptr, [](CSampleGame& g) { g.Core()->CreateInterface("Credits"); }, "Warp_1",
     {"Erreur ( CScriptManager \\ CreateScript ) : Erreur de chargement du script "
      "'SCP\\Interface\\CreditsInterface.scp' !",
      "Erreur ( CInterface \\ Create ) : Erreur appel fonction de base !"}},
    {"MissingScreenScript", [](const CSampleGame& g) { return g.LooseFile("Scp/Interface/Credits.scp"); },
     Damage::kRemoved, nullptr, [](CSampleGame& g) { g.Core()->CreateInterface("Credits"); }, "Warp_1",
     {"Erreur ( CScriptManager \\ CreateScript ) : Erreur de chargement du script 'SCP\\Interface\\Credits.scp' !"}},
    {"TruncatedSave", SlotFile, Damage::kCutShort, SaveIntoSlot1,
     [](CSampleGame& g) {
         ASSERT_EQ(Run(g, "r = UpdateTextSav('Player') r = GetTextSav(1)"), "Garden");
         EXPECT_EQ(Run(g, "r = RestaureGameSav(1)"), "-1");
     },
     "Warp_1",
     {"Erreur( CSaveManager \\ Load ) : the saved game {file} is damaged or cut short."}},
    {"MissingSprite", [](const CSampleGame& g) { return g.LooseFile("Spr/Banane.spr"); }, Damage::kRemoved, nullptr,
     [](CSampleGame& g) { Run(g, "TakeBelongings()"); }, "Warp_1",
     {"Erreur( CSprItem \\ Create ) : Erreur creation sprite !"}},
    {"UnreadableStringTable", [](const CSampleGame& g) { return g.LooseFile("Txt/demo.bin"); }, Damage::kCutShort,
     nullptr, nullptr, nullptr, {"Erreur( CCore \\ Create ) : Erreur creation gestionnaire de string !"}, nullptr,
     nullptr, false},
    {"DamagedHallDatabase", [](const CSampleGame& g) { return g.LooseFile("db/Hall.db"); }, Damage::kCutShort,
     nullptr, [](CSampleGame& g) { EXPECT_TRUE(GoTo(g, kSampleHallView.decor, kSampleHallView.scene, "")); },
     kSampleHallView.scene,
     {"Erreur( CSceneDatabase \\ Load ) : fichier .db invalide ou tronque (octet 97) !",
      "Erreur( CFixedView3DItem \\ LoadScene ) : Hall.db : Load, invalid .db file !"}},
    {"MissingHallMovie", [](const CSampleGame& g) { return g.LooseFile("Movies/Intro.hnm"); }, Damage::kRemoved,
     nullptr,
     [](CSampleGame& g) {
         ASSERT_TRUE(GoTo(g, "House", "Warp_3", "Front"));
         // The hall's screen, clicked.
         Run(g, "WARP_3.ZoneClicNotify('Cinema', 1, 1)");
     },
     "Warp_3", {"Erreur( CCore \\ PlayVideo ) : Erreur creation objet video. !"}},
    // The first place cannot be shown: the game offers its menu, and again
    // each time it closes.
    {"TruncatedFirstPanorama", [](const CSampleGame& g) { return g.LooseFile("Pano/Warp_1.jp6"); },
     Damage::kCutShort, nullptr, nullptr, "Warp_1", FirstPanoramaLines(), kMenus, NewGameComesBackToTheMenu},
    // Without its script no place of the level can be made: no level, the menu.
    {"MissingPlaceScript", [](const CSampleGame& g) { return g.LooseFile("Scp/Warp_1.scp"); }, Damage::kRemoved,
     nullptr, nullptr, nullptr,
     {"Erreur ( CScriptManager \\ CreateScript ) : Erreur de chargement du script 'Scp\\Warp_1.scp' !",
      "Erreur( CScene \\ Create ):Erreur appel fonction de base !", "Erreur( CScene \\ Create ):Erreur création scéne !",
      "Erreur( CDecor \\ Create ) : Erreur lecture scene !",
      "Erreur( CCore \\ LoadLevel ) : Erreur lecture level Levels\\Sample.lvl. !",
      // At start-up, then at "New game".
      "Erreur( CCore \\ SetCurLevel ) : Erreur Level Sample introuvable !",
      "Erreur( CCore \\ SetCurLevel ) : Erreur Level Sample introuvable !"},
     kMenus, NewGameComesBackToTheMenu},
    // The hall cannot be shown: the player stays at the gate, whose path
    // still leads on.
    {"TruncatedHallPanorama", [](const CSampleGame& g) { return g.LooseFile("Pano/Warp_3.jp6"); }, Damage::kCutShort,
     nullptr, ClickTheDoor, "Warp_1", UnshownPlaceLines("Warp_3", 3), nullptr, TheGardenPathLeadsOn},
};

void Break(const std::string& file, Damage damage)
{
    ASSERT_TRUE(fs::exists(file)) << file;
    if (damage == Damage::kRemoved)
        fs::remove(file);
    else
        fs::resize_file(file, std::min<uintmax_t>(fs::file_size(file) / 2, 100));
}

class SampleBrokenDataTest : public ::testing::TestWithParam<BrokenData> {};

TEST_P(SampleBrokenDataTest, LogsItsLinesAndGoesOnOrEndsCleanly)
{
    const BrokenData& broken = GetParam();
    CSampleGame game(CSampleGame::Mode::kDeveloper);
    ASSERT_TRUE(game.HasData()) << "the build's sample data is missing";
    std::string file;
    if (!broken.before && !broken.after) {
        file = broken.file(game);
        Break(file, broken.damage);
    }
    const bool started = game.Start();
    EXPECT_EQ(started, broken.startsUp) << game.Log();
    if (started) {
        CAdventureCore* core = game.Core();
        ASSERT_TRUE(game.RunUntil([&] { return (IsCurrent(*core, 0) || core->GetCurScreen()) && Settled(*core); }))
            << game.Log();
        if (broken.before)
            broken.before(game);
        if (broken.after) {
            file = broken.file(game);
            Break(file, broken.damage);
            broken.after(game);
        }
        game.RunPasses(20);
        game.RunUntil([&] { return Settled(*core); });
        // Asking a scene's name with no level is an error of its own.
        EXPECT_STREQ(core->GetCurLevel() ? core->GetCurSceneName() : nullptr, broken.scene);
        EXPECT_EQ(CurrentScreen(*core), broken.screen ? broken.screen : "");
        EXPECT_FALSE(core->IsVideoPlaying());
        EXPECT_TRUE(OnePointerFollowsTheMouse(game));
        if (broken.goOn) {
            EXPECT_TRUE(broken.goOn(game)) << game.Log();
        }
    }
    game.Shutdown();
    EXPECT_EQ(game.ErrorLines(), Filled(broken.lines, "file", file)) << game.Log();
}

INSTANTIATE_TEST_SUITE_P(Cases, SampleBrokenDataTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
