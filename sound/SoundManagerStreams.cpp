// Position notifications, their two drivers (a timer or a thread per
// instance), and streams refilled segment by segment from their reader.
#include "sound/SoundManager.h"

#include "platform/Clock.h"
#include "platform/DirectSoundBuffer.h"
#include "platform/Event.h"
#include "platform/MultimediaTimer.h"
#include "platform/Thread.h"
#include "sound/SoundManagerDeviceCalls.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>

using namespace Platform;

namespace {

// Plays sounds with callbacks at chosen byte positions, and uses those callbacks to keep a looping
// buffer fed with data too long to hold whole. SetNotifications stores a sorted table on an
// instance; PollNotifications compares the play cursor with the next entry, fires it and moves on,
// driven by a thread, a timer or UpdateNotifications. OpenStream makes one entry per segment,
// whose callback refills that segment, and one for the end, whose callback stops the buffer. Ticks
// run under the buffer list lock, so the lock must not be held by whoever calls EndNotifications,
// which waits for them.
constexpr uint32_t kPercentEntry = 0x1;
constexpr uint32_t kByteEntry = 0x2;
// kOpenLoop makes streamed data start over at its end, while kOpenLoopShort does so for data short
// enough to be loaded whole. kOpenStoredSegments takes the segment layout from the manager's
// settings instead of deriving it from the format.
constexpr uint32_t kOpenLoop = 0x1;
constexpr uint32_t kOpenLoopShort = 0x8;
constexpr uint32_t kOpenStoredSegments = 0x20;

using BufferListGuard = std::lock_guard<CRecursiveLock>;

// Elapsed milliseconds from earlier to now; a clock that stepped back gives 0.
uint32_t Elapsed(uint32_t earlier, uint32_t now)
{
    // The difference is unsigned, so a step back shows up as a huge value; anything above half the
    // range is read as such a step.
    const uint32_t difference = MillisecondsBetween(earlier, now);
    return difference > 0x80000000u ? 0 : difference;
}

}  // namespace

bool CSoundManager::IsLiveInstance(const SoundInstance* instance) const
{
    // The index lookup comes first, so the fields are read only for a pointer that is still in the
    // manager's list. A poll can be handed an instance that was released meanwhile.
    return GetInstanceIndex(instance) >= 0 && instance->buffer && instance->notificationsActive;
}

// Installs a new table and starts whatever polls it. Entries may give a byte position or a
// percentage of the wave; percentages need instance->wave, so an instance without one accepts only
// byte entries and position 0.
int32_t CSoundManager::SetNotifications(SoundInstance* instance, int32_t count, SoundNotification* entries)
{
    ClearError();
    if (!instance || instance->size != SoundTag::kInstance)
        return Fail(SoundError::kBadArgument, 1);
    if (!entries)
        return Fail(SoundError::kBadArgument, 3);
    if (count <= 0)
        return Fail(SoundError::kBadArgument, 2);
    // PollNotifications looks at one entry at a time, so the table has to be in playing order. The
    // sort works on the caller's own array, whose order changes; entries with equal positions keep
    // theirs.
    std::stable_sort(entries, entries + count, [](const SoundNotification& a, const SoundNotification& b) {
        return a.position < b.position;
    });
    std::vector<SoundNotification> table(entries, entries + count);
    for (SoundNotification& entry : table) {
        // The callback receives the position as the caller gave it, so a percentage entry reports
        // 100 and not the byte offset worked out below.
        entry.value = entry.position;
        if ((entry.flags & kPercentEntry) && entry.position >= 1) {
            if (!instance->wave)
                return Fail(SoundError::kPercentNotification, 0);
            // Turns the percentage into bytes and steps back one frame, so that 100 percent still
            // lies inside the buffer. With 8000 bytes and 4-byte frames, 100 gives 8000 - 4 = 7996
            // and 50 gives 3996.
            const uint32_t bytes = uint32_t(entry.position) * instance->wave->desc.dwBufferBytes / 100;
            entry.position = int32_t(bytes) - int32_t(instance->wave->format.nBlockAlign);
            entry.flags = (entry.flags & ~kPercentEntry) | kByteEntry;
        }
    }
    {
        // The table, its count and its index are replaced together, since a poll reads them under
        // the same lock.
        BufferListGuard guard(*m_bufferListLock);
        instance->notifications = std::move(table);
        instance->notificationCount = count;
        instance->nextNotification = 0;
        instance->notificationsActive = true;
        instance->manager = this;
        instance->stopEvent = std::make_unique<CEvent>(false, false);
    }
    // Without threads, either a periodic timer polls this instance or, with no timer mode, the
    // program has to call UpdateNotifications regularly. The period is raised to at least 1
    // millisecond for the timer.
    if (m_modeFlags & SoundMode::kNoThreads) {
        if (m_modeFlags & SoundMode::kTimer)
            instance->timerId = TimeSetEvent(uint32_t(std::max(m_notificationPeriod, 1)), 0, &NotificationTimerProc,
                                             reinterpret_cast<uintptr_t>(instance), TIME_PERIODIC);
        return 1;
    }
    // Made before the thread starts, because the thread signals it as its last act and
    // EndNotifications waits on it.
    instance->threadDone = std::make_unique<CEvent>(false, false);
    instance->thread = std::make_unique<CThread>();
    if (!instance->thread->Start([this, instance] {
            NotificationThread(instance);
            return 0u;
        })) {
        instance->threadDone.reset();
        instance->stopEvent.reset();
        return Fail(SoundError::kNotifyPositions, 0);
    }
    return 1;
}

