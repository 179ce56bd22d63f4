#pragma once
#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <vector>

// A movie's subtitles: timed entries read whole from a text file, and the
// text to show at a movie time. The base format is one entry a line,
// {start}{end}text with '|' for a line break; subclasses read others.
class CSubtitle {
public:
    struct Entry {
        float start = 0.0f;
        float end = 0.0f;
        std::string text;
    };

    // Files larger than this are refused as unreadable.
    static constexpr size_t kMaxFileBytes = size_t(16) << 20;

    CSubtitle() = default;
    // One entry from the stream; a failed read leaves the stream failed.
    virtual void ParseEntry(std::istream& in, float& start, float& end, std::string& text);
    virtual ~CSubtitle() = default;
    virtual void SetTimeBase(float base) { m_timeBase = base; }

    void Clear() { m_entries.clear(), m_current = 0; }
    void Rewind() { m_current = 0; }
    // Through the engine's file manager; false for a file it cannot open or
    // read whole ("Error reading Subtitle file" in the log then).
    bool ReadFile(const char* name);
    // The entries of a file's bytes.
    void Parse(std::span<const uint8_t> bytes);
    // The text at time t (exclusive bounds); entries are passed forward only.
    std::string GetText(float t);

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    float GetTimeBase() const { return m_timeBase; }

protected:
    float m_timeBase = 100.0f;

private:
    std::vector<Entry> m_entries;
    size_t m_current = 0;
};
