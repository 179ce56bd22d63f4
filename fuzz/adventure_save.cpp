// The game's saved games from any bytes: the same file listed, shown as the
// save screens show it, tested for emptiness and loaded, as slot 1 of a
// profile and as a temporary save.
#include "core/Core.h"
#include "game/AdventureSaveManager.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/VariableStreamWriter.h"

#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CTemporaryFolder* folder = [] {
        // Every input writes and reads files: kept in memory where the
        // system has a memory file system, they cost no disk.
        std::error_code error;
        if (std::filesystem::is_directory("/dev/shm", error))
            setenv("TMPDIR", "/dev/shm", 1);
        auto* made = new CTemporaryFolder;
        std::filesystem::create_directories(made->Path() / "Users" / "P");
        GetCore()->GetFileManager().SetRootPath((made->File("data") + "/").c_str());
        return made;
    }();
    CScriptFixture& scripts = QuietSavedTableScripts();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    folder->Write("Users/P/Save.001", bytes);
    folder->Write("Users/P/Save002_05.tmp", bytes);
    CAdventureSaveManager saves;
    saves.CreateSurfaces(20, 2, 3);
    saves.ListSaves("P");
    if (saves.GetSlotNames().size() != 2)
        __builtin_trap();
    saves.ReadSaveInfo(1);
    saves.IsEmpty(1);
    saves.IsEmpty(-2);
    saves.Load(1, 0);
    saves.Load(-2, 5);
    CollectScriptGarbage(scripts);
    return 0;
}
