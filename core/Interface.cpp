#include "core/Interface.h"

#include "core/Core.h"
#include "framework/Log.h"
#include "framework/StringFunctions.h"
#include "items/Item.h"
#include "items/WarpItem.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"

CInterface::~CInterface() { Release(); }

bool CInterface::PreCreate(const char*) { return true; }

bool CInterface::Create(const char* scriptFile)
{
    m_soundManager = new CSoundManagerEx;
    GetCore()->RegisterSoundManager(m_soundManager);
    if (!CScriptOwner::Create("Interface", scriptFile, 0.0f)) {
        LogMessage("Erreur ( CInterface \\ Create ) : Erreur appel fonction de base !\n");
        return false;
    }
    m_soundManager->SetNotifyScript(m_scriptId);
    return true;
}

bool CInterface::PostCreate(const char*)
{
    if (m_scriptManager && m_scriptId != -1)
        m_scriptManager->InitializeScript(m_scriptId);
    return true;
}

void CInterface::OnEndFrame(bool) {}

void CInterface::Release()
{
    CScriptOwner::ReleaseScript();
    if (m_soundManager) {
        m_soundManager->SetNotifyScript(-1);
        m_soundManager->DestroyAllSounds();
        GetCore()->UnRegisterSoundManager(m_soundManager);
        delete m_soundManager;
        m_soundManager = nullptr;
    }
    m_items.clear();
}

void CInterface::ShowMessageHBox(int32_t, int32_t, int32_t, float, float, MsgBoxCallback, int32_t, int32_t)
{
    m_messageBoxShown = true;
    CWarpItem::SetCameraScreen(0.0f, 0.0f, 0.0f, 0.0f);
}

void CInterface::ShowMessageTBox(int32_t, int32_t, const char*, float, float, MsgBoxCallback, int32_t, int32_t)
{
    m_messageBoxShown = true;
    CWarpItem::SetCameraScreen(0.0f, 0.0f, 0.0f, 0.0f);
}

void CInterface::CloseMessageBox()
{
    m_messageBoxShown = false;
    CWarpItem::SetCameraScreen(0.0f, 1.0f, 0.0f, 1.0f);
}

bool CInterface::AddItem(CItem* item)
{
    if (!item || m_items.size() >= kItemLimit)
        return false;
    const std::string name = ToLower(item->GetName());
    for (const CItem* listed : m_items)
        if (ToLower(listed->GetName()) == name)
            return false;
    m_items.push_back(item);
    return true;
}

void CInterface::ClearItems() { m_items.clear(); }

const char* CInterface::GetNextItemName(bool restart)
{
    if (restart)
        s_itemIterator = 0;
    if (s_itemIterator >= m_items.size())
        return nullptr;
    return m_items[s_itemIterator++]->GetName().c_str();
}
