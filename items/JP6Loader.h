#pragma once
#include "items/JpegStream.h"

#include <array>
#include <cstdint>
#include <vector>

class CFileManager;
namespace Ondrel {
class CSurface;
}

// Reads the six faces of a cube panorama from a JP6 file: JPEG pictures with an
// optional alpha plane ("AL") and depth plane ("ZBF") per face. Faces come in
// cube order: front, back, up, down, left, right.
class CJP6Loader {
public:
    static constexpr int32_t kFaceCount = 6;
    // Entry flags.
    static constexpr int32_t kPicture = 0x40;
    static constexpr int32_t kDepthPlane = 0x80;
    static constexpr int32_t kAlphaPlane = 0x100;
    // Versions.
    static constexpr int32_t kVersion1 = 0x10000;
    static constexpr int32_t kVersion2 = 0x20000;
    static constexpr int32_t kVersion2Sections = 0x20001;

    struct Entry {
        int32_t entrySize = 0;
        int32_t offset = 0;
        int32_t size = 0;
        int32_t flags = 0;
    };

    explicit CJP6Loader(CFileManager& files) : m_files(files) {}
    virtual ~CJP6Loader() = default;

    static const char* GetErrorText(int32_t code);
    // Only "v2.00.00" makes the loader work; anything else makes it refuse everything.
    bool SetVersion(const char* text);
    // Reads the whole file through the file manager and its header.
    bool Open(const char* name);
    // The same over a file already in memory.
    bool OpenData(std::vector<uint8_t> data);
    // Decodes the next face into image: 24-bit blue-green-red pixels of the
    // face's size. False after the sixth face, for an image of another size or
    // format, and for a face without its picture section (the loader then stays
    // on that face). A picture that cannot be decoded is logged ("Jpg %d") and
    // still moves on to the next face: true, the image black or as far as the
    // decoder got.
    bool ReadFace(Ondrel::CSurface& image);
    // Reads plane kDepthPlane or kAlphaPlane of the face last read into an image
    // of 4-byte pixels (the alpha plane into each pixel's fourth byte).
    bool ReadPlane(Ondrel::CSurface& image, int32_t plane);
    void Close();

    int32_t GetVersion() const { return m_version; }
    int32_t GetFaceWidth() const { return m_width; }
    int32_t GetFaceHeight() const { return m_height; }
    // Entries in cube order.
    const std::array<Entry, kFaceCount>& GetEntries() const { return m_entries; }

private:
    bool ReadHeader();
    bool ReadVersion1Header();
    bool ReadVersion2Header();
    bool EntriesFit() const;
    bool TakeFirstFaceSize();
    bool FaceSizeUsable() const;
    bool FacePicture(const Entry& entry, std::span<const uint8_t>& picture) const;
    bool FitsFace(const Ondrel::CSurface& image) const;
    void ClearFace(Ondrel::CSurface& image) const;
    bool WalkPlane(Ondrel::CSurface& image, const Entry& entry, int32_t plane) const;
    void DecodeAlpha(Ondrel::CSurface& image, std::span<const uint8_t> runs) const;
    bool HasSections() const { return (m_version & 1) != 0; }

    CFileManager& m_files;
    bool m_ready = false;
    bool m_open = false;
    std::vector<uint8_t> m_data;
    int32_t m_version = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_nextFace = 0;
    std::array<Entry, kFaceCount> m_entries{};
    CJpegStream m_stream;
};
