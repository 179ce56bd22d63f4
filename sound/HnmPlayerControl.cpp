// The player's control: sources, the reader thread and its ring of records,
// the three clocks that decode one frame per tick (the sound library's
// stream, the block queue with an audio thread, a multimedia timer), the
// window output with its display thread, and Stop.
#include "sound/HnmPlayer.h"

#include "files/bigfile/BigFileManager.h"
#include "files/bigfile/Rivare.h"
#include "platform/BitmapWindow.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/Event.h"
#include "platform/MultimediaTimer.h"
#include "platform/Semaphore.h"
#include "platform/Thread.h"
#include "platform/WaveOut.h"
#include "platform/Window.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

// One block of the sound queue: a frame's PCM bytes and the header that hands them to the device.
// Once the header is prepared and queued, the device refers to both by address, so a block must
// not move or be freed before Stop has reset the device and unprepared the header. That is why the
// queue holds blocks through pointers.
struct CHnmPlayer::WaveBlock {
    std::vector<uint8_t> pcm;
    Platform::WAVEHDR header;
};

namespace {

// Stream flags: play defaults, looping stream, segments as set.
constexpr uint32_t kStreamFlags = 42;
constexpr uint32_t kOwnManagerOpenFlags = 0xC2;
// DisplayThread waits for a picture with this limit rather than forever, so it notices the end of
// the play or a Stop even when no further frame is signalled.
constexpr uint32_t kDisplayWait = 50;  // ms between looks of the display thread

// The clock a thread is running for, while it decodes or calls back.
thread_local const CHnmPlayer* t_clockOf = nullptr;

// Marks the current thread as the clock of one player for the length of a scope. The mark is
// thread local, so OnClockThread needs no lock, and the earlier mark is put back on leaving, which
// keeps nested scopes of two players right.
struct ClockScope {
    const CHnmPlayer* previous;
    explicit ClockScope(const CHnmPlayer* player) : previous(t_clockOf) { t_clockOf = player; }
    ~ClockScope() { t_clockOf = previous; }
};

// Waits between looks at another thread's progress take real time, whatever
// clock the movie runs on.
void Pause1ms() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// A wait of zero milliseconds is just a poll. It suits events that stay set until they are reset,
// as m_run and m_close must, because a successful wait on an auto-reset event would consume its
// signal.
bool IsSet(Platform::CEvent& event) { return event.Wait(0); }

}  // namespace

CHnmPlayer::CHnmPlayer()
    : m_run(std::make_unique<Platform::CEvent>(true, false)), m_close(std::make_unique<Platform::CEvent>(true, false))
{
    ResetState();
}

// Stop comes first because it releases the stream through the sound manager, and the manager may
// be deleted only after that. The joins follow for threads which could not be joined from within
// themselves.
CHnmPlayer::~CHnmPlayer()
{
    if (IsPlaying() || m_fileOpen || m_reader || m_audio)
        Stop();
    // Threads that ended Stop themselves are joined here.
    if (m_reader)
        m_reader->Join();
    if (m_audio)
        m_audio->Join();
    if (m_display)
        m_display->Join();
    if (m_ownsSoundManager)
        delete m_soundManager;
    StopCodecs();
    CloseVorbis();
}

// Puts the settings back to their defaults. The frame event, the big file manager and the sound
// manager are left as they are; Init replaces the sound manager itself.
void CHnmPlayer::ResetState()
{
    m_header = HnmHeader();
    m_outputType = kHnmOutput555;
    m_layout = HnmPixelLayout();
    m_volume = 100;
    m_useSoundLibrary = true;
    m_selectedChannel = 0;
    m_windowMode = 0;
    m_sourceType = kHnmSourceFile;
    m_loopState = 0;
    m_error = kHnmOk;
    m_alpha = nullptr, m_alphaUser = nullptr;
    m_chunk = nullptr, m_chunkUser = nullptr;
    {
        // AfterFrame reads the callback pair on a clock's thread, so pointer and user value change
        // together under this lock.
        std::lock_guard<std::mutex> guard(m_frameLock);
        m_frameCallback = nullptr, m_frameUser = nullptr;
    }
    m_keepDisplayMode = false;
    m_windowX = m_windowY = 0;
}

// Prepares the player for use, with a sound manager that is borrowed from the caller, made here,
// or absent. Without one, a movie with sound plays through the block queue. A wrong version leaves
// everything but m_error as it was.
int32_t CHnmPlayer::Init(int32_t version, uint32_t flags, CSoundManager* manager, void*)
{
    if (version != kVersion)
        return m_error = kHnmWrongVersion;
    // The old manager may still hold this player's stream, so the play is ended before the manager
    // is deleted below.
    if (IsPlaying() || m_fileOpen)
        Stop();
    ResetState();
    if (m_ownsSoundManager)
        delete m_soundManager;
    m_soundManager = nullptr;
    m_ownsSoundManager = false;
    if (manager) {
        m_soundManager = manager;
    } else if (flags & 1) {
        // Made here, so it is also opened, closed and deleted by the player. A manager passed in
        // is used but never opened, closed or deleted.
        m_soundManager = new CSoundManager();
        m_soundManager->Initialize(CSoundManager::kVersion, 0);
        m_ownsSoundManager = true;
    }
    return kHnmOk;
}

// The reader thread sets m_run when it starts and resets it when the movie ends; Stop resets it at
// once. It can therefore turn false at any moment, on another thread.
bool CHnmPlayer::IsPlaying() const { return IsSet(*m_run); }

bool CHnmPlayer::OnClockThread() const { return t_clockOf == this; }

// m_close is set while Stop tears the play down and reset when that is finished. Open and Start
// wait here so that they don't build up state which a Stop on another thread is still clearing.
void CHnmPlayer::WaitWhileClosing() const
{
    while (IsSet(*m_close))
        std::this_thread::yield();
}

// ---- setters refused while playing ----

bool CHnmPlayer::SetSource(int32_t type, void* value)
{
    // Refused with a source open as well, because reading, seeking and closing choose their branch
    // by m_sourceType and would turn to the wrong source.
    if (IsPlaying() || m_fileOpen)
        return false;
    if (type == kHnmSourceBigFile && !value)
        return false;
    if (type != kHnmSourceFile && type != kHnmSourceBigFile && type != kHnmSourceMemory) {
        m_error = kHnmBadType;
        return false;
    }
    m_sourceType = type;
    if (type == kHnmSourceBigFile)
        m_bigFiles = static_cast<CBigFileManager*>(value);
    return true;
}

