#include "views3d/3DSceneManager.h"

#include "core/Core.h"
#include "engine3d/SceneDatabase.h"
#include "files/FileManager.h"
#include "framework/Exception.h"
#include "framework/Log.h"

namespace {

constexpr int kDatabaseOpenMode = kStreamInput | kStreamBinary;

}  // namespace

bool C3DSceneManager::LoadDatabase(const std::string& name, CSceneDatabase& database) const
{
    CFileManager& files = GetCore()->GetFileManager();
    std::istream* stream = files.OpenStream(("db\\" + name + ".db").c_str(), kDatabaseOpenMode);
    if (!stream)
        stream = files.OpenStream(name.c_str(), kDatabaseOpenMode);
    if (!stream)
        return false;
    bool loaded = true;
    try {
        database.LoadFromStream(*stream);
    } catch (const Ondrel::CException& error) {
        LogMessage("Erreur( C3DSceneManager \\ LoadDatabase ) : %s : %s\n", name.c_str(), error.what());
        loaded = false;
    }
    files.CloseStream(stream);
    return loaded;
}
