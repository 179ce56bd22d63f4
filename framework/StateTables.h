#pragma once
#include <cstdint>

#include "framework/DeviceTypes.h"

// The engine's numbering of render-state values and the device's values they
// stand for. A value outside a table gives the table's first entry.

D3DCMPFUNC ToDeviceCompare(int32_t func);
D3DSTENCILOP ToDeviceStencilOp(int32_t op);
D3DBLEND ToDeviceBlend(int32_t factor);
D3DBLENDOP ToDeviceBlendOp(int32_t op);
D3DCULL ToDeviceCull(int32_t mode);
D3DFILLMODE ToDeviceFill(int32_t mode);
D3DSHADEMODE ToDeviceShade(int32_t mode);
// Engine 0 exponential, 1 exponential squared, 2 linear.
D3DFOGMODE ToDeviceFog(int32_t mode);
D3DTEXTUREFILTERTYPE ToDeviceFilter(int32_t filter);
D3DTEXTUREADDRESS ToDeviceAddress(int32_t mode);
// Engine 0..23 are the device's operations from "disable" on.
D3DTEXTUREOP ToDeviceTextureOp(int32_t op);
// 0 current, 1 diffuse, 2 specular, 3 texture, 4 temporary, 5 texture with
// alpha replicated, 6 complement of texture.
uint32_t ToDeviceTextureArg(int32_t arg);
// Bit 3: 4 coordinates, else bit 2: 3, else bit 1: 2, else bit 0: 1; bit 4 projected.
uint32_t ToDeviceTransformFlags(int32_t flags);