bool CHnmPlayer::SetLoop(bool loop)
{
    if (IsPlaying())
        return false;
    m_loopState = loop ? 1 : 0;
    return true;
}

bool CHnmPlayer::SetChunkCallback(HnmChunkCallback callback, void* user)
{
    if (IsPlaying())
        return false;
    m_chunk = callback, m_chunkUser = user;
    return true;
}

bool CHnmPlayer::SetWindowPosition(bool keep, int32_t x, int32_t y)
{
    if (IsPlaying())
        return false;
    m_keepDisplayMode = keep;
    if (keep) {
        m_windowX = x, m_windowY = y;
        if (m_window)
            Platform::SetWindowPosition(static_cast<Platform::WindowHandle>(m_window), x, y);
    }
    return true;
}

bool CHnmPlayer::SetFrameLimit(int32_t frames)
{
    if (IsPlaying())
        return false;
    // The limit can only shorten the movie: with 500 frames, 100 gives 100, while 0 or 600 changes
    // nothing and still returns true. It alters the header that Open has read, so it belongs
    // between Open and Start, and a loop wraps at the lowered count.
    if (frames >= 1 && frames < m_header.frameCount)
        m_header.frameCount = uint16_t(frames);
    return true;
}

bool CHnmPlayer::SetUseSoundLibrary(bool use)
{
    if (IsPlaying())
        return false;
    m_useSoundLibrary = use;
    return true;
}

bool CHnmPlayer::SetFrameCallback(HnmFrameCallback callback, void* user)
{
    if (IsPlaying())
        return false;
    std::lock_guard<std::mutex> guard(m_frameLock);
    m_frameCallback = callback, m_frameUser = user;
    // Callback and event exclude each other; setting one drops the other.
    m_frameEvent.reset();
    return true;
}

// Returns an event that is set after each signalled frame and once more when the movie ends by
// itself. The player owns it: the pointer lasts until another event is created or a callback is
// set, so the caller must not delete it.
Platform::CEvent* CHnmPlayer::CreateFrameEvent()
{
    if (IsPlaying())
        return nullptr;
    std::lock_guard<std::mutex> guard(m_frameLock);
    m_frameEvent = std::make_shared<Platform::CEvent>(false, false);
    m_frameCallback = nullptr, m_frameUser = nullptr;
    return m_frameEvent.get();
}

bool CHnmPlayer::GetSoundFormat(bool& stereo, uint32_t& rate) const
{
    // The format is reported during play only, since Stop clears m_hasSound.
    if (!m_hasSound || !IsPlaying())
        return false;
    stereo = m_stereo;
    rate = m_sampleRate;
    return true;
}

std::vector<int32_t> CHnmPlayer::GetRingFrames()
{
    std::vector<int32_t> frames;
    std::lock_guard<std::mutex> guard(m_recordsLock);
    for (const auto& entry : m_records)
        if (entry)
            frames.push_back(entry->frame);
    // Slots are filled wherever one is free, so their order says nothing about the order of the
    // frames.
    std::sort(frames.begin(), frames.end());
    return frames;
}

// ---- sources ----

bool CHnmPlayer::OpenSource(const void* source, size_t memoryBytes)
{
    // On failure Open calls CloseSource, so a branch may leave a half-opened source behind.
    if (!source)
        return false;
    switch (m_sourceType) {
    case kHnmSourceFile:
        m_file = std::fopen(static_cast<const char*>(source), "rb");
        // Going to the end and back gives the length, which SourceRemaining later needs to check
        // the size a record claims.
        if (!m_file || std::fseek(m_file, 0, SEEK_END) != 0 || (m_fileBytes = std::ftell(m_file)) < 0 ||
            std::fseek(m_file, 0, SEEK_SET) != 0) {
            CloseSource();
            return false;
        }
        return true;
    case kHnmSourceBigFile:
        m_bigFileHandle = -1;
        if (!m_bigFiles || !m_bigFiles->OpenFile(static_cast<const char*>(source), m_bigFileHandle, kBigFileBinary)) {
            m_bigFileHandle = -1;
            return false;
        }
        return true;
    case kHnmSourceMemory:
        // The movie's bytes with their length: nothing is read past them.
        if (memoryBytes == 0)
            return false;
        // The bytes are borrowed, not copied: the caller must keep them until Stop, since the
        // reader thread copies records from them during play.
        m_memory = static_cast<const uint8_t*>(source);
        m_memoryBytes = memoryBytes;
        m_memoryOffset = 0;
        return true;
    default:
        return false;
    }
}

// Every handle is put back to its empty value after closing, so a second call does nothing. Stop
// relies on this when Open has already cleaned up.
void CHnmPlayer::CloseSource()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    if (m_bigFiles && m_bigFileHandle != -1)
        m_bigFiles->CloseFile(m_bigFileHandle);
    m_bigFileHandle = -1;
    m_memory = nullptr;
    m_memoryBytes = m_memoryOffset = 0;
}

// Reads exactly the number of bytes asked for or fails; a short read counts as a failure. Zero
// bytes succeed without touching the source, which lets a record with nothing after its head pass.
bool CHnmPlayer::ReadSource(void* target, size_t bytes)
{
    if (bytes == 0)
        return true;
    switch (m_sourceType) {
    case kHnmSourceFile:
        return m_file && std::fread(target, 1, bytes, m_file) == bytes;
    case kHnmSourceBigFile: {
        size_t read = 0;
        return m_bigFileHandle != -1 && m_bigFiles->ReadFile(m_bigFileHandle, target, bytes, &read) && read == bytes;
    }
    case kHnmSourceMemory:
        // The offset never exceeds the length, so this subtraction cannot wrap, whereas adding the
        // offset to a huge byte count could.
        if (!m_memory || bytes > m_memoryBytes - m_memoryOffset)
            return false;
        std::memcpy(target, m_memory + m_memoryOffset, bytes);
        m_memoryOffset += bytes;
        return true;
    default:
        return false;
    }
}

