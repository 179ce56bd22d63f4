/*
 * Loads a JPEG into a reference-counted texture and paints it as a quad. Both Create forms go
 * through ReadPicture, which reads the file into a shared buffer, checks the header, picks the
 * offered or a new texture and decodes into it, directly or through a second shared buffer. The
 * picture's size then gives the item's screen fractions and m_fullScreen, which TargetRect uses
 * when OnPaint asks where to draw. Invalidate must come before Refresh, which reloads the picture
 * at the position saved there.
 */
#include "ui/JpegItem.h"

#include "core/Core.h"
#include "files/FileManager.h"
#include "framework/2DTexture.h"
#include "framework/Color.h"
#include "framework/Display.h"
#include "framework/Exception.h"
#include "framework/Log.h"
#include "framework/BufferSurface.h"
#include "framework/Mouse.h"
#include "items/JpegStream.h"
#include "ui/Draw2D.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// Engine numbering of the states the picture is drawn with.
enum : int32_t {
    kArgCurrent = 0,
    kArgTexture = 3,
    kOpSelectArg1 = 1,
    kFilterPoint = 1,
    kFillSolid = 2,
    kAddressClamp = 2,
};
constexpr int kLeftButton = 0;

// A picture file larger than this is not read.
constexpr long kLargestFile = 64L << 20;

// Every picture texture has this format, whatever the display's depth.
const CPixelFormat kTextureFormat = CPixelFormat::kA8R8G8B8;

// The buffers a picture passes through on its way to its texture, kept from
// one picture to the next: pictures are read one at a time, on the main
// thread, and a background of the screen's size is read at every scene change.
struct SPictureScratch {
    std::vector<uint8_t> file;
    std::vector<uint8_t> picture;
};

SPictureScratch& Scratch()
{
    static SPictureScratch scratch;
    return scratch;
}

// Grows the buffer when needed and never shrinks it, so bytes past the current picture are
// leftovers. Growing can move the storage and invalidate pointers from earlier calls.
uint8_t* Reserve(std::vector<uint8_t>& buffer, size_t bytes)
{
    if (buffer.size() < bytes)
        buffer.resize(bytes);
    return buffer.data();
}

// True only when the whole file was read; after a failure bytes may hold part of it or an earlier
// file.
bool ReadWholeFile(const char* file, std::vector<uint8_t>& bytes)
{
    CFileManager& files = GetCore()->GetFileManager();
    uint32_t handle = 0;
    if (!files.Open(handle, file, "rb"))
        return false;
    const long length = files.GetLength(handle);
    // An empty file fails here; exactly 64 MiB, 67,108,864 bytes, still passes.
    bool read = length > 0 && length <= kLargestFile;
    if (read) {
        bytes.resize(size_t(length));
        read = files.Read(handle, bytes.data(), uint32_t(length)) == uint32_t(length);
    }
    files.Close(handle);
    return read;
}

// The default is put in whenever the stored function is empty, so clearing the maker takes effect
// at the next call.
CJpegItem::TextureMaker& Maker()
{
    static CJpegItem::TextureMaker maker;
    if (!maker)
        maker = [](uint32_t width, uint32_t height, CPixelFormat format) {
            return CDisplay::Create2DTexture(width, height, format, 1, 0, nullptr);
        };
    return maker;
}

}  // namespace

void CJpegItem::SetTextureMaker(TextureMaker maker) { Maker() = std::move(maker); }

CJpegItem::CJpegItem() : CItem(kJpeg) {}

CJpegItem::~CJpegItem() { SetTexture(nullptr); }

void CJpegItem::OfferTexture(CRefPtr<C2DTexture> texture) { m_offered = std::move(texture); }

