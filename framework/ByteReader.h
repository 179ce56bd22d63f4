#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

// The one reader for the engine's little-endian binary formats. A read past
// the end sets a sticky failure flag and yields zeros, so a parser reads a
// whole record and checks Ok() once. Counts from a file are checked with
// CanHold before anything is allocated from them.
class CByteReader {
public:
    explicit CByteReader(std::span<const uint8_t> data) : m_data(data) {}
    CByteReader(const void* data, size_t size) : m_data(static_cast<const uint8_t*>(data), size) {}

    bool Ok() const { return m_ok; }
    void Fail() { m_ok = false; }
    size_t Position() const { return m_position; }
    size_t Remaining() const { return m_ok ? m_data.size() - m_position : 0; }
    size_t Size() const { return m_data.size(); }

    // True when count records of recordSize bytes fit in what remains.
    bool CanHold(uint64_t count, uint64_t recordSize) const
    {
        return recordSize == 0 ? m_ok : count <= Remaining() / recordSize;
    }

    uint8_t ReadU8() { return uint8_t(ReadLittle(1)); }
    uint16_t ReadU16() { return uint16_t(ReadLittle(2)); }
    uint32_t ReadU32() { return uint32_t(ReadLittle(4)); }
    uint64_t ReadU64() { return ReadLittle(8); }
    int8_t ReadI8() { return int8_t(ReadU8()); }
    int16_t ReadI16() { return int16_t(ReadU16()); }
    int32_t ReadI32() { return int32_t(ReadU32()); }
    float ReadF32()
    {
        const uint32_t bits = ReadU32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // count bytes in place, or an empty span (and failure) when they are not there.
    std::span<const uint8_t> ReadBytes(size_t count)
    {
        if (!Take(count))
            return {};
        return m_data.subspan(m_position - count, count);
    }
    void Skip(size_t count) { Take(count); }
    void Seek(size_t position)
    {
        if (position > m_data.size())
            m_ok = false;
        else if (m_ok)
            m_position = position;
    }

    // The engine's string form: an int32 byte count, then the bytes.
    std::string ReadString()
    {
        const int32_t length = ReadI32();
        if (length < 0) {
            m_ok = false;
            return {};
        }
        const auto bytes = ReadBytes(size_t(length));
        return std::string(bytes.begin(), bytes.end());
    }

private:
    bool Take(size_t count)
    {
        if (!m_ok || count > m_data.size() - m_position) {
            m_ok = false;
            return false;
        }
        m_position += count;
        return true;
    }

    uint64_t ReadLittle(size_t count)
    {
        if (!Take(count))
            return 0;
        uint64_t value = 0;
        for (size_t i = 0; i < count; ++i)
            value |= uint64_t(m_data[m_position - count + i]) << (8 * i);
        return value;
    }

    std::span<const uint8_t> m_data;
    size_t m_position = 0;
    bool m_ok = true;
};

// Stored text is taken up to its first NUL: the bytes after it are not part
// of the text.
inline std::string TextUpToNul(std::span<const uint8_t> bytes)
{
    const void* nul = bytes.empty() ? nullptr : std::memchr(bytes.data(), 0, bytes.size());
    const size_t length = nul ? size_t(static_cast<const uint8_t*>(nul) - bytes.data()) : bytes.size();
    return std::string(reinterpret_cast<const char*>(bytes.data()), length);
}
