/*
 * Loads timed subtitle entries and finds the text for a movie time. ReadFile takes the whole file
 * into memory and hands it to Parse, which calls the virtual ParseEntry until the bytes are used
 * up. GetText walks the entries with the cursor m_current, so a movie that starts again needs
 * Rewind first.
 */
#include "sound/Subtitle.h"

#include "core/Core.h"
#include "framework/Log.h"

#include <algorithm>
#include <sstream>

namespace {

void DropCarriageReturn(std::string& line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

}  // namespace

void CSubtitle::ParseEntry(std::istream& in, float& start, float& end, std::string& text)
{
    double first = 0, last = 0;
    // The skips step over "{", "}{" and "}": "{12.5}{14}Hello|you" gives 12.5, 14 and two lines of
    // text.
    in.ignore(1);
    in >> first;
    in.ignore(2);
    in >> last;
    in.ignore(1);
    std::getline(in, text);
    DropCarriageReturn(text);
    std::replace(text.begin(), text.end(), '|', '\n');
    start = float(first);
    end = float(last);
}

bool CSubtitle::ReadFile(const char* name)
{
    Clear();
    CCore* core = GetCore();
    if (!name || !core)
        return false;
    CFileManager& files = core->GetFileManager();
    uint32_t handle = 0;
    if (!files.Open(handle, name, "rb"))
        return false;
    const long length = files.GetLength(handle);
    std::vector<uint8_t> bytes;
    // The length is checked before the buffer is sized, so a negative or huge one allocates
    // nothing.
    bool read = length >= 0 && size_t(length) <= kMaxFileBytes;
    if (read) {
        bytes.resize(size_t(length));
        read = files.Read(handle, bytes.data(), uint32_t(bytes.size())) == bytes.size();
    }
    files.Close(handle);
    if (!read) {
        LogMessage("Error reading Subtitle file");
        return false;
    }
    Parse(bytes);
    return true;
}

void CSubtitle::Parse(std::span<const uint8_t> bytes)
{
    Clear();
    std::istringstream in(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // A last line ending in a newline leaves the stream good, so the position must be compared
    // too, or an empty entry would follow.
    const auto size = std::streamoff(bytes.size());
    // An entry read in the pass that fails is kept too.
    while (in.good() && std::streamoff(in.tellg()) < size) {
        Entry entry;
        ParseEntry(in, entry.start, entry.end, entry.text);
        m_entries.push_back(std::move(entry));
    }
    Rewind();
}

std::string CSubtitle::GetText(float t)
{
    if (m_current >= m_entries.size())
        return {};
    const Entry& current = m_entries[m_current];
    if (t > current.start && t < current.end)
        return current.text;
    // At t equal to an end the cursor stays.
    while (m_current < m_entries.size() && t > m_entries[m_current].end)
        ++m_current;
    return {};
}