void CSoundManager::NotificationTimerProc(uint32_t, uintptr_t user)
{
    // The timer carries only a number, so the instance pointer travels in it and leads back to the
    // manager through the field SetNotifications filled in.
    auto* instance = reinterpret_cast<SoundInstance*>(user);
    instance->manager->PollNotifications(instance);
}

// Polls one instance until its table is used up or its stop event is set. The lock is taken anew
// for each check and each poll, and is free during the sleep, so other threads can get at the
// buffers.
void CSoundManager::NotificationThread(SoundInstance* instance)
{
    for (;;) {
        {
            BufferListGuard guard(*m_bufferListLock);
            // Equal after the last entry of a sound that does not loop, and also after
            // RemoveNotifications, which sets both to 0.
            if (instance->nextNotification == instance->notificationCount)
                break;
        }
        if (instance->stopEvent->Wait(0))
            break;
        PollNotifications(instance);
        Sleep(uint32_t(m_notificationPeriod));
        std::this_thread::yield();  // Sleep returns at once under a test clock
    }
    instance->threadDone->Set();
}

namespace {

// Keeps the longest time between its making and its end in longest.
class CHoldTimer {
public:
    explicit CHoldTimer(std::atomic<uint64_t>& longest) : m_longest(longest) {}
    ~CHoldTimer()
    {
        const auto held = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                       std::chrono::steady_clock::now() - m_start)
                                       .count());
        // A failed exchange reloads previous, so the loop ends as soon as another thread has
        // stored a time at least as long; the maximum never goes down.
        uint64_t previous = m_longest.load();
        while (held > previous && !m_longest.compare_exchange_weak(previous, held)) {
        }
    }

private:
    std::atomic<uint64_t>& m_longest;
    // The steady clock is used because changes to the system time do not move it.
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

}  // namespace

