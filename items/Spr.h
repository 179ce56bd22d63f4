#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "items/spr/SprLibrary.h"

namespace Ondrel {
class CSurface;
}

// One loaded sprite file: its frames drawn, measured and hit-tested on a
// framework surface. In software mode the library draws straight into the
// locked surface; in hardware mode each frame goes through the core's
// scratch textures as screen-aligned quads.
class CSpr {
public:
    static constexpr int32_t kOpaque = 31;

    CSpr() = default;
    virtual ~CSpr();
    CSpr(const CSpr&) = delete;
    CSpr& operator=(const CSpr&) = delete;

    virtual void Release();

    bool Load(const char* path);
    int32_t GetNb() const { return m_frameCount; }
    // 0..31; anything else is ignored.
    void SetTransparency(int32_t level);
    int32_t GetTransparency() const { return m_transparency; }
    const std::string& GetFileName() const { return m_fileName; }
    const void* GetData() const { return m_data.get(); }

    // Draws a frame with its reference point at (x, y); locked tells that the
    // caller holds the surface's lock; depth is the hardware quad's z.
    void Draw(Ondrel::CSurface& surface, int32_t x, int32_t y, int32_t frame, bool locked, float depth);
    // The pixels the frame would cover at (x, y); untouched without data or frame.
    int32_t GetZone(Ondrel::CSurface& surface, int32_t x, int32_t y, int32_t frame, SprZone& zone);
    bool HitTest(Ondrel::CSurface& surface, int32_t px, int32_t py, int32_t x, int32_t y, int32_t frame);
    // The frame's pixel size; false (and 0 x 0) without such a frame.
    bool GetFrameSize(int32_t frame, int32_t& width, int32_t& height) const;
    // Every frame is drawn with its corner at the reference point.
    void ClearFrameOffsets();

    // The sprite library's file callbacks over the file manager (context).
    static uint32_t OpenSpriteCB(const char* name, void* fileManager);
    static uint32_t ReadSpriteCB(uint32_t handle, void* buffer, uint32_t count, void* fileManager);
    static void CloseSpriteCB(uint32_t handle, void* fileManager);
    // Called before each chunk of a sprite read, so that the ambience keeps
    // playing during long loads: the current decor's sound update unless
    // another feed is set (null sets the decor's again).
    static void SetReadFeed(void (*feed)());

    static constexpr uint32_t kReadChunk = 256000;

private:
    bool HasFrame(int32_t frame) const { return m_data && frame >= 0 && frame < m_frameCount; }
    void DrawSoftware(Ondrel::CSurface& surface, int32_t x, int32_t y, int32_t frame, bool locked);
    void DrawHardware(Ondrel::CSurface& surface, int32_t x, int32_t y, int32_t frame, float depth);

    std::unique_ptr<uint8_t[]> m_data;
    std::string m_fileName;
    int32_t m_frameCount = 0;
    int32_t m_transparency = kOpaque;
};

// Opens a data file through the core's file manager to learn its length;
// the handle is closed on every path. 0 for a missing or empty file.
uint32_t SprFileLength(const char* path);

// Allocates a buffer of the file's length and has the library fill it;
// hardware mode then picks the texture texels by the display's depth. Null
// when the library refused the file.
std::unique_ptr<uint8_t[]> LoadSprData(const char* path, uint32_t length, int32_t (*load)(const char*, void*));
