/*
 * Holds the sound data, playing state and callbacks that the manager's methods pass between them.
 * A loaded wave is played on an instance, and the two refer to each other: the instance points to
 * its wave, and the wave lists the instance's table index, so both links must change together.
 * Calls come in parallel forms that name their target by instance, wave, table index or handle.
 * The notification poll can run on its own thread, so the buffer-list lock guards the instance
 * table. Devices come first: Initialize, then Open, then loading and playing, and Close at the
 * end.
 */
#pragma once
// The sound library: one manager owns the audio device, its primary buffer
// and listener, the table of playing buffers ("instances") and the error
// state. Waves hold sound data read through the caller's readers; instances
// play them; streams refill a looping buffer from a reader as it plays.
// Every call answers 1 or 0 and leaves an error pair (code, detail); nothing
// throws. Records begin with their size tag, which each call checks.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/DirectSoundTypes.h"
#include "platform/RecursiveLock.h"

namespace Platform {
// Pointers to these types are enough here, which keeps the device headers out of files that
// include this one. Code that destroys a unique_ptr to one of them needs the full type.
class CDirectSoundDevice;
class CDirectSoundBuffer;
class CDirectSound3DBuffer;
class CDirectSound3DListener;
class CKsPropertySet;
class CEvent;
class CThread;
}  // namespace Platform

class CSoundManager;
class CBigFileManager;

// Reader callbacks: open leaves the reader at the first PCM byte; read is
// nonzero when exactly bytes were delivered; seek modes 1 start, 2 current,
// 4 end, answering the new position.
using SoundOpenProc = int32_t (*)(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits,
                                  uint32_t* channels, void* user);
using SoundReadProc = int32_t (*)(void* target, uint32_t bytes, void* user);
using SoundSeekProc = int32_t (*)(int32_t offset, int32_t mode, void* user);
using SoundCloseProc = int32_t (*)(void* user);
// User-loader callbacks.
using SoundInfoProc = int32_t (*)(const char* name, uint32_t* pcmBytes, uint32_t* rawBytes, uint32_t* rate,
                                  uint32_t* bits, uint32_t* channels, void* user);
using SoundRawReadProc = int32_t (*)(void* target, uint32_t rawBytes, void* user);
using SoundReleaseProc = void (*)(void* user);
using SoundFillProc = void (*)(void* locked, const void* raw, uint32_t lockedBytes, void* user);

// Named early because the callback types below use them before they are defined.
struct SoundInstance;
struct SoundHandle;
// Position notification callback: (manager, instance, value).
using SoundNotifyProc = void (*)(CSoundManager* manager, SoundInstance* instance, int32_t value);
// Stream event callback: (manager, handle, user data).
using SoundEventProc = void (*)(CSoundManager* manager, SoundHandle* handle, void* user);

namespace SoundTag {
// The tags are fixed identifiers and do not follow the sizeof of the records, which hold strings
// and vectors. A device, wave or 3D parameter record starts with 0 and so fails a tag check until
// it is filled in; an instance, a handle and the listener block carry their tag from construction.
constexpr int32_t kDevice = 24;
constexpr int32_t kSoundHandle = 84;
constexpr int32_t kListener = 88;
constexpr int32_t kWave = 96;
constexpr int32_t kInstance = 132;
constexpr int32_t k3DParams = 68;
}  // namespace SoundTag

