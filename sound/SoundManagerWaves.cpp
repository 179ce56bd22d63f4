// Waves, instances and the allocation of buffers.
#include "sound/SoundManager.h"

#include "platform/Clock.h"
#include "platform/DirectSound3DBuffer.h"
#include "platform/DirectSoundBuffer.h"
#include "platform/Event.h"
#include "platform/KsPropertySet.h"
#include "platform/Thread.h"
#include "sound/SoundManagerDeviceCalls.h"

#include <cstring>
#include <mutex>
#include <new>

using namespace Platform;

namespace {

// Starting flags for the buffers described here. CreateInstanceBuffer adds 3D, notification or
// software placement to a copy, and CreateStreamInstance takes the static flag away.
constexpr uint32_t kWaveBufferFlags = 0x100E2;  // static, frequency, pan, volume, current position 2
// Zeroed tail added to a wave's memory block. The read callbacks are given the size without it.
constexpr uint32_t kSpareBytes = 16;

// Runs before DescribeWave in both loaders, so a loaded wave has a block align of 1, 2 or 4. A
// rate of 0 or 100001 is refused.
bool PlayableFormat(uint32_t rate, uint32_t bits, uint32_t channels)
{
    return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= 1 && rate <= 100000;
}

// For 44100 Hz, 16 bits and 2 channels the block align is 2 * (16 / 8) = 4 and the byte rate 44100
// * 4 = 176400. The description points at the format inside the same wave, so a plain copy of the
// wave would still point at the first one's format.
void DescribeWave(SoundWave* wave, uint32_t bytes, uint32_t rate, uint32_t bits, uint32_t channels)
{
    wave->format.wFormatTag = WAVE_FORMAT_PCM;
    wave->format.nChannels = uint16_t(channels);
    wave->format.nSamplesPerSec = rate;
    wave->format.wBitsPerSample = uint16_t(bits);
    wave->format.nBlockAlign = uint16_t(channels * (bits / 8));
    wave->format.nAvgBytesPerSec = rate * wave->format.nBlockAlign;
    wave->format.cbSize = 18;
    wave->desc = DSBUFFERDESC();
    wave->desc.dwFlags = kWaveBufferFlags;
    wave->desc.dwBufferBytes = bytes;
    wave->desc.lpwfxFormat = &wave->format;
}

// A failed load keeps nothing.
void ForgetWave(SoundWave* wave)
{
    // Wipes the tag that FreeWave checks, so a wave that failed to load or was already freed is
    // refused there.
    wave->size = 0;
    wave->name.clear();
    wave->data.clear();
    // clear alone would keep the capacity; this asks for the memory itself to be given back.
    wave->data.shrink_to_fit();
    wave->format = WAVEFORMATEX();
    wave->desc = DSBUFFERDESC();
}

// Turns both ways the vector can refuse a size, no memory or a length beyond its maximum, into
// false, so that callers can close their reader before they report the error.
bool Allocate(std::vector<uint8_t>& block, size_t bytes)
{
    try {
        block.assign(bytes, 0);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

}  // namespace

// Loads PCM: open reports the format, read delivers the samples and close ends the session. Once
// open has succeeded, each way out calls close exactly once; a failed open is not followed by
// close. For a bad argument, the second number given to Fail is that argument's position.
int32_t CSoundManager::LoadSound(const char* name, SoundWave* wave, SoundOpenProc open, SoundReadProc read,
                                 SoundCloseProc close, void* user, uint32_t flags)
{
    ClearError();
    if (!name)
        return Fail(SoundError::kBadArgument, 1);
    if (!wave)
        return Fail(SoundError::kBadArgument, 2);
    if (!open)
        return Fail(SoundError::kBadArgument, 3);
    if (!read)
        return Fail(SoundError::kBadArgument, 4);
    if (!close)
        return Fail(SoundError::kBadArgument, 5);
    *wave = SoundWave();
    wave->size = SoundTag::kWave;
    wave->name = name;
    wave->open = open;
    wave->read = read;
    wave->close = close;
    wave->user = user;
    wave->flags = flags;
    uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
    if (!open(wave->name.c_str(), &bytes, &rate, &bits, &channels, user)) {
        ForgetWave(wave);
        return Fail(SoundError::kReaderOpen, 0);
    }
    if (!PlayableFormat(rate, bits, channels)) {
        close(user);
        ForgetWave(wave);
        return Fail(SoundError::kReaderOpen, 0);
    }
    DescribeWave(wave, bytes, rate, bits, channels);
    // An on-disk wave keeps its format and callbacks but no samples. FillInstance opens the reader
    // again when a new buffer needs them, so the callbacks and user must stay valid after this
    // returns.
    if (flags & WaveFlag::kOnDisk) {
        close(user);
        return 1;
    }
    // Widened before the addition, so in a 64-bit build a byte count near the 32-bit limit does
    // not wrap round to a tiny block.
    if (!Allocate(wave->data, size_t(bytes) + kSpareBytes)) {
        close(user);
        ForgetWave(wave);
        return Fail(SoundError::kMemory, 1);
    }
    if (!read(wave->data.data(), bytes, user)) {
        close(user);
        ForgetWave(wave);
        return Fail(SoundError::kReaderRead, 2);
    }
    close(user);
    return 1;
}

// Loads data that is converted later, so info gives two sizes: rawBytes for the block kept in
// memory and pcmBytes for the DirectSound buffer. With 1000 raw and 4000 PCM bytes, the block is
// 1016 bytes and the buffer 4000; fill bridges the two in FillInstance. Unlike close in LoadSound,
// release is called even when info fails.
int32_t CSoundManager::LoadSoundUser(const char* name, SoundWave* wave, SoundInfoProc info, SoundRawReadProc read,
                                     SoundReleaseProc release, SoundFillProc fill, void* user, uint32_t flags)
{
    ClearError();
    if (!name)
        return Fail(SoundError::kBadArgument, 1);
    if (!wave)
        return Fail(SoundError::kBadArgument, 2);
    if (!info)
        return Fail(SoundError::kBadArgument, 3);
    if (!read)
        return Fail(SoundError::kBadArgument, 4);
    if (!release)
        return Fail(SoundError::kBadArgument, 5);
    if (!fill)
        return Fail(SoundError::kBadArgument, 6);
    *wave = SoundWave();
    wave->size = SoundTag::kWave;
    wave->name = name;
    wave->info = info;
    wave->rawRead = read;
    wave->release = release;
    wave->fill = fill;
    wave->user = user;
    // Makes FillInstance call fill; this wave has no open or read callback for the other routes.
    wave->flags = flags | WaveFlag::kUserLoader;
    uint32_t pcmBytes = 0, rawBytes = 0, rate = 0, bits = 0, channels = 0;
    if (!info(wave->name.c_str(), &pcmBytes, &rawBytes, &rate, &bits, &channels, user) ||
        !PlayableFormat(rate, bits, channels)) {
        release(user);
        ForgetWave(wave);
        return Fail(SoundError::kReaderOpen, 0);
    }
    DescribeWave(wave, pcmBytes, rate, bits, channels);
    if (!Allocate(wave->data, size_t(rawBytes) + kSpareBytes)) {
        release(user);
        ForgetWave(wave);
        return Fail(SoundError::kMemory, 1);
    }
    const bool readOk = read(wave->data.data(), rawBytes, user) != 0;
    // Called before the result is tested, so both outcomes release the reader once.
    release(user);
    if (!readOk) {
        ForgetWave(wave);
        return Fail(SoundError::kReaderRead, 2);
    }
    Debug("\tSound (%s) just loaded...", wave->name.c_str());
    return 1;
}

// Destroys the wave's instances with their buffers, then drops the samples. A second call on the
// same wave fails the tag check. An index still held elsewhere then names an empty slot, which a
// later instance may take over.
int32_t CSoundManager::FreeWave(SoundWave* wave)
{
    ClearError();
    if (!wave || wave->size != SoundTag::kWave)
        return Fail(SoundError::kBadArgument, 1);
    for (int32_t index : wave->instances) {
        // Entries of -1 are the holes RemoveFromWave leaves.
        if (index < 0 || index >= int32_t(m_instances.size()) || !m_instances[size_t(index)])
            continue;
        SoundInstance* instance = m_instances[size_t(index)];
        {
            // The slot is emptied under the lock before the instance is destroyed, so a poll
            // holding the same lock cannot pick up a pointer that is about to be deleted.
            std::lock_guard<CRecursiveLock> guard(*m_bufferListLock);
            m_instances[size_t(index)] = nullptr;
        }
        FreeInstanceBuffer(instance);
        delete instance;
    }
    wave->instances.clear();
    wave->instanceCount = 0;
    // The user data is freed here only when the flag hands it to the wave; otherwise the pointer
    // is just dropped.
    if ((wave->flags & WaveFlag::kOwnsUserData) && wave->freeUser)
        wave->freeUser(wave->user);
    wave->user = nullptr;
    ForgetWave(wave);
    return 1;
}

int32_t CSoundManager::GetInstanceIndex(const SoundInstance* instance) const
{
    if (!instance)
        return -1;
    for (size_t i = 0; i < m_instances.size(); ++i)
        if (m_instances[i] == instance)
            return int32_t(i);
    return -1;
}

SoundInstance* CSoundManager::GetInstance(int32_t index) const
{
    if (index < 0 || index >= int32_t(m_instances.size()))
        return nullptr;
    return m_instances[size_t(index)];
}

// Takes the lowest empty slot, or a new one at the end. Waves refer to instances by index, so
// occupied slots are not moved. On -1 the instance is not in the table and the caller still has to
// delete it.
int32_t CSoundManager::AddInstanceSlot(SoundInstance* instance)
{
    instance->manager = this;
    std::lock_guard<CRecursiveLock> guard(*m_bufferListLock);  // the poll reads the table
    for (size_t i = 0; i < m_instances.size(); ++i)
        if (!m_instances[i]) {
            m_instances[i] = instance;
            return int32_t(i);
        }
    try {
        m_instances.push_back(instance);
    } catch (const std::bad_alloc&) {
        Fail(SoundError::kFatal, 1);
        return -1;
    }
    return int32_t(m_instances.size()) - 1;
}

// With instances {3, -1, 5} and a count of 2, adding 7 gives {3, 7, 5} and a count of 3. The
// list's length is thus the most instances held at one time, while instanceCount is the number
// held now.
void CSoundManager::AddToWave(SoundWave* wave, int32_t index)
{
    bool placed = false;
    for (int32_t& entry : wave->instances)
        if (entry == -1) {
            entry = index;
            placed = true;
            break;
        }
    if (!placed)
        wave->instances.push_back(index);
    ++wave->instanceCount;
    Debug("Adding buffer %d for sound %s (current=%d,max=%d)", index, wave->name.c_str(), wave->instanceCount,
          int(wave->instances.size()));
}

// Leaves a hole for AddToWave to reuse instead of erasing the entry. An index that is not listed
// changes nothing.
void CSoundManager::RemoveFromWave(SoundWave* wave, int32_t index)
{
    for (int32_t& entry : wave->instances)
        if (entry == index) {
            entry = -1;
            --wave->instanceCount;
            Debug("Suppressing buffer %d for sound %s (current=%d,max=%d)", index, wave->name.c_str(),
                  wave->instanceCount, int(wave->instances.size()));
            return;
        }
}

// Empties the instance but keeps the object and its table slot, so GetInstanceForWave can build
// another buffer in it. Notifications end first, while the buffer and both event objects still
// exist.
void CSoundManager::FreeInstanceBuffer(SoundInstance* instance)
{
    if (!instance)
        return;
    if (instance->notificationsActive)
        EndNotifications(instance);
    if (instance->buffer) {
        // The size comes from the buffer itself, so it has to be asked for before the release
        // below.
        DSBCAPS caps;
        if (!Failed(DSBuffer_GetCaps(this, instance->buffer, &caps)))
            m_bufferBytes -= int32_t(caps.dwBufferBytes);
    }
    if (instance->propertySet)
        instance->propertySet->Release();
    instance->propertySet = nullptr;
    if (instance->buffer3D)
        instance->buffer3D->Release();
    instance->buffer3D = nullptr;
    instance->stopEvent.reset();
    instance->threadDone.reset();
    // Paused, held, notify and software 3D marks would otherwise carry over to the next buffer
    // built in this instance.
    instance->flags = 0;
    if (instance->buffer)
        instance->buffer->Release();
    instance->buffer = nullptr;
}

// Does not touch the wave's list. It suits instances not yet entered there; a listed one must go
// through RemoveFromWave first, or the wave keeps an index that another instance may take over.
void CSoundManager::DiscardInstance(SoundInstance* instance)
{
    const int32_t index = GetInstanceIndex(instance);
    FreeInstanceBuffer(instance);
    if (index >= 0) {
        std::lock_guard<CRecursiveLock> guard(*m_bufferListLock);
        m_instances[size_t(index)] = nullptr;
    }
    delete instance;
}

// Answers 1 for stopped and 0 for playing. A failed query gives Fail's value, so the searches
// compare with 1 and pass over buffers whose state is unknown.
int32_t CSoundManager::IsInstanceStopped(SoundInstance* instance)
{
    uint32_t status = 0;
    const HRESULT result = DSBuffer_GetStatus(this, instance->buffer, &status);
    if (Failed(result))
        return Fail(SoundError::kStatus, result);
    return (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) == 0 ? 1 : 0;
}

int32_t CSoundManager::IsInstance3D(const SoundInstance* instance) const
{
    return instance && (instance->buffer3D || (instance->flags & InstanceFlag::kSoftware3D)) ? 1 : 0;
}

// DirectSound hands out the range in two parts when it runs past the buffer's end. In a 1000-byte
// buffer, 300 bytes at offset 900 come as 100 bytes at the end and 200 at the start, and source is
// split the same way.
int32_t CSoundManager::WriteInstance(SoundInstance* instance, uint32_t offset, uint32_t bytes, const void* source)
{
    void *part1 = nullptr, *part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    HRESULT result = DSBuffer_Lock(this, instance->buffer, offset, bytes, &part1, &bytes1, &part2, &bytes2, 0);
    // A lost buffer has given up its memory and cannot be locked until it is restored. Restoring
    // does not bring the old samples back; the write below replaces just its own range.
    if (result == DSERR_BUFFERLOST) {
        result = DSBuffer_Restore(this, instance->buffer);
        if (!Failed(result))
            result = DSBuffer_Lock(this, instance->buffer, offset, bytes, &part1, &bytes1, &part2, &bytes2, 0);
        if (Failed(result))
            return Fail(SoundError::kBufferLost, result);
    }
    if (Failed(result))
        return Fail(SoundError::kLock, result);
    std::memcpy(part1, source, bytes1);
    if (part2 && bytes2)
        std::memcpy(part2, static_cast<const uint8_t*>(source) + bytes1, bytes2);
    result = DSBuffer_Unlock(this, instance->buffer, part1, bytes1, part2, bytes2);
    return Failed(result) ? Fail(SoundError::kUnlock, result) : 1;
}

int32_t CSoundManager::Query3DInterfaces(SoundInstance* instance)
{
    const HRESULT result = instance->buffer->Query3DBuffer(&instance->buffer3D);
    if (Failed(result))
        return Fail(SoundError::k3DBuffer, result);
    // The property set is optional: without one the instance still works as a 3D buffer, so no
    // error is raised.
    if (Failed(instance->buffer->QueryPropertySet(&instance->propertySet)))
        instance->propertySet = nullptr;
    if (m_eaxSupport & 1)
        QueryEAXSupport(instance);
    return 1;
}

int32_t CSoundManager::CreateInstanceBuffer(SoundInstance* instance, SoundWave* wave, uint32_t mode)
{
    // A copy, so the flags added for this mode stay out of the wave, which may serve another mode
    // next. The format pointer is set again in case the wave was copied after it was described.
    DSBUFFERDESC desc = wave->desc;
    desc.lpwfxFormat = &wave->format;
    if (mode & SoundMode::k3D) {
        desc.dwFlags |= DSBCAPS_CTRL3D;
        if (!(m_modeFlags & SoundMode::kNoMuteAtMax))
            desc.dwFlags |= DSBCAPS_MUTE3DATMAXDISTANCE;
    }
    // The static flag asks for memory on the sound hardware, which goes against forcing the buffer
    // into software.
    if (m_softwareMixing)
        desc.dwFlags = (desc.dwFlags & ~DSBCAPS_STATIC) | DSBCAPS_LOCSOFTWARE;
    if (mode & 0x8)
        desc.dwFlags |= DSBCAPS_CTRLPOSITIONNOTIFY;
    const HRESULT result = DS_CreateSoundBuffer(this, m_device, &desc, &instance->buffer, nullptr);
    if (Failed(result))
        return Fail(SoundError::kCreateBuffer, result);
    if ((mode & SoundMode::k3D) && !Query3DInterfaces(instance))
        return 0;
    if (mode & 0x8)
        instance->flags |= InstanceFlag::kNotify;
    if (mode & SoundMode::kSoftware3D)
        instance->flags |= InstanceFlag::kSoftware3D;
    // Feeds the total that GetInstanceForWave holds against the budget.
    m_bufferBytes += int32_t(desc.dwBufferBytes);
    return 1;
}

// Picks the source of the samples: a user loader writes straight into the locked buffer, an
// on-disk wave is read through a temporary block, and other waves are copied from memory. The user
// loader is tested first, so it wins if both flags are set.
int32_t CSoundManager::FillInstance(SoundInstance* instance, SoundWave* wave)
{
    const uint32_t bytes = wave->desc.dwBufferBytes;
    if (wave->flags & WaveFlag::kUserLoader) {
        void *part1 = nullptr, *part2 = nullptr;
        uint32_t bytes1 = 0, bytes2 = 0;
        HRESULT result = DSBuffer_Lock(this, instance->buffer, 0, bytes, &part1, &bytes1, &part2, &bytes2, 0);
        if (Failed(result))
            return Fail(SoundError::kLock, result);
        wave->fill(part1, wave->data.data(), bytes1, wave->user);
        // Locking the whole buffer from offset 0 does not wrap, so a second part is not expected.
        if (part2 && bytes2)
            Debug("Problem : should not have two buffers portions");
        result = DSBuffer_Unlock(this, instance->buffer, part1, bytes1, part2, bytes2);
        return Failed(result) ? Fail(SoundError::kUnlock, result) : 1;
    }
    if (wave->flags & WaveFlag::kOnDisk) {
        uint32_t dataBytes = 0, rate = 0, bits = 0, channels = 0;
        if (!wave->open(wave->name.c_str(), &dataBytes, &rate, &bits, &channels, wave->user))
            return Fail(SoundError::kReaderOpen, 0);
        std::vector<uint8_t> block;
        if (!Allocate(block, bytes)) {
            wave->close(wave->user);
            return Fail(SoundError::kMemory, 1);
        }
        // The reader may report another size than at load time. A longer sound is cut to the
        // buffer's size; a shorter one is refused before the read.
        const bool readOk = dataBytes >= bytes && wave->read(block.data(), bytes, wave->user);
        wave->close(wave->user);
        if (!readOk)
            return Fail(SoundError::kReaderRead, 2);
        return WriteInstance(instance, 0, bytes, block.data());
    }
    return WriteInstance(instance, 0, bytes, wave->data.data());
}

bool CSoundManager::InstanceMatches(const SoundInstance* instance, uint32_t mode) const
{
    // DirectSound has no paused state, so a paused buffer looks stopped. These flags keep it from
    // being handed to another sound.
    if (instance->flags & (InstanceFlag::kPaused | InstanceFlag::kHeld))
        return false;
    // Has to agree both ways: a notifying buffer is not given to a request without notification
    // either.
    if (((instance->flags & InstanceFlag::kNotify) != 0) != ((mode & 0x8) != 0))
        return false;
    if (mode & SoundMode::k3D)
        return instance->buffer3D != nullptr;
    if (instance->buffer3D)
        return false;
    // A software 3D request needs an instance marked for it, while a plain 2D request accepts
    // either kind.
    return !(mode & SoundMode::kSoftware3D) || (instance->flags & InstanceFlag::kSoftware3D);
}

// The new buffer shares the sample memory of similar, so it needs no FillInstance, yet it plays
// with its own position and volume.
SoundInstance* CSoundManager::DuplicateInstance(SoundInstance* similar, SoundWave* wave, uint32_t mode)
{
    auto* instance = new (std::nothrow) SoundInstance();
    if (!instance) {
        Fail(SoundError::kFatal, 2);
        return nullptr;
    }
    const int32_t index = AddInstanceSlot(instance);
    if (index < 0) {
        delete instance;
        return nullptr;
    }
    const HRESULT result = DS_DuplicateSoundBuffer(this, m_device, similar->buffer, &instance->buffer);
    if (Failed(result) || ((mode & SoundMode::k3D) && !Query3DInterfaces(instance))) {
        // Query3DInterfaces has already recorded its own error, so just a failed duplication is
        // reported here.
        if (Failed(result))
            Fail(SoundError::kCreateBuffer, result);
        DiscardInstance(instance);
        return nullptr;
    }
    if (mode & 0x8)
        instance->flags |= InstanceFlag::kNotify;
    if (mode & SoundMode::kSoftware3D)
        instance->flags |= InstanceFlag::kSoftware3D;
    DSBCAPS caps;
    if (!Failed(DSBuffer_GetCaps(this, instance->buffer, &caps)))
        m_bufferBytes += int32_t(caps.dwBufferBytes);  // freed like any buffer, so counted like one
    Debug("Duplicating similar buffer.");
    instance->wave = wave;
    AddToWave(wave, index);
    return instance;
}

// Tries a stopped matching instance of the wave, then a duplicate when mixing in software, then
// the buffer of an idle instance when over budget, and last a new instance. Returning an instance
// does not reserve it: until it is played, paused or held, another call with the same mode can
// return it again.
SoundInstance* CSoundManager::GetInstanceForWave(SoundWave* wave, uint32_t mode)
{
    // Exactly one of the two bits must be set; both or neither is an error.
    const uint32_t dimensions = mode & (SoundMode::k3D | SoundMode::k2D);
    if (dimensions != SoundMode::k3D && dimensions != SoundMode::k2D) {
        Fail(SoundError::kBadArgument, 2);
        return nullptr;
    }
    for (int32_t index : wave->instances) {
        SoundInstance* instance = GetInstance(index);
        if (instance && InstanceMatches(instance, mode) && IsInstanceStopped(instance) == 1)
            return instance;
    }
    Debug("Can't find ready VSM buffer of specified type with that sound");
    for (int32_t index : wave->instances) {
        SoundInstance* instance = GetInstance(index);
        if (!instance || !InstanceMatches(instance, mode))
            continue;
        // A successful duplicate may have grown the list this loop walks, so the function has to
        // return at once.
        if (m_softwareMixing)
            if (SoundInstance* duplicate = DuplicateInstance(instance, wave, mode))
                return duplicate;
        break;
    }

    SoundInstance* instance = nullptr;
    int32_t index = -1;
    // Summed in 64 bits so that large sizes cannot overflow. With 900 bytes in use, a 200-byte
    // wave and a budget of 1000, 1100 >= 1000 starts the search. The budget is soft: if nothing
    // idle is found, a new buffer is made anyway.
    if (int64_t(m_bufferBytes) + int64_t(wave->desc.dwBufferBytes) >= int64_t(m_bufferBudget)) {
        const uint32_t now = TimeGetTime();
        uint32_t oldest = 0;
        for (size_t i = 0; i < m_instances.size(); ++i) {
            SoundInstance* candidate = m_instances[i];
            if (!candidate || !candidate->buffer || (candidate->flags & (InstanceFlag::kPaused | InstanceFlag::kHeld)) ||
                IsInstanceStopped(candidate) != 1)
                continue;
            const uint32_t age = MillisecondsBetween(candidate->startTime, now);
            // The first candidate is taken even at age 0; after that a larger age wins, so ages
            // 3000, 6000 and 6000 pick the second.
            if (!instance || age > oldest) {
                instance = candidate;
                oldest = age;
                index = int32_t(i);
            }
        }
    }
    // Status queries that failed during the searches are no failure of this call, so their error
    // is dropped.
    ClearError();
    if (instance) {
        Debug("Founded other VSM 2D/3D buffer no more used %x", unsigned(uintptr_t(instance)));
        // The instance keeps its table slot but changes waves, so its old wave must forget the
        // index before the new one lists it.
        if (instance->wave)
            RemoveFromWave(instance->wave, index);
        FreeInstanceBuffer(instance);
        instance->wave = nullptr;
        instance->params3D = Sound3DParams();
    } else {
        Debug("cannot find another VSM 2D/3D buffer");
        instance = new (std::nothrow) SoundInstance();
        if (!instance) {
            Fail(SoundError::kFatal, 2);
            return nullptr;
        }
        index = AddInstanceSlot(instance);
        if (index < 0) {
            delete instance;
            return nullptr;
        }
        Debug("Creating new VSM buffer of specified type at %x (%d)", unsigned(uintptr_t(instance)),
              int(m_instances.size()));
    }
    if (!CreateInstanceBuffer(instance, wave, mode) || !FillInstance(instance, wave)) {
        // Kept aside because the DirectSound calls made while discarding may replace the error
        // that the caller needs to see.
        const int32_t code = m_errorCode, detail = m_errorDetail;
        DiscardInstance(instance);
        Fail(code, detail);
        return nullptr;
    }
    Debug("DS Sound buffer of specified type created at %x", unsigned(uintptr_t(instance->buffer)));
    // The wave is linked after the buffer is filled, so a failure above leaves no entry in its
    // list.
    instance->wave = wave;
    AddToWave(wave, index);
    return instance;
}

// Makes an unfilled buffer that belongs to no wave. The local shape just carries the format and
// size into CreateInstanceBuffer; DirectSound copies the format, so nothing points at shape
// afterwards.
SoundInstance* CSoundManager::CreateStreamInstance(int32_t bufferBytes, uint32_t rate, uint32_t bits,
                                                   uint32_t channels, uint32_t mode)
{
    if (bufferBytes <= 0) {
        Fail(SoundError::kBadArgument, 1);
        return nullptr;
    }
    SoundWave shape;
    DescribeWave(&shape, uint32_t(bufferBytes), rate, bits, channels);
    // The static flag is meant for samples loaded once and played often, whereas a stream's buffer
    // is rewritten as it plays.
    shape.desc.dwFlags &= ~DSBCAPS_STATIC;
    auto* instance = new (std::nothrow) SoundInstance();
    if (!instance) {
        Fail(SoundError::kFatal, 2);
        return nullptr;
    }
    if (AddInstanceSlot(instance) < 0) {
        delete instance;
        return nullptr;
    }
    if (!CreateInstanceBuffer(instance, &shape, mode)) {
        const int32_t code = m_errorCode, detail = m_errorDetail;
        DiscardInstance(instance);
        Fail(code, detail);
        return nullptr;
    }
    return instance;
}
