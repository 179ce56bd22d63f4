/*
 * Puts test data files behind real file managers, either loose on disk or packed in an archive.
 * Add() only collects bytes in memory; the first call of Loose() or Archived() writes them out,
 * registers every name and keeps the manager for later calls. The folder is declared before the
 * managers, so it outlives them.
 */
#include "tests/support/SoundFiles.h"

#include "tests/support/BigFileWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// Answers every request for a disc with no, so a test does not wait for one.
bool NoDisc(int, void*) { return false; }

}  // namespace

// Adding a name again replaces its bytes. A manager that has already been made does not pick up
// later additions.
void CSoundFiles::Add(const std::string& name, std::span<const uint8_t> bytes)
{
    m_files[name].assign(bytes.begin(), bytes.end());
}

CFileManager& CSoundFiles::Loose()
{
    if (m_loose)
        return *m_loose;
    const std::filesystem::path root = m_folder.Path() / "loose";
    m_loose = std::make_unique<CFileManager>();
    m_loose->SetRootPath(root.string().c_str());
    m_loose->SetFindDiscCallback(&NoDisc, nullptr);
    for (const auto& [name, bytes] : m_files) {
        std::string relative = name;
        // Data names use backslashes but the host path needs slashes: "wav\Door.wav" is written to
        // CMN/CMN/wav/Door.wav, while the manager is given the name unchanged.
        std::replace(relative.begin(), relative.end(), '\\', '/');
        const std::filesystem::path path = root / "CMN/CMN" / relative;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is registered.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
        m_loose->AddFile(name.c_str(), CFileManager::kDiscHardDisk, 0);
    }
    return *m_loose;
}

CFileManager& CSoundFiles::Archived()
{
    if (m_archived)
        return *m_archived;
    const std::filesystem::path root = m_folder.Path() / "archived";
    std::filesystem::create_directories(root / "cd1");
    CBigFileWriter writer;
    for (const auto& [name, bytes] : m_files)
        writer.AddFile(name, bytes, CBigFileWriter::Storage::Compressed);
    // The archive has to be on disk before the manager is told of it below.
    writer.WriteTo((root / "cd1/cmn_cmn.bf").string());
    m_archived = std::make_unique<CFileManager>();
    m_archived->SetRootPath(root.string().c_str());
    m_archived->SetFindDiscCallback(&NoDisc, nullptr);
    m_archived->AddBigFile("cmn_cmn.bf", 0, 1);
    for (const auto& [name, bytes] : m_files)
        m_archived->AddFile(name.c_str(), 0, 1);
    return *m_archived;
}

bool NoOpenHandles(CFileManager& files)
{
    // Handles 1 to 63 are probed; one open beyond that range would go unnoticed.
    for (uint32_t handle = 1; handle < 64; ++handle)
        if (files.GetOpenFile(handle))
            return false;
    return true;
}

CLooseDataFolder::CLooseDataFolder()
{
    m_files.SetRootPath(m_folder.Path().string().c_str());
    m_files.SetDeveloperMode(true);
}

void CLooseDataFolder::Write(const std::string& name, std::span<const uint8_t> bytes) const
{
    std::ofstream(m_folder.File(name), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
