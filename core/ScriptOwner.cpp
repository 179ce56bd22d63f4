#include "core/ScriptOwner.h"

#include "core/Core.h"
#include "script/ScriptManager.h"

CScriptOwner::~CScriptOwner()
{
    // The base's own release: a derived release has already run by now.
    CScriptOwner::ReleaseScript();
}

bool CScriptOwner::Create(const char* name, const char* scriptFile, float volume)
{
    if (scriptFile)
        m_scriptFile = scriptFile;
    m_name = name;
    m_volume = volume;
    CCore* core = GetCore();
    m_screenWidth = core->GetScreenWidth();
    m_screenHeight = core->GetScreenHeight();
    m_scriptManager = &core->GetScriptManager();
    if (m_scriptFile.empty()) {
        m_scriptId = -1;
        return true;
    }
    m_scriptId = CScriptManager::NewScriptId();
    return m_scriptManager->CreateScript(this, m_scriptId, m_scriptFile.c_str());
}

void CScriptOwner::ReleaseScript()
{
    if (m_scriptManager && m_scriptId != -1) {
        // At shutdown the script manager releases every script before the
        // pages go: a page's script already gone leaves nothing to do.
        if (m_scriptManager->FindScript(m_scriptId))
            m_scriptManager->DestroyScript(m_scriptId);
        m_scriptManager = nullptr;
    }
    m_closeRequested = false;
}

bool CScriptOwner::PlayAnimSpriteNoTimeReset(const char*, const char*, int32_t) { return false; }
