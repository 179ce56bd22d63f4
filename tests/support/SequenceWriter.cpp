/*
 * Turns scripted keys and mouse actions into the bytes of an input sequence. Key() and Mouse()
 * each append one record, and the other actions are built from them. Records carry movements, not
 * positions, so the writer tracks where the pointer will be and which buttons are down; absolute
 * moves are right only once Home() has made that tracking match the replay.
 */
#include "tests/support/SequenceWriter.h"

#include <algorithm>
#include <fstream>

namespace {

// Far larger than the 800 x 600 area, so clamping ends at 0 from any position inside it.
constexpr int32_t kHomeMovement = -100000;

void Put32(std::string& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>(value >> shift));
}

}  // namespace

// One byte each for type and code, two of padding and three 32-bit values make the 16 bytes of a
// record.
void CSequenceWriter::Record(uint8_t type, uint8_t code, int32_t a, int32_t b, uint32_t time)
{
    m_bytes.push_back(static_cast<char>(type));
    m_bytes.push_back(static_cast<char>(code));
    m_bytes.append(2, '\0');
    Put32(m_bytes, static_cast<uint32_t>(a));
    Put32(m_bytes, static_cast<uint32_t>(b));
    Put32(m_bytes, time);
}

CSequenceWriter& CSequenceWriter::Key(int32_t engineCode, bool down, uint32_t time)
{
    Record(1, static_cast<uint8_t>(engineCode), down ? 1 : 0, 0, time);
    return *this;
}

CSequenceWriter& CSequenceWriter::Press(int32_t engineCode, uint32_t time, uint32_t hold)
{
    return Key(engineCode, true, time).Key(engineCode, false, time + hold);
}

CSequenceWriter& CSequenceWriter::Mouse(uint8_t buttons, int32_t dx, int32_t dy, uint32_t time)
{
    Record(2, buttons, dx, dy, time);
    m_buttons = buttons;
    // The record keeps the full movement while the tracked position is clamped: 790 plus 20 is
    // tracked as 799, and the next MoveTo() measures from there.
    m_x = std::clamp(m_x + dx, 0, 799);
    m_y = std::clamp(m_y + dy, 0, 599);
    return *this;
}

CSequenceWriter& CSequenceWriter::Home(uint32_t time)
{
    Mouse(m_buttons, kHomeMovement, kHomeMovement, time);
    return *this;
}

CSequenceWriter& CSequenceWriter::MoveTo(int32_t x, int32_t y, uint32_t time)
{
    return Mouse(m_buttons, x - m_x, y - m_y, time);
}

// A click at time 1000 with hold 50 moves at 1000, presses at 1010 and releases at 1060. Other
// buttons already held stay held throughout.
CSequenceWriter& CSequenceWriter::Click(int32_t x, int32_t y, uint32_t time, uint32_t hold, uint8_t button)
{
    MoveTo(x, y, time);
    Mouse(static_cast<uint8_t>(m_buttons | button), 0, 0, time + 10);
    return Mouse(static_cast<uint8_t>(m_buttons & ~button), 0, 0, time + 10 + hold);
}

CSequenceWriter& CSequenceWriter::WithoutEnd()
{
    m_end = false;
    return *this;
}

std::string CSequenceWriter::Build() const
{
    // Working on a copy lets more events be added after a build, with the end record still last.
    std::string bytes = m_bytes;
    if (!m_end)
        return bytes;
    bytes.append(16, '\0');
    return bytes;
}

bool CSequenceWriter::WriteTo(const std::string& path) const
{
    std::ofstream file(path, std::ios::binary);
    const std::string bytes = Build();
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
