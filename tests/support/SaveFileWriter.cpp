/*
 * Builds a saved game in memory by appending each field to one byte string. The larger fields are
 * chains of the small ones, so the order of calls is the layout, and nothing checks that it makes
 * a valid file.
 */
#include "tests/support/SaveFileWriter.h"

#include <cstring>

CSaveFileWriter& CSaveFileWriter::Raw(std::string_view bytes)
{
    m_bytes += bytes;
    return *this;
}

CSaveFileWriter& CSaveFileWriter::U8(uint8_t value)
{
    m_bytes += char(value);
    return *this;
}

CSaveFileWriter& CSaveFileWriter::I32(int32_t value)
{
    // Shifting the unsigned form sends the low byte first: -2 becomes FE FF FF FF.
    for (int i = 0; i < 4; ++i)
        U8(uint8_t(uint32_t(value) >> (8 * i)));
    return *this;
}

CSaveFileWriter& CSaveFileWriter::F32(float value)
{
    int32_t bits;
    // The float's bit pattern is stored, not its rounded value: 1.0 gives 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    return I32(bits);
}

CSaveFileWriter& CSaveFileWriter::Text(std::string_view text) { return I32(int32_t(text.size())).Raw(text); }

CSaveFileWriter& CSaveFileWriter::Header(int32_t records, std::string_view name, std::string_view date)
{
    return Raw("SAV").U8(1).I32(records).Text(name).Text(date);
}

CSaveFileWriter& CSaveFileWriter::User(int32_t value) { return Raw("USR").I32(value); }

CSaveFileWriter& CSaveFileWriter::Thumbnail(int32_t width, int32_t height, uint32_t pixel)
{
    I32(width).I32(height);
    for (int32_t i = 0; i < width * height; ++i)
        I32(int32_t(pixel));
    return *this;
}
