/*
 * Parses the argument texts of script commands with one small scanner. Each function sets its
 * defaults, chains reads on a temporary scanner and returns what was filled in. The scanner keeps
 * a position and a success flag; once a read fails the flag stays down, so the later reads in the
 * chain leave their targets alone. ProfileSetting finds its key by itself and uses the scanner for
 * the value only.
 */
#include "game/WordArguments.h"

#include "framework/PackColor.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace WordArguments {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads a text as a scanf format would: literals, numbers and words in
// order, stopping for good at the first field that does not match.
class CScanner {
public:
    explicit CScanner(const std::string& text) : m_text(text) {}

    CScanner& Literal(const char* literal)
    {
        SkipBlanks();
        const size_t length = std::strlen(literal);
        // The position never passes the end of the text, where compare would throw; a text that
        // ends early just compares unequal.
        m_ok = m_ok && m_text.compare(m_position, length, literal) == 0;
        if (m_ok)
            m_position += length;
        return *this;
    }

    CScanner& Number(int32_t& value)
    {
        SkipBlanks();
        size_t at = m_position;
        const bool negative = at < m_text.size() && m_text[at] == '-';
        if (at < m_text.size() && (m_text[at] == '-' || m_text[at] == '+'))
            ++at;
        int64_t number = 0;
        const size_t digits = at;
        // Held at 2147483648, one past INT32_MAX, so a long run of digits cannot overflow int64_t
        // and the lowest int32_t stays reachable: 99999999999 ends as 2147483647, and with a minus
        // as -2147483648.
        for (; at < m_text.size() && m_text[at] >= '0' && m_text[at] <= '9'; ++at)
            number = std::min<int64_t>(number * 10 + (m_text[at] - '0'), int64_t(INT32_MAX) + 1);
        m_ok = m_ok && at > digits;
        if (!m_ok)
            return *this;
        number = negative ? -number : std::min<int64_t>(number, INT32_MAX);
        value = static_cast<int32_t>(number);
        // Stops right after the digits: "12abc" gives 12 and leaves "abc" for the next read.
        m_position = at;
        return *this;
    }

    CScanner& Word(std::string& word)
    {
        SkipBlanks();
        size_t end = m_position;
        while (end < m_text.size() && !IsBlank(m_text[end]))
            ++end;
        m_ok = m_ok && end > m_position;
        if (m_ok) {
            word = m_text.substr(m_position, end - m_position);
            m_position = end;
        }
        return *this;
    }

private:
    void SkipBlanks()
    {
        while (m_ok && m_position < m_text.size() && IsBlank(m_text[m_position]))
            ++m_position;
    }

    // Only a reference, so the text must outlive the scanner.
    const std::string& m_text;
    size_t m_position = 0;
    bool m_ok = true;
};

}  // namespace

uint32_t FilterColour(const std::string& text)
{
    int32_t r = 0, g = 0, b = 0, a = 0;
    // "R=10 G=20 X=5" stops at the third literal and packs 10, 20, 0, 0.
    CScanner(text).Literal("R=").Number(r).Literal("G=").Number(g).Literal("B=").Number(b).Literal("A=").Number(a);
    return PackColor(r, g, b, a);
}

uint32_t TextColour(const std::string& text)
{
    int32_t r = 0, g = 0, b = 0;
    CScanner(text).Number(r).Number(g).Number(b);
    return PackColor(r, g, b, 255);
}

std::optional<Setting> ProfileSetting(const std::string& text)
{
    const size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return std::nullopt;
    // Only a space ends the key, but FirstWord skips further blanks: "volume  80 x" gives "volume"
    // and "80". A text starting with a space has an empty key and is refused below.
    Setting setting{text.substr(0, blank), FirstWord(text.substr(blank + 1))};
    if (setting.key.empty() || setting.value.empty())
        return std::nullopt;
    return setting;
}

std::array<int32_t, 4> MsgBoxNumbers(const std::string& text)
{
    std::array<int32_t, 4> numbers = {-1, -1, -1, -1};
    CScanner(text).Number(numbers[0]).Number(numbers[1]).Number(numbers[2]).Number(numbers[3]);
    return numbers;
}

std::array<int32_t, 2> FrameTime(const std::string& text)
{
    std::array<int32_t, 2> numbers = {0, 0};
    CScanner(text).Number(numbers[0]).Number(numbers[1]);
    return numbers;
}

FrameText ComicsFrameText(const std::string& text)
{
    FrameText result;
    std::string word;
    CScanner(text).Number(result.frame).Number(result.id).Word(word);
    if (word == "off")
        result.kind = 0;
    else if (word == "dial")
        result.kind = 1;
    else if (word == "text")
        result.kind = 3;
    return result;
}

MediaLine Media(const std::string& text)
{
    MediaLine line;
    CScanner(text).Word(line.kind).Word(line.file).Word(line.picture).Number(line.value);
    return line;
}

std::string FirstWord(const std::string& text)
{
    std::string word;
    CScanner(text).Word(word);
    return word;
}

int32_t Number(const std::string& text)
{
    int32_t value = 0;
    CScanner(text).Number(value);
    return value;
}

}  // namespace WordArguments
