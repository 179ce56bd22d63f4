// Broken data under the running sample game: each case damages one file of
// the loose data, plays to where the game reads it and finds exactly the
// engine's log lines for it; then the game goes on where it was, or refuses to
// start, and never crashes.
#include "game/AdventureSaveManager.h"
#include "sample/SampleBuilder.h"
#include "tests/e2e/SampleGameChecks.h"

#include <gtest/gtest.h>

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
    // The scene current a few frames later; null when start-up is refused.
    const char* scene;
    // The error lines, "{file}" standing for the damaged file.
    std::vector<const char*> lines;
};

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

// Slot 1 of the player's profile, listed again as a load screen lists it.
void SaveIntoSlot1(CSampleGame& game)
{
    ASSERT_EQ(Run(game, "r = UpdateTextSav('Player')"), "0");
    fs::create_directories(fs::path(SlotFile(game)).parent_path());
    ASSERT_EQ(Run(game, "r = SaveGameSav(1, 'Garden')"), "0") << game.Log();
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
     nullptr, nullptr, nullptr, {"Erreur( CCore \\ Create ) : Erreur creation gestionnaire de string !"}},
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
    EXPECT_EQ(started, broken.scene != nullptr) << game.Log();
    if (started) {
        CAdventureCore* core = game.Core();
        ASSERT_TRUE(game.RunUntil([&] { return IsCurrent(*core, 0) && !core->IsTransitionRunning(); })) << game.Log();
        if (broken.before)
            broken.before(game);
        file = broken.file(game);
        Break(file, broken.damage);
        broken.after(game);
        game.RunPasses(20);
        EXPECT_STREQ(core->GetCurSceneName(), broken.scene);
        EXPECT_EQ(core->GetCurScreen(), nullptr);
        EXPECT_FALSE(core->IsVideoPlaying());
    }
    game.Shutdown();
    EXPECT_EQ(game.ErrorLines(), Filled(broken.lines, "file", file)) << game.Log();
}

INSTANTIATE_TEST_SUITE_P(Cases, SampleBrokenDataTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
