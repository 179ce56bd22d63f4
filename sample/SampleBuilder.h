#pragma once
#include <cstdint>
#include <string>

// The sample game's places: decor, scene, and the colour its faces are
// painted in (0xRRGGBB), so a test can tell them apart on the screen.
struct SamplePlace {
    const char* decor;
    const char* scene;
    uint32_t colour;
};
constexpr SamplePlace kSamplePlaces[] = {
    {"Garden", "Warp_1", 0x2E8B57},
    {"Garden", "Warp_2", 0x1E64C8},
    {"House", "Warp_3", 0xB03A2E},
    {"House", "Warp_4", 0x7D3C98},
};
constexpr int32_t kSampleFaceSize = 512;

// Builds the sample game's data from its sources (the folder holding Scp/ and
// Spr/) into outFolder: "data" is the installed game (install list and
// archive), "Datas" the same files loose for developer mode. False, with a
// message on standard error, when a source is missing or a file cannot be
// written.
bool BuildSampleData(const std::string& sourceFolder, const std::string& outFolder);
