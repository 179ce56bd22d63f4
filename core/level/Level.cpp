/*
 * Loads a level file into a set of decors filed by name and keeps at most one of them current.
 * Both Load forms make the level and pass a reader to Read, which files the decors one by one.
 * Afterwards SetCurDecor must pick a decor before the scene, view and camera calls have any
 * effect, since they only pass through to it.
 */
#include "core/level/Level.h"

#include "core/Core.h"
#include "core/level/Decor.h"
#include "core/level/LevelReader.h"
#include "framework/Log.h"
#include "script/ScriptFunction.h"

#include <vector>

namespace {

// The smallest decor record: an empty name, no scenes, no ambience and an
// empty short name.
constexpr uint32_t kMinDecorSize = 16;

}  // namespace

CLevel::~CLevel() { Release(); }

bool CLevel::Load(const char* file, std::string& levelName, CLevel*& level)
{
    // Made before the file is tried, so the caller has a level to delete even when Load returns
    // false.
    level = new CLevel;
    levelName.clear();
    std::vector<uint8_t> bytes;
    if (!file || !GetCore()->GetFileManager().ReadWholeFile(file, bytes))
        return false;
    CLevelReader in(bytes);
    return level->Read(in, file, levelName);
}

bool CLevel::Load(std::span<const uint8_t> bytes, const char* file, std::string& levelName, CLevel*& level)
{
    level = new CLevel;
    levelName.clear();
    CLevelReader in(bytes);
    // Read builds a std::string from the file name, which a null pointer would not allow.
    return level->Read(in, file ? file : "", levelName);
}

// A level file whose records stop short loads with what it holds, as the
// format has always allowed; the log says so.
bool CLevel::Read(CLevelReader& in, const char* file, std::string& levelName)
{
    if (!in.ReadString(levelName))
        return false;
    SetNames(levelName, file);
    uint32_t count = 0;
    if (!in.ReadCount(kMinDecorSize, "CLevel \\ Load", count))
        return false;
    for (uint32_t index = 0; index < count; ++index) {
        std::string decorName;
        CDecor* decor = nullptr;
        const bool read = CDecor::Create(in, decorName, decor, this);
        // A duplicate decor name fails the whole load. Either way the decor is still unfiled and
        // is deleted here, while those filed earlier stay in the level.
        if (!read || !AddDecor(decorName, decor)) {
            delete decor;
            return false;
        }
    }
    if (in.HasEnded())
        LogMessage("Erreur( CLevel \\ Load ) : fin de fichier prematuree dans %s !\n", file);
    return true;
}

bool CLevel::SetNames(const std::string& levelName, const std::string& fileName)
{
    m_levelName = levelName;
    m_fileName = fileName;
    return true;
}

bool CLevel::AddDecor(const std::string& name, CDecor* decor)
{
    // Checked first so that a refused decor is left to the caller, which deletes it.
    if (m_decors.contains(name))
        return false;
    m_decors.emplace(name, decor);
    return true;
}

CDecor* CLevel::FindDecor(const std::string& name) const
{
    const auto found = m_decors.find(name);
    return found == m_decors.end() ? nullptr : found->second.get();
}

bool CLevel::SetCurDecor(const std::string& name)
{
    const auto found = m_decors.find(name);
    if (found == m_decors.end())
        return false;
    // Choosing the current decor again does nothing: its scene and sounds go on, whereas
    // CDecor::SetCurScene restarts a scene chosen twice.
    if (m_curDecorValid && found == m_curDecor)
        return true;
    // The old decor gives up its scene and sound manager before the new one makes its own. The new
    // decor starts without a current scene, so SetCurScene has to follow.
    if (m_curDecorValid)
        m_curDecor->second->UnActivate();
    m_curDecor = found;
    m_curDecorValid = true;
    m_curDecor->second->Activate();
    return true;
}

bool CLevel::DeactivateCurDecor()
{
    if (m_curDecorValid)
        m_curDecor->second->UnActivate();
    m_curDecorValid = false;
    return true;
}

// Each decor deactivates itself as it is deleted.
void CLevel::Release()
{
    // Lowered first, since clear() leaves the m_curDecor iterator invalid.
    m_curDecorValid = false;
    m_decors.clear();
}

bool CLevel::SetCurScene(const std::string& name)
{
    CDecor* decor = GetCurDecor();
    // False either without a current decor or when the decor has no scene of that name.
    return decor && decor->SetCurScene(name);
}

bool CLevel::SetView(const std::string& view, bool smooth)
{
    CDecor* decor = GetCurDecor();
    return decor && decor->SetView(view, smooth);
}

bool CLevel::SetCurCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView)
{
    CDecor* decor = GetCurDecor();
    if (!decor)
        return false;
    decor->SetCurCamera(rotation, position, fieldOfView);
    // True says only that a decor is current; one without a current scene logs the call and drops
    // it.
    return true;
}

bool CLevel::ActiveCurScene()
{
    CDecor* decor = GetCurDecor();
    return decor && decor->ActiveCurScene();
}

bool CLevel::UnActiveCurScene()
{
    CDecor* decor = GetCurDecor();
    return decor && decor->UnActiveCurScene();
}

void CLevel::SaveWarpState()
{
    // Without a current decor nothing is saved.
    if (GetCurDecor())
        CScriptFunction::SaveWarpState();
}