// Error codes of the error pair.
namespace SoundError {
// Codes are negative, so 0 in the error pair means no error. A new code also needs a text in
// GetErrorString's table, or it reads as undefined.
constexpr int32_t kAlreadyOpened = -1010;
// Answers a Close without an open device; operations that need one open, such as the primary
// format calls, give kNotOpened instead.
constexpr int32_t kNotOpenedClose = -1020;
constexpr int32_t kCreateDevice = -1030;
constexpr int32_t kCooperativeLevel = -1040;
constexpr int32_t kPrimaryFormat = -1050;
constexpr int32_t kNotOpened = -1060;
constexpr int32_t kNoPrimary = -1070;
constexpr int32_t kEnumerate = -1080;
constexpr int32_t kPrimaryBuffer = -1090;
constexpr int32_t kReadFile = -1110;
constexpr int32_t kMemory = -1120;
constexpr int32_t kFatal = -1130;
constexpr int32_t kLock = -1140;
constexpr int32_t kUnlock = -1150;
constexpr int32_t kStatus = -1160;
constexpr int32_t kBufferLost = -1170;
constexpr int32_t kCreateBuffer = -1180;
constexpr int32_t kPlay = -1190;
constexpr int32_t kStop = -1210;
constexpr int32_t kVolume = -1220;
constexpr int32_t kPan = -1230;
constexpr int32_t kFrequency = -1240;
constexpr int32_t kSetPosition = -1250;
constexpr int32_t kGetPosition = -1260;
constexpr int32_t kDeviceCaps = -1270;
constexpr int32_t kSpeakerConfig = -1280;
constexpr int32_t k3DBuffer = -1290;
constexpr int32_t kPropertySet = -1310;
constexpr int32_t kNot3D = -1320;
constexpr int32_t kNotifyPositions = -1340;
// Reported where the device pointer itself is tested, as in the speaker configuration calls.
constexpr int32_t kNoDevice = -1350;
// The detail often numbers the refused argument: SetCooperativeLevel leaves 1 for the window and 2
// for the level. Open leaves 0 for its device and mode checks alike.
constexpr int32_t kBadArgument = -1360;
constexpr int32_t kReaderOpen = -1370;
constexpr int32_t kReaderRead = -1380;
constexpr int32_t kNoListener = -1390;
// For a major version of 4 the detail is the minor version found, otherwise 0.
constexpr int32_t kDeviceVersion = -1410;
constexpr int32_t kVersionQuery = -1420;
constexpr int32_t kNotInstalled = -1430;
constexpr int32_t kVersionDetail = -1440;
constexpr int32_t kPercentNotification = -1450;
constexpr int32_t kLockObject = -1460;
constexpr int32_t kResume = -1470;
constexpr int32_t kPause = -1480;
constexpr int32_t kBufferFormat = -1490;
constexpr int32_t kBufferCaps = -1500;
constexpr int32_t kIndexUnavailable = -1510;
constexpr int32_t kIoProcedure = -1520;
}  // namespace SoundError

// Mode flags of Open.
namespace SoundMode {
// Open demands exactly one of k3D and k2D. The other flags may be added: k3D with kSoftwareMixing
// is 0x200001.
constexpr uint32_t k3D = 0x1;
constexpr uint32_t k2D = 0x2;
constexpr uint32_t kKeepIndices = 0x10;
constexpr uint32_t kSoftware3D = 0x20;
constexpr uint32_t kNoThreads = 0x40;
constexpr uint32_t kTimer = 0x80;
// Forces the software mixing state, which Open otherwise derives from the device's caps.
constexpr uint32_t kSoftwareMixing = 0x200000;
constexpr uint32_t kNoMuteAtMax = 0x400000;
}  // namespace SoundMode

// Wave flags.
namespace WaveFlag {
constexpr uint32_t kOnDisk = 0x200;
constexpr uint32_t kOwnsUserData = 0x400;
constexpr uint32_t kUserLoader = 0x40000;
}  // namespace WaveFlag

// Instance flags (start flags are ORed in too).
namespace InstanceFlag {
// These bits are separate from those of SoundMode even where the values meet: 0x10 is kStreamed
// here and kKeepIndices there, so a mode word must not be tested with these names.
constexpr uint32_t kLoop = 0x1;
constexpr uint32_t kPlayDefaults = 0x2;
constexpr uint32_t kLoopingStream = 0x8;
constexpr uint32_t kStreamed = 0x10;
constexpr uint32_t kPaused = 0x40;
constexpr uint32_t kHeld = 0x80;
// Contains the kHeld bit plus 0x80000. To recognise it, compare the masked flags with the whole
// value, since a nonzero result also comes from kHeld alone.
constexpr uint32_t kHeldIndex = 0x80080;
constexpr uint32_t kNotify = 0x100;
// Has the same name as the mode flag but another value, 0x100000 against 0x20.
constexpr uint32_t kSoftware3D = 0x100000;
}  // namespace InstanceFlag

// One audio device found by Initialize.
struct SoundDevice {
    int32_t size = 0;  // 24 while listed
    std::optional<Platform::GUID> guid;  // none for the primary driver
    std::string description;
    std::string driver;
    // Caps and speaker configuration are a snapshot from enumeration. Open decides on software
    // mixing from these caps, and SetSpeakerConfig does not write back here.
    Platform::DSCAPS caps;
    uint32_t speakerConfig = 0;
};

