#include "framework/Color.h"

#include "framework/FloatToInt.h"

namespace {

constexpr float kByteScale = 0.003921569f;  // 1/255 as the device's unpacking uses it

float Unpack(uint32_t argb, int shift) { return static_cast<float>((argb >> shift) & 0xFF) * kByteScale; }

}  // namespace

uint32_t PackColorComponent(float component)
{
    // A negative result read as unsigned is above 255 too.
    const int64_t value = FloatToInt<int64_t>(component * 255.0f);
    return value < 0 || value > 255 ? 255 : static_cast<uint32_t>(value);
}

CColor CColor::FromARGB(uint32_t argb) { return {Unpack(argb, 16), Unpack(argb, 8), Unpack(argb, 0), Unpack(argb, 24)}; }

uint32_t CColor::ToARGB() const
{
    return PackColorComponent(a) << 24 | PackColorComponent(r) << 16 | PackColorComponent(g) << 8 | PackColorComponent(b);
}
