#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/WindowBitmap.h"

namespace Platform {

constexpr uint32_t FourCC(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
           uint32_t(uint8_t(code[3])) << 24;
}

// What a stream is made with.
struct SAviStreamInfo {
    uint32_t type = 0;  // four-character code: FourCC("vids")
    uint32_t handler = 0;
    uint32_t flags = 0;
    uint32_t scale = 0;
    uint32_t rate = 0;
    uint32_t suggestedBufferSize = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class CAviFile;

// One video stream of a file; owned by the file. A compressed stream made on
// top of a stream writes into it.
class CAviStream {
public:
    // Sets the frames' bitmap header; only before the first frame.
    bool SetFormat(const SBitmapInfoHeader& header);
    // Writes one frame at position (frames are written in order). False when
    // the file could not take it.
    bool Write(int32_t position, const void* data, uint32_t size, bool keyFrame);

private:
    friend class CAviFile;
    CAviStream(CAviFile& file, CAviStream* source) : m_file(file), m_source(source) {}

    CAviFile& m_file;
    CAviStream* m_source;
};

// A video file written in RIFF parts: "AVI " first, then "AVIX" parts, each
// at most the part limit, with the large-file indexes (a super index in the
// stream header, a standard index per part, "dmlh" with the whole frame
// count) and the old "idx1" index for the first part, so readers of either
// kind reach every frame. Frames are stored as written: the only compressor
// known here keeps them uncompressed. Release (or destruction) finishes the
// headers and indexes, so a file stopped after any frame stays readable.
class CAviFile {
public:
    // Creates (or empties) the file; null when it cannot be created.
    static std::unique_ptr<CAviFile> Open(const std::string& path);
    ~CAviFile();
    CAviFile(const CAviFile&) = delete;
    CAviFile& operator=(const CAviFile&) = delete;

    // The video stream; null when the file has one already or the type is not video.
    CAviStream* CreateStream(const SAviStreamInfo& info);
    // A stream that compresses into source with handler, a key frame every
    // keyFrameEvery frames; null without a source.
    CAviStream* MakeCompressedStream(CAviStream* source, uint32_t handler, int32_t keyFrameEvery);
    // Finishes and closes the file; false when any write failed.
    bool Release();
    bool Failed() const { return m_failed; }

    // Largest size of one RIFF part (1 GB unless changed); tests make it small.
    static void SetPartLimit(uint64_t bytes);
    static uint64_t PartLimit();

private:
    friend class CAviStream;
    struct SPart {
        uint64_t start = 0;      // offset of "RIFF"
        uint64_t moviList = 0;   // offset of the "movi" list's "LIST"
        std::vector<uint32_t> offsets;  // of each frame's data, from start
        std::vector<uint32_t> sizes;
    };
    struct SIndexEntry {
        uint64_t offset = 0;
        uint32_t size = 0;
        uint32_t frames = 0;
    };

    explicit CAviFile(std::FILE* file) : m_file(file) {}
    bool SetFormat(const SBitmapInfoHeader& header);
    bool WriteFrame(const void* data, uint32_t size, bool keyFrame);
    void BeginPart();
    void EndPart();
    std::vector<uint8_t> Headers() const;
    uint64_t PartBytesWith(uint32_t frameSize) const;
    bool Put(const void* data, size_t size);
    bool PutAt(uint64_t offset, const std::vector<uint8_t>& bytes);

    std::FILE* m_file;
    bool m_failed = false;
    bool m_headersWritten = false;
    SAviStreamInfo m_info;
    SBitmapInfoHeader m_format;
    std::unique_ptr<CAviStream> m_stream;
    std::unique_ptr<CAviStream> m_compressed;
    uint64_t m_position = 0;
    uint32_t m_frames = 0;
    uint32_t m_firstPartFrames = 0;
    uint32_t m_largestFrame = 0;
    SPart m_part;
    std::vector<SIndexEntry> m_superIndex;
};

}  // namespace Platform
