/*
 * Brings the process-wide sound manager up and down. Start-up is one fixed chain: volumes are
 * saved and the wave line silenced, then ADPCM, the library, device 0 and the mode are settled in
 * turn, and the listener is placed last. A step that fails leaves through Fail, which logs the
 * reason and puts the volumes back.
 */
#include "sound/StaticSoundManager.h"

#include "core/Core.h"
#include "framework/Log.h"
#include "platform/Clock.h"
#include "sound/Adpcm.h"
#include "sound/MixerVolumes.h"
#include "sound/SoundManager.h"

namespace {

constexpr uint32_t kModeFlags = 0x4000C1;  // 3D, timer-polled notifications, no mute at the maximum distance
constexpr uint32_t kSoftwareMixing = 0x200000;

// Keeps its value after the device closes, until the next start-up reaches the option.
std::string g_mixing;

// Returns false so that a failing step can return it directly. It restores the volumes, so it
// belongs after CMixerVolumes::Save.
bool Fail(const char* format, const char* text)
{
    LogMessage(format, text);
    CMixerVolumes::Restore();
    return false;
}

}  // namespace

CSoundManager* GetStaticSoundManager()
{
    static CSoundManager manager;
    return &manager;
}

uint32_t StaticSoundModeFlags(const std::string& mixing)
{
    // The match is exact: "s" gives 0x6000C1, while "soft" or an empty value gives 0x4000C1.
    return mixing == "s" || mixing == "S" ? kModeFlags | kSoftwareMixing : kModeFlags;
}

bool InitializeStaticSoundManager(void* window)
{
    CSoundManager* library = GetStaticSoundManager();
    if (library->IsOpened())  // a second start-up in the same process opens afresh
        library->Close();
    CMixerVolumes::Save();
    CMixerVolumes::SetWaveVolume(0.0f);
    const int32_t adpcm = Adpcm_Init(kAdpcmVersion);
    if (adpcm != kAdpcmOk) {
        char text[kAdpcmErrorTextSize] = {};
        Adpcm_GetErrorString(adpcm, text);
        return Fail("Erreur donné par AdpcmInit : %s\n", text);
    }
    if (!library->Initialize(CSoundManager::kVersion, 0))
        return Fail("Erreur donné par CSoundManager::Initialize : %s\n", library->GetLastErrorString());
    SoundDevice* device = library->GetDevice(0);
    if (!device)
        return Fail("Erreur donné par CSoundManager::GetDevice(0) : %s\n", library->GetLastErrorString());
    // Without a core the value is then empty, not the one from an earlier start-up.
    g_mixing.clear();
    if (CCore* core = GetCore())
        core->GetMemoVar("Mixing", g_mixing);
    if (!library->Open(window, device, StaticSoundModeFlags(g_mixing)))
        return Fail("Erreur donné par CSoundManager::Open :%s\n", library->GetLastErrorString());
    library->ResetListener();
    library->SetListenerOrientation(0, 0, 1, 0, 1, 0);
    library->SetListenerPosition(0, 0, 0);
    // The wave line stays silent for 50 ms more once the device is open.
    Platform::Sleep(50);
    CMixerVolumes::Restore();
    return true;
}

bool CloseStaticSoundManager()
{
    CSoundManager* library = GetStaticSoundManager();
    if (library->Close())
        return true;
    LogMessage("Erreur donné par CSoundManager::Close() : %s\n", library->GetLastErrorString());
    return false;
}

void ReleaseStaticSoundManager()
{
    // The check spares the log an error for a device that is not open.
    if (GetStaticSoundManager()->IsOpened())
        CloseStaticSoundManager();
}

bool IsStaticSoundManagerStarted() { return GetStaticSoundManager()->IsOpened(); }

const std::string& GetStaticSoundMixing() { return g_mixing; }
