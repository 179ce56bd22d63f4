#pragma once
#include <cstdint>

// Raises Ondrel::CDirectXException for a failed device call made by operation
// ("CClass::Method"), carrying the result code.
[[noreturn]] void RaiseDeviceFailure(const char* operation, int32_t result);