// Fires at most one entry per call. It holds the recursive lock throughout, callback included, so
// a callback may call methods that take the lock again but delays other threads that want it.
void CSoundManager::PollNotifications(SoundInstance* instance)
{
    BufferListGuard guard(*m_bufferListLock);
    if (!IsLiveInstance(instance) || instance->notifications.empty())
        return;  // released or removed meanwhile
    uint32_t cursor = 0;
    if (Failed(DSBuffer_GetCurrentPosition(this, instance->buffer, &cursor, nullptr)))
        return;
    const int32_t count = int32_t(instance->notifications.size());
    const int32_t next = instance->nextNotification;
    if (next >= count)
        return;
    const int32_t target = instance->notifications[size_t(next)].position;
    // The entry before the first is the last one, as the table is walked in a ring.
    const int32_t previous = instance->notifications[size_t(next == 0 ? count - 1 : next - 1)].position;
    const int32_t ahead = target - int32_t(cursor);
    // An entry is due when the cursor is past it, or when the cursor has wrapped and now lies
    // before the previous entry. With previous 999 and target 1999, cursor 1500 gives 499 ahead
    // and waits, 2100 gives -101 and fires, and 100 gives 1899, more than the gap of 1000, and
    // fires. A cursor exactly on the target waits. For the first entry the gap is usually
    // negative, so only the first test counts.
    if (!(ahead < 0 || (target - previous > 0 && ahead > target - previous)))
        return;
    const CHoldTimer hold(m_longestPoll);  // a poll that fires is the one that holds the lock long
    // Copied, because the callback may clear or replace the table. The index moves on only after
    // the callback, and the stream callbacks rely on that to find their own entry.
    const SoundNotification entry = instance->notifications[size_t(next)];
    if (entry.callback)
        entry.callback(this, instance, entry.value);
    // The callback may have released the instance or removed its notifications, so it is checked
    // again before its fields are touched.
    if (!IsLiveInstance(instance))
        return;
    // After the last entry a looping sound starts the table again unless a stop was asked for.
    // Otherwise the table is removed here when no thread runs; with a thread, the index stays at
    // count and ends its loop.
    if (++instance->nextNotification == count) {
        if ((instance->flags & InstanceFlag::kLoop) && !instance->stopEvent->Wait(0))
            instance->nextNotification = 0;
        else if (m_modeFlags & SoundMode::kNoThreads)
            RemoveNotifications(instance);
    }
}

// Polls all instances flagged for notification, at most once per period. The first call only notes
// the time, so firing begins with a later call made more than one period afterwards.
int32_t CSoundManager::UpdateNotifications()
{
    ClearError();
    if (!m_opened)
        return Fail(SoundError::kNotOpened, 0);
    FreeFinishedOnceWaves();
    const uint32_t now = TimeGetTime();
    if (!m_pollStarted) {
        m_pollStarted = true;
        m_lastPoll = now;
        return 1;
    }
    if (Elapsed(m_lastPoll, now) <= uint32_t(m_notificationPeriod))
        return 1;
    m_lastPoll = now;
    // The size is read again at each step and empty slots are skipped, since a callback may change
    // the list while it is walked.
    for (size_t i = 0; i < m_instances.size(); ++i)
        if (m_instances[i] && (m_instances[i]->flags & InstanceFlag::kNotify))
            PollNotifications(m_instances[i]);
    // Waves whose callback has just marked them are freed now instead of at the next update.
    FreeFinishedOnceWaves();
    return 1;
}

// Stops the driver, waits until it no longer uses the instance, then clears the table. The caller
// must not hold the buffer list lock: a thread in its poll needs that lock to finish, and the wait
// would never end.
void CSoundManager::EndNotifications(SoundInstance* instance)
{
    if (instance->stopEvent)
        instance->stopEvent->Set();
    // The timer goes first, outside the lock: its kill waits for a tick in flight.
    if (const uint32_t timer = instance->timerId.exchange(0))
        TimeKillEvent(timer);
    // A call made from the notification thread itself, as in a callback, skips the wait, because a
    // thread cannot wait for its own end.
    if (!(m_modeFlags & SoundMode::kNoThreads) && instance->thread &&
        instance->thread->GetId() != std::this_thread::get_id()) {
        instance->threadDone->Wait(kInfinite);
        instance->thread->Join();
        instance->thread.reset();
        instance->threadDone.reset();
    }
    BufferListGuard guard(*m_bufferListLock);
    RemoveNotifications(instance);
}

// Stops the buffer and empties the table; the callers here hold the buffer list lock. Clearing
// notificationsActive makes a later poll return early, and clearing kNotify makes
// UpdateNotifications pass the instance by.
void CSoundManager::RemoveNotifications(SoundInstance* instance)
{
    if (const uint32_t timer = instance->timerId.exchange(0))
        TimeKillEvent(timer);
    if (instance->buffer)
        DSBuffer_Stop(this, instance->buffer);
    instance->notifications.clear();
    instance->notificationCount = 0;
    instance->nextNotification = 0;
    instance->notificationsActive = false;
    instance->flags &= ~InstanceFlag::kNotify;
}

