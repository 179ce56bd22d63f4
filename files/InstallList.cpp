/*
 * Matches one line of the install list against a fixed statement form. A cursor walks the line,
 * and its steps are chained with && so that the first failing step ends the match. The steps up to
 * the major number or the quoted name decide the result; later ones only fill in values.
 */
#include "files/InstallList.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

class CCursor {
public:
    explicit CCursor(const char* text) : m_at(text) {}

    bool Literal(const char* text)
    {
        const size_t n = std::strlen(text);
        if (std::strncmp(m_at, text, n) != 0)
            return false;
        m_at += n;
        return true;
    }
    bool Number(int& value)
    {
        const char* start = m_at;
        while (std::isspace(static_cast<unsigned char>(*start)))
            ++start;
        char* end = nullptr;
        const long long parsed = std::strtoll(start, &end, 10);
        // No digits: the cursor stays where it was, before the blanks.
        if (end == start)
            return false;
        value = static_cast<int>(parsed);
        m_at = end;
        return true;
    }
    bool QuotedName(std::string& name)
    {
        // The closing quote is left for the next Literal to take.
        const char* end = std::strchr(m_at, '"');
        const size_t n = end ? static_cast<size_t>(end - m_at) : std::strlen(m_at);
        if (n == 0)
            return false;
        name.assign(m_at, n);
        m_at += n;
        return true;
    }

private:
    const char* m_at;
};

}  // namespace

bool CInstallList::MatchVersion(const char* line, std::array<int, 3>& version)
{
    CCursor in(line);
    version = {0, 0, 0};
    if (!in.Literal("SetGameVersion(") || !in.Number(version[0]))
        return false;
    if (in.Literal(".") && in.Number(version[1]) && in.Literal("."))
        in.Number(version[2]);
    return true;
}

bool CInstallList::MatchStatement(const char* line, const char* keyword, std::string& name, int& number, int& flag)
{
    CCursor in(line);
    if (!in.Literal(keyword) || !in.Literal("(\"") || !in.QuotedName(name))
        return false;
    // AddFile("a.scp",2) sets number to 2 and, lacking the second comma, leaves flag as the caller
    // set it.
    if (in.Literal("\",") && in.Number(number) && in.Literal(","))
        in.Number(flag);
    return true;
}
