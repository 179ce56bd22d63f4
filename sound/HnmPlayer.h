#pragma once
#include "platform/WindowBitmap.h"
#include "sound/Adpcm.h"
#include "sound/HnmFile.h"

#ifndef OV_EXCLUDE_STATIC_CALLBACKS
#define OV_EXCLUDE_STATIC_CALLBACKS
#endif
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

class CBigFileManager;
class CSoundManager;
struct SoundHandle;
namespace Platform {
class CEvent;
class CSemaphore;
class CThread;
class CWaveOut;
struct WAVEHDR;
}  // namespace Platform

// The HNM player's work on each frame record: the header's values, the output
// pixel layout and its buffers, the picture (XviD through xvidcore, JPEG
// through the JPEG decoder) written to the output, widened to 800 or 1024
// pixels in a window mode, the alpha plane, and the frame's sound (APC or Ogg
// Vorbis) decoded into the buffer the player's clock provides.
//
// Pictures of another size than the header's are failed decodes that keep the
// previous picture. A record whose chunks do not add up is not decoded (4).

enum HnmError : int32_t {
    kHnmOk = 0,
    kHnmNoMemory = 1,
    kHnmRefused = 2,
    kHnmReadError = 3,
    kHnmNoPicture = 4,
    kHnmWrongVersion = 5,
    kHnmSoundLibrary = 6,
    kHnmNoWindow = 8,
    kHnmEndOfData = 9,
    kHnmBadType = 10,
    kHnmThreadFailed = 11,
    kHnmSoundDecoding = 12,
    kHnmWaveOut = 13,
};

// Sources of Open.
enum HnmSourceType : int32_t { kHnmSourceFile = 0, kHnmSourceBigFile = 1, kHnmSourceMemory = 2 };
// Outputs of Start (not the layouts of SetOutputType).
enum HnmStartOutput : int32_t { kHnmStartNone = 0, kHnmStartWindow = 1, kHnmStartMemory = 2 };

// Output layouts of SetOutputType.
enum HnmOutputType : int32_t { kHnmOutputNone = 0, kHnmOutput32 = 1, kHnmOutput555 = 2, kHnmOutput565 = 3 };

struct HnmPixelLayout {
    int32_t bytesPerPixel = 2;
    uint32_t redMask = 0x7C00, greenMask = 0x03E0, blueMask = 0x001F;
    int32_t redBits = 5, greenBits = 5, blueBits = 5;
};

// Where the last XviD picture is: in the layout's colour space, plane 0 is the
// output; in layout 0, planes 0, 1 and 2 are its Y, U and V planes (4:2:0),
// strides 0 and 1 the Y and U/V strides; the three lie in one block, Y, V,
// U. Layout 0 keeps two sets of planes and fills them in turns, so these stay
// whole while the next picture decodes.
struct HnmXvidOutput {
    int32_t colourSpace = 0;
    void* plane[4] = {nullptr, nullptr, nullptr, nullptr};
    int32_t stride[4] = {0, 0, 0, 0};
};

// The alpha callback is called with stage 0 before a picture is written to
// the output (the output then holds what the picture is blended over) and with
// stage 1 after.
using HnmAlphaCallback = void (*)(int32_t stage, void* output, void* user);
using HnmChunkCallback = void (*)(const char* tag, const uint8_t* payload, uint32_t length, void* user);
using HnmFrameCallback = void (*)(void* user);

class CHnmPlayer {
public:
    static constexpr int32_t kMaxPictureSide = 4096;
    // Sound frames of the first APC chunk: the sound runs that far ahead.
    static constexpr int32_t kApcLeadFrames = 32;

    static constexpr int32_t kVersion = 10000;
    static constexpr int32_t kWaveBlocks = 32;
    static constexpr int32_t kDefaultRingSlots = 16;

    CHnmPlayer();
    ~CHnmPlayer();
    CHnmPlayer(const CHnmPlayer&) = delete;
    CHnmPlayer& operator=(const CHnmPlayer&) = delete;

