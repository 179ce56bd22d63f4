/*
 * Reads and edits INI files by parsing the whole file on each call into lines that keep their raw
 * text beside the parsed kind, name and value. Both entry points find the first matching section
 * as an index range, then the first matching key inside it. Reading copies out the value; writing
 * changes or inserts raw lines and rewrites the file, so comments and unrelated entries survive.
 * One mutex covers load, edit and rename, so that writers in this process don't lose each other's
 * changes.
 */
#include "platform/Profile.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace Platform {
namespace {

constexpr size_t kMaxValueLength = 259;
constexpr std::string_view kBlanks = " \t";

// The result is a view into text, so the caller's string must outlive it. Text of blanks only
// gives an empty view.
std::string_view Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Unsigned, because std::tolower is undefined for negative values other than EOF, which
        // bytes above 127 could give.
        const unsigned char ca = a[i], cb = b[i];
        if (ca != cb && std::tolower(ca) != std::tolower(cb))
            return false;
    }
    return true;
}

// One line of the file as written, with what it means.
struct Line {
    std::string text;  // without its line end
    enum Kind { Other, Section, Key } kind = Other;
    std::string name;   // section or key name
    std::string value;  // key value
};

Line ParseLine(std::string text)
{
    Line line;
    line.text = std::move(text);
    const std::string_view body = Trim(line.text);
    if (body.empty() || body.front() == ';')
        return line;
    if (body.front() == '[') {
        line.kind = Line::Section;
        const size_t close = body.find(']');
        // Without a ']' the name runs to the end of the line. In "[ Video ]" close is 8, so seven
        // characters are taken and trimmed to "Video".
        line.name = Trim(body.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return line;
    }
    line.kind = Line::Key;
    const size_t equals = body.find('=');
    // The first '=' splits, so "a=b=c" has the value "b=c"; a line without one is a key with an
    // empty value.
    line.name = Trim(body.substr(0, equals));
    if (equals != std::string_view::npos)
        line.value = Trim(body.substr(equals + 1));
    return line;
}

struct Profile {
    std::vector<Line> lines;
    bool crlf = false;
};

bool Load(const std::string& path, Profile& profile)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string text;
    while (std::getline(in, text)) {
        // std::getline removes only the line feed. A single carriage return here marks the whole
        // file as CRLF for the next write.
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
            profile.crlf = true;
        }
        profile.lines.push_back(ParseLine(std::move(text)));
    }
    return true;
}

using Range = std::pair<size_t, size_t>;

// The lines [first, last) of the first section of that name.
std::optional<Range> FindSection(const Profile& profile, std::string_view section)
{
    const size_t count = profile.lines.size();
    for (size_t i = 0; i < count; ++i) {
        const Line& line = profile.lines[i];
        if (line.kind != Line::Section || !SameName(line.name, section))
            continue;
        size_t end = i + 1;
        while (end < count && profile.lines[end].kind != Line::Section)
            ++end;
        return Range{i + 1, end};
    }
    return std::nullopt;
}

const Line* FindKey(const Profile& profile, std::optional<Range> range, std::string_view key)
{
    if (!range)
        return nullptr;
    for (size_t i = range->first; i < range->second; ++i)
        if (profile.lines[i].kind == Line::Key && SameName(profile.lines[i].name, key))
            return &profile.lines[i];
    return nullptr;
}

std::string_view StripQuotes(std::string_view value)
{
    // The size check keeps a lone quote from matching itself as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool WriteAtomically(const std::string& path, const std::string& content)
{
    // Next to the target, since rename can't cross file systems. The process id separates
    // processes; threads share the name and rely on g_writeMutex.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    // fclose flushes buffered data, so a full disk may show up only here.
    const bool closed = std::fclose(f) == 0;
    if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    std::remove(temporary.c_str());
    return false;
}

std::mutex g_writeMutex;

}  // namespace

std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue, const std::string& path)
{
    Profile profile;
    std::string_view result = defaultValue;
    // With nothing but spaces the search gives npos, and npos + 1 wraps to 0, leaving an empty
    // default.
    result = result.substr(0, result.find_last_not_of(' ') + 1);
    if (Load(path, profile))
        if (const Line* line = FindKey(profile, FindSection(profile, section), key))
            result = StripQuotes(line->value);
    return std::string(result.substr(0, kMaxValueLength));
}

bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value,
                        const std::string& path)
{
    std::lock_guard lock(g_writeMutex);
    Profile profile;
    Load(path, profile);
    std::vector<std::string> out;
    out.reserve(profile.lines.size() + 3);
    for (const Line& line : profile.lines)
        out.push_back(line.text);

    const std::string entry = key + "=" + value;
    const auto range = FindSection(profile, section);
    if (const Line* line = FindKey(profile, range, key)) {
        // out runs parallel to profile.lines, so the pointer's offset is the index to replace.
        out[size_t(line - profile.lines.data())] = line->name + "=" + value;
    } else if (range) {
        // Append after the section's last non-blank line.
        size_t at = range->second;
        // With "[A]", "x=1", "", "", "[B]" the range is 1 to 4; at stops at 2, so the entry lands
        // under "x=1" and the blanks stay before "[B]".
        while (at > range->first && Trim(out[at - 1]).empty())
            --at;
        out.insert(out.begin() + long(at), entry);
    } else {
        if (!out.empty() && !Trim(out.back()).empty())
            out.emplace_back();
        out.push_back("[" + section + "]");
        out.push_back(entry);
    }

    std::string content;
    const char* lineEnd = profile.crlf ? "\r\n" : "\n";
    for (const std::string& line : out)
        content += line + lineEnd;
    return WriteAtomically(path, content);
}

}  // namespace Platform