// Streams.

int32_t CSoundManager::OpenStream(const StreamEvents* events, const char* name, Sound3DParams* params, uint32_t flags,
                                  SoundHandle** out, SoundOpenProc open, SoundReadProc read, SoundSeekProc seek,
                                  SoundCloseProc close, void* user)
{
    ClearError();
    if (!name)
        return Fail(SoundError::kBadArgument, 1);
    if (!out)
        return Fail(SoundError::kBadArgument, 3);
    if (!open || !read || !seek || !close)
        return Fail(SoundError::kBadArgument, 4);
    *out = nullptr;
    if (!m_opened)
        return Fail(SoundError::kNotOpened, 0);
    const bool threeD = params != nullptr;
    if (threeD && !(m_modeFlags & SoundMode::k3D))
        return Fail(SoundError::kNot3D, 0);
    auto handle = std::unique_ptr<SoundHandle>(new (std::nothrow) SoundHandle());
    if (!handle)
        return Fail(SoundError::kMemory, 0);
    uint32_t dataBytes = 0, rate = 0, bits = 0, channels = 0;
    if (!open(name, &dataBytes, &rate, &bits, &channels, user))
        return Fail(SoundError::kReaderOpen, 0);
    // From here on the reader is open, so each way out on failure has to close it. The range
    // checks also keep the divisions below from meeting a zero.
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 1 || rate > 100000) {
        close(user);
        return Fail(SoundError::kReaderOpen, 0);
    }
    const uint32_t frameBytes = bits / 8 * channels;
    const uint32_t bytesPerSecond = frameBytes * rate;
    uint32_t segmentCount = 32;
    // One thirty-second of a second, rounded up to a multiple of 4, which is whole frames for
    // frames of 1, 2 or 4 bytes. At 44100 Hz, 16-bit stereo, 176400 bytes per second give 5513,
    // then 5516, and a buffer of 176512 bytes.
    uint32_t segmentBytes = ((bytesPerSecond + 31) / 32 + 3) / 4 * 4;
    if (flags & kOpenStoredSegments) {
        segmentCount = uint32_t(std::max(m_segmentCount, 1));
        // At least one frame, then rounded down to whole frames: 1001 bytes with 4-byte frames
        // become 1000.
        segmentBytes = uint32_t(std::max(m_segmentBytes, int32_t(frameBytes))) / frameBytes * frameBytes;
    }
    const uint32_t bufferBytes = segmentCount * segmentBytes;
    handle->dataBytes = dataBytes;
    handle->open = open;
    handle->read = read;
    handle->seek = seek;
    handle->close = close;
    handle->user = user;
    handle->flags = flags;
    // Buffer length in milliseconds, worked out in 64 bits because bytes times 1000 can pass 32
    // bits. SegmentCallback uses it to tell when refilling fell a full round behind.
    handle->bufferTime = uint32_t(uint64_t(bufferBytes) * 1000 / bytesPerSecond);
    // A streamed buffer always loops, whatever the caller asked for, since it is a ring that is
    // overwritten behind the cursor.
    const uint32_t startFlags = flags | InstanceFlag::kLoop;

    if (dataBytes < bufferBytes) {  // short: played whole as a wave the handle holds
        // LoadSound is given the open function and opens the reader itself, so the opening made to
        // learn the format is closed first.
        close(user);
        handle->wave = std::make_unique<SoundWave>();
        if (!LoadSound(name, handle->wave.get(), open, read, close, user, 0))
            return 0;
        const uint32_t playFlags = (flags & kOpenLoopShort) ? startFlags : flags;
        const int32_t played = threeD ? PlaySound3D(handle->wave.get(), params, playFlags)
                                      : PlaySound2D(handle->wave.get(), playFlags);
        if (!played) {
            // Saved before the wave is freed, so the caller gets the error of the failed play even
            // if freeing changes these fields.
            const int32_t code = m_errorCode, detail = m_errorDetail;
            FreeWave(handle->wave.get());
            return Fail(code, detail);
        }
        *out = handle.release();
        return 1;
    }

    const bool software = threeD && (m_modeFlags & SoundMode::kSoftware3D);
    const uint32_t mode = !threeD ? (SoundMode::k2D | 0x8)
                          : software ? (SoundMode::k2D | 0x8 | SoundMode::kSoftware3D)
                                     : (SoundMode::k3D | 0x8);
    SoundInstance* instance = CreateStreamInstance(int32_t(bufferBytes), rate, bits, channels, mode);
    // Undoes the opening from any later step. The codes come in by value, so the error members can
    // be passed and still survive the close and the discard.
    const auto failStream = [&](int32_t code, int32_t detail) {
        close(user);
        if (instance)
            DiscardInstance(instance);
        return Fail(code, detail);
    };
    if (!instance)
        return failStream(m_errorCode, m_errorDetail);
    instance->flags |= InstanceFlag::kStreamed | InstanceFlag::kHeld;
    handle->instance = instance;
    std::vector<uint8_t> staging;
    std::vector<SoundNotification> entries;
    try {
        // All the memory is claimed before anything is read, so Refill can work during playback
        // without allocating scratch space. The extra entry is for the end of the data.
        staging.assign(bufferBytes, 0);
        handle->scratch.assign(segmentBytes, 0);
        entries.resize(segmentCount + 1);
    } catch (const std::bad_alloc&) {
        return failStream(SoundError::kMemory, 0);
    }
    // The value the reader returns right after opening is kept; Refill passes it back to seek when
    // a looping stream starts over.
    handle->dataStart = seek(0, 2, user);
    // Data is at least as long as the buffer here, so a full read is within it.
    if (!read(staging.data(), bufferBytes, user))
        return failStream(SoundError::kReadFile, 0);
    handle->bytesRead = bufferBytes;
    handle->segmentCount = segmentCount;
    handle->segmentBytes = segmentBytes;

    for (uint32_t i = 0; i < segmentCount; ++i) {
        entries[i].flags = kByteEntry;
        // The last byte of each segment: with 1000-byte segments 999, 1999, 2999 and so on. A
        // segment is thus refilled only after the cursor has left it.
        entries[i].position = int32_t(segmentBytes - 1 + i * segmentBytes);
        entries[i].callback = &SegmentCallback;
        // A bare pointer, so the handle must outlive the notifications; ReleaseSound ends them
        // before deleting it.
        entries[i].user = handle.get();
    }
    // Where the data ends within the buffer and how many full rounds come first. For 20000 bytes
    // in an 8000-byte buffer the end is at 4000 after 2 rounds, and EndCallback, counting 2, 1, 0,
    // -1, stops on its third firing.
    int32_t end = int32_t(dataBytes % bufferBytes);
    handle->passesLeft = int32_t(dataBytes / bufferBytes);
    for (uint32_t i = 0; i < segmentCount; ++i) {
        const int32_t position = entries[i].position;
        // The end must not coincide with a segment entry: two equal positions leave a gap of 0,
        // which switches off the wrap test in PollNotifications, and an entry on the buffer's last
        // byte could then never fire. In 2D the end moves to the frame before, so with 4-byte
        // frames an end of 998 beside 999 becomes 992; in 3D it moves back one byte.
        if (threeD ? end == position : end / int32_t(frameBytes) == position / int32_t(frameBytes)) {
            end = threeD ? end - 1 : std::max(0, int32_t(frameBytes) * (end / int32_t(frameBytes) - 1));
            break;
        }
    }
    SoundNotification& last = entries[segmentCount];
    last.flags = kByteEntry;
    last.position = end;
    last.callback = &EndCallback;
    last.user = handle.get();

    if (!WriteInstance(instance, 0, bufferBytes, staging.data()))
        return failStream(m_errorCode, m_errorDetail);
    if (flags & kOpenLoop) {
        // Refill and EndCallback read this flag from the handle to start the data over and to
        // ignore the end entry.
        handle->flags |= InstanceFlag::kLoopingStream;
        instance->flags |= InstanceFlag::kLoopingStream;
    }
    if (threeD) {
        Commit3D();
        Apply3DParams(instance, params);
    }
    // Set before the start, so the first segment callback measures from here and does not take an
    // unset time for a long delay.
    handle->lastRefill = TimeGetTime();
    std::unique_lock<CRecursiveLock> starting(*m_bufferListLock);  // the first tick waits for the start
    if (!SetNotifications(instance, int32_t(entries.size()), entries.data()) || !StartInstance(instance, startFlags, 0)) {
        starting.unlock();  // ending the notifications waits for a tick, which takes the lock
        const int32_t code = m_errorCode, detail = m_errorDetail;
        if (instance->notificationsActive)
            EndNotifications(instance);
        return failStream(code, detail);
    }
    // The lock is still held, so no tick can run before the event callbacks are in place.
    if (events) {
        handle->onEnd = events->onEnd;
        handle->onLoop = events->onLoop;
        handle->onSegment = events->onSegment;
    }
    if (!threeD)
        Debug("Streaming file %s : %x", name, unsigned(uintptr_t(instance)));
    *out = handle.release();
    return 1;
}

