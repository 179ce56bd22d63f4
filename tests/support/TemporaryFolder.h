#pragma once
#include <filesystem>
#include <string>

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class CTemporaryFolder {
public:
    CTemporaryFolder();
    ~CTemporaryFolder();
    CTemporaryFolder(const CTemporaryFolder&) = delete;
    CTemporaryFolder& operator=(const CTemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // Path of name inside the folder.
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    // Writes content to name (folders created), returns its path.
    std::string Write(const std::string& name, const std::string& content) const;
    // The whole content of name; empty when it cannot be read.
    std::string Read(const std::string& name) const;

private:
    std::filesystem::path m_path;
};