// Bytes left from the present position. When the position cannot be told the answer is 0, so
// ReadNextRecord refuses any record that claims data.
size_t CHnmPlayer::SourceRemaining()
{
    switch (m_sourceType) {
    case kHnmSourceFile: {
        const long at = m_file ? std::ftell(m_file) : -1;
        return at < 0 || m_fileBytes < at ? 0 : size_t(m_fileBytes - at);
    }
    case kHnmSourceBigFile: {
        if (m_bigFileHandle == -1)
            return 0;
        const int at = m_bigFiles->TellFile(m_bigFileHandle);
        const int length = m_bigFiles->GetFileLength(m_bigFileHandle);
        return at < 0 || length < at ? 0 : size_t(length - at);
    }
    case kHnmSourceMemory:
        return m_memoryBytes - m_memoryOffset;
    default:
        return 0;
    }
}

bool CHnmPlayer::SeekSource(long offset)
{
    switch (m_sourceType) {
    case kHnmSourceFile:
        return m_file && std::fseek(m_file, offset, SEEK_SET) == 0;
    case kHnmSourceBigFile:
        return m_bigFileHandle != -1 && m_bigFiles->SeekFile(m_bigFileHandle, int(offset), 0);
    case kHnmSourceMemory:
        // The end itself is a valid position: nothing is left there, and the next read fails.
        if (offset < 0 || size_t(offset) > m_memoryBytes)
            return false;
        m_memoryOffset = size_t(offset);
        return true;
    default:
        return false;
    }
}

// Opens the source and reads the header; Start does the playing. The result kHnmSoundDecoding is
// handed back to the caller, yet the movie stays open and can be started.
int32_t CHnmPlayer::Open(const void* source, int32_t outputType, size_t memoryBytes)
{
    if (IsPlaying() || m_fileOpen)
        return m_error = kHnmRefused;
    WaitWhileClosing();
    // Nothing is playing here, but a movie that ended by itself may have left threads and buffers,
    // and this clears them.
    Stop();
    if (!OpenSource(source, memoryBytes)) {
        CloseSource();
        return m_error = kHnmRefused;
    }
    m_fileOpen = true;
    uint8_t header[kHnmHeaderSize];
    const bool read = ReadSource(header, sizeof header);
    // A header that could not be read whole is passed on as an empty span, so ReadHeader never
    // looks at unset bytes.
    const int32_t result = ReadHeader(std::span<const uint8_t>(header, read ? sizeof header : 0), outputType);
    if (result != kHnmOk && result != kHnmSoundDecoding) {
        Stop();
        return m_error = result;
    }
    StartCodecs();
    // A movie that plays has its XviD decoder before its first frame is due.
    MakeXvidDecoder();
    return m_error = result;
}

// ---- reader thread ----

int32_t CHnmPlayer::ReadNextRecord()
{
    // Stop wakes the reader by releasing the semaphore without freeing a slot, and this check
    // turns that wake-up into a harmless return.
    if (!IsPlaying())
        return kHnmOk;
    const int32_t next = m_recordsRead.load();
    // The table's size stands for "no free slot found"; the scan below keeps the first free one.
    // The first record of a play therefore lands in slot 0, where Start looks for it.
    size_t slot = m_records.size();
    {
        std::lock_guard<std::mutex> guard(m_recordsLock);
        for (size_t i = 0; i < m_records.size(); ++i) {
            // In a looping movie that fits the ring, records stay in their slots, so after the
            // first pass nothing more is read from the source.
            if (m_records[i] && m_records[i]->frame == next)
                return kHnmOk;  // still held from the last pass
            if (!m_records[i] && slot == m_records.size())
                slot = i;
        }
    }
    if (slot == m_records.size())
        return kHnmOk;
    uint8_t head[kHnmRecordHeadSize];
    if (!ReadSource(head, sizeof head))
        return kHnmReadError;
    // The size is stored in three bytes, lowest first: 0x10, 0x27, 0x00 give 0x2710, which is
    // 10000. HnmRecordSize turns that value into the size used here.
    const uint32_t size = HnmRecordSize(uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16);
    if (size == 0)
        return kHnmEndOfData;
    // A record that claims more than the source holds is not read at all.
    if (size < kHnmRecordHeadSize || size - kHnmRecordHeadSize > SourceRemaining())
        return kHnmReadError;
    auto entry = std::make_shared<RingEntry>();
    entry->frame = next;
    try {
        // The size counts the head as well, so the head's bytes, already read, are taken off.
        entry->data.resize(size - kHnmRecordHeadSize);
    } catch (const std::bad_alloc&) {
        // An exception leaving the thread would end the program, so it is turned into an error
        // that ends the play.
        return kHnmNoMemory;
    }
    if (!ReadSource(entry->data.data(), entry->data.size()))
        return kHnmReadError;
    {
        // The read from the source happens outside the lock, so a clock looking for its record is
        // not held up by a slow disk. The slot is still free, because no other thread fills slots.
        std::lock_guard<std::mutex> guard(m_recordsLock);
        m_records[slot] = std::move(entry);
    }
    int32_t count = next + 1;
    // In a loop the count wraps and the source goes back to the first record, right behind the
    // header. With 100 frames, reading frame 99 makes the next one frame 0.
    if (m_loopState != 0 && count >= m_header.frameCount) {
        count = 0;
        if (!SeekSource(long(kHnmHeaderSize)))
            return kHnmReadError;
    }
    m_recordsRead = count;
    return kHnmOk;
}

// Fills the ring ahead of the clock and decides when a movie that isn't stopped has ended. Start
// waits for the m_run set here. The thread lives until the last frame is decoded, not merely read;
// in a loop the decoded count wraps before it reaches the frame count, so the loop goes on until
// an error or Stop.
uint32_t CHnmPlayer::ReaderThread()
{
    m_run->Set();
    int32_t error = kHnmOk;
    const int32_t frames = m_header.frameCount;
    while (m_framesDecoded.load() < frames && error == kHnmOk) {
        if (!IsPlaying())
            break;
        if (m_recordsRead.load() < frames) {
            // The semaphore starts with one count per slot and gains one for each decoded frame. A
            // full ring puts the reader to sleep here, without a time limit, so Stop has to
            // release a count before joining.
            m_ringFree->Wait(Platform::kInfinite);
            error = ReadNextRecord();
            std::this_thread::yield();
        } else {
            // All records are read but some are not yet decoded. Ending now would reset m_run and
            // make the clock drop the remaining frames.
            Pause1ms();
        }
    }
    if (error != kHnmOk) {
        // Kept apart from m_error, which each decode overwrites at its start.
        m_readerError = error;
        m_error = error;
    }
    // After a Stop m_run is already reset and no event is set; only an end the reader brings about
    // itself is signalled.
    if (IsPlaying()) {
        m_run->Reset();
        std::shared_ptr<Platform::CEvent> event;
        {
            std::lock_guard<std::mutex> guard(m_frameLock);
            event = m_frameEvent;
        }
        if (event)
            event->Set();  // a waiter learns that the movie has ended
    }
    return uint32_t(error);
}