// One sound's data and format; the caller owns the record.
struct SoundWave {
    int32_t size = 0;  // 96 while loaded
    std::string name;
    std::vector<uint8_t> data;  // PCM (or a user loader's raw data) and 16 spare bytes; empty on disk
    Platform::DSBUFFERDESC desc;
    Platform::WAVEFORMATEX format;
    // Close takes its indices out of this list because a wave may outlive the device; a leftover
    // index could name another sound after the next Open.
    std::vector<int32_t> instances;  // instance-table indices, -1 for a free entry
    int32_t instanceCount = 0;
    // Open, read and close belong to LoadSound, the four callbacks after them to LoadSoundUser,
    // which keeps data in the loader's own form.
    SoundOpenProc open = nullptr;
    SoundReadProc read = nullptr;
    SoundCloseProc close = nullptr;
    SoundInfoProc info = nullptr;
    SoundRawReadProc rawRead = nullptr;
    SoundReleaseProc release = nullptr;
    SoundFillProc fill = nullptr;
    void* user = nullptr;
    // Frees the user data with the wave when flags has 0x400.
    void (*freeUser)(void* user) = nullptr;
    uint32_t flags = 0;
};

// 3D parameters of one sound, owned by the caller.
struct Sound3DParams {
    int32_t size = 0;  // 68
    Platform::DS3DBUFFER ds;
};

// The library's listener: the device's listener, its values and the reverb values.
struct SoundListenerBlock {
    int32_t size = SoundTag::kListener;
    // Null in 2D mode. In 3D mode Open queries it from the primary buffer, and it is released
    // before that buffer.
    Platform::CDirectSound3DListener* listener = nullptr;
    Platform::DS3DLISTENER ds;
    int32_t eaxEnvironment = 2;
    float eaxVolume = 0.417f;
    float eaxDecayTime = 0.4f;
    float eaxDamping = 0.666f;
};

// The callback type has no parameter for user, so a callback can reach that pointer only through
// the instance's list of entries.
struct SoundNotification {
    uint32_t flags = 0;  // 0x1 percent of the wave's data, 0x2 bytes
    int32_t position = 0;
    SoundNotifyProc callback = nullptr;
    void* user = nullptr;
    int32_t value = 0;
};

// One playing buffer; always made by the library.
struct SoundInstance {
    SoundInstance();
    ~SoundInstance();
    int32_t size = SoundTag::kInstance;
    Platform::CDirectSoundBuffer* buffer = nullptr;
    std::atomic<uint32_t> flags{0};  // the notification poll reads them on its own thread
    // Only refers to the wave; deleting the instance leaves the wave alone, and RemoveFromWave
    // must have cleared the link from the other side.
    SoundWave* wave = nullptr;
    Platform::CDirectSound3DBuffer* buffer3D = nullptr;
    Platform::CKsPropertySet* propertySet = nullptr;
    bool notificationsActive = false;
    int32_t nextNotification = 0;
    int32_t notificationCount = 0;
    std::vector<SoundNotification> notifications;
    std::unique_ptr<Platform::CThread> thread;
    Sound3DParams params3D;
    uint32_t startTime = 0;
    std::unique_ptr<Platform::CEvent> threadDone;
    std::unique_ptr<Platform::CEvent> stopEvent;
    CSoundManager* manager = nullptr;
    std::atomic<uint32_t> timerId{0};
    bool freeWaveAfterPoll = false;  // a play-once sound whose wave goes when the poll is done
};

// A stream or a short sound played through a handle; made and freed by the library.
struct SoundHandle {
    int32_t size = SoundTag::kSoundHandle;
    SoundInstance* instance = nullptr;
    int32_t dataStart = 0;
    uint32_t dataBytes = 0;
    uint32_t bytesRead = 0;
    int32_t passesLeft = 0;
    uint32_t segmentCount = 0;
    uint32_t segmentBytes = 0;
    std::vector<uint8_t> scratch;
    uint32_t flags = 0;
    // Owned by the handle, unlike the wave of an instance, so it is destroyed together with the
    // handle.
    std::unique_ptr<SoundWave> wave;
    SoundOpenProc open = nullptr;
    SoundReadProc read = nullptr;
    // A stream needs to move back in its source to play another pass. Waves are read once from
    // front to back and have no such callback.
    SoundSeekProc seek = nullptr;
    SoundCloseProc close = nullptr;
    void* user = nullptr;
    void (*freeUser)(void* user) = nullptr;  // with flags 0x400
    // The three event callbacks come from StreamEvents, which only the Ex forms of the open calls
    // accept.
    SoundEventProc onEnd = nullptr;
    SoundEventProc onLoop = nullptr;
    SoundEventProc onSegment = nullptr;
    uint32_t bufferTime = 0;
    uint32_t lastRefill = 0;
};

// The format and caps record of GetInstanceBufferInfo.
struct SoundBufferInfo {
    Platform::WAVEFORMATEX format;
    Platform::DSBCAPS caps;
};

class CSoundManager {
public:
    // Callers pass the number they were built with to Initialize, which logs a difference and
    // continues.
    static constexpr int32_t kVersion = 110008;

