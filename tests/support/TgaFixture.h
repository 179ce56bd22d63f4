#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Builds TGA files in memory for tests, benchmarks and fuzz seeds.
struct STgaFixture {
    uint8_t imageType = 2;
    uint8_t pixelDepth = 32;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t descriptor = 0;
    std::string id;
    uint8_t colorMapType = 0;
    uint16_t colorMapFirst = 0;
    uint8_t colorMapEntrySize = 0;
    std::vector<uint32_t> colorMap;
    // In stored order; run-length types pack equal neighbours into repeat packets
    // and the rest into raw packets, across row ends.
    std::vector<uint32_t> pixels;
    // When not empty, stored instead of the encoded pixels.
    std::string pixelData;
};

std::string WriteTgaFixture(const STgaFixture& fixture);

// A picture of width x height with runs and noise, as run-length encoded
// 32-bit TGA (type 10).
std::string MakeRunLengthTga(uint16_t width, uint16_t height);
