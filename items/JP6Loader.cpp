#include "items/JP6Loader.h"

#include "files/FileManager.h"
#include "framework/ByteReader.h"
#include "framework/Log.h"
#include "framework/Surface.h"
#include "framework/Tga.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr size_t kVersion1HeaderSize = 40;
constexpr size_t kVersion2HeaderSize = 110;
constexpr int32_t kEntrySize = 16;
constexpr uint8_t kOpaque = 255;
// The largest face side the engine can draw, as for TGA pictures: a larger
// header would have the panorama allocate gigabytes before reading a face.
constexpr int32_t kMaxFaceSide = kTgaMaxSide;

// Cube face k is stored in entry kVersion2Order[k], or at offset number kVersion1Order[k].
constexpr int kVersion2Order[CJP6Loader::kFaceCount] = {2, 0, 5, 1, 3, 4};
constexpr int kVersion1Order[CJP6Loader::kFaceCount] = {5, 6, 1, 2, 3, 4};
// Flags of cube faces 0 to 5 in a version 1 file.
constexpr int32_t kVersion1Flags[CJP6Loader::kFaceCount] = {0x41, 0x42, 0x44, 0x48, 0x50, 0x60};

// One tagged section of a face: a 4-byte tag padded with zeros, an int32
// length counting itself and the data, then the data.
struct Section {
    std::string_view tag;
    std::span<const uint8_t> data;
};

// The section at the reader's position; false when it does not fit in what
// remains or is too short to make progress.
bool ReadSection(CByteReader& in, char (&tagBuffer)[5], Section& section)
{
    const auto tag = in.ReadBytes(4);
    const int32_t length = in.ReadI32();
    if (!in.Ok() || length < 4 || !in.CanHold(uint32_t(length) - 4, 1))
        return false;
    std::memcpy(tagBuffer, tag.data(), 4);
    tagBuffer[4] = 0;
    section.tag = tagBuffer;
    section.data = in.ReadBytes(size_t(length) - 4);
    return in.Ok();
}

bool IsPlaneTag(int32_t plane, std::string_view tag)
{
    return tag == (plane == CJP6Loader::kAlphaPlane ? "AL" : "ZBF");
}

}  // namespace

const char* CJP6Loader::GetErrorText(int32_t code)
{
    switch (code) {
    case -8101: return "Erreur de lecture !";
    case -8102: return "Erreur allocation buffer de lecture !";
    case -8103: return "Erreur Lecture des donnés impossible !";
    case -8104: return "Erreur decompression des données impossible !";
    case -8105: return "Erreur interne !";
    case -8106: return "Erreur Source de donné inconnu !";
    case -8107: return "Erreur Format de couleur inconnu !";
    case -8108: return "Erreur pointeur de fichier null !";
    case -8109: return "Erreur flux invalide !";
    case -8110: return "Erreur d'écriture !";
    default: return "Erreur inconu !";
    }
}

bool CJP6Loader::SetVersion(const char* text)
{
    m_ready = text != nullptr && std::strcmp(text, "v2.00.00") == 0;
    return m_ready;
}

bool CJP6Loader::Open(const char* name)
{
    std::vector<uint8_t> data;
    if (!m_ready || !m_files.ReadWholeFile(name, data))
        return false;
    return OpenData(std::move(data));
}

bool CJP6Loader::OpenData(std::vector<uint8_t> data)
{
    Close();
    if (!m_ready)
        return false;
    m_data = std::move(data);
    m_nextFace = 0;
    m_open = ReadHeader();
    if (!m_open)
        m_data.clear();
    return m_open;
}

void CJP6Loader::Close()
{
    m_open = false;
    m_data.clear();
    m_data.shrink_to_fit();
    m_version = m_width = m_height = 0;
    m_entries = {};
}

bool CJP6Loader::ReadHeader()
{
    CByteReader in(m_data);
    in.Skip(4);
    m_version = in.ReadI32();
    if (!in.Ok() || std::memcmp(m_data.data(), "JP6", 3) != 0)
        return false;
    if (m_version == kVersion1)
        return ReadVersion1Header() && EntriesFit() && TakeFirstFaceSize() && FaceSizeUsable();
    if (m_version == kVersion2 || m_version == kVersion2Sections)
        return ReadVersion2Header() && EntriesFit() && FaceSizeUsable();
    return false;
}

bool CJP6Loader::FaceSizeUsable() const
{
    if (m_width <= kMaxFaceSide && m_height <= kMaxFaceSide)
        return true;
    LogMessage("Erreur( CJP6Loader \\ Open ) : Taille de face trop grande (%d x %d) !", m_width, m_height);
    return false;
}

bool CJP6Loader::ReadVersion1Header()
{
    if (m_data.size() < kVersion1HeaderSize)
        return false;
    CByteReader in(m_data);
    in.Skip(16);
    std::array<int64_t, kFaceCount + 1> offsets{};
    for (int i = 0; i < kFaceCount; ++i)
        offsets[i] = in.ReadI32();
    offsets[kFaceCount] = int64_t(m_data.size());
    for (int k = 0; k < kFaceCount; ++k) {
        const int i = kVersion1Order[k] - 1;
        const int64_t size = offsets[i + 1] - offsets[i];
        if (size < 0 || size > INT32_MAX)
            return false;
        m_entries[k] = {kEntrySize, int32_t(offsets[i]), int32_t(size), kVersion1Flags[k]};
    }
    return in.Ok();
}

