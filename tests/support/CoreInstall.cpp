/*
 * Writes a small install to disk and starts the game's core over it. The constructor fills the
 * folder, Parameters gives default start-up values, and StartGameCore adjusts those values and
 * passes them to a new core.
 */
#include "tests/support/CoreInstall.h"

#include "game/AdventureCore.h"
#include "tests/support/StringTableWriter.h"

CCoreInstall::CCoreInstall() { Write(); }

void CCoreInstall::Write() const
{
    WriteConfig("[OPTION]\nLOG=1\n[INSTALL]\nPATH=" + DataRoot() + "\n");
    WriteData("INS/Install.ins",
              "AddFile(\"Scp\\Global.scp\",255,0)\nAddFile(\"Scp\\Interface.scp\",255,0)\n"
              "AddFile(\"Txt\\demo.bin\",255,0)\n");
    WriteData("Scp/Global.scp", "");
    WriteData("Scp/Interface.scp", "INTERFACE = {}\nfunction INTERFACE.Initialize() end\n");
    CStringTableWriter strings;
    strings.Add(1313, "Disc %d");
    const std::vector<uint8_t> table = strings.Build();
    // Built from a range, so zero bytes in the table are kept.
    WriteData("Txt/demo.bin", std::string(table.begin(), table.end()));
}

void CCoreInstall::WriteConfig(const std::string& text) const { m_folder.Write("bin/config.ini", text); }

void CCoreInstall::WriteData(const std::string& name, const std::string& text) const
{
    m_folder.Write("data/CMN/CMN/" + name, text);
}

CoreStartup CCoreInstall::Parameters()
{
    CoreStartup parameters;
    parameters.interface = std::make_unique<CInterface>(1024, 768);
    parameters.saveManager = std::make_unique<CSaveManager>();
    parameters.stringTableFile = "Txt\\demo.bin";
    return parameters;
}

bool CCoreInstall::StartGameCore(std::unique_ptr<CInterface> hud, CAdventureCore*& core) const
{
    // The old instance is cleared before the new core is constructed, and the new one is set
    // before Create runs. core is assigned even when Create returns false.
    CCore::SetInstance(nullptr);
    core = new CAdventureCore(ExecutablePath());
    CCore::SetInstance(core);
    CoreStartup parameters = Parameters();
    // Takes the place of the interface that Parameters made.
    parameters.interface = std::move(hud);
    parameters.fontCount = CAdventureCore::GetFontTableSize();
    parameters.fonts = CAdventureCore::GetFontTable();
    return core->Create(std::move(parameters));
}