// ---- decoding on a clock's tick ----

int32_t CHnmPlayer::DecodeNextFrame(uint8_t* sound, uint32_t n, bool signal, bool* decoded)
{
    // kHnmOk is also returned when a tick brings silence and no frame. This flag lets AudioThread
    // tell the two apart, so that it does not queue an empty block as a frame.
    if (decoded)
        *decoded = false;
    const auto silence = [&] {
        if (sound)
            std::memset(sound, 0, n);
    };
    bool idle = false;
    // One decode at a time: a caller that comes in during another decode gets silence and takes no
    // frame. Stop watches the same flag to learn when the decode is over.
    if (!m_decoding.compare_exchange_strong(idle, true)) {
        silence();
        return kHnmOk;
    }
    const auto finish = [&](int32_t result) {
        m_decoding = false;
        return result;
    };
    m_error = m_readerError.load();  // a reader's error outlives the decodes after it
    if (!IsPlaying()) {
        silence();
        return finish(kHnmOk);
    }
    const int32_t frame = m_framesDecoded.load();
    if (frame >= m_header.frameCount) {  // all shown: the reader is ending the play
        silence();
        return finish(kHnmOk);
    }
    // The entry stays in its slot while it is decoded, so the reader sees the
    // slot taken and the record held.
    std::shared_ptr<RingEntry> entry;
    size_t slot = 0;
    for (;;) {
        // Stop waits on other threads for m_decoding to clear, so a decode still waiting for its
        // record must give up here, or the two would wait for each other.
        if (IsSet(*m_close)) {
            silence();
            return finish(kHnmOk);
        }
        {
            std::lock_guard<std::mutex> guard(m_recordsLock);
            // The record is found by its frame number, since slots are reused in any order.
            for (slot = 0; slot < m_records.size(); ++slot)
                if (m_records[slot] && m_records[slot]->frame == frame)
                    break;
            if (slot < m_records.size()) {
                entry = m_records[slot];
                break;
            }
        }
        // The reader has ended: no record comes any more. Its own error, when
        // it had one, is the play's.
        if (!IsPlaying()) {
            silence();
            const int32_t readerError = m_readerError.load();
            // A record that never came is a read error even when the reader reported none.
            return finish(m_error = readerError != kHnmOk ? readerError : kHnmReadError);
        }
        Pause1ms();
    }
    // Decoding runs without the records lock, so the reader can go on filling other slots. The
    // shared pointer keeps the data alive meanwhile.
    const int32_t result = DecodeFrame(entry->data, frame, sound, n);
    // A looping movie held whole in the ring keeps its records.
    const bool keep = m_loopState != 0 && m_ringSize >= int32_t(m_header.frameCount);
    // Otherwise the slot is emptied before the semaphore is released further down; the reader,
    // once woken, must find it free or it would use up the count without reading.
    if (!keep) {
        std::lock_guard<std::mutex> guard(m_recordsLock);
        if (slot < m_records.size() && m_records[slot] == entry)
            m_records[slot].reset();
    }
    entry.reset();
    int32_t next = frame + 1;
    // The decoded count wraps like the reader's: in a loop of 100 frames, frame 99 is followed by
    // 0 and one more pass is counted.
    if (m_loopState != 0 && next >= m_header.frameCount) {
        next = 0;
        ++m_loopCount;
    }
    // Published before it counts: the reader ends the play on the count, and
    // whoever then shows the last picture must find it there.
    Publish();
    m_framesDecoded = next;
    m_ringFree->Release(1);
    // Cleared before the Stop and the callback below. A Stop on the clock's thread that still saw
    // a decode under way would only postpone itself again.
    m_decoding = false;
    // A chunk callback called Stop during this decode. The release it put off happens now, and no
    // frame is signalled, since the play is over.
    if (m_stopAfterDecode.exchange(false)) {
        Stop();
        return result;
    }
    if (decoded)
        *decoded = true;
    if (signal)
        AfterFrame();
    if (result != kHnmOk)
        m_error = result;
    return result;
}

void CHnmPlayer::Publish()
{
    if (!m_publishTarget || m_back.empty())
        return;
    // The display thread draws under this lock, so it never shows a picture that is half old and
    // half new.
    std::lock_guard<std::mutex> guard(m_pictureLock);
    // The smaller of the two sizes bounds the copy, so neither the back picture nor the output is
    // overrun.
    std::memcpy(m_publishTarget, m_back.data(), std::min(m_back.size(), m_publishBytes));
}

// Announces a finished frame. The callback runs on the clock's thread, so it holds up the next
// frame for as long as it takes. It may call Stop, but must not destroy the player, which the
// clock still uses after it returns.
void CHnmPlayer::AfterFrame()
{
    std::shared_ptr<Platform::CEvent> event;
    HnmFrameCallback callback = nullptr;
    void* user = nullptr;
    {
        // Copied under the lock, called outside it: a callback that stops the play and then sets
        // another callback would otherwise lock a mutex its own thread already holds.
        std::lock_guard<std::mutex> guard(m_frameLock);
        event = m_frameEvent;
        callback = m_frameCallback, user = m_frameUser;
    }
    m_lastFrameTime = Platform::QueryPerformanceCounter();
    if (event)
        event->Set();
    if (callback)
        callback(user);
}

void CHnmPlayer::DecodeAndSignal(uint8_t* sound, uint32_t n)
{
    ClockScope scope(this);
    DecodeNextFrame(sound, n, true);
}

// The sound library's stream: each read is one frame.
int32_t CHnmPlayer::StreamOpen(const char*, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                               void* user)
{
    auto* player = static_cast<CHnmPlayer*>(user);
    // Never shorter than the stream's buffer and one more segment: a shorter
    // sound would be played whole from one read, and the frames after the
    // first would never be decoded.
    const uint64_t least = uint64_t(kWaveBlocks + 1) * player->m_pcmBytesPerFrame;
    *dataBytes = uint32_t(std::min<uint64_t>(std::max(player->m_totalPcmBytes, least), 0x7FFFFFFF));
    *rate = player->m_sampleRate;
    *bits = 16;
    *channels = player->m_stereo ? 2 : 1;
    return 1;
}

