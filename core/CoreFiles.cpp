// The core's file manager and string table.
#include "core/Core.h"

bool CCore::SetUpFileManager(const CoreStartup& parameters)
{
    m_fileManager.SetFindDiscCallback(&CCore::FindDisc, this);
    m_fileManager.SetDiscFolder("datas");
    m_fileManager.SetDeveloperMode(m_developerMode);
    if (m_developerMode) {
        m_fileManager.SetRootPath(parameters.developerDataRoot.c_str());
        return m_fileManager.ReadListFile(nullptr);
    }
    m_fileManager.SetRootPath(m_dataRoot.c_str());
    SetUpDriveFolders();
    const bool read = m_fileManager.ReadListFile("INS\\Install.ins");
    // The list's version statement is the game's version.
    if (const auto& version = m_fileManager.GetListVersion())
        SetGameVersion((*version)[0], (*version)[1], (*version)[2]);
    return read;
}

// The drives that may hold an install disc are folders named in the
// configuration, one key a drive letter: [DRIVES] D=/media/cdrom.
void CCore::SetUpDriveFolders()
{
    for (int32_t drive = kFirstDiscDrive; drive <= kLastDiscDrive; ++drive) {
        const char letter[2] = {char('A' + drive), 0};
        std::string folder;
        if (GetSectionMemoVar("DRIVES", letter, folder))
            m_fileManager.SetDriveFolder(drive, folder);
    }
}

bool CCore::LoadStringTable(const std::string& file) { return m_stringManager.Load(m_fileManager, file.c_str()); }

void CCore::ClearStringTable() { m_stringManager.Clear(); }

void CCore::ResetFileManager() { m_fileManager.Reset(); }