int32_t CSoundManager::OpenStream2D(const char* name, uint32_t flags, SoundHandle** handle, SoundOpenProc open,
                                    SoundReadProc read, SoundSeekProc seek, SoundCloseProc close, void* user)
{
    return OpenStream(nullptr, name, nullptr, flags, handle, open, read, seek, close, user);
}

int32_t CSoundManager::OpenStream3D(const char* name, Sound3DParams* params, uint32_t flags, SoundHandle** handle,
                                    SoundOpenProc open, SoundReadProc read, SoundSeekProc seek, SoundCloseProc close,
                                    void* user)
{
    return OpenStream3DEx(nullptr, name, params, flags, handle, open, read, seek, close, user);
}

int32_t CSoundManager::OpenStream2DEx(const StreamEvents* events, const char* name, uint32_t flags,
                                      SoundHandle** handle, SoundOpenProc open, SoundReadProc read,
                                      SoundSeekProc seek, SoundCloseProc close, void* user)
{
    return OpenStream(events, name, nullptr, flags, handle, open, read, seek, close, user);
}

int32_t CSoundManager::OpenStream3DEx(const StreamEvents* events, const char* name, Sound3DParams* params,
                                      uint32_t flags, SoundHandle** handle, SoundOpenProc open, SoundReadProc read,
                                      SoundSeekProc seek, SoundCloseProc close, void* user)
{
    ClearError();
    if (!params || params->size != SoundTag::k3DParams)
        return Fail(SoundError::kBadArgument, 2);
    return OpenStream(events, name, params, flags, handle, open, read, seek, close, user);
}

