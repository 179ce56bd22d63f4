#pragma once

// low when value is not >= low (a value that is not a number included), high
// when value > high, else value.
constexpr float Clamp(float value, float low, float high)
{
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}