// Runs on the thread the sound library reads from, which is therefore this player's clock. Silence
// counts as a good read, so a tick that finds no frame to show does not report a failure to the
// library.
int32_t CHnmPlayer::StreamRead(void* target, uint32_t bytes, void* user)
{
    auto* player = static_cast<CHnmPlayer*>(user);
    ClockScope scope(player);
    return player->DecodeNextFrame(static_cast<uint8_t*>(target), bytes, true) == kHnmOk ? 1 : 0;
}

// Reports success without moving anything: frames are decoded in order, whatever position is asked
// for.
int32_t CHnmPlayer::StreamSeek(int32_t, int32_t, void*) { return 1; }

int32_t CHnmPlayer::StreamClose(void*) { return 1; }

// The multimedia timer of a movie without sound.
void CHnmPlayer::TimerProc(uint32_t, uintptr_t user)
{
    auto* player = reinterpret_cast<CHnmPlayer*>(user);
    // The first tick after StartTimer is passed over, so a restart by Resume or SetRate skips one
    // as well.
    if (player->m_skipNextTick.exchange(false))
        return;
    // If a frame takes longer than the period, ticks that arrive meanwhile are dropped rather than
    // queued, and the movie falls behind instead of piling up threads.
    if (player->m_tickBusy.exchange(true))
        return;
    if (player->IsPlaying())
        player->DecodeAndSignal(nullptr, 0);
    // Cleared last, because Stop and SetRate wait for it before they kill the timer.
    player->m_tickBusy = false;
}

void CHnmPlayer::StartTimer(uint32_t period)
{
    // The period is whole milliseconds and at least 1: 15 frames a second ask for 66.67 and get
    // 66, and a rate above 1000 would otherwise give 0.
    m_period = std::max<uint32_t>(period, 1);
    m_skipNextTick = true;
    m_timerActive = true;
    m_timerId = Platform::TimeSetEvent(m_period, 0, &TimerProc, reinterpret_cast<uintptr_t>(this),
                                       Platform::TIME_PERIODIC);
}

void CHnmPlayer::StopTimer()
{
    if (m_timerId)
        Platform::TimeKillEvent(m_timerId);
    m_timerId = 0;
    m_timerActive = false;
}

// The block queue: each finished block frees one for the audio thread.
void CHnmPlayer::WaveOutProc(Platform::CWaveOut*, uint32_t message, uintptr_t instance, uintptr_t, uintptr_t)
{
    auto* player = reinterpret_cast<CHnmPlayer*>(instance);
    // Runs inside the device's callback, where little is allowed, so it merely frees a block and
    // leaves the decoding to AudioThread.
    if (message == Platform::WOM_DONE && player->m_waveFree)
        player->m_waveFree->Release(1);
}

// The block queue's clock: each block the device finishes is filled with the next frame and queued
// again. Blocks are used in a fixed circle, which matches the order in which the device returns
// them. The sound's own pace thus sets the frame rate.
uint32_t CHnmPlayer::AudioThread()
{
    ClockScope scope(this);
    int32_t error = kHnmOk;
    while (IsPlaying() && error == kHnmOk) {
        m_waveFree->Wait(Platform::kInfinite);
        // The count may come from Stop instead of a finished block, so the state is looked at
        // again before a block is touched.
        if (!IsPlaying() || IsSet(*m_close))
            break;
        WaveBlock& block = *m_waveBlocks[size_t(m_nextWaveBlock)];
        bool decoded = false;
        error = DecodeNextFrame(block.pcm.data(), uint32_t(block.pcm.size()), false, &decoded);
        if (error != kHnmOk || !decoded)
            break;
        if (Platform::waveOutWrite(m_waveOut, &block.header, sizeof block.header) != Platform::MMSYSERR_NOERROR) {
            error = m_error = kHnmWaveOut;
            break;
        }
        m_nextWaveBlock = (m_nextWaveBlock + 1) % kWaveBlocks;
        // Signalled after the block is queued, so a slow callback does not delay the sound of its
        // own frame.
        AfterFrame();
    }
    return uint32_t(error);
}

// Opens the device and queues the first frame's sound in all blocks. A device that won't open is
// not fatal: m_hasSound is cleared and Start falls back to the timer, playing the movie silently.
int32_t CHnmPlayer::StartWaveOut()
{
    Platform::WAVEFORMATEX format;
    format.wFormatTag = 1;
    format.nChannels = m_stereo ? 2 : 1;
    format.nSamplesPerSec = m_sampleRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = uint16_t(format.nChannels * 2);
    // Bytes per second: stereo at 22050 Hz has 4 bytes per sample pair, which makes 88200.
    format.nAvgBytesPerSec = m_sampleRate * format.nBlockAlign;
    format.cbSize = 0;
    if (Platform::waveOutOpen(&m_waveOut, m_waveOutDevice, &format, &WaveOutProc, reinterpret_cast<uintptr_t>(this),
                              Platform::CALLBACK_FUNCTION) != Platform::MMSYSERR_NOERROR) {
        m_waveOut = nullptr;
        m_hasSound = false;
        return m_error = kHnmWaveOut;
    }
    const uint32_t perFrame = m_pcmBytesPerFrame;
    std::vector<uint8_t> first;
    try {
        m_waveBlocks.clear();
        for (int32_t i = 0; i < kWaveBlocks; ++i) {
            auto block = std::make_unique<WaveBlock>();
            block->pcm.assign(perFrame, 0);
            m_waveBlocks.push_back(std::move(block));
        }
        first.assign(size_t(perFrame) * kWaveBlocks, 0);
    } catch (const std::bad_alloc&) {
        return kHnmNoMemory;
    }
    // It starts at 0 because every block is about to be queued; the audio thread, started before
    // the blocks are written, sleeps until the device returns the first one.
    m_waveFree = std::make_unique<Platform::CSemaphore>(0, kWaveBlocks);
    m_nextWaveBlock = 0;
    // The first frame fills all blocks (the sound runs ahead); it signals nothing.
    DecodeNextFrame(first.data(), uint32_t(first.size()), false);
    m_audio = std::make_unique<Platform::CThread>();
    if (!m_audio->Start([this] { return AudioThread(); }))
        return m_error = kHnmThreadFailed;
    for (int32_t i = 0; i < kWaveBlocks; ++i) {
        WaveBlock& block = *m_waveBlocks[size_t(i)];
        // The first frame's sound was decoded in one piece and is cut here into equal blocks:
        // block 0 takes the first perFrame bytes, block 1 the next, and so on.
        std::memcpy(block.pcm.data(), first.data() + size_t(i) * perFrame, perFrame);
        block.header.lpData = reinterpret_cast<char*>(block.pcm.data());
        block.header.dwBufferLength = perFrame;
        Platform::waveOutPrepareHeader(m_waveOut, &block.header, sizeof block.header);
        if (Platform::waveOutWrite(m_waveOut, &block.header, sizeof block.header) != Platform::MMSYSERR_NOERROR) {
            m_error = kHnmWaveOut;
            break;
        }
    }
    // Left and right each take 16 bits of the value, and multiplying by 0x10001 puts the same
    // number in both. Volume 50 gives 32750 for each side; 100 gives 65500, still within 65535.
    Platform::waveOutSetVolume(m_waveOut, uint32_t(m_volume.load()) * 655 * 0x10001u);
    return kHnmOk;
}