// Refills the segment that has just played, [position - S + 1, position].
void CSoundManager::Refill(SoundHandle* handle, SoundInstance* instance, int32_t position)
{
    const uint32_t segment = handle->segmentBytes;
    uint8_t* scratch = handle->scratch.data();
    WAVEFORMATEX format;
    uint32_t written = 0;
    const bool eightBit = !Failed(DSBuffer_GetFormat(this, instance->buffer, &format, sizeof(format), &written)) &&
                          format.wBitsPerSample == 8;
    const uint8_t quiet = eightBit ? 0x80 : 0;  // silence of the format
    // Clamped, so that once everything has been read it stays at 0 instead of wrapping below it.
    const uint32_t left = handle->dataBytes - std::min(handle->bytesRead, handle->dataBytes);
    // With 1000-byte segments and 500 bytes left, chunk is 500. A looping stream takes the other
    // 500 from the start and sets bytesRead to 500; others fill them with silence, and write whole
    // silent segments after that until the end entry fires.
    const uint32_t chunk = std::min(segment, left);
    bool failed = chunk > 0 && !handle->read(scratch, chunk, handle->user);
    if (!failed && chunk == segment) {
        handle->bytesRead += segment;
    } else if (!failed && (handle->flags & InstanceFlag::kLoopingStream)) {
        if (handle->onLoop)
            handle->onLoop(this, handle, handle->user);
        handle->seek(handle->dataStart, 1, handle->user);
        failed = !handle->read(scratch + chunk, segment - chunk, handle->user);
        handle->bytesRead = segment - chunk;
    } else if (!failed) {
        handle->bytesRead += chunk;
        std::fill(scratch + chunk, scratch + segment, quiet);
    }
    if (failed)  // stale sound must not loop until the end: the segment falls silent
        std::fill(scratch, scratch + segment, quiet);
    // The segment's first byte: position 1999 with 1000-byte segments gives 1000.
    const bool writeFailed = !WriteInstance(instance, uint32_t(position) - segment + 1, segment, scratch);
    if (failed || writeFailed)
        instance->stopEvent->Set();
}

