#pragma once
#include <cstdint>

// A colour of the render states: four floats red, green, blue, alpha.
struct CColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    constexpr CColor() = default;
    constexpr CColor(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    bool operator==(const CColor&) const = default;
    CColor operator*(float scale) const { return {r * scale, g * scale, b * scale, a * scale}; }

    // Each byte of 0xAARRGGBB times 1/255.
    static CColor FromARGB(uint32_t argb);
    // The device's 32-bit form: each component times 255, truncated toward
    // zero; anything that does not land in 0..255 (negative or too large)
    // becomes 255, and not-a-number gives 0.
    uint32_t ToARGB() const;
};

// One component as the device packs it.
uint32_t PackColorComponent(float component);
