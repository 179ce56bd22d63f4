/*
 * Provides the arithmetic for three-component vectors as small value operations that return new
 * vectors, apart from the in-place scaling.
 */
#pragma once
#include <cmath>

// The vector of all geometry: three single-precision floats.
struct C3DVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr C3DVector() = default;
    constexpr C3DVector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr C3DVector operator+(const C3DVector& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr C3DVector operator-(const C3DVector& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr C3DVector operator-() const { return {-x, -y, -z}; }
    constexpr C3DVector operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr C3DVector& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    // Compares exactly, component by component, without tolerance: 0 equals -0, and a vector
    // holding a NaN does not equal itself.
    constexpr bool operator==(const C3DVector&) const = default;

    // Enough for comparing lengths, and spares the square root.
    constexpr float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }

    // v * (1 / |v|): a zero vector gives non-finite components, as callers expect.
    C3DVector Normalized() const { return *this * (1.0f / Length()); }

    static constexpr float Dot(const C3DVector& a, const C3DVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr C3DVector Cross(const C3DVector& a, const C3DVector& b)
    {
        // The order of the operands sets the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1),
        // swapped it gives (0, 0, -1).
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
};
