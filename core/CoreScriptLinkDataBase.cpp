// The encyclopedia and printing as the script functions reach them.
#include "core/Core.h"
#include "core/CoreScriptLink.h"
#include "core/Interface.h"

// Never null, and not the caller's to delete: it is the address of the object that the core refers
// to.
CDataBase* CCoreScriptLink::GetDataBase() { return &m_core.GetDataBase(); }

std::string CCoreScriptLink::GetString(uint32_t id) { return m_core.GetStringManager().GetString(id); }

bool CCoreScriptLink::ShowBaseDoc(int32_t level, int32_t handle)
{
    CInterface* page = m_core.GetInterface();
    // False covers both the lack of an interface and a refusal by the interface itself; the null
    // test must stay on the left.
    return page && page->ShowBaseDoc(level, handle);
}

bool CCoreScriptLink::CloseBaseDoc()
{
    CInterface* page = m_core.GetInterface();
    return page && page->CloseBaseDoc();
}

bool CCoreScriptLink::BuildPrintManager() { return m_core.BuildPrintManager(); }

void CCoreScriptLink::DestroyPrintManager() { m_core.DestroyPrintManager(); }

// The core keeps ownership, and DestroyPrintManager or another build ends the pointer's life.
CPrintManager* CCoreScriptLink::GetPrintManager() { return m_core.GetPrintManager(); }
