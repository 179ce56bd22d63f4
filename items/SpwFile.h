#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "items/SprTiles.h"

class CSpwPanorama;
namespace Ondrel {
class CSurface;
}

// One loaded sprite-world file: animation frames painted onto the six faces
// of the scene's cube panorama. Software mode draws into the face surfaces
// before the cube is drawn; hardware mode renders each visible piece into a
// scratch texture and draws it as a quad lying on the cube face.
class CSpwFile {
public:
    static constexpr int32_t kOpaque = 31;

    CSpwFile() = default;
    virtual ~CSpwFile();
    CSpwFile(const CSpwFile&) = delete;
    CSpwFile& operator=(const CSpwFile&) = delete;

    virtual void Release();

    bool Load(const char* path);
    // Whether the panorama is not null.
    bool SetPanorama(CSpwPanorama* panorama);
    int32_t GetFrameCount() const { return m_frameCount; }
    int32_t GetCurrentFrame() const { return m_currentFrame; }
    const std::string& GetFileName() const { return m_fileName; }
    // 31 draws opaque; any other value draws with the texture's alpha (hardware).
    void SetTransparency(int32_t transparency) { m_transparency = transparency; }
    int32_t GetTransparency() const { return m_transparency; }

    // Draws a frame on every visible face (the surface is not used).
    void Draw(Ondrel::CSurface* surface, int32_t frame);
    // Software mode: marks the tiles a frame covers in the faces' tile masks.
    void BuildZones(int32_t frame);
    // Whether the frame covers the pixel (x, y) of a cube face; false without
    // a panorama.
    bool Collision(int32_t x, int32_t y, int32_t frame, int32_t face) const;
    // Frees the library's decoded frames.
    static void FlushComp();

private:
    bool Ready(int32_t frame) const;
    SprTarget FaceClip(int32_t face) const;
    void DrawSoftware(int32_t frame);
    void DrawHardware(int32_t frame);
    void DrawFacePiece(int32_t face, SprTexturePiece piece, int32_t frame);

    CSpwPanorama* m_panorama = nullptr;
    std::unique_ptr<uint8_t[]> m_data;
    std::string m_fileName;
    int32_t m_frameCount = 0;
    int32_t m_currentFrame = 0;
    int32_t m_transparency = kOpaque;
};

// The side of the panorama's faces in hardware mode: 512, 768 on a
// 1024 x 768 screen, 1024 on a 1280 x 1024 one.
int32_t SpwFaceSize();

// Keeps a piece at least face size / 512 pixels inside the face, narrowing its
// rectangle and clip; false when nothing of it is left.
bool KeepInsideFace(SprTexturePiece& piece, int32_t faceSize);
