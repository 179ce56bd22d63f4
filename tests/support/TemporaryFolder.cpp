/*
 * Makes a uniquely named directory on construction, resolves names against it, and deletes the
 * whole tree on destruction.
 */
#include "tests/support/TemporaryFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

CTemporaryFolder::CTemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ondrel-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so pattern holds the real path only after this call.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

CTemporaryFolder::~CTemporaryFolder()
{
    // With an error_code, remove_all reports file system errors here instead of throwing out of
    // the destructor.
    std::error_code error;
    std::filesystem::remove_all(m_path, error);
}

std::string CTemporaryFolder::Write(const std::string& name, const std::string& content) const
{
    const std::filesystem::path path = m_path / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

std::string CTemporaryFolder::Read(const std::string& name) const
{
    std::ifstream in(m_path / name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}