    // ---- control (playing on threads; see HnmPlayerControl.cpp) ----

    // 5 for another version. Flags bit 0 without a manager: the player makes
    // its own sound library manager (opened by Start).
    int32_t Init(int32_t version, uint32_t flags, CSoundManager* manager, void* reserved = nullptr);
    // Refused while playing or while a file is open; big file: value is the
    // archive's manager.
    bool SetSource(int32_t type, void* value = nullptr);
    // A path (file, big file) or the movie's bytes (memory: memoryBytes long).
    int32_t Open(const void* source, int32_t outputType, size_t memoryBytes = 0);
    // Memory output: output receives each picture (outputBytes; 0 means the
    // layout's picture size); window output: window is the window and the
    // pictures go to its bitmap.
    int32_t Start(void* output, int32_t startOutput, void* window, int32_t ringSlots = kDefaultRingSlots,
                  size_t outputBytes = 0);
    int32_t Stop();
    int32_t Pause();
    int32_t Resume();
    bool SetVolume(int32_t volume);
    bool SetRate(float rate);
    // An auto-reset event signalled after each frame; null while playing.
    Platform::CEvent* CreateFrameEvent();
    bool IsPlaying() const;
    bool GetSoundFormat(bool& stereo, uint32_t& rate) const;
    bool SetFrameLimit(int32_t frames);
    bool SetUseSoundLibrary(bool use);
    bool SetFrameCallback(HnmFrameCallback callback, void* user);
    // keep: the display mode stays; the window then goes to x, y.
    bool SetWindowPosition(bool keep, int32_t x, int32_t y);
    // A window of the parent's kind at the stored position showing the movie
    // (frameLimit 0: all frames); the display thread copies each picture.
    int32_t OpenInWindow(const char* path, int32_t frameLimit, void* parentWindow);
    void* GetWindow() const { return m_window; }
    // The waveOut device the block queue opens (the wave mapper unless set).
    void SetWaveOutDevice(uint32_t deviceId) { m_waveOutDevice = deviceId; }
    // Held by whoever reads the output or the XviD planes: the player copies
    // each finished picture there only while it holds this lock.
    std::mutex& PictureLock() { return m_pictureLock; }
    int32_t GetFramesDecoded() const { return m_framesDecoded.load(); }
    // When the last frame was signalled (the performance counter's nanoseconds).
    uint64_t GetLastFrameTime() const { return m_lastFrameTime.load(); }
    int32_t GetRecordsRead() const { return m_recordsRead.load(); }
    int32_t GetRingSize() const { return m_ringSize; }
    int32_t GetLoopCount() const { return m_loopCount.load(); }
    // Ring entries held now (the frame numbers of the records read ahead).
    std::vector<int32_t> GetRingFrames();
    bool KeepsDisplayMode() const { return m_keepDisplayMode; }
    uint32_t GetTimerPeriod() const { return m_period; }
    SoundHandle* GetStreamHandle() const { return m_stream; }
    CSoundManager* GetSoundManager() const { return m_soundManager; }
    Platform::CWaveOut* GetWaveOut() const { return m_waveOut; }

    // The header from the source's first bytes; marks the file open. 3 when
    // fewer than 64 bytes came or the picture size is 0 or past 4096; 12 when
    // the APC codec refuses (the movie loses its sound).
    int32_t ReadHeader(std::span<const uint8_t> header, int32_t outputType);
    void CloseFile();
    bool IsFileOpen() const { return m_fileOpen; }
    // 2 unless a file is open, 10 for another type, 1 without memory.
    int32_t SetOutputType(int32_t type);
    // 0, 800 or 1024 (pictures 640 wide widened to 800 x 600 or 1024 x 768).
    // These setters are refused (false) while playing.
    bool SetWindowMode(int32_t mode);
    bool SetLoop(bool loop);
    void SetAlphaCallback(HnmAlphaCallback callback, void* user) { m_alpha = callback, m_alphaUser = user; }
    bool SetChunkCallback(HnmChunkCallback callback, void* user);
    // 0..count - 1, counted from the last channel (a header count of 0 is one
    // channel); any other value is refused.
    bool SelectSoundChannel(int32_t channel);

