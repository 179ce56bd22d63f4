// The core's file manager and string table. Until the file manager is built,
// data files are read loose from under the data root.
#include "core/Core.h"

#include "platform/PathResolver.h"

#include <fstream>
#include <sstream>

bool CCore::SetUpFileManager(const CoreStartup& parameters)
{
    m_fileRoot = m_developerMode ? parameters.developerDataRoot : m_dataRoot;
    if (!m_fileRoot.empty() && m_fileRoot.back() != '/')
        m_fileRoot += '/';
    return true;
}

bool CCore::LoadStringTable(const std::string&) { return true; }

void CCore::ClearStringTable() {}

void CCore::ResetFileManager() {}

bool CCore::ReadDataFile(const std::string& name, std::string& contents)
{
    const std::optional<std::string> path = Platform::ResolvePath(m_fileRoot, name);
    if (!path)
        return false;
    std::ifstream file(*path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    contents = bytes.str();
    return true;
}
