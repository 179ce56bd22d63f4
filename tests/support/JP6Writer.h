#pragma once
#include <array>
#include <cstdint>
#include <vector>

// Builds JP6 panorama files for tests, benchmarks, fuzz seeds and the sample
// game's data.
struct SJP6Face {
    std::vector<uint8_t> jpeg;
    // "AL" runs: pairs (count - 1, alpha). Written when hasAlpha.
    bool hasAlpha = false;
    std::vector<uint8_t> alphaRuns;
    // "ZBF" contents. Written when hasDepth.
    bool hasDepth = false;
    std::vector<uint8_t> depth;
};

// The faces in cube order (front, back, up, down, left, right). Version 0x10000
// and 0x20000 files hold the pictures only (0x20000 entries still flag the
// planes); 0x20001 files hold "JPG", "AL", "ZBF" sections in that order.
std::vector<uint8_t> WriteJP6(int32_t version, uint16_t width, uint16_t height,
                              const std::array<SJP6Face, 6>& faces);

// Encodes 3-byte blue-green-red rows (packed) as a JPEG.
std::vector<uint8_t> EncodeJpegFace(const std::vector<uint8_t>& bgr, int32_t width, int32_t height,
                                    int quality = 95);

// A face of one colour (0xRRGGBB) whose top-left quarter is black, so that a
// face turned, mirrored or taken from the wrong entry shows.
std::vector<uint8_t> MarkedFace(int32_t size, uint32_t rgb);

// Six marked faces of six colours, encoded: the colours of kJP6FaceColours.
extern const std::array<uint32_t, 6> kJP6FaceColours;
std::array<SJP6Face, 6> MarkedCubeFaces(int32_t size);
