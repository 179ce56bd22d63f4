/*
 * Parses a string table held in memory and answers lookups by id. The table is a magic, a header
 * value, a record count, the fixed-size records and then the string bytes. Records give only
 * lengths, so the strings can be cut out only after the last record is read.
 */
#include "files/StringManager.h"

#include "files/FileManager.h"
#include "framework/ByteReader.h"

#include <cstring>
#include <vector>

namespace {

const char kMagic[] = "STRv02.00.00";
constexpr size_t kMagicSize = 12;
constexpr uint64_t kRecordSize = 16;

}  // namespace

bool CStringManager::Load(CFileManager& files, const char* name)
{
    if (!name || !*name)
        return false;
    std::vector<uint8_t> bytes;
    return files.ReadWholeFile(name, bytes) && Load(bytes);
}

bool CStringManager::Load(std::span<const uint8_t> bytes)
{
    CByteReader in(bytes);
    const auto magic = in.ReadBytes(kMagicSize);
    if (!in.Ok() || std::memcmp(magic.data(), kMagic, kMagicSize) != 0)
        return false;
    // A file that ends before its record count has no records: an empty table.
    if (in.Remaining() < 2 * sizeof(uint32_t)) {
        // With 4 to 7 bytes left, the header value is there but the count is not.
        if (in.Remaining() >= sizeof(uint32_t))
            m_headerValue = in.ReadU32();
        return true;
    }
    m_headerValue = in.ReadU32();
    const uint32_t count = in.ReadU32();
    // Checked before the loop, so that a false count creates no records: 3 records need 48 bytes.
    if (!in.CanHold(count, kRecordSize))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        CRecord& record = m_records[in.ReadU32()];
        record.voiceLength = in.ReadU32();
        record.textLength = in.ReadU32();
        record.value = in.ReadI32();
        if (record.voiceLength > kMaxLength || record.textLength > kMaxLength)
            return false;
    }
    // The strings follow in ascending id order; a file that ends early leaves
    // the strings it lacks empty.
    for (auto& [id, record] : m_records) {
        // Voice comes before text within each record. If the file lists ids 7 and 3, the strings
        // of 3 still come first.
        record.voice = TextUpToNul(in.ReadBytes(record.voiceLength));
        record.text = TextUpToNul(in.ReadBytes(record.textLength));
    }
    return true;
}

const std::string& CStringManager::GetString(uint32_t id) const
{
    static const std::string empty;
    if (id == 0)
        return empty;
    const auto it = m_records.find(id);
    return it == m_records.end() ? empty : it->second.text;
}

bool CStringManager::GetStrings(uint32_t id, std::string& text, std::string& voice) const
{
    // Unlike GetString, id 0 is looked up like any other; on false both outputs stay untouched.
    const auto it = m_records.find(id);
    if (it == m_records.end())
        return false;
    text = it->second.text;
    voice = it->second.voice;
    return true;
}