C2DTexture* CJpegItem::PictureTexture(int32_t width, int32_t height)
{
    C2DTexture* offered = m_offered.Get();
    // A count of 1 means m_offered is the only holder; with another one, decoding would overwrite
    // a picture still in use elsewhere.
    if (offered && offered->ReferenceCount() == 1 && offered->Width() == uint32_t(width) &&
        offered->Height() == uint32_t(height) && offered->Format() == kTextureFormat &&
        offered->MipLevels() == 1)
        return offered;
    try {
        return Maker()(uint32_t(width), uint32_t(height), kTextureFormat);
    } catch (const Ondrel::CException& error) {
        LogMessage("%s", error.what());
        return nullptr;
    }
}

void CJpegItem::SetTexture(C2DTexture* texture)
{
    // The new reference is taken before the old one is dropped: if both are the same texture with
    // a count of 1, the other order would free it.
    if (texture)
        texture->AddRef();
    if (m_texture)
        m_texture->Release();
    m_texture = texture;
}

namespace {

// The header of a picture of an allowed size.
bool ReadAllowedHeader(std::span<const uint8_t> jpeg, CJpegStream& stream)
{
    if (!stream.ReadHeader(jpeg))
        return false;
    const int32_t width = stream.Width(), height = stream.Height();
    // A side of 8192 passes and 8193 fails, which bounds the decoded pixels at 8192 x 8192 x 4 =
    // 268,435,456 bytes.
    return width > 0 && height > 0 && width <= CJpegItem::kLargestSide && height <= CJpegItem::kLargestSide;
}

// Straight into opaque 32-bit pixels (the texture's format) kept from one
// picture to the next.
bool DecodeIntoScratch(CJpegStream& stream, CBufferSurface& picture)
{
    const size_t pixels = size_t(stream.Width()) * size_t(stream.Height());
    picture.Attach(stream.Width(), stream.Height(), kTextureFormat, Reserve(Scratch().picture, pixels * 4));
    return stream.Decode(picture) == 0;
}

// The picture decoded into the texture's level in place when the texture
// can be locked, else through the kept buffer and UpdateLevel.
bool FillTexture(C2DTexture& texture, CJpegStream& stream)
{
    Ondrel::CSurface level;
    if (texture.LockLevel(0, level)) {
        // For an unsuitable level the short circuit skips Decode, so the stream has not been
        // decoded yet when the buffer path below uses it.
        const bool fits = level.width == stream.Width() && level.height == stream.Height() &&
                          level.format == kTextureFormat && level.pitch > 0;
        const bool decoded = fits && stream.Decode(level) == 0;
        texture.UnlockLevel(0);
        // A level that fits settles the result either way; a failed decode is not tried again
        // through the buffer.
        if (fits)
            return decoded;
    }
    CBufferSurface picture;
    if (!DecodeIntoScratch(stream, picture))
        return false;
    texture.UpdateLevel(0, picture);
    return true;
}

}  // namespace

bool CJpegItem::DecodePicture(std::span<const uint8_t> jpeg, CBufferSurface& picture)
{
    CJpegStream stream;
    return ReadAllowedHeader(jpeg, stream) && DecodeIntoScratch(stream, picture);
}

bool CJpegItem::ReadPicture(const char* file)
{
    // The destructor ends the offer on every return path, including a missing name or an
    // unreadable file.
    struct SOfferEnds {
        CJpegItem& item;
        ~SOfferEnds() { item.OfferTexture({}); }
    } offerEnds{*this};
    if (!file || !*file)
        return false;
    std::vector<uint8_t>& bytes = Scratch().file;
    CJpegStream stream;
    if (!ReadWholeFile(file, bytes) || !ReadAllowedHeader(bytes, stream))
        return false;
    C2DTexture* texture = PictureTexture(stream.Width(), stream.Height());
    if (!texture)
        return false;
    // A new texture counts 0, then 1 here, 2 in SetTexture and 1 after the final Release. An
    // offered one starts at 1, and this reference keeps it alive when the offer is dropped on the
    // next line. After a failed fill the final Release brings either to 0.
    texture->AddRef();  // held while it is filled; freed here when it cannot be
    OfferTexture({});
    const bool filled = FillTexture(*texture, stream);
    // Size and texture change together and only on success; a failed read leaves the former ones
    // in the item, and OnPaint skips them because Create has cleared m_created.
    if (filled) {
        m_pictureWidth = stream.Width();
        m_pictureHeight = stream.Height();
        SetTexture(texture);
    }
    texture->Release();
    return filled;
}

