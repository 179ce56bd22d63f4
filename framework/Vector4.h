#pragma once

// Four floats: a row of a 4x4 matrix, a homogeneous point or a plane (a, b, c, d).
struct alignas(16) CVector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr CVector4() = default;
    constexpr CVector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    constexpr void Clear() { *this = CVector4(); }
    constexpr bool operator==(const CVector4&) const = default;
};
