#pragma once
#include <cstdint>

// The core's input switch: while its value is 0 items ignore clicks and the
// interface ignores the pointer and the widget hints.
class CInputSwitch {
public:
    virtual ~CInputSwitch() = default;

    void Set(bool on)
    {
        m_value = on ? 1 : 0;
        m_changed = true;
    }
    // Cleared by the interface when a dialogue line starts or stops.
    void SetSecondFlag(bool on) { m_secondFlag = on ? 1 : 0; }
    void ClearChanged() { m_changed = false; }

    bool IsOn() const { return m_value != 0; }
    bool GetSecondFlag() const { return m_secondFlag != 0; }
    bool HasChanged() const { return m_changed; }

private:
    uint8_t m_value = 1;
    uint8_t m_secondFlag = 0;
    bool m_changed = false;
};
