/*
 * Lists the audio outputs and creates devices on them, with SDL behind the real ones and a null
 * device as the last resort. DirectSoundEnumerateA hands out GUIDs whose first field marks the
 * kind of device and whose second is a list index; DirectSoundCreate reads the same marks back to
 * choose an output. SDL's audio is started by the first call that needs it. The test overrides are
 * shared state under g_lock.
 */
#include "platform/DirectSound.h"

#include "platform/AudioOutput.h"
#include "platform/DirectSoundCapture.h"
#include "platform/DirectSoundDevice.h"
#include "platform/LeakSuppressions.h"
#include "platform/VirtualClock.h"

#include <SDL.h>

#include <cstring>
#include <mutex>
#include <new>
#include <optional>

namespace Platform {
namespace {

constexpr const char* kVersion = "4.9.0.1";
constexpr uint32_t kSdlDeviceMark = 0x53444C30;  // SDL output devices: Data2 = their index
constexpr uint32_t kFailingDeviceMark = 0x4641494C;

// Nothing reads this pointer; the attribute keeps it, and with it the reference that makes the
// linker take in the definition of g_leakSuppressions.
__attribute__((used)) int* const g_enumerationKeepsLeakSuppressions = &g_leakSuppressions;  // SDL's audio starts here

// Guards g_failingDevices and g_versionOverride. It is not recursive, so it must not be held while
// a callback runs.
std::mutex g_lock;
std::vector<std::string> g_failingDevices;
std::optional<std::string> g_versionOverride;

GUID MarkedGuid(uint32_t mark, uint16_t index)
{
    GUID guid;
    guid.Data1 = mark;
    guid.Data2 = index;
    return guid;
}

// SDL's audio, kept started once it has answered.
bool SdlAudioAvailable()
{
    // The static is initialised once, even with several threads calling, and a failed start is
    // remembered too: later calls do not try again.
    static const bool available = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return available;
}

std::vector<std::string> SdlOutputNames()
{
    std::vector<std::string> names;
    if (!SdlAudioAvailable())
        return names;
    const int count = SDL_GetNumAudioDevices(0);
    // A negative count, SDL's answer when it cannot tell, runs the loop zero times. Devices
    // without a name are left out, so positions count the names kept.
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 0))
            names.emplace_back(name);
    return names;
}

}  // namespace

HRESULT DirectSoundEnumerateA(DSENUMCALLBACKA callback, void* context)
{
    if (!callback)
        return DSERR_INVALIDPARAM;
    if (SdlAudioAvailable()) {
        // A callback that answers false ends the listing early, which is still a success.
        if (!callback(nullptr, "Primary Sound Driver", "", context))
            return DS_OK;
        const std::vector<std::string> names = SdlOutputNames();
        for (size_t i = 0; i < names.size(); ++i) {
            // The index is a position in the SdlOutputNames list; DirectSoundCreate builds that
            // list afresh to find the name.
            const GUID guid = MarkedGuid(kSdlDeviceMark, uint16_t(i));
            if (!callback(&guid, names[i].c_str(), SDL_GetCurrentAudioDriver(), context))
                return DS_OK;
        }
    }
    std::vector<std::string> failing;
    {
        // Copied so that the callbacks below run without the lock and may themselves call
        // functions that take it.
        std::lock_guard<std::mutex> guard(g_lock);
        failing = g_failingDevices;
    }
    for (size_t i = 0; i < failing.size(); ++i) {
        // DirectSoundCreate has no branch for this mark, so creating such a device ends in
        // DSERR_NODRIVER.
        const GUID guid = MarkedGuid(kFailingDeviceMark, uint16_t(i));
        if (!callback(&guid, failing[i].c_str(), "none", context))
            return DS_OK;
    }
    callback(&kNullAudioDevice, kNullAudioDeviceDescription, "null", context);
    return DS_OK;
}

HRESULT DirectSoundCreate(const GUID* guid, CDirectSoundDevice** device, void* outer)
{
    if (!device || outer)
        return DSERR_INVALIDPARAM;
    *device = nullptr;
    std::shared_ptr<CAudioOutput> output;
    if (!guid) {
        // A sound card plays on real time; only the null device can follow
        // a virtual clock.
        if (!CVirtualClock::Installed() && SdlAudioAvailable())
            output = CAudioOutput::OpenSdl("");
        // Also reached when SDL is available but its default output does not open, so the default
        // device falls back to the null one.
        if (!output)
            output = CAudioOutput::OpenNull();
    } else if (*guid == kNullAudioDevice) {
        output = CAudioOutput::OpenNull();
    } else if (guid->Data1 == kSdlDeviceMark) {
        const std::vector<std::string> names = SdlOutputNames();
        // An index beyond the present list leaves output empty and gives DSERR_NODRIVER; a named
        // device has no fallback.
        if (guid->Data2 < names.size())
            output = CAudioOutput::OpenSdl(names[guid->Data2]);
    }
    if (!output)
        return DSERR_NODRIVER;
    *device = new (std::nothrow) CDirectSoundDevice(std::move(output));
    return *device ? DS_OK : DSERR_OUTOFMEMORY;
}

std::string GetAudioDriverName()
{
    const char* driver = SdlAudioAvailable() ? SDL_GetCurrentAudioDriver() : nullptr;
    return driver ? driver : "";
}

bool HasAudioDriver(const std::string& name)
{
    // These are the drivers built into SDL, so the question can be asked before SDL's audio is
    // started.
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
        if (SDL_strcasecmp(SDL_GetAudioDriver(i), name.c_str()) == 0)
            return true;
    return false;
}

std::string GetDirectSoundFileVersion()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_versionOverride ? *g_versionOverride : std::string(kVersion);
}

void SetFailingAudioDevicesForTests(std::vector<std::string> descriptions)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_failingDevices = std::move(descriptions);
}

void SetDirectSoundFileVersionForTests(const char* version)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (version)
        g_versionOverride = version;
    else
        g_versionOverride.reset();
}

}  // namespace Platform
