#pragma once
#include "framework/PixelFormat.h"

#include <cstdint>

// Device and input failures become exceptions here, and pixel formats travel
// between the framework's codes and the device's format numbers.

// Throws Ondrel::CDirectXException with "Direct X (<name>) : <description>, <operation>\n".
// operation names the failing call, "CClass::Operation".
[[noreturn]] void RaiseDirectXError(const char* operation, int32_t result);

// The standard symbolic name and description of a result code; texts of their
// own for a code the table does not know.
const char* GetResultName(int32_t result);
const char* GetResultDescription(int32_t result);

// The device's format numbers (D3DFORMAT).
using D3DFORMAT = uint32_t;

// 0 (unknown) for a pixel format the device has no number for.
D3DFORMAT ToD3DFormat(CPixelFormat format);
// CPixelFormat::kUnknown for a device format the framework does not use.
CPixelFormat FromD3DFormat(D3DFORMAT format);
