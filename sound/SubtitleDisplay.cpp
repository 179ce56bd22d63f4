/*
 * Reads one numbered subtitle block per call, for the parsing loop of the base class. It turns the
 * two clock times into single numbers with m_timeBase, which must therefore be set before parsing.
 */
#include "sound/SubtitleDisplay.h"

#include "core/Core.h"

#include <cstdlib>

namespace {

bool ReadLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

}  // namespace

void CSubtitleDisplay::ParseEntry(std::istream& in, float& start, float& end, std::string& text)
{
    std::string line;
    ReadLine(in, line);  // the block's number
    double h1 = 0, m1 = 0, s1 = 0, ms1 = 0, h2 = 0, m2 = 0, s2 = 0, ms2 = 0;
    in >> h1;
    in.ignore(1);
    in >> m1;
    in.ignore(1);
    in >> s1;
    in.ignore(1);
    in >> ms1;
    // Five characters are the " --> " between the times.
    in.ignore(5);
    in >> h2;
    in.ignore(1);
    in >> m2;
    in.ignore(1);
    in >> s2;
    in.ignore(1);
    in >> ms2;
    ReadLine(in, line);  // the rest of the time line
    // The empty line is consumed here, so the next call starts at a number line.
    if (ReadLine(in, text) && !text.empty())
        while (ReadLine(in, line) && !line.empty())
            text += "\r\n" + line;
    if (!text.empty() && text[0] == '@') {
        CCore* core = GetCore();
        const int id = std::atoi(text.c_str() + 1);
        text = (core && id >= 0 ? core->GetStringManager().GetString(uint32_t(id)) : std::string()) + "\r\n";
    }
    // With base 60, 0:1:2,500 gives 60 + 2 + 0.5 = 62.5; with base 100 it gives 102.5.
    const long double b = m_timeBase;
    start = float(b * b * h1 + b * m1 + s1 + ms1 * 0.001L);
    end = float(b * b * h2 + b * m2 + s2 + ms2 * 0.001L);
}
