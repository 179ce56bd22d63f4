#pragma once
#include "core/CoreStartup.h"
#include "tests/support/TemporaryFolder.h"

#include <memory>
#include <string>

class CAdventureCore;
class CInterface;

// A small install for the engine core in a temporary folder: the
// executable's folder "bin" with config.ini (log on, install path), and the
// data root "data" with the install list, the root and interface scripts and
// the string table, loose in the common folder.
class CCoreInstall {
public:
    CCoreInstall();

    // Writes every file again as at construction.
    void Write() const;
    void WriteConfig(const std::string& text) const;
    // A loose data file of the common folder ("Scp/Global.scp").
    void WriteData(const std::string& name, const std::string& text) const;
    std::string DataFile(const std::string& name) const { return m_folder.File("data/CMN/CMN/" + name); }
    std::string ReadData(const std::string& name) const { return m_folder.Read("data/CMN/CMN/" + name); }
    std::string ExecutablePath() const { return m_folder.File("bin/game"); }
    std::string DataRoot() const { return m_folder.File("data"); }
    std::string LogPath() const { return m_folder.File("bin/report.log"); }
    // Start-up parameters with a plain 1024 x 768 interface and a save manager.
    static CoreStartup Parameters();
    // The game's core over this install (core), installed as the core and
    // created with the game's fonts and hud as its interface; the result of
    // the creation.
    bool StartGameCore(std::unique_ptr<CInterface> hud, CAdventureCore*& core) const;

    const CTemporaryFolder& Folder() const { return m_folder; }

private:
    CTemporaryFolder m_folder;
};
