#pragma once
#include "platform/WindowBitmap.h"
#include "sound/Adpcm.h"
#include "sound/HnmFile.h"

#ifndef OV_EXCLUDE_STATIC_CALLBACKS
#define OV_EXCLUDE_STATIC_CALLBACKS
#endif
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <span>
#include <vector>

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

// Output layouts of SetOutputType.
enum HnmOutputType : int32_t { kHnmOutputNone = 0, kHnmOutput32 = 1, kHnmOutput555 = 2, kHnmOutput565 = 3 };

struct HnmPixelLayout {
    int32_t bytesPerPixel = 2;
    uint32_t redMask = 0x7C00, greenMask = 0x03E0, blueMask = 0x001F;
    int32_t redBits = 5, greenBits = 5, blueBits = 5;
};

// Where the last XviD picture is: in the layout's colour space, plane 0 is the
// output; in layout 0, planes 0, 1 and 2 are its Y, U and V planes (4:2:0),
// strides 0 and 1 the Y and U/V strides. Layout 0 keeps two sets of planes and
// fills them in turns, so these stay whole while the next picture decodes.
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

class CHnmPlayer {
public:
    static constexpr int32_t kMaxPictureSide = 4096;
    // Sound frames of the first APC chunk: the sound runs that far ahead.
    static constexpr int32_t kApcLeadFrames = 32;

    CHnmPlayer();
    ~CHnmPlayer();
    CHnmPlayer(const CHnmPlayer&) = delete;
    CHnmPlayer& operator=(const CHnmPlayer&) = delete;

    // The header from the source's first bytes; marks the file open. 3 when
    // fewer than 64 bytes came or the picture size is 0 or past 4096; 12 when
    // the APC codec refuses (the movie loses its sound).
    int32_t ReadHeader(std::span<const uint8_t> header, int32_t outputType);
    void CloseFile();
    bool IsFileOpen() const { return m_fileOpen; }
    // 2 unless a file is open, 10 for another type, 1 without memory.
    int32_t SetOutputType(int32_t type);
    // 0, 800 or 1024 (pictures 640 wide widened to 800 x 600 or 1024 x 768).
    bool SetWindowMode(int32_t mode);
    void SetLoop(bool loop) { m_loopState = loop ? 1 : 0; }
    void SetAlphaCallback(HnmAlphaCallback callback, void* user) { m_alpha = callback, m_alphaUser = user; }
    void SetChunkCallback(HnmChunkCallback callback, void* user) { m_chunk = callback, m_chunkUser = user; }
    // 0..count - 1, counted from the last channel.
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
    int32_t GetError() const { return m_error; }

private:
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
    int32_t m_error = kHnmOk;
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
    int32_t m_xvidWidth = 0, m_xvidHeight = 0;
    HnmXvidOutput m_xvidOutput;
    struct Planes {
        std::vector<uint8_t> y, u, v;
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