    // The JPEG decoder and the XviD decoder; Stop releases them.
    int32_t StartCodecs(bool processorExtensions = true);
    void StopCodecs();

    // Memory output: pictures go to output, which holds bytes bytes. Without
    // one, the layouts 1-3 write into the player's own frame buffer.
    void SetOutput(void* output, size_t bytes);
    // Window output: a top-down bitmap of the output size and layout, whose
    // pixels become the output. 8 for layout 0.
    int32_t CreateDibSection();
    const SBitmapInfoHeader& GetDibHeader() const { return m_dibHeader; }
    const void* GetOutput() const { return m_output; }

    // A frame record (without its head): its picture and its sound into n
    // bytes of sound (none when sound is null). 4 for a record with no
    // picture or a malformed one; 12 for a sound decoding failure.
    int32_t DecodeFrame(std::span<const uint8_t> record, int32_t frame, uint8_t* sound, uint32_t n);
    int32_t DecodePicture(std::span<const uint8_t> record);
    // From the first record: the APC decoder or the Vorbis stream, the PCM
    // bytes a frame, the total, the rate and channels. 12 when the sound
    // cannot be decoded (the movie then has none).
    int32_t PrepareSound(std::span<const uint8_t> firstRecord);
    int32_t DecodeSound(std::span<const uint8_t> record, int32_t frame, uint8_t* buffer, uint32_t n);

    // One picture payload straight into target (layout's colour space).
    bool DecodeXvid(std::span<const uint8_t> payload, uint8_t* target);
    // One JPEG into 3-byte pixels of the header's order, width x 3 bytes a row.
    bool DecodeJpeg(std::span<const uint8_t> payload, uint8_t* target, size_t targetBytes);

    const HnmHeader& GetHeader() const { return m_header; }
    float GetFrameRate() const { return m_header.FrameRate(); }
    bool HasSound() const { return m_hasSound; }
    int32_t GetSelectedChannel() const { return m_selectedChannel; }
    const HnmPixelLayout& GetLayout() const { return m_layout; }
    const HnmXvidOutput& GetXvidOutput() const { return m_xvidOutput; }
    int32_t GetOutputWidth() const { return m_outputWidth; }
    int32_t GetOutputHeight() const { return m_outputHeight; }
    uint32_t GetPcmBytesPerFrame() const { return m_pcmBytesPerFrame; }
    uint64_t GetTotalPcmBytes() const { return m_totalPcmBytes; }
    uint32_t GetSampleRate() const { return m_sampleRate; }
    bool IsStereo() const { return m_stereo; }
    int32_t GetLoopState() const { return m_loopState; }
    int32_t GetError() const { return m_error.load(); }

private:
    struct RingEntry {
        std::vector<uint8_t> data;
        int32_t frame = 0;
    };
    struct WaveBlock;

