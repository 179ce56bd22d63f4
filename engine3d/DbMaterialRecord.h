#pragma once
#include <cstdint>
#include <string>

// Flags of a scene database's material, with the words of the text dump.
enum : uint32_t {
    kDbMaterialOpacity = 0x01,
    kDbMaterialAdditive = 0x02,
    kDbMaterialSubtractive = 0x04,
    kDbMaterialTile = 0x08,
    kDbMaterialClamp = 0x10,
    kDbMaterialMirror = 0x20,
};

// A material of a scene database. Colours are 0xAARRGGBB: colour0 ambient,
// colour1 diffuse, colour2 emissive, colour3 specular.
struct DbMaterialRecord {
    std::string name;
    std::string string1;
    std::string textureName;  // empty for an untextured material
    std::string string3;
    std::string string4;
    std::string string5;
    std::string string6;
    uint32_t colour0 = 0;
    uint32_t colour1 = 0;
    uint32_t colour2 = 0;
    uint32_t colour3 = 0;
    float power = 0.0f;
    float transparency = 0.0f;  // 0 opaque to 1 clear
    uint32_t flags = 0;
    float factor = 1.0f;

    bool operator==(const DbMaterialRecord&) const = default;
};
