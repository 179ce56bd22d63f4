#pragma once
#include "files/FileManager.h"
#include "tests/support/TemporaryFolder.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The same data files twice: loose on a hard disk, and in an archive, each
// behind a file manager of its own. Files are added first; the managers are
// made on first use.
class CSoundFiles {
public:
    CSoundFiles() = default;

    void Add(const std::string& name, std::span<const uint8_t> bytes);
    CFileManager& Loose();
    CFileManager& Archived();
    // Both, for tests that expect the same of each.
    std::vector<CFileManager*> Both() { return {&Loose(), &Archived()}; }

private:
    CTemporaryFolder m_folder;
    std::map<std::string, std::vector<uint8_t>> m_files;
    std::unique_ptr<CFileManager> m_loose;
    std::unique_ptr<CFileManager> m_archived;
};

// Whether every handle a manager may have given out (the first 63) is closed.
bool NoOpenHandles(CFileManager& files);

// One loose data folder read through a file manager in developer mode, for
// readers that take their files by name (fuzz targets).
class CLooseDataFolder {
public:
    CLooseDataFolder();
    CFileManager& Files() { return m_files; }
    // Writes the data file name (a plain name, no folders).
    void Write(const std::string& name, std::span<const uint8_t> bytes) const;
    // The host path of a data file.
    std::string File(const std::string& name) const { return m_folder.File(name); }

private:
    CTemporaryFolder m_folder;
    CFileManager m_files;
};
