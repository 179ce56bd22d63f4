/*
 * Reads fields out of a text by moving one position forward over it. Each reader gives up at once
 * if an earlier one failed, then skips blanks and steps past what it took, so a caller can read a
 * whole list and check Ok() once at the end.
 */
#include "core/CommandArguments.h"

#include <cctype>
#include <algorithm>
#include <limits>

namespace {

// The cast is needed because isspace is undefined for negative char values.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

void CCommandArguments::SkipBlanks()
{
    while (m_position < m_text.size() && IsBlank(m_text[m_position]))
        ++m_position;
}

std::string CCommandArguments::Word()
{
    if (!m_ok)
        return {};
    SkipBlanks();
    const size_t start = m_position;
    while (m_position < m_text.size() && !IsBlank(m_text[m_position]))
        ++m_position;
    m_ok = m_position > start;
    return m_text.substr(start, m_position - start);
}

int32_t CCommandArguments::Number()
{
    if (!m_ok)
        return 0;
    SkipBlanks();
    // A local position: a failed number such as "-x" leaves m_position at the sign.
    size_t at = m_position;
    const bool negative = at < m_text.size() && m_text[at] == '-';
    if (at < m_text.size() && (m_text[at] == '-' || m_text[at] == '+'))
        ++at;
    if (at >= m_text.size() || !IsDigit(m_text[at])) {
        m_ok = false;
        return 0;
    }
    // One more than the int32 maximum, so that -2147483648 can be reached. Capping at each digit
    // keeps the product within int64 however long the run is.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (; at < m_text.size() && IsDigit(m_text[at]); ++at)
        magnitude = std::min(kLimit, magnitude * 10 + (m_text[at] - '0'));
    m_position = at;
    // 99999999999 becomes 2147483647, and -99999999999 becomes -2147483648.
    const int64_t value = negative ? -magnitude : std::min(magnitude, kLimit - 1);
    return static_cast<int32_t>(value);
}

bool CCommandArguments::Key(std::string_view key)
{
    if (!m_ok)
        return false;
    SkipBlanks();
    // A prefix test: the key "ab" matches "abc" and leaves "c" for the next field.
    m_ok = std::string_view(m_text).substr(m_position, key.size()) == key;
    if (m_ok)
        m_position += key.size();
    return m_ok;
}
