#pragma once
#include "framework/Viewport.h"
#include "items/Item.h"

#include "framework/PixelFormat.h"
#include "framework/RefPtr.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace Ondrel {
class CSurface;
}
class C2DTexture;
class CBufferSurface;

// A picture read from a JPEG file into a texture and drawn as one textured
// quad: page and screen backgrounds, the fixed views' pictures, pictures of
// scripts. Its size is the picture's pixel size over the screen's; a picture
// the size of the screen placed at (0, 0) covers the whole display. With a
// script it sends "Focus" the first time the mouse is over it and "Clic" on
// every frame the left button is down there.
class CJpegItem : public CItem {
public:
    // Pictures larger than this on either side are refused before anything
    // is allocated.
    static constexpr int32_t kLargestSide = 8192;

    // Makes the picture textures (one level, reference count 0); the
    // display's by default, which an empty maker restores.
    using TextureMaker = std::function<C2DTexture*(uint32_t width, uint32_t height, CPixelFormat format)>;
    static void SetTextureMaker(TextureMaker maker);

    // Decodes a JPEG held in memory into picture, in the texture format;
    // false for data that is not a picture of an allowed size. The picture's
    // pixels stay valid until the next picture is decoded.
    static bool DecodePicture(std::span<const uint8_t> jpeg, CBufferSurface& picture);

    CJpegItem();
    ~CJpegItem() override;

    // The size form: width and height are not used; no file name is kept, so
    // a display reset cannot reload the picture.
    bool Create(const char* name, const char* file, Ondrel::CSurface* surface, float x, float y, float width,
                float height);
    // The file-name form, used by every other caller: the rectangle keeps the
    // item's former size until the item is moved or resized.
    bool Create(const char* name, const char* file, Ondrel::CSurface* surface, float x, float y);

    // Offers the texture of a former picture to the next Create, which
    // decodes into it instead of making a new one when it has the picture's
    // size and format (one level) and the offer is its only holder. The
    // offer ends with that Create.
    void OfferTexture(CRefPtr<C2DTexture> texture);

    void Release() override;
    void OnPaint() override;
    void Update(int32_t time) override;
    void Invalidate() override;
    void Refresh() override;

    const std::string& GetFile() const { return m_file; }
    bool IsCreated() const { return m_created; }
    bool IsFullScreen() const { return m_fullScreen; }
    bool HasFocus() const { return m_focus; }
    int32_t GetPictureWidth() const { return m_pictureWidth; }
    int32_t GetPictureHeight() const { return m_pictureHeight; }
    C2DTexture* GetTexture() const { return m_texture; }
    // The display pixels the picture covers (edges included), clipped to the
    // owner surface; false when nothing of it is left.
    bool TargetRect(CViewport& rect) const;

private:
    // Reads, decodes and uploads the picture; false (nothing kept) on any failure.
    bool ReadPicture(const char* file);
    void SetTexture(C2DTexture* texture);
    void SizeFromPicture();
    bool IsScreenSized(float x, float y) const;

    // Reads the header and gives the texture to decode into: the offered
    // one when it fits, else a new one (reference count 0).
    C2DTexture* PictureTexture(int32_t width, int32_t height);

    C2DTexture* m_texture = nullptr;
    CRefPtr<C2DTexture> m_offered;  // until the next Create
    bool m_fullScreen = false;
    bool m_created = false;
    bool m_focus = false;
    std::string m_file;
    float m_savedX = 0.0f;
    float m_savedY = 0.0f;
    int32_t m_pictureWidth = 0;
    int32_t m_pictureHeight = 0;
};