void CSoundManager::SegmentCallback(CSoundManager* manager, SoundInstance* instance, int32_t value)
{
    // The index still points at the entry being fired, as PollNotifications advances it only after
    // the callback returns.
    auto* handle = static_cast<SoundHandle*>(instance->notifications[size_t(instance->nextNotification)].user);
    if (handle->onSegment)
        handle->onSegment(manager, handle, handle->user);
    const uint32_t now = TimeGetTime();
    // After more than a full buffer without a refill the cursor may have lapped the data, so it is
    // put back at the end of the segment being refilled.
    if (Elapsed(handle->lastRefill, now) > handle->bufferTime)
        DSBuffer_SetCurrentPosition(manager, instance->buffer, uint32_t(value));  // fell a whole buffer behind
    handle->lastRefill = now;
    manager->Refill(handle, instance, value);
}

// Fires once per round at the end position, but acts only when the full rounds are used up. The
// stop event is set so that the table does not start over, since the instance itself is flagged as
// looping.
void CSoundManager::EndCallback(CSoundManager* manager, SoundInstance* instance, int32_t)
{
    auto* handle = static_cast<SoundHandle*>(instance->notifications[size_t(instance->nextNotification)].user);
    if (handle->flags & InstanceFlag::kLoopingStream)
        return;
    if (--handle->passesLeft >= 0)
        return;
    instance->stopEvent->Set();
    DSBuffer_Stop(manager, instance->buffer);
    if (handle->onEnd)
        handle->onEnd(manager, handle, handle->user);
}

// The order matters: notifications end first, so no tick can still call the reader or reach the
// handle; then the reader is closed, and only then is its user data freed. As it waits for ticks,
// it must not be called with the buffer list lock held.
int32_t CSoundManager::ReleaseSound(SoundHandle* handle)
{
    ClearError();
    if (!handle || handle->size != SoundTag::kSoundHandle)
        return Fail(SoundError::kBadArgument, 1);
    StopSound(handle);
    if (handle->wave) {
        FreeWave(handle->wave.get());
    } else if (SoundInstance* instance = handle->instance) {
        EndNotifications(instance);
        handle->close(handle->user);
        DiscardInstance(instance);
    }
    if ((handle->flags & WaveFlag::kOwnsUserData) && handle->freeUser)
        handle->freeUser(handle->user);
    handle->size = 0;
    delete handle;
    ClearError();
    return 1;
}

int32_t CSoundManager::GetSoundDataSize(SoundHandle* handle, uint32_t* bytes)
{
    ClearError();
    if (!handle || handle->size != SoundTag::kSoundHandle)
        return Fail(SoundError::kBadArgument, 1);
    if (!bytes)
        return Fail(SoundError::kBadArgument, 2);
    *bytes = handle->dataBytes;
    return 1;
}

// Counts what was read from the reader, not what has been heard: a stream just opened already
// reports one whole buffer. When a looping stream starts over, the count restarts with it.
int32_t CSoundManager::GetSoundReadPosition(SoundHandle* handle, uint32_t* bytes)
{
    ClearError();
    if (!handle || handle->size != SoundTag::kSoundHandle)
        return Fail(SoundError::kBadArgument, 1);
    if (!bytes)
        return Fail(SoundError::kBadArgument, 2);
    *bytes = handle->bytesRead;
    return 1;
}