bool CJpegItem::IsScreenSized(float x, float y) const
{
    const CCore& core = *GetCore();
    return x == 0.0f && y == 0.0f && m_pictureWidth == core.GetScreenWidth() &&
           m_pictureHeight == core.GetScreenHeight();
}

// Gives fractions of the screen: 400 pixels on an 800-pixel screen are 0.5. A screen without a
// size gives 0 instead of a division by zero.
void CJpegItem::SizeFromPicture()
{
    const CCore& core = *GetCore();
    m_width = core.GetScreenWidth() > 0 ? float(m_pictureWidth) / float(core.GetScreenWidth()) : 0.0f;
    m_height = core.GetScreenHeight() > 0 ? float(m_pictureHeight) / float(core.GetScreenHeight()) : 0.0f;
}

bool CJpegItem::Create(const char* name, const char* file, Ondrel::CSurface*, float x, float y, float, float)
{
    m_created = false;
    if (!ReadPicture(file)) {
        LogMessage("Erreur( CJpegItem \\ Create ) : Erreur lecture image de fond !");
        return false;
    }
    SizeFromPicture();
    m_fullScreen = IsScreenSized(x, y);
    if (!Init(name ? name : "", x, y, m_width, m_height)) {
        LogMessage("Erreur( CJpegItem \\ Create ) : Erreur appel createur class de base !");
        return false;
    }
    m_created = true;
    return true;
}

bool CJpegItem::Create(const char* name, const char* file, Ondrel::CSurface*, float x, float y)
{
    m_file = file ? file : "";
    m_created = false;
    if (!ReadPicture(m_file.c_str())) {
        LogMessage("Erreur( CJpegItem \\ Create ) : Erreur lecture image de fond !");
        return false;
    }
    // Unlike in the size form, Init runs before SizeFromPicture and so receives the m_width and
    // m_height left from before; the two fields change afterwards without another Init.
    if (!Init(name ? name : "", x, y, m_width, m_height)) {
        LogMessage("Erreur( CJpegItem \\ Create ) : Erreur appel createur class de base !");
        return false;
    }
    SizeFromPicture();
    m_fullScreen = IsScreenSized(x, y);
    m_created = true;
    return true;
}

void CJpegItem::Release()
{
    SetTexture(nullptr);
    m_created = false;
    CItem::Release();
}

void CJpegItem::Invalidate()
{
    m_savedX = m_x;
    m_savedY = m_y;
    Release();
}

void CJpegItem::Refresh()
{
    // Create assigns m_file from its argument, so the argument is a copy that does not point into
    // m_file.
    const std::string name = m_name;
    const std::string file = m_file;
    Create(name.c_str(), file.c_str(), GetCore()->GetFrameSurface(), m_savedX, m_savedY);
}

void CJpegItem::Update(int32_t time)
{
    CItem::Update(time);
    CCore& core = *GetCore();
    if (!m_notify || m_scriptId == -1 || !m_enabled || !core.GetInputSwitch().IsOn())
        return;
    SizeFromPicture();
    const float width = core.GetScreenWidth(), height = core.GetScreenHeight();
    if (width <= 0.0f || height <= 0.0f)
        return;
    const CMouse& mouse = GetMouse();
    if (!IsInside(float(mouse.GetX()) / width, float(mouse.GetY()) / height))
        return;
    if (!m_focus) {
        // The flag stays set from here on, even through Release and another Create, so "Focus" is
        // sent once in the item's life.
        m_focus = true;
        Notify("Focus", 0, 1);
    }
    if (core.GetMouseButtons()[kLeftButton])
        Notify("Clic", 0, 0);
}

