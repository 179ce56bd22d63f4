/*
 * Opens and closes the audio device and keeps the error state behind the library's 1-or-0 answers.
 * Control runs in one order: Initialize checks the installed DirectSound and lists the devices
 * that can be created, the caller picks one with GetDevice, Open builds the device, primary buffer
 * and listener from it, and Close undoes that, instances first. Reset supplies the starting values
 * for both the constructor and Open, so settings it covers are lost when made before Open. An
 * operation such as Open clears the error pair on entry and records a failure through Fail, whose
 * 0 it hands back.
 */
#include "sound/SoundManager.h"

#include "framework/Log.h"
#include "platform/DebugOutput.h"
#include "platform/DirectSound.h"
#include "platform/Event.h"
#include "platform/Thread.h"
#include "sound/SoundManagerDeviceCalls.h"
#include "sound/WaveFileReader.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

using namespace Platform;

namespace {

constexpr const char* kVersionText = "Vexa Sound Library Version 1.10.0 (DX8 SDK compiled)";

// Guards the version override, which is shared by all managers of the process.
std::mutex g_versionLock;
std::optional<std::string> g_versionForTests;

// Each text takes the prefix first and at most one %x for the detail, because GetErrorString
// passes exactly those two arguments; a text with no %x ignores the second. A code without a case,
// such as -1360, gets the undefined text.
const char* ErrorFormat(int32_t code)
{
    switch (code) {
    case -1010: return "%sSound Manager already Opened. Can't open twice.";
    case -1020: return "%sSound Manager is not Opened. Can't close.";
    case -1030: return "%scannot create direct sound object (%x).";
    case -1040: return "%scannot set priority level for application and device (%x).";
    case -1050: return "%scannot set format for primary buffer (%x).";
    case -1060: return "%sSound manager not opened";
    case -1070: return "%sPrimary buffer not allocated";
    case -1080: return "%sEnumarate device failed (%x).";
    case -1100: return "%scant open given sound file.";
    case -1110: return "%serror while reading sound file (%x).";
    case -1120: return "%scannot allocate memory for sound (%x).";
    case -1130: return "%sReally fatal error (%x).";
    case -1140: return "%serror locking secondary buffer (%x).";
    case -1150: return "%serror unlocking secondary buffer (%x).";
    case -1160: return "%sget status failed (%x).";
    case -1170: return "%sbuffer lost (%x).";
    case -1180: return "%scan't allocate buffer (%x).";
    case -1190: return "%scan't play sound (%x).";
    case -1200: return "%sDialog box failed";
    case -1210: return "%sstop sound failed (%x).";
    case -1220: return "%sset volume failed (%x).";
    case -1230: return "%sset pan failed (%x).";
    case -1240: return "%sset frequency failed (%x).";
    case -1250:
    case -1260: return "%sset position failed (%x).";
    case -1270: return "%sdirectsound object getcaps failed (%x).";
    case -1280: return "%sgetspeaker config failed (%x).";
    case -1290: return "%sget 3d buffer interface failed (%x).";
    case -1300:
    case -1310: return "%sget property set interface failed (%x).";
    case -1320: return "%sSound manager was not opened in 3D mode";
    case -1330: return "%sget sound notify interface failed (%x).";
    case -1340: return "%sset notify positions failed (%x).";
    case -1350: return "%sDirectSound Not initialized.";
    case -1370: return "%sLoadSoundUser user info failed.";
    case -1380: return "%sLoadSoundUser user read failed.";
    case -1390: return "%sNo listener exist.";
    case -1400: return "%sBad system coordinates (%x).";
    case -1410: return "%sUnsupported DirectSound Version (%x).";
    case -1420: return "%sWindow error (%x).";
    case -1430: return "%sNo DirectSound Installed (%x).";
    case -1440: return "%sBad DirectSoundVersion detail (%x).";
    case -1450: return "%scannot use percent notification (%x).";
    case -1460: return "%scannot create critical section object (%x).";
    case -1470: return "%scannot continue the sound (%x).";
    case -1480: return "%scannot pause the sound (%x).";
    case -1490: return "%scannot get sound buffer format (%x).";
    case -1500: return "%scannot get sound buffer caps (%x).";
    case -1510: return "%sGiven instance is now unavailable (%x).";
    default: return "%sUndefined error.";
    }
}

// Takes the pointer by reference so that the caller's own variable becomes null. A null pointer is
// accepted, which lets a half-finished Open and a second release use the same path.
template <typename Interface>
void ReleaseInterface(Interface*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

}  // namespace

// Defined here and not in the header because destroying the thread and event members needs their
// complete types, which the header only forward-declares.
SoundInstance::SoundInstance() = default;
SoundInstance::~SoundInstance() = default;

CSoundManager::CSoundManager()
    : m_bigFileSourceLock(std::make_unique<CRecursiveLock>()), m_bufferListLock(std::make_unique<CRecursiveLock>())
{
    Reset();
    // Reset leaves this value alone, so it is set once here and survives each Open.
    m_bufferBudget = 0x200000;
    m_vbfmInstalled = InstallVBFMProc();
    // Detail 1 marks a failed installation, detail 0 in the destructor a failed removal.
    // Initialize clears the pair, so this failure can be read only before that call.
    if (!m_vbfmInstalled)
        Fail(SoundError::kIoProcedure, 1);
}

CSoundManager::~CSoundManager()
{
    if (m_opened)
        Close();
    m_devices.clear();
    if (m_vbfmInstalled && !RemoveVBFMProc())
        Fail(SoundError::kIoProcedure, 0);
}

void CSoundManager::SetDirectSoundVersionForTests(const char* version)
{
    std::lock_guard<std::mutex> guard(g_versionLock);
    if (version)
        g_versionForTests = version;
    else
        g_versionForTests.reset();
}

void CSoundManager::Debug(const char* format, ...)
{
    if (!m_debugOutput)
        return;
    char text[4096];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    DebugOutput(text);
    DebugOutput("\n");
}

// The fixed result 0 lets a caller record an error and fail in one statement. A later failure in
// the same call overwrites an earlier one.
int32_t CSoundManager::Fail(int32_t code, int32_t detail)
{
    m_errorCode = code;
    m_errorDetail = detail;
    return 0;
}

// The text is kept in the manager, so the returned pointer holds until the next call of this
// method. Code -1030 with detail 16 gives "SoundManager Error -1030", a tab, and "cannot create
// direct sound object (10)." since the detail prints in hexadecimal.
const char* CSoundManager::GetErrorString(int32_t code, int32_t detail)
{
    char prefix[64];
    std::snprintf(prefix, sizeof(prefix), "SoundManager Error %4d\t", code);
    char text[512];
    std::snprintf(text, sizeof(text), ErrorFormat(code), prefix, unsigned(detail));
    m_errorText = text;
    return m_errorText.c_str();
}

const char* CSoundManager::GetVersionString()
{
    Debug("%s", m_versionText.c_str());
    return m_versionText.c_str();
}

// Overwrites pointers and empties the instance table without releasing or deleting anything, so
// the device objects and instances must already be gone. Open calls it only after finding the
// manager closed. The device list, error pair and debug switch are left as they are; Open relies
// on the first, since its device argument usually points into that list.
void CSoundManager::Reset()
{
    m_opened = 0;
    m_window = nullptr;
    m_notificationPeriod = 5;
    m_bufferBytes = 0;
    m_device = nullptr;
    m_primary = nullptr;
    m_instances.clear();
    m_listenerBlock = SoundListenerBlock();
    m_eaxSupport = 7;
    m_listenerChanged = 0;
    m_eaxChanged = 0;
    m_modeFlags = 2;
    m_coordinateSystem = 1;
    m_coordinateConversion = nullptr;
    m_playDefaults[0] = 0;
    m_playDefaults[1] = 100;
    m_playDefaults[2] = 0;
    m_playDefaults[3] = 0;
    m_segmentCount = 32;
    m_segmentBytes = 8192;
    m_reverseStereo = 0;
    m_softwareMixing = 0;
    m_lastInstance = -1;
}

int32_t CSoundManager::ReadDirectSoundVersion()
{
    std::string version;
    {
        std::lock_guard<std::mutex> guard(g_versionLock);
        version = g_versionForTests ? *g_versionForTests : GetDirectSoundFileVersion();
    }
    if (version.empty())
        return Fail(SoundError::kNotInstalled, 0);
    m_directSoundVersionText = version;
    int32_t pieces = 0;
    size_t start = 0;
    // The test allows start to equal the size so that a trailing dot yields one more, empty piece,
    // which atoi turns into 0: "4." counts as 4 and 0.
    while (pieces < 4 && start <= version.size()) {
        const size_t dot = version.find('.', start);
        const std::string piece = version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        m_directSoundVersion[pieces++] = std::atoi(piece.c_str());
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    if (pieces < 2)
        return Fail(SoundError::kVersionDetail, 0);
    const int32_t major = m_directSoundVersion[0], minor = m_directSoundVersion[1];
    if (major < 4 || (major == 4 && minor < 5))
        return Fail(SoundError::kDeviceVersion, major == 4 ? minor : 0);
    return 1;
}

// Works in two passes: the callback collects what the system reports, then each device is created
// on trial and dropped from the list if that fails. Clearing the list first makes pointers from an
// earlier GetDevice invalid.
void CSoundManager::EnumerateDevices()
{
    m_devices.clear();
    DirectSoundEnumerateA(
        [](const GUID* guid, const char* description, const char* module, void* context) {
            auto* self = static_cast<CSoundManager*>(context);
            SoundDevice device;
            device.size = SoundTag::kDevice;
            // The default driver arrives without a GUID. The field then stays empty and becomes a
            // null pointer for DirectSoundCreate, which selects the default device.
            if (guid)
                device.guid = *guid;
            device.description = description ? description : "";
            device.driver = module ? module : "";
            self->m_devices.push_back(std::move(device));
            self->Debug("Found device %s, driver %s, lpguid %x", description, module,
                        unsigned(guid ? guid->Data1 : 0));
            // A true answer keeps the enumeration going; false would end it after this device.
            return true;
        },
        this);
    for (size_t i = 0; i < m_devices.size();) {
        SoundDevice& device = m_devices[i];
        CDirectSoundDevice* object = nullptr;
        if (Failed(DirectSoundCreate(device.guid ? &*device.guid : nullptr, &object, nullptr))) {
            Debug("Skipping device %d : %s. Can't initializing it...", int(i), device.description.c_str());
            // The index stays put after an erase because the next device has moved into this
            // place.
            m_devices.erase(m_devices.begin() + std::ptrdiff_t(i));
            continue;
        }
        // Missing caps do not remove the device. Initialize still answers 1 then, with this error
        // left in the pair.
        if (Failed(DS_GetCaps(this, object, &device.caps)))
            Fail(SoundError::kDeviceCaps, 0);
        DS_GetSpeakerConfig(this, object, &device.speakerConfig);
        object->Release();
        ++i;
    }
}

// A version mismatch is only logged and does not stop the call. The DirectSound check comes before
// the enumeration, so a failed check leaves the device list as it was; passing 0 for
// checkDirectSound skips it.
int32_t CSoundManager::Initialize(int32_t headerVersion, int32_t checkDirectSound)
{
    ClearError();
    if (headerVersion != kVersion)
        LogMessage("VEXASND.H reports to be at version %d\nand LIBRARY indicates version %d.\nCheck out for updated "
                   "library\nat technical direction offices.",
                   kVersion, headerVersion);
    m_versionText = kVersionText;
    if (checkDirectSound && !ReadDirectSoundVersion())
        return 0;
    EnumerateDevices();
    if (!m_bigFileSourceLock)
        m_bigFileSourceLock = std::make_unique<CRecursiveLock>();
    if (!m_bufferListLock)
        m_bufferListLock = std::make_unique<CRecursiveLock>();
    return 1;
}

// The pointer goes into the device list and holds until Initialize rebuilds it. A bad index
// answers null without touching the error pair.
SoundDevice* CSoundManager::GetDevice(int32_t n)
{
    if (n < 0 || n >= int32_t(m_devices.size()))
        return nullptr;
    return &m_devices[size_t(n)];
}

// Releases in the reverse order of creation, as the listener comes from the primary buffer and
// that from the device.
void CSoundManager::ReleaseDeviceObjects()
{
    ReleaseInterface(m_listenerBlock.listener);
    ReleaseInterface(m_primary);
    ReleaseInterface(m_device);
}

int32_t CSoundManager::Open(void* window, SoundDevice* device, uint32_t modeFlags)
{
    ClearError();
    if (m_opened)
        return Fail(SoundError::kAlreadyOpened, 0);
    // Exactly one of the two mode bits must be set: 1 or 2 passes, while 0 and 3 match neither
    // comparison and are refused.
    const uint32_t dimensions = modeFlags & (SoundMode::k3D | SoundMode::k2D);
    if (!device || device->size != SoundTag::kDevice || (dimensions != SoundMode::k3D && dimensions != SoundMode::k2D))
        return Fail(SoundError::kBadArgument, 0);
    Reset();
    Debug("Selected device = %s", device->description.c_str());
    HRESULT result = DirectSoundCreate(device->guid ? &*device->guid : nullptr, &m_device, nullptr);
    if (Failed(result))
        return Fail(SoundError::kCreateDevice, result);
    m_window = window;
    // Set before the remaining steps, so each failure from here on must go through failOpen, which
    // releases what exists and clears the flag again.
    m_opened = 1;
    m_modeFlags = modeFlags;
    const bool threeD = dimensions == SoundMode::k3D;
    const auto failOpen = [&](int32_t code, HRESULT detail) {
        ReleaseDeviceObjects();
        m_opened = 0;
        return Fail(code, detail);
    };
    // This must precede the SetFormat call below, because DirectSound lets an application change
    // the primary format only at priority level or higher.
    if (Failed(result = DS_SetCooperativeLevel(this, m_device, window, DSSCL_EXCLUSIVE)))
        return failOpen(SoundError::kCooperativeLevel, result);
    DSBUFFERDESC desc;
    // The listener interface can be queried only from a primary buffer created with 3D control.
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | (threeD ? DSBCAPS_CTRL3D : 0);
    if (Failed(result = DS_CreateSoundBuffer(this, m_device, &desc, &m_primary, nullptr)))
        return failOpen(SoundError::kPrimaryBuffer, result);
    // A primary buffer must be played looping; running it constantly keeps the mixer from stopping
    // and restarting between sounds.
    DSBuffer_Play(this, m_primary, 0, 0, DSBPLAY_LOOPING);
    if (threeD) {
        if (Failed(result = m_primary->QueryListener(&m_listenerBlock.listener)))
            return failOpen(SoundError::kNoListener, result);
        Commit3D();
    }
    // 16-bit stereo makes 2 x 2 = 4 bytes a frame, and 22050 frames a second make 88200 bytes.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    if (Failed(result = DSBuffer_SetFormat(this, m_primary, &format)))
        return failOpen(SoundError::kPrimaryFormat, result);
    // A device with hardware mixing buffers but none for streaming counts as software mixing: 32
    // in all and 0 streaming gives 1, while 0 and 0 gives 0 unless the mode flag asks for it.
    m_softwareMixing = ((device->caps.dwMaxHwMixingAllBuffers > 0 && device->caps.dwMaxHwMixingStreamingBuffers == 0) ||
                        (modeFlags & SoundMode::kSoftwareMixing))
                           ? 1
                           : 0;
    return 1;
}

int32_t CSoundManager::Close()
{
    ClearError();
    if (!m_opened)
        return Fail(SoundError::kNotOpenedClose, 0);
    FreeFinishedOnceWaves(true);
    for (size_t i = 0; i < m_instances.size(); ++i) {  // freed outside the lock: ending notifications waits for a tick
        SoundInstance*& instance = m_instances[i];
        if (!instance)
            continue;
        if (instance->wave)  // the wave outlives the device: it must not keep this index
            RemoveFromWave(instance->wave, int32_t(i));
        FreeInstanceBuffer(instance);
        // Only the deletion and the nulling of the slot are locked, so code that reads the table
        // under the lock meets a whole instance or null.
        std::lock_guard<CRecursiveLock> guard(*m_bufferListLock);
        delete instance;
        instance = nullptr;
    }
    std::lock_guard<CRecursiveLock> guard(*m_bufferListLock);
    m_instances.clear();
    ReleaseDeviceObjects();
    m_window = nullptr;
    m_opened = 0;
    return 1;
}

// Levels 1 to 4 are the DSSCL values from normal to write-primary. The error detail is the number
// of the refused argument, and the window kept by Open is not replaced.
int32_t CSoundManager::SetCooperativeLevel(void* window, int32_t level)
{
    ClearError();
    if (!window)
        return Fail(SoundError::kBadArgument, 1);
    if (level < 1 || level > 4)
        return Fail(SoundError::kBadArgument, 2);
    if (!m_device)
        return Fail(SoundError::kNoDevice, 0);
    const HRESULT result = DS_SetCooperativeLevel(this, m_device, window, uint32_t(level));
    return Failed(result) ? Fail(SoundError::kCooperativeLevel, result) : 1;
}

int32_t CSoundManager::GetSpeakerConfig(uint32_t* config)
{
    ClearError();
    if (!m_device)
        return Fail(SoundError::kNoDevice, 0);
    const HRESULT result = DS_GetSpeakerConfig(this, m_device, config);
    return Failed(result) ? Fail(SoundError::kSpeakerConfig, result) : 1;
}

int32_t CSoundManager::SetSpeakerConfig(uint32_t config)
{
    ClearError();
    if (!m_device)
        return Fail(SoundError::kNoDevice, 0);
    const HRESULT result = DS_SetSpeakerConfig(this, m_device, config);
    return Failed(result) ? Fail(SoundError::kSpeakerConfig, result) : 1;
}

// Copies the caps stored during enumeration, so no open device is needed.
int32_t CSoundManager::GetDeviceCaps(SoundDevice* device, DSCAPS* caps)
{
    ClearError();
    if (!device || device->size != SoundTag::kDevice)
        return Fail(SoundError::kBadArgument, 1);
    if (!caps)
        return Fail(SoundError::kBadArgument, 2);
    *caps = device->caps;
    return 1;
}

// Shared guard of the two format calls below. It leaves the reason in the error pair, so they just
// return 0. The void pointer accepts both their const and non-const arguments.
int32_t CSoundManager::CheckPrimary(const void* format)
{
    if (!m_opened)
        return Fail(SoundError::kNotOpened, 0);
    if (!m_primary)
        return Fail(SoundError::kNoPrimary, 0);
    if (!format)
        return Fail(SoundError::kBadArgument, 1);
    return 1;
}

int32_t CSoundManager::GetPrimaryFormat(WAVEFORMATEX* format)
{
    ClearError();
    if (!CheckPrimary(format))
        return 0;
    const HRESULT result = DSBuffer_GetFormat(this, m_primary, format, sizeof(WAVEFORMATEX), nullptr);
    return Failed(result) ? Fail(SoundError::kBufferFormat, result) : 1;
}

// The change lasts until the next Open, which sets 22050 Hz stereo again.
int32_t CSoundManager::SetPrimaryFormat(const WAVEFORMATEX* format)
{
    ClearError();
    if (!CheckPrimary(format))
        return 0;
    const HRESULT result = DSBuffer_SetFormat(this, m_primary, format);
    return Failed(result) ? Fail(SoundError::kPrimaryFormat, result) : 1;
}

// Values are stored unchecked, and Open puts back 0, 100, 0, 0, so call this after opening.
int32_t CSoundManager::SetPlayDefaults(int32_t pan, int32_t volume, int32_t frequency, int32_t position)
{
    ClearError();
    m_playDefaults[0] = pan;
    m_playDefaults[1] = volume;
    m_playDefaults[2] = frequency;
    m_playDefaults[3] = position;
    return 1;
}

int32_t CSoundManager::SetStreamSegments(int32_t count, int32_t bytes)
{
    ClearError();
    m_segmentCount = count;
    m_segmentBytes = bytes;
    return 1;
}
