/*
 * Gives a full-screen mode its own sound manager, which lives from Create until ReleaseScript, the
 * destructor or another Create. Sound calls made outside that span do nothing.
 */
#include "ui/Screen.h"

#include "core/Core.h"
#include "framework/Log.h"
#include "sound/SoundManagerEx.h"

CScreen::~CScreen() { ReleaseSoundManager(); }

bool CScreen::Create(const char* name, const char* scriptFile, const char* musicFile, float volume)
{
    ReleaseSoundManager();
    m_soundManager = new CSoundManagerEx;
    // Registered before the base class binds the script, so the manager is already in place then.
    // If a later step fails, it stays until the next release.
    GetCore()->RegisterSoundManager(m_soundManager);
    if (!CScriptOwner::Create(name, scriptFile, volume)) {
        LogMessage("Erreur( CScreen \\ Create ) : Erreur appel fonction de base invalide !\n");
        return false;
    }
    if (!musicFile || !*musicFile)
        return true;
    if (!m_soundManager->CreateStream(kMusic, musicFile, kMusicCategory, false))
        return false;
    m_soundManager->FadeInSound(kMusic, kMusicFade, 0, 100, -1);
    return true;
}

void CScreen::ReleaseSoundManager()
{
    if (!m_soundManager)
        return;
    m_soundManager->DestroyAllSounds();
    // Unregistered before the delete, so the core is not left with a dangling pointer.
    if (CCore* core = GetCore())
        core->UnRegisterSoundManager(m_soundManager);
    delete m_soundManager;
    m_soundManager = nullptr;
}

void CScreen::ReleaseScript()
{
    ReleaseSoundManager();
    CScriptOwner::ReleaseScript();
}

void CScreen::Update(int32_t milliseconds)
{
    if (m_soundManager)
        m_soundManager->Update(milliseconds);
}

void CScreen::PauseSound(const char* name)
{
    if (m_soundManager && name && m_soundManager->HasSound(name))
        m_soundManager->StopSound(name);
}

void CScreen::ResumeSound(const char* name)
{
    if (!m_soundManager || !name || !m_soundManager->HasSound(name))
        return;
    // A sound stopped halfway through a fade would otherwise resume at a partial volume.
    m_soundManager->SetSoundVolume(name, 100);
    m_soundManager->PlaySound(name, -1, false);
}