// Copies the reader state and callbacks only; the handle's instance, wave, flags and segment
// layout stay as they were.
int32_t CSoundManager::InitSoundHandle(SoundHandle* handle, const SoundHandleDescription* description)
{
    ClearError();
    if (!handle)
        return Fail(SoundError::kBadArgument, 1);
    if (!description)
        return Fail(SoundError::kBadArgument, 2);
    handle->dataStart = description->dataStart;
    handle->dataBytes = description->dataBytes;
    handle->bytesRead = description->bytesRead;
    handle->open = description->open;
    handle->read = description->read;
    handle->seek = description->seek;
    handle->close = description->close;
    handle->onEnd = description->onEnd;
    handle->onLoop = description->onLoop;
    handle->onSegment = description->onSegment;
    handle->user = description->user;
    return 1;
}

// Play once: the callback only marks the instance; its wave goes on the
// caller's thread at the next play-once, notification update or close, so
// neither the poll nor another thread ever meets a freed instance.

void CSoundManager::OnceCallback(CSoundManager*, SoundInstance* instance, int32_t)
{
    instance->freeWaveAfterPoll = true;
}

// Takes waves with a marked instance out of the list under the lock, or every wave when all is
// true, then frees them.
void CSoundManager::FreeFinishedOnceWaves(bool all)
{
    std::vector<std::unique_ptr<SoundWave>> finished;
    {
        BufferListGuard guard(*m_bufferListLock);
        for (size_t i = 0; i < m_onceWaves.size();) {
            bool done = all;
            for (int32_t index : m_onceWaves[i]->instances)
                if (SoundInstance* instance = GetInstance(index))
                    done = done || instance->freeWaveAfterPoll;
            if (!done) {
                // The index advances only past waves that stay, because erasing moves the next one
                // into the current place.
                ++i;
                continue;
            }
            finished.push_back(std::move(m_onceWaves[i]));
            m_onceWaves.erase(m_onceWaves.begin() + std::ptrdiff_t(i));
        }
    }
    for (auto& wave : finished)  // outside the lock: ending notifications waits for a tick
        FreeWave(wave.get());
}

int32_t CSoundManager::PlaySoundOnce(const char* name, SoundOpenProc open, SoundReadProc read, SoundCloseProc close,
                                     void* user)
{
    ClearError();
    if (!name)
        return Fail(SoundError::kBadArgument, 1);
    if (!open)
        return Fail(SoundError::kBadArgument, 2);
    if (!read)
        return Fail(SoundError::kBadArgument, 3);
    if (!close)
        return Fail(SoundError::kBadArgument, 4);
    if (!m_opened)
        return Fail(SoundError::kNotOpened, 0);
    FreeFinishedOnceWaves();
    auto wave = std::make_unique<SoundWave>();
    if (!LoadSound(name, wave.get(), open, read, close, user, 0))
        return 0;
    return PlayOnce(std::move(wave));
}

// Takes over the wave and plays it with one notification at 100 percent. On failure the wave is
// freed and the starting error is returned.
int32_t CSoundManager::PlayOnce(std::unique_ptr<SoundWave> wave)
{
    SoundInstance* instance = GetInstanceForWave(wave.get(), SoundMode::k2D | 0x8);
    SoundNotification entry;
    entry.flags = kPercentEntry;
    entry.position = 100;
    entry.callback = &OnceCallback;
    std::unique_lock<CRecursiveLock> starting(*m_bufferListLock);  // the first tick waits for the start
    if (!instance || !SetNotifications(instance, 1, &entry) || !StartInstance(instance, 0, 0)) {
        starting.unlock();  // freeing ends the notifications, which waits for a tick
        const int32_t code = m_errorCode, detail = m_errorDetail;
        FreeWave(wave.get());
        return Fail(code, detail);
    }
    // Added with the lock still held, which guards the list and keeps the first tick from marking
    // a wave that is not in it yet.
    m_onceWaves.push_back(std::move(wave));
    return 1;
}
