#pragma once
#include "framework/ByteReader.h"

#include <cstdint>
#include <span>
#include <string>

// Reads the fields of a level file front to back. A field the file is too
// short for reads as 0 or empty and every later field does too (the file has
// ended); a length or a count the file cannot hold is refused with a log
// line, and the reader that refused stays refused.
class CLevelReader {
public:
    // The longest string a level file may store.
    static constexpr int32_t kMaxStringLength = 65535;

    explicit CLevelReader(std::span<const uint8_t> data) : m_in(data) {}

    int32_t ReadI32() { return m_in.ReadI32(); }
    uint32_t ReadU32() { return m_in.ReadU32(); }
    float ReadF32() { return m_in.ReadF32(); }
    // An int32 length, then the bytes; a length below 1 is the empty string.
    // False when the length is above kMaxStringLength.
    bool ReadString(std::string& text);
    // A uint32 count of records of at least minRecordSize bytes each. False
    // when more records are announced than the rest of the file can hold;
    // owner names the reader in the log line ("CDecor \ Create").
    bool ReadCount(uint32_t minRecordSize, const char* owner, uint32_t& count);
    // size bytes in place; empty when the file has ended. A negative size is
    // refused.
    std::span<const uint8_t> ReadBlock(int32_t size);

    bool HasEnded() const { return !m_in.Ok(); }
    bool IsRefused() const { return m_refused; }
    size_t Position() const { return m_in.Position(); }

private:
    CByteReader m_in;
    bool m_refused = false;
};
