#pragma once
#include <cstdint>
#include <string>

// Writes input sequence files (16-byte event records ending with an end
// record) so tests can script keys and clicks for the input recorder's
// replay. Positions follow the replay's rule: the pointer starts where it is
// when the replay starts, moves by each event's movement and stays inside
// 800 x 600. Home() moves it to (0, 0) from anywhere, so a sequence that
// starts with it clicks at absolute positions. Events are replayed in the
// order they are added: add them in time order.
class CSequenceWriter {
public:
    CSequenceWriter& Key(int32_t engineCode, bool down, uint32_t time);
    // A key pressed at time and released hold milliseconds later.
    CSequenceWriter& Press(int32_t engineCode, uint32_t time, uint32_t hold = 50);
    // A mouse event with the button byte and a movement.
    CSequenceWriter& Mouse(uint8_t buttons, int32_t dx, int32_t dy, uint32_t time);
    CSequenceWriter& Home(uint32_t time);
    CSequenceWriter& MoveTo(int32_t x, int32_t y, uint32_t time);
    // Moves to (x, y) at time, presses the button there 10 ms later and
    // releases it hold milliseconds after the press.
    CSequenceWriter& Click(int32_t x, int32_t y, uint32_t time, uint32_t hold = 50, uint8_t button = 1);
    // Leaves the end record out (a damaged file).
    CSequenceWriter& WithoutEnd();

    // The file's bytes.
    std::string Build() const;
    bool WriteTo(const std::string& path) const;

private:
    void Record(uint8_t type, uint8_t code, int32_t a, int32_t b, uint32_t time);

    std::string m_bytes;
    int32_t m_x = 0;
    int32_t m_y = 0;
    uint8_t m_buttons = 0;
    bool m_end = true;
};