    CSoundManager();
    ~CSoundManager();
    // A copy would share the raw device and instance pointers and release them twice.
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // Manager and device.
    int32_t Initialize(int32_t headerVersion, int32_t checkDirectSound);
    // Counts the devices that survived the trial creation; 0 before Initialize.
    int32_t GetDeviceCount() const { return int32_t(m_devices.size()); }
    SoundDevice* GetDevice(int32_t n);
    int32_t Open(void* window, SoundDevice* device, uint32_t modeFlags);
    int32_t Close();
    void Reset();
    // Reset does not touch this switch, so it may be set before Open and stays on through it.
    void SetDebugOutput(int32_t on) { m_debugOutput = on; }
    const char* GetVersionString();
    const char* GetErrorString(int32_t code, int32_t detail);
    // Formats the stored pair without clearing it, so it can be asked again until another
    // operation starts.
    const char* GetLastErrorString() { return GetErrorString(m_errorCode, m_errorDetail); }
    int32_t GetLastError() const { return m_errorCode; }
    int32_t GetLastErrorDetail() const { return m_errorDetail; }
    // Open puts the period back to 5, so a different one has to be set after opening. The same
    // holds for reverse stereo below, which returns to 0.
    void SetNotificationPeriod(int32_t milliseconds) { m_notificationPeriod = milliseconds; }
    int32_t GetNotificationPeriod() const { return m_notificationPeriod; }
    void SetReverseStereo(int32_t on) { m_reverseStereo = on; }
    void* GetWindow() const { return m_window; }
    // Changes the stored pointer only; the device keeps the window it was given with its
    // cooperative level.
    void SetWindow(void* window) { m_window = window; }
    // The pointer is lent without a further reference: callers must not release it, and it is dead
    // after Close.
    Platform::CDirectSoundDevice* GetDirectSound() const { return m_device; }
    Platform::CDirectSound3DListener* GetListenerInterface() const { return m_listenerBlock.listener; }
    const std::string& GetDirectSoundVersionString() const { return m_directSoundVersionText; }
    // Points to four numbers, zero until Initialize has read a version.
    const int32_t* GetDirectSoundVersion() const { return m_directSoundVersion; }
    int32_t GetBufferBytes() const { return m_bufferBytes; }
    // This is the table's length and includes empty slots, so it bounds an index loop but does not
    // count playing sounds. GetInstance may be asked for each index below it.
    int32_t GetInstanceSlotCount() const { return int32_t(m_instances.size()); }
    // The lock is recursive, so its holder can call methods that take it again on the same thread.
    // Do not hold it across Close, which ends notifications outside the lock because that waits
    // for a tick.
    Platform::CRecursiveLock* GetBufferListLock() { return m_bufferListLock.get(); }
    Platform::CRecursiveLock* GetBigFileSourceLock() { return m_bigFileSourceLock.get(); }
    uint32_t GetModeFlags() const { return m_modeFlags; }
    bool IsOpened() const { return m_opened != 0; }
    bool IsSoftwareMixing() const { return m_softwareMixing != 0; }
    int32_t SetCooperativeLevel(void* window, int32_t level);
    int32_t GetSpeakerConfig(uint32_t* config);
    int32_t SetSpeakerConfig(uint32_t config);
    int32_t GetDeviceCaps(SoundDevice* device, Platform::DSCAPS* caps);
    int32_t GetPrimaryFormat(Platform::WAVEFORMATEX* format);
    int32_t SetPrimaryFormat(const Platform::WAVEFORMATEX* format);

    // Defaults.
    int32_t SetPlayDefaults(int32_t pan, int32_t volume, int32_t frequency, int32_t position);
    // The same values that Reset stores, so the two places must be changed together.
    int32_t ResetPlayDefaults() { return SetPlayDefaults(0, 100, 0, 0); }
    int32_t SetStreamSegments(int32_t count, int32_t bytes);
    // 32 segments of 8192 bytes come to 262144 bytes. Reset stores the same pair.
    int32_t ResetStreamSegments() { return SetStreamSegments(32, 8192); }

