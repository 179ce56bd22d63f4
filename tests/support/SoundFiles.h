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
