/*
 * Turns numeric device results into named, described exceptions and translates pixel formats in
 * both directions. Everything rests on constant tables searched from the top, so a lookup keeps no
 * state and a miss yields a fixed fallback. Writing a format uses one table; reading one back
 * tries that table first and then a second list of extra device numbers.
 */
#include "framework/DirectXError.h"

#include "framework/DeviceTypes.h"
#include "framework/Exception.h"

#include <cstdio>

namespace {

struct ResultText {
    int32_t result;
    const char* name;
    const char* description;
};

// The codes our device and input stand-ins return.
const ResultText kResults[] = {
    {D3D_OK, "S_OK", "No error occurred."},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL", "Invalid call"},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY", "Out of video memory"},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE", "Requested item is not available"},
    {1, "S_FALSE", "Buffer overflow: some input data was lost."},
    {int32_t(0x80070005u), "E_ACCESSDENIED", "Another application has priority access to the device."},
    {int32_t(0x8007000Cu), "DIERR_NOTACQUIRED", "The device is not acquired."},
    {int32_t(0x8007001Eu), "DIERR_INPUTLOST", "Access to the device has been lost. It must be re-acquired."},
    {int32_t(0x8007000Eu), "E_OUTOFMEMORY", "Ran out of memory"},
    {int32_t(0x80070057u), "E_INVALIDARG", "An invalid parameter was passed to the returning function"},
    {int32_t(0x80004005u), "E_FAIL", "An undetermined error occurred"},
    {int32_t(0x80004001u), "E_NOTIMPL", "The function called is not supported at this time"},
};

// Compares the whole code, so a result missing from the table gives null, and both text getters
// must supply their own fallback.
const ResultText* FindResult(int32_t result)
{
    for (const ResultText& entry : kResults)
        if (entry.result == result)
            return &entry;
    return nullptr;
}

constexpr D3DFORMAT FourCC(char a, char b, char c, char d)
{
    // Packs the first character into the lowest byte: 'D', 'X', 'T', '1' gives 0x31545844. Going
    // through uint8_t keeps a negative char from spreading its sign into the higher bytes.
    return D3DFORMAT(uint8_t(a)) | D3DFORMAT(uint8_t(b)) << 8 | D3DFORMAT(uint8_t(c)) << 16 |
           D3DFORMAT(uint8_t(d)) << 24;
}

struct FormatPair {
    int32_t code;
    D3DFORMAT format;
};

// The first match wins in both directions: a second row for the same code would never be chosen
// when writing, nor one for the same number when reading.
const FormatPair kFormats[] = {
    {CPixelFormat::kP8, 41},
    {CPixelFormat::kA8P8, 40},
    {CPixelFormat::kR3G3B2, 27},
    {CPixelFormat::kX1R5G5B5, 24},
    {CPixelFormat::kR5G6B5, 23},
    {CPixelFormat::kR4G4B4, 30},  // X4R4G4B4
    {CPixelFormat::kA4R4G4B4, 26},
    {CPixelFormat::kA1R5G5B5, 25},
    {CPixelFormat::kA8R3G3B2, 29},
    {CPixelFormat::kR8G8B8, 20},
    {CPixelFormat::kX8R8G8B8, 22},
    {CPixelFormat::kA8R8G8B8, 21},
    {CPixelFormat::kA8, 28},
    {CPixelFormat::kL8, 50},
    {CPixelFormat::kA4L4, 52},
    {CPixelFormat::kA8L8, 51},
    {CPixelFormat::kV8U8, 60},
    {CPixelFormat::kL6V5U5, 61},
    {CPixelFormat::kX8L8V8U8, 62},
    {CPixelFormat::kD16, 70},  // D16_LOCKABLE
    {CPixelFormat::kD24X8, 77},
    {CPixelFormat::kD32, 82},  // D32F_LOCKABLE, not D32
    {CPixelFormat::kD15S1, 73},
    {CPixelFormat::kD24S8, 75},
    {CPixelFormat::kDxt1, FourCC('D', 'X', 'T', '1')},
    {CPixelFormat::kDxt2, FourCC('D', 'X', 'T', '2')},
    {CPixelFormat::kDxt3, FourCC('D', 'X', 'T', '3')},
    {CPixelFormat::kDxt4, FourCC('D', 'X', 'T', '4')},
    {CPixelFormat::kDxt5, FourCC('D', 'X', 'T', '5')},
    {CPixelFormat::kUyvy, FourCC('U', 'Y', 'V', 'Y')},
    {CPixelFormat::kYuy2, FourCC('Y', 'U', 'Y', '2')},
};

// Device formats read back as a framework format they are not written as.
const FormatPair kMoreSources[] = {
    {CPixelFormat::kD16, 80},  // D16
    {CPixelFormat::kD32, 71},  // D32
};

}  // namespace

const char* GetResultName(int32_t result)
{
    const ResultText* entry = FindResult(result);
    return entry ? entry->name : "Unknown";
}

const char* GetResultDescription(int32_t result)
{
    const ResultText* entry = FindResult(result);
    return entry ? entry->description : "n/a";
}

void RaiseDirectXError(const char* operation, int32_t result)
{
    char message[1024];
    // snprintf cuts the text to 1023 characters and a terminator, so an overlong operation name
    // shortens the message instead of overrunning the buffer. The numeric result travels in the
    // exception too, which keeps an unlisted code identifiable behind "Unknown".
    std::snprintf(message, sizeof message, "Direct X (%s) : %s, %s\n", GetResultName(result),
                  GetResultDescription(result), operation ? operation : "");
    throw Ondrel::CDirectXException(message, result);
}

D3DFORMAT ToD3DFormat(CPixelFormat format)
{
    for (const FormatPair& pair : kFormats)
        if (pair.code == format.Code())
            return pair.format;
    return 0;
}

CPixelFormat FromD3DFormat(D3DFORMAT format)
{
    for (const FormatPair& pair : kFormats)
        if (pair.format == format)
            return pair.code;
    // Reading is wider than writing: device format 80 comes back as kD16, which ToD3DFormat then
    // writes as 70, so a round trip can change the number.
    for (const FormatPair& pair : kMoreSources)
        if (pair.format == format)
            return pair.code;
    return CPixelFormat::kUnknown;
}
