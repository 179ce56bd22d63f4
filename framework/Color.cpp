#include "framework/Color.h"

namespace {

constexpr float kByteScale = 0.003921569f;  // 1/255 as the device's unpacking uses it

float Unpack(uint32_t argb, int shift) { return static_cast<float>((argb >> shift) & 0xFF) * kByteScale; }

}  // namespace

uint32_t PackColorComponent(float component)
{
    const float scaled = component * 255.0f;
    // Truncation toward zero: -1 < scaled < 256 are the values with a defined
    // integer result; a negative result read as unsigned saturates.
    if (!(scaled > -1.0f && scaled < 256.0f))
        return 255;
    const int value = static_cast<int>(scaled);
    return value > 255 ? 255 : static_cast<uint32_t>(value);
}

CColor CColor::FromARGB(uint32_t argb) { return {Unpack(argb, 16), Unpack(argb, 8), Unpack(argb, 0), Unpack(argb, 24)}; }

uint32_t CColor::ToARGB() const
{
    return PackColorComponent(a) << 24 | PackColorComponent(r) << 16 | PackColorComponent(g) << 8 | PackColorComponent(b);
}
