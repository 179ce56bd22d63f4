/*
 * Checks the text and type of the exception raised for a failed Direct3D result, and the
 * translation between engine pixel format codes and D3DFORMAT numbers in both directions. Values
 * without a counterpart become 0 on the device side and kUnknown on the engine side.
 */
#include "framework/DeviceTypes.h"
#include "framework/DirectXError.h"
#include "framework/Exception.h"

#include <gtest/gtest.h>

TEST(DirectXError, RaiseFormatsNameDescriptionAndOperation)
{
    try {
        RaiseDirectXError("CDirect3DDevice::Initialize", D3DERR_NOTAVAILABLE);
        FAIL() << "no exception";
    } catch (const std::exception& caught) {
        // Caught as std::exception and then cast, which shows that general handlers receive it too
        // and that the result code is still available.
        const auto* error = dynamic_cast<const Ondrel::CDirectXException*>(&caught);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->Result(), D3DERR_NOTAVAILABLE);
        EXPECT_STREQ(error->what(),
                     "Direct X (D3DERR_NOTAVAILABLE) : Requested item is not available, CDirect3DDevice::Initialize\n");
    }
}

TEST(DirectXError, UnknownCodeStillGivesAMessage)
{
    EXPECT_THROW(
        {
            try {
                RaiseDirectXError("Clear", 12345);
            } catch (const Ondrel::CDirectXException& error) {
                EXPECT_STREQ(error.what(), "Direct X (Unknown) : n/a, Clear\n");
                // Rethrown so that the surrounding EXPECT_THROW can check the type after the text
                // has been compared.
                throw;
            }
        },
        Ondrel::CDirectXException);
}

TEST(D3DFormat, BothWays)
{
    struct Case { int32_t code; D3DFORMAT format; };
    const Case kCases[] = {
        {CPixelFormat::kP8, 41},       {CPixelFormat::kR4G4B4, 30},   {CPixelFormat::kX8R8G8B8, 22},
        {CPixelFormat::kA8R8G8B8, 21}, {CPixelFormat::kR5G6B5, 23},   {CPixelFormat::kD16, 70},
        {CPixelFormat::kD32, 82},      {CPixelFormat::kD24S8, 75},    {CPixelFormat::kX8L8V8U8, 62},
        {CPixelFormat::kDxt1, 0x31545844}, {CPixelFormat::kYuy2, 0x32595559},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(ToD3DFormat(c.code), c.format) << c.code;
        EXPECT_EQ(FromD3DFormat(c.format).Code(), c.code) << c.format;
    }
    // Several device formats share one engine code, so these do not round trip: 71 becomes kD32,
    // which goes back out as 82, and 80 becomes kD16, which goes back out as 70.
    EXPECT_EQ(FromD3DFormat(71).Code(), CPixelFormat::kD32);
    EXPECT_EQ(FromD3DFormat(80).Code(), CPixelFormat::kD16);
}

TEST(D3DFormat, FormatsWithoutADeviceNumber)
{
    // Covers named formats with no device number as well as plain numbers, including a negative
    // one, so the lookup has to cope with codes outside its table.
    for (int32_t code : {int32_t(CPixelFormat::kUnknown), int32_t(CPixelFormat::kX8B8G8R8), int32_t(CPixelFormat::kR8G8B8A8),
                         int32_t(CPixelFormat::kLinA8R8G8B8), int32_t(CPixelFormat::kLinD24S8), 1, 3, 104, 200, -1})
        EXPECT_EQ(ToD3DFormat(code), 0u) << code;
    for (D3DFORMAT format : {0u, 32u /* X8B8G8R8 */, 999u})
        EXPECT_EQ(FromD3DFormat(format).Code(), CPixelFormat::kUnknown) << format;
}
