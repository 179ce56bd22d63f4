/*
 * Throws an exception that carries the result code twice, in its message and as a number.
 */
#include "framework/DeviceFailure.h"

#include <string>

#include "framework/Exception.h"

void RaiseDeviceFailure(const char* operation, int32_t result)
{
    throw Ondrel::CDirectXException(
        "Direct X (" + std::to_string(result) + ") : device call failed, " + std::string(operation) + "\n", result);
}
