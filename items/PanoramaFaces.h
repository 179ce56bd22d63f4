#pragma once
#include "framework/2DTexture.h"
#include "framework/MipSurface.h"
#include "framework/PixelFormat.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CCamera;
class CDeviceTexture;
class CFileManager;

// A cube face as the renderer binds it: a device texture in the display's
// format, filled from the face picture.
class CFaceTexture : public C2DTexture {
public:
    // False when the device refuses the texture.
    static std::unique_ptr<CFaceTexture> Create(int32_t size, CPixelFormat format);
    ~CFaceTexture() override;

    void ReleaseDeviceObject() override;
    CDeviceTexture* DeviceTexture() const override { return m_texture.get(); }
    void UpdateLevel(uint32_t level, Ondrel::CSurface& surface) override;
    // Converts 24-bit blue-green-red pixels of the texture's size into level 0.
    void Fill(const Ondrel::CSurface& picture);

private:
    CFaceTexture(int32_t size, CPixelFormat format, std::unique_ptr<CDeviceTexture> texture);

    std::unique_ptr<CDeviceTexture> m_texture;
};

// The six face pictures of the panorama on screen, shared by every panorama
// item, in cube order: front, back, up, down, left, right.
class CPanoramaFaces {
public:
    static constexpr int32_t kFaceCount = 6;

    struct Target {
        bool hardware = true;           // faces live in device textures only
        CPixelFormat format = CPixelFormat::kX8R8G8B8;  // the display's
    };

    // Reads a JP6 file, or six TGA faces when the name ends in ".tga" (any
    // case). betweenFaces runs before each face is read (the decor's sound is
    // fed there). Faces are re-created only when their size changed since the
    // last load.
    bool Load(CFileManager& files, const std::string& name, const Target& target,
              const std::function<void()>& betweenFaces);
    // The next load re-creates the faces.
    void Invalidate() { m_lastFaceSize = -1; }
    // Frees the faces' pictures and textures.
    void Release();

    // Draws the cube around the camera's position, which it never leaves.
    void Draw(const CCamera& camera) const;
    // What a hidden panorama shows: opaque grey over the whole target.
    static void DrawHidden();

    int32_t GetLastFaceSize() const { return m_lastFaceSize; }
    // The face pictures of software rendering (empty in hardware mode).
    CMipSurface& GetFaceSurface(int32_t face) { return m_surfaces[size_t(face)]; }
    CFaceTexture* GetFaceTexture(int32_t face) const { return m_textures[size_t(face)].get(); }
    // Sends rows first..last of a software face picture to its texture, after
    // sprites were painted into them or they were restored.
    void UploadRows(int32_t face, int32_t firstRow, int32_t lastRow);

    // The face file names of six TGA faces: the two characters before the
    // last 10 replaced by ft, bk, up, dn, lf, rt. Empty when the name is too short.
    static std::string TgaFaceName(const std::string& name, int32_t face);

private:
    bool LoadJP6(CFileManager& files, const std::string& name, const Target& target,
                 const std::function<void()>& betweenFaces);
    bool LoadTga(CFileManager& files, const std::string& name, const Target& target,
                 const std::function<void()>& betweenFaces);
    void StoreFace(int32_t face, const Ondrel::CSurface& picture, bool recreate, const Target& target);

    std::array<CMipSurface, kFaceCount> m_surfaces;
    std::array<std::unique_ptr<CFaceTexture>, kFaceCount> m_textures;
    int32_t m_lastFaceSize = -1;
};

// Converts a 24-bit blue-green-red picture into pixels of format (5:5:5, 5:6:5
// or 32-bit, chosen by the green mask), rows pitch pixels apart. Any other
// format is left untouched: false.
bool ConvertPictureRows(const Ondrel::CSurface& picture, uint8_t* target, int32_t pitch, CPixelFormat format);