    // Waves and instances.
    int32_t LoadSound(const char* name, SoundWave* wave, SoundOpenProc open, SoundReadProc read, SoundCloseProc close,
                      void* user, uint32_t flags);
    // The info callback answers two sizes because the raw data kept in the wave may differ in
    // length from the PCM that the fill callback writes into the locked buffer.
    int32_t LoadSoundUser(const char* name, SoundWave* wave, SoundInfoProc info, SoundRawReadProc read,
                          SoundReleaseProc release, SoundFillProc fill, void* user, uint32_t flags);
    int32_t FreeWave(SoundWave* wave);
    SoundInstance* GetInstanceForWave(SoundWave* wave, uint32_t mode);
    // Takes the format as plain numbers because a stream has no loaded wave to copy it from.
    SoundInstance* CreateStreamInstance(int32_t bufferBytes, uint32_t rate, uint32_t bits, uint32_t channels,
                                        uint32_t mode);
    int32_t CreateInstanceBuffer(SoundInstance* instance, SoundWave* wave, uint32_t mode);
    int32_t GetInstanceIndex(const SoundInstance* instance) const;
    SoundInstance* GetInstance(int32_t index) const;
    int32_t AddInstanceSlot(SoundInstance* instance);
    // Leaves the record and its table slot in place; Close deletes the one and nulls the other
    // after this call. Call it without holding the buffer-list lock.
    void FreeInstanceBuffer(SoundInstance* instance);
    int32_t IsInstanceStopped(SoundInstance* instance);
    int32_t IsInstance3D(const SoundInstance* instance) const;
    int32_t WriteInstance(SoundInstance* instance, uint32_t offset, uint32_t bytes, const void* source);

    // Plays.
    int32_t PlaySound2D(SoundWave* wave, uint32_t startFlags);
    int32_t PlaySound3D(SoundWave* wave, Sound3DParams* params, uint32_t startFlags);
    int32_t PlaySoundIndexed(SoundWave* wave, uint32_t startFlags, int32_t* index);
    int32_t PlaySound3DIndexed(SoundWave* wave, Sound3DParams* params, uint32_t startFlags, int32_t* index);
    // Is -1 after Open, before a sound has been played.
    int32_t GetLastInstanceIndex() const { return m_lastInstance; }
    int32_t StartInstance(SoundInstance* instance, uint32_t startFlags, uint32_t keepBits);

    // Instance forms.
    int32_t StopInstance(SoundInstance* instance);
    int32_t PauseInstance(SoundInstance* instance);
    int32_t ResumeInstance(SoundInstance* instance);
    int32_t SetInstanceVolume(SoundInstance* instance, int32_t volume);
    int32_t SetInstancePan(SoundInstance* instance, int32_t pan);
    int32_t SetInstanceFrequency(SoundInstance* instance, int32_t frequency);
    int32_t SetInstancePosition(SoundInstance* instance, uint32_t position);
    int32_t GetInstancePosition(SoundInstance* instance, uint32_t* position);
    int32_t IsInstancePlaying(SoundInstance* instance);
    int32_t GetInstanceBufferInfo(SoundInstance* instance, SoundBufferInfo* info);
    int32_t Apply3DParams(SoundInstance* instance, Sound3DParams* params);
    int32_t SetInstanceReverbMix(SoundInstance* instance, float mix);

    // Wave forms.
    int32_t StopInstances(SoundWave* wave);
    int32_t PauseInstances(SoundWave* wave);
    int32_t ResumeInstances(SoundWave* wave);
    int32_t SetInstancesVolume(SoundWave* wave, int32_t volume);
    int32_t SetInstancesPan(SoundWave* wave, int32_t pan);
    int32_t SetInstancesFrequency(SoundWave* wave, int32_t frequency);
    int32_t SetInstancesPosition(SoundWave* wave, uint32_t position);
    int32_t IsWavePlaying(SoundWave* wave);
    int32_t Apply3DParamsToWave(SoundWave* wave, Sound3DParams* params);
    int32_t SetWaveReverbMix(SoundWave* wave, float mix);

    // Index forms.
    int32_t StopByIndex(int32_t index);
    int32_t PauseByIndex(int32_t index);
    int32_t ResumeByIndex(int32_t index);
    int32_t IsPlayingByIndex(int32_t index);
    int32_t SetVolumeByIndex(int32_t index, int32_t volume);
    int32_t SetPanByIndex(int32_t index, int32_t pan);
    int32_t SetFrequencyByIndex(int32_t index, int32_t frequency);
    int32_t SetPositionByIndex(int32_t index, uint32_t position);
    int32_t GetPositionByIndex(int32_t index, uint32_t* position);
    int32_t Apply3DParamsByIndex(int32_t index, Sound3DParams* params);
    int32_t GetBufferInfoByIndex(int32_t index, SoundBufferInfo* info);
    int32_t SetReverbMixByIndex(int32_t index, float mix);
    int32_t ReleaseInstanceIndex(int32_t index);
    int32_t FreeAllInstances(int32_t* indices, int32_t* count, int32_t capacity);