bool CJP6Loader::ReadVersion2Header()
{
    CByteReader in(m_data);
    in.Skip(8);
    m_width = in.ReadU16();
    m_height = in.ReadU16();
    in.Skip(2);  // bits per pixel and face count: always 24 and 6
    std::array<Entry, kFaceCount> stored{};
    for (Entry& entry : stored)
        entry = {in.ReadI32(), in.ReadI32(), in.ReadI32(), in.ReadI32()};
    if (!in.Ok() || in.Position() != kVersion2HeaderSize || m_width == 0 || m_height == 0)
        return false;
    for (int k = 0; k < kFaceCount; ++k)
        m_entries[k] = stored[kVersion2Order[k]];
    return true;
}

// Every face's data must lie inside the file.
bool CJP6Loader::EntriesFit() const
{
    return std::all_of(m_entries.begin(), m_entries.end(), [this](const Entry& entry) {
        return entry.offset >= 0 && entry.size >= 0 && uint64_t(entry.offset) + uint64_t(entry.size) <= m_data.size();
    });
}

// A version 1 header has no face size: the first face's picture gives it.
bool CJP6Loader::TakeFirstFaceSize()
{
    CJpegStream first;
    std::span<const uint8_t> picture;
    if (!FacePicture(m_entries[0], picture) || !first.ReadHeader(picture))
        return false;
    m_width = first.Width();
    m_height = first.Height();
    return true;
}

// The face's JPEG: the whole entry, or its leading "JPG" section. False when
// a face with sections has no "JPG" section first.
bool CJP6Loader::FacePicture(const Entry& entry, std::span<const uint8_t>& picture) const
{
    const std::span<const uint8_t> bytes(m_data.data() + entry.offset, size_t(entry.size));
    picture = bytes;
    if (!HasSections())
        return true;
    CByteReader in(bytes);
    char tag[5];
    Section section;
    if (!ReadSection(in, tag, section) || section.tag != "JPG")
        return false;
    picture = section.data;
    return true;
}

bool CJP6Loader::ReadFace(Ondrel::CSurface& image)
{
    if (!m_ready || !m_open || m_nextFace >= kFaceCount || !FitsFace(image))
        return false;
    std::span<const uint8_t> picture;
    if (!FacePicture(m_entries[m_nextFace], picture))
        return false;
    // From here the face counts as read, decoded or not: a damaged face does
    // not hold back the faces after it.
    ++m_nextFace;
    if (!m_stream.ReadHeader(picture)) {
        ClearFace(image);
        return true;
    }
    if (m_stream.Width() != m_width || m_stream.Height() != m_height) {
        LogMessage("Jpg %d", -8107);
        ClearFace(image);
        return true;
    }
    // A picture the decoder cannot finish keeps what the decoder wrote.
    m_stream.Decode(image);
    return true;
}

// The image must hold a face of the header's size in 24-bit pixels.
bool CJP6Loader::FitsFace(const Ondrel::CSurface& image) const
{
    return image.bits != nullptr && image.format.BitsPerPixel() == 24 && image.width == m_width &&
           image.height == m_height && image.pitch > 0;
}

// A face that could not be decoded shows black, not the face before it.
void CJP6Loader::ClearFace(Ondrel::CSurface& image) const
{
    for (int32_t y = 0; y < image.height; ++y)
        std::memset(image.Row(y), 0, size_t(image.width) * 3);
}

bool CJP6Loader::ReadPlane(Ondrel::CSurface& image, int32_t plane)
{
    if (!m_ready || !m_open || m_nextFace == 0 || (plane != kDepthPlane && plane != kAlphaPlane))
        return false;
    if (image.bits == nullptr || image.format.BitsPerPixel() != 32 || image.width < m_width ||
        image.height < m_height)
        return false;
    const Entry& entry = m_entries[m_nextFace - 1];
    if ((entry.flags & plane) == 0) {
        if (plane == kAlphaPlane)
            DecodeAlpha(image, {});
        return false;
    }
    return HasSections() && WalkPlane(image, entry, plane);
}

bool CJP6Loader::WalkPlane(Ondrel::CSurface& image, const Entry& entry, int32_t plane) const
{
    CByteReader in(m_data.data() + entry.offset, size_t(entry.size));
    char tag[5];
    Section section;
    while (in.Remaining() > 0) {
        if (!ReadSection(in, tag, section))
            return false;
        // The depth plane is carried but nothing draws with it.
        if (plane == kAlphaPlane && IsPlaneTag(plane, section.tag))
            DecodeAlpha(image, section.data);
    }
    return true;
}

// Runs of (count - 1, alpha) fill the face's pixels left to right and top to
// bottom, across row ends; runs past the last pixel are dropped. Without runs
// every pixel is opaque.
void CJP6Loader::DecodeAlpha(Ondrel::CSurface& image, std::span<const uint8_t> runs) const
{
    const int64_t total = int64_t(m_width) * m_height;
    int64_t pixel = 0;
    auto put = [&](uint8_t alpha) {
        image.PixelAt(int32_t(pixel % m_width), int32_t(pixel / m_width))[3] = alpha;
        ++pixel;
    };
    for (size_t i = 0; i + 1 < runs.size() && pixel < total; i += 2)
        for (int n = 0; n <= runs[i] && pixel < total; ++n)
            put(runs[i + 1]);
    if (runs.empty())
        while (pixel < total)
            put(kOpaque);
}
