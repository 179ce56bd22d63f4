/*
 * Loads the six faces of a cube panorama and draws them around the camera. Both loaders bring a
 * face to 24-bit pixels and hand it to StoreFace, which fills the device texture and, in software
 * mode, a CMipSurface in the same pixel format. Later changes to such a surface reach its texture
 * through UploadRows, and Draw uses the textures alone. The face number indexes the name codes,
 * corner lists, rotations, textures and surfaces alike, so all must keep one order. m_lastFaceSize
 * decides whether the next load reuses the existing objects.
 */
#include "items/PanoramaFaces.h"

#include "engine3d/Camera.h"
#include "files/FileManager.h"
#include "framework/BufferSurface.h"
#include "framework/Display.h"
#include "framework/Log.h"
#include "framework/RenderDevice.h"
#include "framework/Tga.h"
#include "items/JP6Loader.h"
#include "sound/PixelRows.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kHiddenGrey = 0xff808080;
// Half the cube's edge. A corner lies about 17320 from the centre (10000 times the square root of
// 3), so the camera's far plane must be beyond that; CPanoramaLook sets 100000.
constexpr float kCorner = 10000.0f;
// Texture coordinates keep half a texel of a 256 face inside the picture.
constexpr float kEdgeLow = 0.001953125f;
constexpr float kEdgeHigh = 0.998046875f;
constexpr int32_t kCullMode = 2;
constexpr int32_t kStagePreset = 3;
// The face code stands before the last 10 characters ("_00001.tga").
constexpr size_t kTgaCodeFromEnd = 12;
const char* const kFaceCodes[CPanoramaFaces::kFaceCount] = {"ft", "bk", "up", "dn", "lf", "rt"};

