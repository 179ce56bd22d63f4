#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/Surface.h"
#include "platform/AviFile.h"

// Writes the frames of one capture recording into one AVI file: 32-bit
// uncompressed frames with bottom-up rows, every one a key frame, read from
// the source surface given at construction (never owned).
class CAviWriter {
public:
    explicit CAviWriter(Ondrel::CSurface* source);
    virtual ~CAviWriter();
    CAviWriter(const CAviWriter&) = delete;
    CAviWriter& operator=(const CAviWriter&) = delete;

    // Creates the file at rate frames per second; keyFrameInterval 0 or more
    // asks for the compressed stream, a key frame every that many frames.
    bool Open(const char* fileName, int32_t rate, int32_t keyFrameInterval);
    // Writes one frame of width x height x 4 bytes in the file's layout; with
    // none it grabs the source surface first. Nothing unless open.
    void WriteFrame(const void* pixels);
    // Ends the file. Nothing unless open.
    void Close();

    bool IsOpen() const { return m_open; }
    int32_t FrameIndex() const { return m_frameIndex; }

private:
    void SetFormat();
    void GrabSurface();
    SBitmapInfoHeader FrameHeader() const;

    std::unique_ptr<Platform::CAviFile> m_file;
    Platform::CAviStream* m_stream = nullptr;
    Platform::CAviStream* m_compressedStream = nullptr;
    bool m_open = false;
    bool m_writeFailed = false;
    int32_t m_frameIndex = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    Ondrel::CSurface* m_source;
    std::vector<uint8_t> m_pixels;
};
