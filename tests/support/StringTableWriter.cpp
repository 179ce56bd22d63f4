/*
 * Writes a 20-byte header, a 16-byte record for each added string, then the characters without
 * terminators. Overridden counts and lengths change only the numbers in header and records, not
 * the strings that follow.
 */
#include "tests/support/StringTableWriter.h"

#include <map>

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> CStringTableWriter::Build() const
{
    std::vector<uint8_t> out = {'S', 'T', 'R', 'v', '0', '2', '.', '0', '0', '.', '0', '0'};
    PutU32(out, 0);
    PutU32(out, m_countSet ? m_count : static_cast<uint32_t>(m_strings.size()));
    std::map<uint32_t, const CString*> byId;  // the last of an id wins, as readers take it
    for (const CString& s : m_strings) {
        uint32_t textLength = static_cast<uint32_t>(s.text.size());
        // The last override of an id wins.
        for (const auto& [id, length] : m_lengths)
            if (id == s.id)
                textLength = length;
        PutU32(out, s.id);
        PutU32(out, static_cast<uint32_t>(s.voice.size()));
        PutU32(out, textLength);
        PutU32(out, static_cast<uint32_t>(s.value));
        byId[s.id] = &s;
    }
    // An id added twice has two records but only its last strings here.
    for (const auto& [id, s] : byId) {
        out.insert(out.end(), s->voice.begin(), s->voice.end());
        out.insert(out.end(), s->text.begin(), s->text.end());
    }
    return out;
}