int32_t CHnmPlayer::StartSoundLibrary(void* window)
{
    // A manager passed in by the caller is used as it is; only the player's own one is opened
    // here, on first need.
    CSoundManager& library = *m_soundManager;
    if (m_ownsSoundManager && !library.IsOpened() &&
        !library.Open(window, library.GetDevice(0), kOwnManagerOpenFlags)) {
        Platform::DebugOutput(library.GetLastErrorString());
        return kHnmSoundLibrary;
    }
    // The segment size equals one frame's sound, which is what makes each read of the stream a
    // single tick of the movie.
    if (!library.SetPlayDefaults(0, m_volume.load(), 0, 0) ||
        !library.SetStreamSegments(kWaveBlocks, int32_t(m_pcmBytesPerFrame)))
        return kHnmSoundLibrary;
    SoundHandle* handle = nullptr;
    const int32_t opened = library.OpenStream2D("", kStreamFlags, &handle, &StreamOpen, &StreamRead, &StreamSeek,
                                                &StreamClose, this);
    m_stream = handle;
    return opened && handle ? kHnmOk : kHnmSoundLibrary;
}

// ---- start ----

int32_t CHnmPlayer::Start(void* output, int32_t startOutput, void* window, int32_t ringSlots, size_t outputBytes)
{
    // Builds the play in a fixed order: ring, output, reader, first record, then the clock. The
    // clock comes last because its first tick already needs a record and an output. Failures after
    // the opening checks go through Stop, so the movie must be opened again afterwards.
    m_error = kHnmOk;
    if (IsPlaying() || !m_fileOpen || m_header.frameCount == 0)
        return m_error = kHnmReadError;
    WaitWhileClosing();
    // Threads of an earlier play that ended on their own are joined first.
    if (m_reader)
        m_reader->Join();
    if (m_audio)
        m_audio->Join();
    m_reader.reset();
    m_audio.reset();
    const auto fail = [&](int32_t error) {
        m_error = error;
        Stop();
        return error;
    };

    const int32_t slots = std::max(ringSlots, 1);
    // More slots than frames would never be filled. In a loop, a ring as long as the movie also
    // keeps every record in memory.
    m_ringSize = std::min(slots, int32_t(m_header.frameCount));
    try {
        std::lock_guard<std::mutex> guard(m_recordsLock);
        m_records.clear();
        m_records.resize(size_t(m_ringSize));
    } catch (const std::bad_alloc&) {
        return fail(kHnmNoMemory);
    }
    m_startOutput = startOutput;
    m_ringFree = std::make_unique<Platform::CSemaphore>(m_ringSize, m_ringSize);
    m_recordsRead = 0;
    m_readerError = kHnmOk;
    m_framesDecoded = 0;
    m_loopCount = 0;
    m_decoding = false;

    // The output: the decoder works on a back picture; each finished picture
    // is copied to the output under the picture lock.
    if (startOutput == kHnmStartWindow) {
        m_window = window;
        // The window's bitmap is drawn with five bits of green, so an output set to six is
        // switched over.
        if (m_layout.greenBits == 6 && SetOutputType(kHnmOutput555) != kHnmOk)
            return fail(kHnmNoWindow);
        if (!window || CreateDibSection() != kHnmOk)
            return fail(kHnmNoWindow);
        m_publishTarget = m_dibPixels.data();
        m_publishBytes = m_dibPixels.size();
        // The screen's size is saved before the change so that Stop can restore it. If the change
        // is refused the movie plays in the present mode, and Stop has nothing to restore.
        if (!m_keepDisplayMode) {
            m_savedScreenWidth = Platform::GetDisplayWidth();
            m_savedScreenHeight = Platform::GetDisplayHeight();
            if (Platform::ChangeDisplaySize(m_outputWidth, m_outputHeight))
                m_displayChanged = true;
            else
                m_keepDisplayMode = true;
        }
    } else if (startOutput == kHnmStartMemory) {
        m_window = window;
        // Used when the caller gives no size: the buffer must then hold at least 3 bytes a pixel.
        // A 320 by 200 picture at 2 bytes a pixel still counts as 192000 bytes, not 128000.
        const size_t picture =
            size_t(m_outputWidth) * m_outputHeight * size_t(std::max(m_layout.bytesPerPixel, 3));
        m_publishTarget = static_cast<uint8_t*>(output);
        m_publishBytes = output ? (outputBytes ? outputBytes : picture) : 0;
    } else {
        return fail(kHnmBadType);
    }
    try {
        // As large as the output and zeroed, so what is published before a pixel is drawn is black
        // rather than stray memory. Without an output it stays empty and Publish does nothing.
        m_back.assign(m_publishBytes, 0);
    } catch (const std::bad_alloc&) {
        return fail(kHnmNoMemory);
    }
    if (m_publishTarget)
        SetOutput(m_back.data(), m_back.size());
    else
        SetOutput(nullptr, 0);

    m_reader = std::make_unique<Platform::CThread>();
    if (!m_reader->Start([this] { return ReaderThread(); })) {
        char text[64];
        std::snprintf(text, sizeof text, "Erreur Thread no %d,%d,%d\n", errno, 0, 0);
        Platform::DebugOutput(text);
        m_reader.reset();
        return fail(kHnmThreadFailed);
    }
    // The reader starts playing, then the first record must be whole.
    while (!IsPlaying()) {
        // A reader that fails at once may set and reset m_run between two looks. Its thread having
        // ended is then the sign that waiting is useless.
        if (!m_reader->IsRunning() && !IsPlaying())
            return fail(m_error.load() != kHnmOk ? m_error.load() : kHnmReadError);
        std::this_thread::yield();
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(m_recordsLock);
            // No clock runs yet, so nothing can take this record out of its slot before
            // PrepareSound has seen it.
            if (m_records[0])
                break;
        }
        if (!IsPlaying())
            return fail(m_error.load() != kHnmOk ? m_error.load() : kHnmReadError);
        std::this_thread::yield();
    }

    if (m_hasSound) {
        std::lock_guard<std::mutex> guard(m_recordsLock);
        PrepareSound(m_records[0]->data);
    }
    if (m_hasSound && m_soundManager && m_useSoundLibrary) {
        const int32_t result = StartSoundLibrary(window);
        if (result != kHnmOk)
            return fail(result);
    } else if (m_hasSound) {
        const int32_t result = StartWaveOut();
        // A device that would not open returns another error and has cleared m_hasSound, so Start
        // carries on to the timer below.
        if (result == kHnmNoMemory || result == kHnmThreadFailed)
            return fail(result);
    }
    // Asked anew instead of as an else, because StartWaveOut may just have cleared the flag.
    if (!m_hasSound)
        StartTimer(uint32_t(1000.0f / m_header.FrameRate()));
    return m_error.load();
}

