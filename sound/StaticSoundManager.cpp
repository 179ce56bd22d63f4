#include "sound/StaticSoundManager.h"

#include "core/Core.h"
#include "sound/Adpcm.h"

namespace {

bool g_started = false;
std::string g_mixing;

}  // namespace

// Sound goes to the null device until the sound library is built.
bool InitializeStaticSoundManager(void*)
{
    if (Adpcm_Init(kAdpcmVersion) != kAdpcmOk)
        return false;
    GetCore()->GetMemoVar("Mixing", g_mixing);
    g_started = true;
    return true;
}

void ReleaseStaticSoundManager() { g_started = false; }

bool IsStaticSoundManagerStarted() { return g_started; }

const std::string& GetStaticSoundMixing() { return g_mixing; }