    // Sound-handle forms.
    int32_t StopSound(SoundHandle* handle);
    int32_t PauseSound(SoundHandle* handle);
    int32_t ResumeSound(SoundHandle* handle);
    int32_t SetSoundVolume(SoundHandle* handle, int32_t volume);
    int32_t SetSoundPan(SoundHandle* handle, int32_t pan);
    int32_t SetSoundFrequency(SoundHandle* handle, int32_t frequency);
    int32_t IsSoundPlaying(SoundHandle* handle);
    int32_t GetSoundBufferInfo(SoundHandle* handle, SoundBufferInfo* info);
    int32_t Apply3DParamsToSound(SoundHandle* handle, Sound3DParams* params);

    // 3D: parameter blocks, the listener, reverb.
    int32_t SetCoordinateSystem(int32_t kind, void (*conversion)(float* xyz));
    void ResetListener();
    int32_t SetListenerOrientation(const Platform::D3DVECTOR& front, const Platform::D3DVECTOR& top);
    int32_t SetListenerOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ);
    int32_t SetListenerPosition(const Platform::D3DVECTOR& position);
    int32_t SetListenerPosition(float x, float y, float z);
    int32_t SetListenerVelocity(const Platform::D3DVECTOR& velocity);
    int32_t SetListenerVelocity(float x, float y, float z);
    int32_t SetDistanceFactor(float factor);
    int32_t SetDopplerFactor(float factor);
    int32_t SetRolloffFactor(float factor);
    // Open calls this as soon as it has the listener, before the primary format is set.
    int32_t Commit3D();
    // Read-only on purpose of the change flags: values altered here directly would not be noted as
    // changed.
    const SoundListenerBlock& GetListenerBlock() const { return m_listenerBlock; }
    int32_t GetDefault3DParams(Sound3DParams* params);
    int32_t GetDirected3DParams(Sound3DParams* params);
    int32_t Set3DPosition(Sound3DParams* params, float x, float y, float z);
    int32_t Set3DPosition(Sound3DParams* params, const Platform::D3DVECTOR& position);
    int32_t Set3DVelocity(Sound3DParams* params, float x, float y, float z);
    int32_t Set3DVelocity(Sound3DParams* params, const Platform::D3DVECTOR& velocity);
    int32_t Set3DConeOrientation(Sound3DParams* params, float x, float y, float z);
    int32_t Set3DConeOrientation(Sound3DParams* params, const Platform::D3DVECTOR& orientation);
    int32_t Set3DConeAngles(Sound3DParams* params, uint32_t inside, uint32_t outside);
    // A millibel is a hundredth of a decibel, so -600 lowers the sound by 6 dB. The next method
    // takes a volume instead.
    int32_t Set3DConeOutsideVolumeRaw(Sound3DParams* params, int32_t millibels);
    int32_t Set3DConeOutsideVolume(Sound3DParams* params, int32_t volume);
    int32_t Set3DMinDistance(Sound3DParams* params, float distance);
    int32_t Set3DMaxDistance(Sound3DParams* params, float distance);
    int32_t Set3DMode(Sound3DParams* params, uint32_t mode);
    int32_t GetEAXLevel() const;
    // Carries the same four reverb values as the listener block, to be set in one call.
    struct EAXListener {
        int32_t environment;
        float volume;
        float decayTime;
        float damping;
    };
    int32_t SetEAXListener(const EAXListener* values);
    int32_t SetEAXEnvironment(int32_t environment);
    int32_t SetEAXVolume(float volume);
    int32_t SetEAXDecayTime(float seconds);
    int32_t SetEAXDamping(float damping);

    // Position notifications and streams.
    int32_t SetNotifications(SoundInstance* instance, int32_t count, SoundNotification* entries);
    // Waits for a tick of the notification poll. The poll takes the buffer-list lock, so a caller
    // that holds it could block both sides.
    void EndNotifications(SoundInstance* instance);
    void RemoveNotifications(SoundInstance* instance);
    void PollNotifications(SoundInstance* instance);
    int32_t UpdateNotifications();
    // The longest time one poll held the buffer-list lock, in nanoseconds.
    uint64_t GetLongestPollNanoseconds() const { return m_longestPoll.load(); }

    int32_t OpenStream2D(const char* name, uint32_t flags, SoundHandle** handle, SoundOpenProc open,
                         SoundReadProc read, SoundSeekProc seek, SoundCloseProc close, void* user);
    int32_t OpenStream3D(const char* name, Sound3DParams* params, uint32_t flags, SoundHandle** handle,
                         SoundOpenProc open, SoundReadProc read, SoundSeekProc seek, SoundCloseProc close, void* user);
    // Plain function pointers; state for them travels in the user pointer given to the open call.
    struct StreamEvents {
        SoundEventProc onEnd;
        SoundEventProc onLoop;
        SoundEventProc onSegment;
    };
    int32_t OpenStream2DEx(const StreamEvents* events, const char* name, uint32_t flags, SoundHandle** handle,
                           SoundOpenProc open, SoundReadProc read, SoundSeekProc seek, SoundCloseProc close,
                           void* user);
    int32_t OpenStream3DEx(const StreamEvents* events, const char* name, Sound3DParams* params, uint32_t flags,
                           SoundHandle** handle, SoundOpenProc open, SoundReadProc read, SoundSeekProc seek,
                           SoundCloseProc close, void* user);
    // The handle is freed by the library, so the caller's pointer must not be used afterwards.
    int32_t ReleaseSound(SoundHandle* handle);
    int32_t GetSoundDataSize(SoundHandle* handle, uint32_t* bytes);
    int32_t GetSoundReadPosition(SoundHandle* handle, uint32_t* bytes);
    // The description a caller copies into a handle.
    struct SoundHandleDescription {
        int32_t dataStart;
        uint32_t dataBytes;
        uint32_t bytesRead;
        SoundOpenProc open;
        SoundReadProc read;
        SoundSeekProc seek;
        SoundCloseProc close;
        SoundEventProc onEnd;
        SoundEventProc onLoop;
        SoundEventProc onSegment;
        void* user;
    };
    int32_t InitSoundHandle(SoundHandle* handle, const SoundHandleDescription* description);
    // Returns neither handle nor index, so the caller cannot stop the sound alone. The manager
    // keeps the wave itself, and Close gives up those still held.
    int32_t PlaySoundOnce(const char* name, SoundOpenProc open, SoundReadProc read, SoundCloseProc close, void* user);

    // WAV files read by the library's own reader: host files, or entries of the
    // big-file source once one is set. The reader's state goes with the wave
    // or the handle.
    int32_t LoadWaveFile(const char* name, SoundWave* wave, uint32_t flags);
    int32_t OpenWaveStream2D(const char* name, uint32_t flags, SoundHandle** handle);
    int32_t OpenWaveStream3D(const char* name, Sound3DParams* params, uint32_t flags, SoundHandle** handle);
    int32_t OpenWaveStream2DEx(const StreamEvents* events, const char* name, uint32_t flags, SoundHandle** handle);
    int32_t OpenWaveStream3DEx(const StreamEvents* events, const char* name, Sound3DParams* params, uint32_t flags,
                               SoundHandle** handle);
    int32_t PlayWaveFileOnce(const char* name);
    // The archive every manager's WAV reader opens names in (null: host files); always 1.
    int32_t SetBigFileSource(CBigFileManager* source);

    // Tests: another audio module version than the stand-in's.
    static void SetDirectSoundVersionForTests(const char* version);

    // Library messages to the debugger output when enabled.
    void Debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Sets the error pair; answers 0.
    int32_t Fail(int32_t code, int32_t detail);
    // Called at the start of an operation so that the pair describes that operation and not an
    // older failure.
    void ClearError() { m_errorCode = 0, m_errorDetail = 0; }