// ---- while playing ----

int32_t CHnmPlayer::Pause()
{
    if (!IsPlaying())
        return m_error.load();
    // Just the clock is held. The reader keeps filling the ring until it is full, m_run stays set,
    // and so IsPlaying is still true during a pause.
    if (!m_hasSound) {
        StopTimer();
    } else if (m_stream) {
        m_soundManager->PauseSound(m_stream);
    } else if (m_waveOut) {
        Platform::waveOutPause(m_waveOut);
    }
    return m_error.load();
}

int32_t CHnmPlayer::Resume()
{
    if (!IsPlaying())
        return m_error.load();
    if (!m_hasSound) {
        // A timer that is already running is left alone; a second one would double the speed and
        // its predecessor's id would be lost.
        if (!m_timerId)
            StartTimer(uint32_t(1000.0f / m_header.FrameRate()));
    } else if (m_stream) {
        m_soundManager->ResumeSound(m_stream);
    } else if (m_waveOut) {
        Platform::waveOutRestart(m_waveOut);
    }
    return m_error.load();
}

bool CHnmPlayer::SetVolume(int32_t volume)
{
    if (volume >= 100 || volume < 0)
        return false;
    m_volume = volume;
    if (m_hasSound && IsPlaying()) {
        if (m_stream)
            m_soundManager->SetSoundVolume(m_stream, volume);
        else if (m_waveOut)
            Platform::waveOutSetVolume(m_waveOut, uint32_t(volume) * 655 * 0x10001u);
    }
    return true;
}

// Changes the speed in frames per second. With sound the clock is the sound itself, so its pitch
// changes along with the speed; without it the timer gets a new period.
bool CHnmPlayer::SetRate(float rate)
{
    const float frameRate = m_header.FrameRate();
    if (m_hasSound) {
        if (frameRate == 0.0f)
            return false;
        // 22050 Hz at 15 frames a second, asked for 30, becomes 44100. The wave device takes the
        // ratio instead, with 16 bits of fraction: 2.0 is passed as 131072.
        const float newRate = rate * float(m_sampleRate) / frameRate;
        if (m_stream)
            m_soundManager->SetSoundFrequency(m_stream, int32_t(newRate));
        else if (m_waveOut && m_sampleRate)
            Platform::waveOutSetPlaybackRate(m_waveOut, uint32_t(newRate / float(m_sampleRate) * 65536.0f));
        return true;
    }
    if (!IsPlaying() || rate <= 0.0f)
        return false;
    if (m_timerId) {
        // A tick under way is left to finish before its timer is killed. From a callback this
        // thread is that tick, and waiting would never end.
        if (!OnClockThread())
            while (m_tickBusy.load())
                Pause1ms();
        StopTimer();
    }
    StartTimer(uint32_t(1000.0f / rate));
    return true;
}

// ---- window output ----

uint32_t CHnmPlayer::DisplayThread()
{
    std::shared_ptr<Platform::CEvent> event;
    {
        // The event is fetched once and shared, so it stays alive for this thread even if the
        // player drops it.
        std::lock_guard<std::mutex> guard(m_frameLock);
        event = m_frameEvent;
    }
    const auto draw = [this] {
        // Drawing holds the picture lock, which keeps Publish from changing the pixels and Stop
        // from freeing them meanwhile.
        std::lock_guard<std::mutex> guard(m_pictureLock);
        DrawBitmapToWindow(m_window, m_dibHeader, m_dibPixels.data());
    };
    while (IsPlaying() && !IsSet(*m_close)) {
        if (event && event->Wait(kDisplayWait))
            draw();
        else if (!event)
            Pause1ms();
    }
    // The play may end between two looks at the event. After an end by itself the last picture is
    // drawn once more; during a Stop the window is about to go, so it is not.
    if (!IsSet(*m_close))
        draw();  // the last picture
    return kHnmOk;
}

