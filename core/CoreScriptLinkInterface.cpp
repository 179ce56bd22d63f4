// What the scripts put over the game picture, and the interfaces, screens and
// mouse buttons they reach.
#include "core/CoreScriptLink.h"

#include "core/Core.h"
#include "core/Interface.h"
#include "core/level/Scene.h"
#include "ui/Menu.h"

bool CCoreScriptLink::ShowMessageHBox(const char* spriteFile, int32_t textId, bool first, bool second,
                                      int32_t scriptId)
{
    return m_core.ShowMessageHBox(spriteFile, textId, first, second, scriptId);
}

bool CCoreScriptLink::ShowMessageTBox(const char* spriteFile, const char* text, bool first, bool second,
                                      int32_t scriptId)
{
    return m_core.ShowMessageTBox(spriteFile, text, first, second, scriptId);
}

// The core's success flag is dropped here, so a script cannot tell a picture that failed to load
// from one that is shown.
void CCoreScriptLink::CreateMask(const char* pictureFile) { m_core.CreateMask(pictureFile); }

void CCoreScriptLink::DestroyMask() { m_core.DestroyMask(); }

CInterface* CCoreScriptLink::GetCurInterface() { return m_core.GetInterface(); }

CInterface* CCoreScriptLink::GetMainInterface() { return m_core.GetMainInterface(); }

CScriptOwner* CCoreScriptLink::GetCurScreen() { return m_core.GetCurScreen(); }

// A scene plays in its decor's sound manager while it is activated.
CSoundManagerEx* CCoreScriptLink::GetActiveSceneSoundManager()
{
    const CScene* scene = m_core.GetCurScene();
    // The null test comes first because IsActive needs a scene. A scene that is current but was
    // deactivated also gives null.
    return scene && scene->IsActive() ? scene->GetDecorSoundManager() : nullptr;
}

void CCoreScriptLink::CloseScreenNow() { m_core.CloseScreenFromScript(); }

void CCoreScriptLink::SuspendScreen() { m_core.SuspendScreen(); }

void CCoreScriptLink::ResumeScreen() { m_core.ResumeScreen(); }

void CCoreScriptLink::ClearClickButtons() { m_core.ClearMouseButtons(); }

int32_t CCoreScriptLink::GetInputEvent()
{
    const auto& buttons = m_core.GetScriptMouseButtons();
    // Moves the buttons into a different bit order: entry 1 gives 1, entry 2 gives 2 and entry 0
    // gives 4. With entries 0 and 2 set the answer is 4 + 2 = 6.
    return (buttons[1] ? 1 : 0) | (buttons[2] ? 2 : 0) | (buttons[0] ? 4 : 0);
}

// The test is needed because the core stores the pointer unchecked and its searches by name read
// the name of the items they pass, so a stored null would crash a later lookup.
bool CCoreScriptLink::AddGlobalItem(CItem* item) { return item && m_core.AddItem(item); }

CMenu* CCoreScriptLink::GetMenu() { return m_core.GetMenu(); }
