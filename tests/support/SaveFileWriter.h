#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The bytes of a saved game as the game writes them, field by field:
// integers little-endian, texts an int32 length and the bytes. Fields are
// appended in the order they are called, so damaged files are built the
// same way as good ones.
class CSaveFileWriter {
public:
    CSaveFileWriter& Raw(std::string_view bytes);
    CSaveFileWriter& U8(uint8_t value);
    CSaveFileWriter& I32(int32_t value);
    CSaveFileWriter& F32(float value);
    CSaveFileWriter& Text(std::string_view text);
    // "SAV", version 1, the record count, the name and the date.
    CSaveFileWriter& Header(int32_t records, std::string_view name, std::string_view date);
    // "USR" and the user value.
    CSaveFileWriter& User(int32_t value);
    // Width, height, then the pixels (width x height x 4 bytes of pixel).
    CSaveFileWriter& Thumbnail(int32_t width, int32_t height, uint32_t pixel = 0);
    // The typed records.
    CSaveFileWriter& Number(std::string_view name, float value) { return U8(1).Text(name).F32(value); }
    CSaveFileWriter& String(std::string_view name, std::string_view value) { return U8(2).Text(name).Text(value); }
    CSaveFileWriter& Item(std::string_view name) { return U8(4).Text(name); }
    // An empty workshop (7) or interface (8) record.
    CSaveFileWriter& Chunk(uint8_t tag) { return U8(tag); }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};