    // The XviD decoder once StartCodecs was called; false without one.
    bool MakeXvidDecoder();
    // Control.
    void ResetState();
    bool OpenSource(const void* source, size_t memoryBytes);
    void CloseSource();
    bool ReadSource(void* target, size_t bytes);
    // The bytes from the source's position to its end.
    size_t SourceRemaining();
    bool SeekSource(long offset);
    uint32_t ReaderThread();
    int32_t ReadNextRecord();
    // One frame with its sound into sound (n bytes, or none); signals and
    // calls back when signal is set.
    int32_t DecodeNextFrame(uint8_t* sound, uint32_t n, bool signal, bool* decoded = nullptr);
    void AfterFrame();
    void Publish();
    int32_t StartSoundLibrary(void* window);
    int32_t StartWaveOut();
    uint32_t AudioThread();
    uint32_t DisplayThread();
    void StartTimer(uint32_t period);
    void StopTimer();
    bool OnClockThread() const;
    void WaitWhileClosing() const;
    void DecodeAndSignal(uint8_t* sound, uint32_t n);
    static int32_t StreamOpen(const char* name, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits,
                              uint32_t* channels, void* user);
    static int32_t StreamRead(void* target, uint32_t bytes, void* user);
    static int32_t StreamSeek(int32_t offset, int32_t mode, void* user);
    static int32_t StreamClose(void* user);
    static void TimerProc(uint32_t timerId, uintptr_t user);
    static void WaveOutProc(Platform::CWaveOut* waveOut, uint32_t message, uintptr_t instance, uintptr_t param1,
                            uintptr_t param2);

    // Source.
    int32_t m_sourceType = kHnmSourceFile;
    FILE* m_file = nullptr;
    long m_fileBytes = 0;  // the length of m_file
    CBigFileManager* m_bigFiles = nullptr;
    int m_bigFileHandle = -1;
    const uint8_t* m_memory = nullptr;
    size_t m_memoryBytes = 0;
    size_t m_memoryOffset = 0;

    // Run state and synchronisation.
    std::unique_ptr<Platform::CEvent> m_run;    // playing (set by the reader)
    std::unique_ptr<Platform::CEvent> m_close;  // a stop under way
    std::mutex m_frameLock;  // the frame event and callback, read by the clock threads
    std::shared_ptr<Platform::CEvent> m_frameEvent;
    std::unique_ptr<Platform::CSemaphore> m_ringFree;
    std::unique_ptr<Platform::CThread> m_reader;
    std::unique_ptr<Platform::CThread> m_audio;
    std::unique_ptr<Platform::CThread> m_display;
    std::mutex m_recordsLock;
    std::vector<std::shared_ptr<RingEntry>> m_records;  // the ring of records read ahead
    int32_t m_ringSize = 0;
    std::atomic<int32_t> m_recordsRead{0};
    std::atomic<int32_t> m_readerError{0};
    std::atomic<int32_t> m_framesDecoded{0};
    std::atomic<int32_t> m_loopCount{0};
    std::atomic<bool> m_decoding{false};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_stopAfterDecode{false};
    std::atomic<uint64_t> m_lastFrameTime{0};
    int32_t m_startOutput = kHnmStartNone;
    std::mutex m_pictureLock;
    uint8_t* m_publishTarget = nullptr;
    size_t m_publishBytes = 0;
    std::vector<uint8_t> m_back;
    HnmFrameCallback m_frameCallback = nullptr;
    void* m_frameUser = nullptr;

    // Window output.
    void* m_window = nullptr;
    bool m_ownWindow = false;
    int32_t m_windowX = 0, m_windowY = 0;
    bool m_keepDisplayMode = false;
    bool m_displayChanged = false;
    int32_t m_savedScreenWidth = 0, m_savedScreenHeight = 0;

    // Clocks.
    CSoundManager* m_soundManager = nullptr;
    bool m_ownsSoundManager = false;
    bool m_useSoundLibrary = true;
    SoundHandle* m_stream = nullptr;
    std::atomic<int32_t> m_volume{100};
    uint32_t m_waveOutDevice = 0xFFFFFFFF;
    Platform::CWaveOut* m_waveOut = nullptr;
    std::vector<std::unique_ptr<WaveBlock>> m_waveBlocks;
    std::unique_ptr<Platform::CSemaphore> m_waveFree;
    int32_t m_nextWaveBlock = 0;
    uint32_t m_timerId = 0;
    uint32_t m_period = 0;
    std::atomic<bool> m_timerActive{false};
    std::atomic<bool> m_skipNextTick{false};
    std::atomic<bool> m_tickBusy{false};