bool CJpegItem::TargetRect(CViewport& rect) const
{
    const CCore& core = *GetCore();
    const CDisplaySettings& display = CDisplay::GetSettings();
    if (m_fullScreen) {
        // A device attached without a display mode (tools) has the screen's size.
        const bool hasMode = display.width > 0 && display.height > 0;
        rect = hasMode ? CViewport(0, 0, display.width - 1, display.height - 1)
                       : CViewport(0, 0, core.GetScreenWidth() - 1, core.GetScreenHeight() - 1);
    } else {
        const int64_t w = core.GetScreenWidth(), h = core.GetScreenHeight();
        const CViewport& screen = core.GetInterfaceCamera().Viewport();
        const int64_t vw = screen.Width() > 0 ? screen.Width() : w, vh = screen.Height() > 0 ? screen.Height() : h;
        if (vw <= 0 || vh <= 0)
            return false;
        const auto trunc = [](double v) { return int32_t(std::trunc(v)); };
        // Right and bottom are inclusive, hence the - 1. With screen and view 800 wide, a
        // 400-pixel picture at m_x 0.25 covers 200 to 400 + 200 - 1 = 599. A view only 400 wide
        // doubles the picture: 800 * 400 / 400 = 800 pixels.
        rect = CViewport(trunc(double(w) * m_x), trunc(double(h) * m_y),
                         trunc(double(w * m_pictureWidth / vw) + double(w) * m_x - 1.0),
                         trunc(double(h * m_pictureHeight / vh) + double(h) * m_y - 1.0));
    }
    if (!m_target)
        return false;
    // The result is written to rect even when nothing is left of it, so callers must test the
    // return value before using it.
    const auto [clipped, hit] = CViewport::Intersect(rect, m_target->Bounds());
    rect = clipped;
    return hit;
}

// The whole picture is mapped onto the visible rectangle: a picture partly
// off the screen is squeezed, not cut.
void CJpegItem::OnPaint()
{
    if (!m_visible || !m_created || !m_texture)
        return;
    CViewport rect;
    if (!TargetRect(rect))
        return;
    // Every path from here must reach PopStates, or the states set below would remain for later
    // drawing.
    CDisplay::PushStates(false);
    CDisplay::SetCullMode(0);
    CDisplay::SetConstantColor(CColor(1.0f, 128.0f / 255.0f, 1.0f, 1.0f));
    CDisplay::EnableConstantColor(true);
    SetPixelProjection();
    CDisplay::SetFillMode(kFillSolid);
    CDisplay::SetTextureAddress(0, kAddressClamp, kAddressClamp, kAddressClamp);
    CDisplay::SetTextureFilter(0, kFilterPoint, kFilterPoint, kFilterPoint);
    CDisplay::SetStageOps(0, kArgTexture, kOpSelectArg1, kArgCurrent, kArgTexture, kOpSelectArg1, kArgCurrent);
    CDisplay::SetTexture(0, m_texture);
    // The inclusive edges become outer edges: 200 to 599 is drawn from 200 to 600, 400 pixels
    // wide.
    const float left = float(rect.left), top = float(rect.top);
    const float right = float(rect.right + 1), bottom = float(rect.bottom + 1);
    // Half a screen pixel in texture units, 0.5 / 400 = 0.00125 for a width of 400. It shifts all
    // four corners, so the right and bottom coordinates pass 1; the clamp addressing set above
    // keeps them from wrapping to the opposite edge.
    const float du = 0.5f / float(rect.Width()), dv = 0.5f / float(rect.Height());
    const float corners[4][4] = {{left, top, du, dv},
                                 {right, top, du + 1.0f, dv},
                                 {right, bottom, du + 1.0f, dv + 1.0f},
                                 {left, bottom, du, dv + 1.0f}};
    CDisplay::Begin(CDisplay::kTriangleFan);
    for (const auto& corner : corners) {
        CDisplay::TexCoord2(0, corner + 2);
        const float position[3] = {corner[0], corner[1], 0.0f};
        CDisplay::Vertex3(position);
    }
    CDisplay::End();
    CDisplay::PopStates();
}
