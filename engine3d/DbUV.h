#pragma once

// A pair of floats as the scene database stores it: texture coordinates, or
// any other eight-byte pair.
struct DbUV {
    float u = 0.0f;
    float v = 0.0f;

    constexpr bool operator==(const DbUV&) const = default;
};
