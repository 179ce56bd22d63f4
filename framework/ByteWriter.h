#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

// The counterpart of CByteReader: builds little-endian binary records in
// memory. Put* append; Patch* overwrite bytes already written, for sizes and
// counts known only once a record is finished.
class CByteWriter {
public:
    // Stores value's low `size` bytes at out, lowest first.
    static void StoreLittle(uint8_t* out, uint64_t value, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            out[i] = uint8_t(value >> (8 * i));
    }

    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }
    void Clear() { m_bytes.clear(); }

    void PutU8(uint8_t value) { PutLittle(value, 1); }
    void PutU16(uint16_t value) { PutLittle(value, 2); }
    void PutU32(uint32_t value) { PutLittle(value, 4); }
    void PutU64(uint64_t value) { PutLittle(value, 8); }
    void PutI16(int16_t value) { PutLittle(uint16_t(value), 2); }
    void PutI32(int32_t value) { PutLittle(uint32_t(value), 4); }
    void PutF32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        PutU32(bits);
    }
    void PutBytes(std::span<const uint8_t> bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
    // The characters of text, without a terminator (four-character codes).
    void PutText(std::string_view text) { m_bytes.insert(m_bytes.end(), text.begin(), text.end()); }
    void PutZeros(size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }

    // Overwrites bytes from position; nothing when they were never written.
    void PatchU32(size_t position, uint32_t value) { PatchLittle(position, value, 4); }
    void PatchU64(size_t position, uint64_t value) { PatchLittle(position, value, 8); }

private:
    void PutLittle(uint64_t value, size_t size)
    {
        const size_t at = m_bytes.size();
        m_bytes.resize(at + size);
        StoreLittle(m_bytes.data() + at, value, size);
    }
    void PatchLittle(size_t position, uint64_t value, size_t size)
    {
        if (position <= m_bytes.size() && size <= m_bytes.size() - position)
            StoreLittle(m_bytes.data() + position, value, size);
    }

    std::vector<uint8_t> m_bytes;
};