private:
    int32_t ReadDirectSoundVersion();
    void EnumerateDevices();
    void ReleaseDeviceObjects();
    int32_t FillInstance(SoundInstance* instance, SoundWave* wave);
    // Must be paired with the instance's own wave pointer; RemoveFromWave is the reverse step and
    // takes the same table index.
    void AddToWave(SoundWave* wave, int32_t index);
    void RemoveFromWave(SoundWave* wave, int32_t index);
    bool InstanceMatches(const SoundInstance* instance, uint32_t mode) const;
    SoundInstance* DuplicateInstance(SoundInstance* similar, SoundWave* wave, uint32_t mode);
    int32_t Query3DInterfaces(SoundInstance* instance);
    void DiscardInstance(SoundInstance* instance);
    int32_t Play(SoundWave* wave, Sound3DParams* params, uint32_t startFlags, bool threeD);
    int32_t CheckInstance(SoundInstance* instance);
    int32_t CheckPrimary(const void* format);
    // These templates are only declared here, so a source file that calls one must also see its
    // definition.
    template <typename Operation>
    int32_t ForEachInstance(SoundWave* wave, Operation operation);
    template <typename Operation>
    int32_t ByIndex(int32_t index, Operation operation);
    template <typename OnWave, typename OnInstance>
    int32_t OnHandle(SoundHandle* handle, OnWave onWave, OnInstance onInstance);
    void QueryEAXSupport(SoundInstance* instance);
    int32_t OpenStream(const StreamEvents* events, const char* name, Sound3DParams* params, uint32_t flags,
                       SoundHandle** handle, SoundOpenProc open, SoundReadProc read, SoundSeekProc seek,
                       SoundCloseProc close, void* user);
    // Static because a notification entry holds a plain function pointer; the manager arrives as
    // an argument in place of this.
    static void SegmentCallback(CSoundManager* manager, SoundInstance* instance, int32_t value);
    static void EndCallback(CSoundManager* manager, SoundInstance* instance, int32_t value);
    static void OnceCallback(CSoundManager* manager, SoundInstance* instance, int32_t value);
    // The timer passes back one integer, so whatever the procedure needs must be reachable from
    // that value.
    static void NotificationTimerProc(uint32_t timerId, uintptr_t user);
    void NotificationThread(SoundInstance* instance);
    void Refill(SoundHandle* handle, SoundInstance* instance, int32_t position);
    // Close passes true before it frees the instances.
    void FreeFinishedOnceWaves(bool all = false);
    // Taking the unique_ptr by value hands the wave over to the manager.
    int32_t PlayOnce(std::unique_ptr<SoundWave> wave);
    struct WaveFileOpening;
    int32_t BeginWaveFile(const char* name, WaveFileOpening& opening);
    int32_t OpenWaveStream(const StreamEvents* events, const char* name, Sound3DParams* params, uint32_t flags,
                           SoundHandle** handle, bool threeD);
    bool IsLiveInstance(const SoundInstance* instance) const;
    void Software3D(SoundInstance* instance);
    void Convert(Platform::D3DVECTOR& vector) const;
    template <typename Change>
    int32_t ChangeListener(Change change);
    template <typename Change>
    int32_t ChangeBlock(Sound3DParams* params, Change change);

    // Kept as a member so that the pointer GetVersionString returns stays valid; empty until
    // Initialize.
    std::string m_versionText;
    std::string m_directSoundVersionText;
    int32_t m_directSoundVersion[4] = {};
    std::unique_ptr<Platform::CRecursiveLock> m_bigFileSourceLock;
    std::unique_ptr<Platform::CRecursiveLock> m_bufferListLock;
    void* m_window = nullptr;
    int32_t m_opened = 0;
    int32_t m_debugOutput = 0;
    // Plain integers without a lock: read the pair on the calling thread, straight after the call
    // that failed.
    int32_t m_errorCode = 0;
    int32_t m_errorDetail = 0;
    int32_t m_bufferBytes = 0;
    // The initial values from here on agree with those in Reset, which the constructor runs as
    // well. Change a default in both places.
    int32_t m_coordinateSystem = 1;
    void (*m_coordinateConversion)(float* xyz) = nullptr;
    int32_t m_eaxSupport = 7;
    uint32_t m_modeFlags = 2;
    int32_t m_eaxChanged = 0;
    int32_t m_listenerChanged = 0;
    int32_t m_reverseStereo = 0;
    int32_t m_notificationPeriod = 5;
    // Device and primary buffer are raw counted references. ReleaseDeviceObjects gives them up, so
    // each failing path of Open after their creation has to reach it.
    Platform::CDirectSoundDevice* m_device = nullptr;
    Platform::CDirectSoundBuffer* m_primary = nullptr;
    std::vector<SoundDevice> m_devices;
    // The manager owns these records. A position is a sound's identity for waves and callers, so a
    // freed entry is set to null and not erased, which would renumber the ones behind it.
    std::vector<SoundInstance*> m_instances;
    int32_t m_lastInstance = -1;
    int32_t m_playDefaults[4] = {0, 100, 0, 0};  // pan, volume, frequency, position
    int32_t m_segmentBytes = 8192;
    int32_t m_segmentCount = 32;
    // Absent from Reset, so it keeps its value across Open and Close.
    int32_t m_bufferBudget = 0x200000;
    int32_t m_softwareMixing = 0;
    SoundListenerBlock m_listenerBlock;
    std::string m_errorText;
    bool m_pollStarted = false;
    // Atomic because a poll may write it on its own thread while GetLongestPollNanoseconds reads
    // it.
    std::atomic<uint64_t> m_longestPoll{0};
    uint32_t m_lastPoll = 0;
    // Each wave has its own allocation, so its address stays the same when the vector grows and
    // instances can go on pointing to it.
    std::vector<std::unique_ptr<SoundWave>> m_onceWaves;  // waves of PlaySoundOnce
    bool m_vbfmInstalled = false;  // this manager's hold on the VBFM procedure
};