// Corners of the cube (signs of x, y, z) and each face's four corners.
const C3DVector kCorners[8] = {{-1, 1, 1},  {1, 1, 1},  {1, -1, 1},  {-1, -1, 1},
                               {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
// Each row goes round the edge of its face, because Draw sends the four corners as a triangle fan.
// Row 0 takes corners 0 to 3, which all have z = 1; row 2, the upper face, takes those with y =
// -1, since y points down here.
constexpr int kFaceCorners[CPanoramaFaces::kFaceCount][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {3, 2, 6, 7},
                                                             {4, 5, 1, 0}, {3, 7, 4, 0}, {6, 2, 1, 5}};

// Face k's picture is what a camera turned to face k sees, row 0 at the top:
// a corner's texture coordinates are where that camera sees it.
void FaceTexCoord(int32_t face, const C3DVector& corner, float (&st)[2])
{
    static const CQuaternion rotations[CPanoramaFaces::kFaceCount] = {
        CQuaternion::LookAt({0, 0, 1}, {0, -1, 0}),  CQuaternion::LookAt({0, 0, -1}, {0, -1, 0}),
        CQuaternion::LookAt({0, -1, 0}, {0, 0, -1}), CQuaternion::LookAt({0, 1, 0}, {0, 0, 1}),
        CQuaternion::LookAt({-1, 0, 0}, {0, -1, 0}), CQuaternion::LookAt({1, 0, 0}, {0, -1, 0})};
    // Corners of a face lie one unit along its viewing axis, so each quotient below is 1 or -1
    // give or take rounding, and its sign alone picks the edge.
    const C3DVector local = rotations[face].InverseRotate(corner);
    st[0] = local.x / local.z > 0 ? kEdgeHigh : kEdgeLow;
    st[1] = local.y / local.z > 0 ? kEdgeHigh : kEdgeLow;
}

bool EndsWithTga(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string extension = name.substr(name.size() - 4);
    // tolower needs an unsigned char value; passing it a negative char from an accented name would
    // be undefined behaviour.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".tga";
}

// The picture's rows packed back to back, as the converters read them.
const uint8_t* PackedRows(const Ondrel::CSurface& picture, std::vector<uint8_t>& packed)
{
    const size_t rowBytes = size_t(picture.width) * 3;
    // Rows already lie back to back, so no copy is made. The result points either into the picture
    // or into packed, and both must outlive its use.
    if (picture.RowBytes() == ptrdiff_t(rowBytes))
        return picture.bits;
    packed.resize(rowBytes * size_t(picture.height));
    for (int32_t y = 0; y < picture.height; ++y)
        std::memcpy(&packed[rowBytes * size_t(y)], picture.Row(y), rowBytes);
    return packed.data();
}

}  // namespace

bool ConvertPictureRows(const Ondrel::CSurface& picture, uint8_t* target, int32_t pitch, CPixelFormat format)
{
    std::vector<uint8_t> packed;
    const uint8_t* source = PackedRows(picture, packed);
    auto* words = reinterpret_cast<uint16_t*>(target);
    // 5:5:5 and 5:6:5 both use 16-bit pixels, so the pixel size can't tell them apart, but green
    // has 5 bits in one and 6 in the other.
    switch (MaskBitCount(format.Mask(1))) {
    case 5: ConvertRows24To555Dithered(source, words, picture.width, picture.height, pitch); return true;
    case 6: ConvertRows24To565Dithered(source, words, picture.width, picture.height, pitch); return true;
    case 8: ConvertRows24To32(source, target, picture.width, picture.height, pitch); return true;
    default: return false;
    }
}

// ---- Face textures ----

CFaceTexture::CFaceTexture(int32_t size, CPixelFormat format, std::unique_ptr<CDeviceTexture> texture)
    : C2DTexture(uint32_t(size), uint32_t(size), format, 1, 0), m_texture(std::move(texture))
{
}

// Defined here because the header only forward-declares CDeviceTexture, and unique_ptr needs the
// full type to delete it.
CFaceTexture::~CFaceTexture() = default;

void CFaceTexture::ReleaseDeviceObject()
{
    // Only the device texture goes; the CFaceTexture stays in its slot, and Fill, UpdateLevel and
    // UploadRows then return without doing anything.
    m_texture.reset();
}

std::unique_ptr<CFaceTexture> CFaceTexture::Create(int32_t size, CPixelFormat format)
{
    CRenderDevice* device = CDisplay::GetRenderDevice();
    if (device == nullptr)
        return nullptr;
    D3DTEXTURE_DESC desc;
    desc.width = desc.height = uint32_t(size);
    desc.format = format;
    std::unique_ptr<CDeviceTexture> texture;
    if (device->CreateTexture(desc, &texture) != D3D_OK || !texture)
        return nullptr;
    return std::unique_ptr<CFaceTexture>(new CFaceTexture(size, format, std::move(texture)));
}

void CFaceTexture::Fill(const Ondrel::CSurface& picture)
{
    D3DLOCKED_RECT locked;
    if (!m_texture || m_texture->LockRect(0, &locked, 0) != D3D_OK || locked.bits == nullptr)
        return;
    // locked.pitch counts bytes, while ConvertPictureRows counts pixels: 1024 bytes at 32 bits per
    // pixel become 256. The lower bound of 1 prevents a division by zero for formats under 8 bits.
    const int32_t bytesPerPixel = std::max(Format().BitsPerPixel() / 8, 1);
    ConvertPictureRows(picture, static_cast<uint8_t*>(locked.bits), locked.pitch / bytesPerPixel, Format());
    m_texture->UnlockRect(0);
}

void CFaceTexture::UpdateLevel(uint32_t level, Ondrel::CSurface& surface)
{
    D3DLOCKED_RECT locked;
    if (!m_texture || m_texture->LockRect(level, &locked, 0) != D3D_OK || locked.bits == nullptr)
        return;
    Ondrel::CSurface target;
    const int32_t bytesPerPixel = std::max(Format().BitsPerPixel() / 8, 1);
    target.InitWithBits(int32_t(Width()), int32_t(Height()), Format(), locked.pitch / bytesPerPixel,
                        static_cast<uint8_t*>(locked.bits), 0, 1);
    Ondrel::CSurface::Convert(target, surface);
    m_texture->UnlockRect(level);
}

// ---- Loading ----

std::string CPanoramaFaces::TgaFaceName(const std::string& name, int32_t face)
{
    // Both tests protect the lines below: a short name would make the position wrap round, and
    // face indexes kFaceCodes. With face 1, "sky_ft_00001.tga" (16 characters) has its code at
    // position 4 and becomes "sky_bk_00001.tga".
    if (name.size() < kTgaCodeFromEnd || face < 0 || face >= kFaceCount)
        return {};
    std::string faceName = name;
    faceName.replace(name.size() - kTgaCodeFromEnd, 2, kFaceCodes[face]);
    return faceName;
}

bool CPanoramaFaces::Load(CFileManager& files, const std::string& name, const Target& target,
                          const std::function<void()>& betweenFaces)
{
    return EndsWithTga(name) ? LoadTga(files, name, target, betweenFaces)
                             : LoadJP6(files, name, target, betweenFaces);
}

bool CPanoramaFaces::LoadJP6(CFileManager& files, const std::string& name, const Target& target,
                             const std::function<void()>& betweenFaces)
{
    CJP6Loader loader(files);
    if (!loader.SetVersion("v2.00.00")) {
        LogMessage("Erreur( CWarpItem \\ AllocJP6Loader ) : Erreur allocation loader JP6 !");
        LogMessage("Erreur( CWarpItem \\ Loadpanorama ) : Erreur alloc JP6 loader!");
        return false;
    }
    if (!loader.Open(name.c_str())) {
        LogMessage("Erreur( CWarpItem \\ Loadpanorama ) : Erreur ouverture fichier %s !", name.c_str());
        return false;
    }
    // Cube faces are square.
    const int32_t size = loader.GetFaceWidth();
    if (size != loader.GetFaceHeight())
        return false;
    CBufferSurface picture(size, size, CPixelFormat::kR8G8B8);
    // Compared before m_lastFaceSize takes the new size; the other way round, recreate would
    // always be false.
    const bool recreate = size != m_lastFaceSize;
    m_lastFaceSize = size;
    for (int32_t face = 0; face < kFaceCount; ++face) {
        if (betweenFaces)
            betweenFaces();
        if (!loader.ReadFace(picture))
            return false;
        StoreFace(face, picture, recreate, target);
    }
    return true;
}

bool CPanoramaFaces::LoadTga(CFileManager& files, const std::string& name, const Target& target,
                             const std::function<void()>& betweenFaces)
{
    // All six files are read and checked before the first face is stored, so a missing or unfit
    // file leaves the current faces untouched.
    std::array<CMipSurface, kFaceCount> pictures;
    for (int32_t face = 0; face < kFaceCount; ++face) {
        if (betweenFaces)
            betweenFaces();
        const std::string faceName = TgaFaceName(name, face);
        std::istream* in = faceName.empty() ? nullptr : files.OpenStream(faceName.c_str(), kStreamInput | kStreamBinary);
        if (in == nullptr)
            return false;
        CMipSurface palette;
        const bool read = TgaLoad(*in, pictures[face], palette);
        // Closed before the checks, so that a refused picture doesn't leave the stream open.
        files.CloseStream(in);
        // Six square 24-bit faces of one size: anything else would be read past its end.
        const CMipSurface& picture = pictures[face];
        if (!read || picture.format.BitsPerPixel() != 24 || picture.width != picture.height ||
            picture.width != pictures[0].width)
            return false;
    }
    const int32_t size = pictures[0].width;
    const bool recreate = size != m_lastFaceSize;
    for (int32_t face = 0; face < kFaceCount; ++face) {
        Ondrel::CSurface::CScopedLock lock(pictures[face], Ondrel::kSurfaceLockSource);
        StoreFace(face, pictures[face], recreate, target);
    }
    m_lastFaceSize = size;
    return true;
}

void CPanoramaFaces::StoreFace(int32_t face, const Ondrel::CSurface& picture, bool recreate, const Target& target)
{
    auto& texture = m_textures[size_t(face)];
    // The slot is reused unless the size changed or it is empty. Neither target.format nor a
    // released device texture is looked at, so after a change of either the caller must use
    // Invalidate before loading.
    if (recreate || !texture)
        texture = CFaceTexture::Create(picture.width, target.format);
    if (texture)
        texture->Fill(picture);
    CMipSurface& surface = m_surfaces[size_t(face)];
    if (target.hardware) {
        surface.Release();
        return;
    }
    // Covers a switch from hardware mode too, where the surface was released though the size is
    // unchanged.
    if (recreate || !surface.AlignedStart() || surface.width != picture.width) {
        surface.Create(picture.width, picture.height, target.format, picture.width + 32, 1);
        surface.Allocate();
    }
    Ondrel::CSurface::CScopedLock lock(surface, Ondrel::kSurfaceLockTarget);
    ConvertPictureRows(picture, surface.bits, surface.pitch, target.format);
}

void CPanoramaFaces::UploadRows(int32_t face, int32_t firstRow, int32_t lastRow)
{
    CMipSurface& surface = m_surfaces[size_t(face)];
    CFaceTexture* texture = m_textures[size_t(face)].get();
    // Rows beyond the picture are allowed: -5 to 300 on a 256-row face becomes 0 to 255. A range
    // wholly outside ends with firstRow above lastRow and is dropped below.
    firstRow = std::max(firstRow, 0);
    lastRow = std::min(lastRow, surface.height - 1);
    D3DLOCKED_RECT locked;
    if (!texture || !texture->DeviceTexture() || !surface.AlignedStart() || firstRow > lastRow ||
        texture->DeviceTexture()->LockRect(0, &locked, 0) != D3D_OK || locked.bits == nullptr)
        return;
    Ondrel::CSurface::CScopedLock lock(surface, Ondrel::kSurfaceLockSource);
    // A plain copy is enough, since StoreFace gives texture and surface the same target.format. It
    // goes row by row, as the two pitches can differ.
    const size_t rowBytes = size_t(surface.width) * size_t(surface.BytesPerPixel());
    for (int32_t row = firstRow; row <= lastRow; ++row)
        std::memcpy(static_cast<uint8_t*>(locked.bits) + ptrdiff_t(row) * locked.pitch, surface.Row(row), rowBytes);
    texture->DeviceTexture()->UnlockRect(0);
}

void CPanoramaFaces::Release()
{
    m_lastFaceSize = -1;
    for (auto& texture : m_textures)
        texture.reset();
    for (auto& surface : m_surfaces)
        surface.Release();
}

// ---- Drawing ----

void CPanoramaFaces::Draw(const CCamera& camera) const
{
    CDisplay::PushStates(true);
    CDisplay::SetTransform(0, CMatrix4());
    const CFrame& node = camera.Node();
    CMatrix4 view;
    // The camera's position is replaced by zero, which keeps the cube centred on the viewer
    // wherever the camera node stands. Rotation and scale are kept, and the inverse turns the
    // node's placement into a view matrix.
    view.SetRotationTranslationScale(CMatrix3::FromQuaternion(node.WorldRotation()), C3DVector(), node.WorldScale());
    CDisplay::SetTransform(2, view.Inverse());
    CDisplay::SetTransform(1, camera.GetProjectionMatrix());
    CDisplay::SetCullMode(kCullMode);
    CDisplay::SetDepthTest(0);
    CDisplay::EnableConstantColor(true);
    CDisplay::SetConstantColor(CColor{1, 1, 1, 1});
    CDisplay::SetTextureFilter(0, 2, 2, 1);
    CDisplay::SetStageMode(0, kStagePreset);
    for (int32_t face = 0; face < kFaceCount; ++face) {
        CDisplay::SetTexture(0, m_textures[size_t(face)].get());
        CDisplay::Begin(CDisplay::kTriangleFan);
        for (int corner : kFaceCorners[face]) {
            float st[2];
            FaceTexCoord(face, kCorners[corner], st);
            const float xyz[3] = {kCorners[corner].x * kCorner, kCorners[corner].y * kCorner,
                                  kCorners[corner].z * kCorner};
            CDisplay::TexCoord2(0, st);
            CDisplay::Vertex3(xyz);
        }
        CDisplay::End();
    }
    CDisplay::PopStates();
}

void CPanoramaFaces::DrawHidden()
{
    CDisplay::Clear(1, &kHiddenGrey, 1.0f, 0);
}
