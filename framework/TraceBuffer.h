#pragma once
#include <streambuf>
#include <vector>

// The stream buffer behind DebugTrace: every character reaches overflow, and
// each line goes to the trace function as one text ending with its line feed.
// A longer run without a line feed goes out in pieces of 1023 characters.
class CTraceBuffer : public std::streambuf {
public:
    static constexpr size_t kMaxText = 1023;

    CTraceBuffer() : m_area(kMaxText + 1, '\0') {}

protected:
    int_type overflow(int_type c) override;
    int sync() override { return 0; }

private:
    void Send();

    std::vector<char> m_area;
    size_t m_position = 0;
};
