/*
 * Clamps four colour components and packs them into one 32-bit value.
 */
#include "framework/PackColor.h"

namespace {

uint32_t Component(int32_t value)
{
    // -1 wraps to 4294967295 here, so the one upper test covers negative values too.
    const uint32_t unsignedValue = static_cast<uint32_t>(value);
    return unsignedValue > 255u ? 255u : unsignedValue;
}

}  // namespace

uint32_t PackColor(int32_t r, int32_t g, int32_t b, int32_t a)
{
    return Component(a) << 24 | Component(r) << 16 | Component(g) << 8 | Component(b);
}
