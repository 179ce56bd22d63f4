#pragma once
#include <concepts>
#include <limits>

// The one float-to-integer conversion of the engine: truncates toward zero
// like a C cast, but a value out of the integer's range saturates and NaN
// gives 0, where a plain cast would be undefined.
template <std::integral Int, std::floating_point Float>
constexpr Int FloatToInt(Float value)
{
    if (value != value)  // NaN
        return 0;
    constexpr Float kLowest = static_cast<Float>(std::numeric_limits<Int>::lowest());
    // max() + 1 is a power of two, so it is exact in any floating type.
    constexpr Float kAboveMax = static_cast<Float>(std::numeric_limits<Int>::max() / 2 + 1) * 2;
    if (value <= kLowest)
        return std::numeric_limits<Int>::lowest();
    if (value >= kAboveMax)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}