// Opens, shows and plays a movie in a window of the player's own. The window is made after Open,
// which supplies its size, and the display thread starts last, once there are pictures to draw.
int32_t CHnmPlayer::OpenInWindow(const char* path, int32_t frameLimit, void* parentWindow)
{
    const int32_t opened = Open(path, m_outputType);
    if (opened != kHnmOk && opened != kHnmSoundDecoding)
        return opened;
    if (frameLimit > 0)
        SetFrameLimit(frameLimit);
    // Wakes the display thread for each picture, and replaces any frame callback set before.
    CreateFrameEvent();
    const bool child = !m_useSoundLibrary || m_keepDisplayMode;
    auto* parent = static_cast<Platform::WindowHandle>(parentWindow);
    Platform::WindowHandle window = Platform::CreateBitmapWindow("", parent, m_windowX, m_windowY, m_outputWidth,
                                                                 m_outputHeight, child, nullptr);
    if (!window) {
        Stop();
        return m_error = kHnmNoWindow;
    }
    // Set before Start, so that a Stop after a failed start destroys the window too.
    m_ownWindow = true;
    const int32_t started = Start(nullptr, kHnmStartWindow, window, kDefaultRingSlots);
    if (!IsPlaying()) {
        Stop();
        return started != kHnmOk ? started : m_error.load();
    }
    Platform::ShowWindow(window);
    Platform::SetWindowTopMost(window);
    if (Platform::IsWindow(parent))
        Platform::SetForegroundWindow(parent);
    m_display = std::make_unique<Platform::CThread>();
    if (!m_display->Start([this] { return DisplayThread(); })) {
        m_display.reset();
        m_error = kHnmThreadFailed;
        Stop();
        return kHnmThreadFailed;
    }
    return started;
}

// ---- stop ----

int32_t CHnmPlayer::Stop()
{
    // Reset before anything else, even when another Stop is under way: the threads end their loops
    // on it, and new ticks bring silence.
    m_run->Reset();
    // One thread does the release. A second caller returns at once, possibly before the first has
    // finished.
    if (m_stopping.exchange(true))
        return m_error.load();  // a stop is under way
    // Releases a decode that is waiting for its record, and makes Open and Start wait until this
    // Stop is done.
    m_close->Set();
    const bool onClock = OnClockThread();
    const std::thread::id self = std::this_thread::get_id();
    // Inside a decode (a chunk callback) the release waits for its end; on
    // the stream's own read only the play ends, and the owner's Stop releases.
    if (onClock && (m_decoding.load() || m_stream)) {
        // For the library's stream nothing is put off, since the stream cannot be released from
        // inside its own read. Otherwise DecodeNextFrame calls Stop again once the frame is
        // finished.
        m_stopAfterDecode = m_decoding.load() && !m_stream;
        m_close->Reset();
        m_stopping = false;
        return m_error.load();
    }
    // The buffers cleared below are in use by a decode, so it is waited for. On the clock's thread
    // none is running by now, as the check above has returned otherwise.
    if (!onClock)
        while (m_decoding.load())
            std::this_thread::yield();

    // Joined before the pixels and the window go, because the thread draws from one into the
    // other. A thread cannot join itself, hence the comparison of ids here and below.
    if (m_display && m_display->GetId() != self) {
        m_display->Join();
        const uint32_t code = m_display->GetExitCode();
        if (m_error.load() == kHnmOk && code != Platform::CThread::kStillActive)
            m_error = int32_t(code);
        m_display.reset();
    }
    // The reset hands back the queued blocks, and their callbacks help to wake the audio thread.
    if (m_waveOut)
        Platform::waveOutReset(m_waveOut);
    if (m_audio && m_waveFree) {
        // Wakes the audio thread even when no block was queued to do so; it waits without a time
        // limit.
        m_waveFree->Release(1);
        if (m_audio->GetId() != self) {
            m_audio->Join();
            m_audio.reset();
        }
    }
    // Released while the manager still exists and before the buffers are cleared, since the
    // library reads through this player until then.
    if (m_stream) {
        m_soundManager->ReleaseSound(m_stream);
        m_stream = nullptr;
        if (m_ownsSoundManager)
            m_soundManager->Close();
    }
    if (m_waveOut) {
        Platform::waveOutReset(m_waveOut);
        // The headers are unprepared between reset and close: the device must be done with a block
        // before that, and the block's memory is freed only afterwards.
        for (auto& block : m_waveBlocks)
            Platform::waveOutUnprepareHeader(m_waveOut, &block->header, sizeof block->header);
        Platform::waveOutClose(m_waveOut);
        m_waveOut = nullptr;
    }
    // When Stop runs on the audio thread itself, that thread is still inside its loop, so its
    // blocks and semaphore are kept for a later Stop.
    if (!m_audio) {
        m_waveBlocks.clear();
        m_waveFree.reset();
    }
    m_hasSound = false;
    if (m_timerId) {
        // A tick on another thread is waited for before its timer is killed; on the clock's own
        // thread the tick is this call's caller and cannot finish first.
        if (!onClock)
            while (m_tickBusy.load())
                std::this_thread::yield();
        StopTimer();
    }
    if (m_displayChanged) {
        Platform::ChangeDisplaySize(m_savedScreenWidth, m_savedScreenHeight);
        m_displayChanged = false;
    }
    if (m_reader && m_ringFree) {
        // The reader may be asleep on a full ring. The extra count wakes it, it finds m_run reset
        // and leaves, and the join can return.
        m_ringFree->Release(1);
        if (m_reader->GetId() != self) {
            m_reader->Join();
            m_reader.reset();
            m_ringFree.reset();
        }
    }
    // From a clock's thread the window is left standing, and m_ownWindow stays set so that a later
    // Stop can destroy it.
    if (m_ownWindow && !onClock && Platform::IsWindow(static_cast<Platform::WindowHandle>(m_window))) {
        Platform::DestroyWindow(static_cast<Platform::WindowHandle>(m_window));
        m_window = nullptr;
        m_ownWindow = false;
    }

    {
        // Target and pixels go together under the lock, so no picture is copied or drawn into
        // freed memory.
        std::lock_guard<std::mutex> guard(m_pictureLock);
        m_publishTarget = nullptr;
        m_publishBytes = 0;
        m_dibPixels.clear();
        m_xvidOutput = HnmXvidOutput();
    }
    {
        std::lock_guard<std::mutex> guard(m_recordsLock);
        m_records.clear();
    }
    // Closed after the reader has been joined, as that thread reads from the source.
    CloseSource();
    if (m_loopState == 2)
        m_loopState = 1;
    m_back.clear();
    m_frameBuffer.clear();
    m_scratch.clear();
    m_jpegPixels.clear();
    m_output = nullptr;
    m_outputBytes = 0;
    m_callerOutput = false;
    m_firstChunk.clear();
    StopCodecs();
    m_fileOpen = false;
    CloseVorbis();
    m_soundKind = SoundKind::kNone;
    m_ring.clear();
    m_ringRead = m_ringWritten = 0;
    // Last of all, for Open and Start go ahead as soon as this is reset and must find everything
    // cleared.
    m_close->Reset();
    m_stopping = false;
    return m_error.load();
}
