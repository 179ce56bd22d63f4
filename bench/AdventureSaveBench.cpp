// The game's saved games: a full save and load against writing and reading
// the same bytes with plain file calls, and listing 20 saves against reading
// their 20 headers.
#include "core/Core.h"
#include "core/Interface.h"
#include "game/AdventureSaveManager.h"
#include "items/Item.h"
#include "platform/FileWrite.h"
#include "tests/support/InventoryCore.h"
#include "tests/support/ScriptFixture.h"
#include "tests/support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Half of these become numbers and half strings.
constexpr int kVariables = 300;
constexpr int kObjects = 90;
constexpr int kListedSaves = 20;

// A game with 300 registered variables (numbers and strings), 90 objects
// carried and a profile folder.
class CSaveBenchGame {
public:
    CSaveBenchGame()
    {
        // Drops a core left by an earlier user before this game's own is made and installed.
        CCore::SetInstance(nullptr);
        m_core = new CInventoryCore(m_folder.File("bin/game"));
        CCore::SetInstance(m_core);
        m_core->GetFileManager().SetRootPath((m_folder.File("data") + "/").c_str());
        auto* inventory = new CInterface(1024, 768);
        // The limit is set to 90 before the objects are added below, so that the interface has
        // room for all of them.
        inventory->SetItemLimit(kObjects);
        m_core->SetMainInterface(inventory);
        std::filesystem::create_directories(m_folder.Path() / "Users" / "P");
        m_scripts.Manager().Create(nullptr);
        std::string globals;
        for (int i = 0; i < kVariables; ++i) {
            const std::string name = "var" + std::to_string(i);
            // Even indexes make numbers and odd ones strings: var4 = 4.5, var5 = 'text of var5'.
            // The kind passed to AddVariable follows the same parity, so the two lines must change
            // together.
            globals += i % 2 ? name + " = 'text of " + name + "'\n" : name + " = " + std::to_string(i) + ".5\n";
            m_saves.AddVariable(name, i % 2 ? 2 : 1);
        }
        // One evaluation defines all 300 globals, so they hold values before the first save.
        m_scripts.Eval(globals);
        m_saves.AddVariable("Inventory", 4);
        for (int i = 0; i < kObjects; ++i) {
            const std::string name = "Object" + std::to_string(i);
            m_core->AddItem(new CItem(name.c_str()));
            // The core gets the item first, because the interface is handed what the core finds
            // under that name.
            inventory->AddItem(m_core->FindItem(name.c_str()));
        }
        m_saves.CreateSurfaces(20, 319, 239);
        m_saves.ListSaves("P");
    }
    // Clearing the instance deletes the core. This body runs before the members are destroyed, so
    // the core goes first and the folder, declared first, goes last, after everything that may use
    // its files.
    ~CSaveBenchGame() { CCore::SetInstance(nullptr); }

    CAdventureSaveManager& Saves() { return m_saves; }
    std::string ProfileFile(const std::string& name) const { return m_folder.File("Users/P/" + name); }

private:
    CTemporaryFolder m_folder;
    CInventoryCore* m_core = nullptr;
    CScriptFixture m_scripts;
    CAdventureSaveManager m_saves;
};

// Reads the file to its end in binary mode. A file that cannot be opened gives an empty string.
std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

static void BM_SaveFullState(benchmark::State& state)
{
    CSaveBenchGame game;
    // Each round saves to slot 1 again, so from the second round on the slot is already taken.
    for (auto _ : state)
        benchmark::DoNotOptimize(game.Saves().Save(1, "Bench", 0));
}
BENCHMARK(BM_SaveFullState)->Unit(benchmark::kMillisecond);

// The same bytes written to a temporary file, flushed to the disc and renamed
// over the slot: what any save that must not be lost costs.
static void BM_SaveFullStatePlainFile(benchmark::State& state)
{
    CSaveBenchGame game;
    game.Saves().Save(1, "Bench", 0);
    // Takes the bytes from a real save, so the baseline writes exactly the size the game produces.
    // Making that save and reading it back stay outside the timed loop.
    const std::string bytes = ReadWhole(game.ProfileFile("Save.001"));
    const std::string path = game.ProfileFile("Plain.001");
    for (auto _ : state)
        benchmark::DoNotOptimize(Platform::WriteFileReplacing(path, bytes));
}
BENCHMARK(BM_SaveFullStatePlainFile)->Unit(benchmark::kMillisecond);

static void BM_LoadFullState(benchmark::State& state)
{
    CSaveBenchGame game;
    game.Saves().Save(1, "Bench", 0);
    // The constructor listed the profile before this save was made, so the list is taken again
    // before loading.
    game.Saves().ListSaves("P");
    for (auto _ : state)
        benchmark::DoNotOptimize(game.Saves().Load(1, 0));
}
BENCHMARK(BM_LoadFullState)->Unit(benchmark::kMillisecond);

static void BM_LoadFullStatePlainFile(benchmark::State& state)
{
    CSaveBenchGame game;
    game.Saves().Save(1, "Bench", 0);
    const std::string path = game.ProfileFile("Save.001");
    // Opens and reads the file anew each round, so the cost of growing the string is part of the
    // figure.
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadWhole(path));
}
BENCHMARK(BM_LoadFullStatePlainFile)->Unit(benchmark::kMillisecond);

static void BM_ListTwentySaves(benchmark::State& state)
{
    CSaveBenchGame game;
    // Fills slots 1 to 20 before the clock runs, listing the profile again after each save.
    for (int32_t slot = 1; slot <= kListedSaves; ++slot) {
        game.Saves().Save(slot, "Bench", slot);
        game.Saves().ListSaves("P");
    }
    for (auto _ : state)
        game.Saves().ListSaves("P");
}
BENCHMARK(BM_ListTwentySaves)->Unit(benchmark::kMicrosecond);

// Opening the 20 files and reading the bytes of their headers, nothing more.
static void BM_ReadTwentyHeaders(benchmark::State& state)
{
    CSaveBenchGame game;
    for (int32_t slot = 1; slot <= kListedSaves; ++slot) {
        game.Saves().Save(slot, "Bench", slot);
        game.Saves().ListSaves("P");
    }
    // Reused for all files; a file shorter than 64 bytes fills only its beginning.
    char header[64];
    for (auto _ : state)
        for (int32_t slot = 1; slot <= kListedSaves; ++slot) {
            char name[16];
            // Three digits with leading zeros: slot 7 gives "Save.007", eight characters and a
            // terminator, well within the 16 bytes.
            std::snprintf(name, sizeof name, "Save.%03d", slot);
            // The stream closes at the end of each pass, so opening and closing are timed with the
            // read.
            std::ifstream file(game.ProfileFile(name), std::ios::binary);
            file.read(header, sizeof header);
            benchmark::DoNotOptimize(header);
        }
}
BENCHMARK(BM_ReadTwentyHeaders)->Unit(benchmark::kMicrosecond);