    enum class SoundKind { kNone, kApc, kVorbis };

    bool FindApcChunk(std::span<const uint8_t> record, std::span<const uint8_t>& payload) const;
    int32_t PrepareApc(std::span<const uint8_t> chunk);
    int32_t PrepareVorbis(std::span<const uint8_t> chunk);
    int32_t DecodeApc(std::span<const uint8_t> record, int32_t frame, uint8_t* buffer, uint32_t n);
    int32_t DecodeVorbis(std::span<const uint8_t> record, int32_t frame, uint8_t* buffer, uint32_t n);
    int32_t OpenVorbis(std::span<const uint8_t> chunk);
    void CloseVorbis();
    bool AppendToRing(std::span<const uint8_t> bytes);
    // The picture into target in the layout (w x h pixels, rows packed).
    bool DecodeIntoLayout(std::span<const uint8_t> xvid, std::span<const uint8_t> jpeg, uint8_t* target);
    void BlendOverOutput(std::span<const uint8_t> runs);
    void Widen(uint8_t* output);
    void CallChunkCallback(std::span<const uint8_t> record) const;
    size_t PictureBytes() const;

    static size_t VorbisRead(void* buffer, size_t size, size_t count, void* source);
    static int VorbisSeek(void* source, ogg_int64_t offset, int origin);
    static int VorbisClose(void* source);
    static long VorbisTell(void* source);

    HnmHeader m_header;
    bool m_fileOpen = false;
    bool m_hasSound = false;
    int32_t m_selectedChannel = 0;
    std::atomic<int32_t> m_error{kHnmOk};
    int32_t m_loopState = 0;

    // Output.
    int32_t m_outputType = kHnmOutput555;
    HnmPixelLayout m_layout;
    int32_t m_windowMode = 0;
    int32_t m_outputWidth = 0, m_outputHeight = 0;
    uint8_t* m_output = nullptr;
    size_t m_outputBytes = 0;
    bool m_callerOutput = false;
    std::vector<uint8_t> m_frameBuffer;  // the output without a caller's
    std::vector<uint8_t> m_scratch;      // a picture before widening or blending
    std::vector<uint8_t> m_jpegPixels;   // 3-byte pixels before conversion
    std::vector<uint8_t> m_dibPixels;
    SBitmapInfoHeader m_dibHeader;
    HnmAlphaCallback m_alpha = nullptr;
    void* m_alphaUser = nullptr;
    HnmChunkCallback m_chunk = nullptr;
    void* m_chunkUser = nullptr;

    // Codecs.
    bool m_jpegStarted = false;
    void* m_xvid = nullptr;
    bool m_xvidStarted = false;  // StartCodecs was called: the decoder is made when needed
    bool m_xvidProcessorExtensions = true;
    int32_t m_xvidWidth = 0, m_xvidHeight = 0;
    HnmXvidOutput m_xvidOutput;
    // One block a set: Y, then V, then U (the order planar converters of
    // 4:2:0 pictures in one block expect).
    struct Planes {
        std::vector<uint8_t> bytes;
        uint8_t *y = nullptr, *u = nullptr, *v = nullptr;
    };
    Planes m_planes[2];
    int32_t m_nextPlanes = 0;

    // Sound.
    SoundKind m_soundKind = SoundKind::kNone;
    uint32_t m_pcmBytesPerFrame = 0;
    uint64_t m_totalPcmBytes = 0;
    uint32_t m_sampleRate = 0;
    bool m_stereo = false;
    AdpcmStreamState m_apc;
    std::vector<uint8_t> m_firstChunk;  // the stored first APC chunk of a looping movie
    OggVorbis_File m_vorbis{};
    bool m_vorbisOpen = false;
    std::vector<uint8_t> m_ring;
    uint64_t m_ringRead = 0;     // bytes taken by the decoder
    uint64_t m_ringWritten = 0;  // bytes appended
    bool m_firstOggInRing = false;
};
