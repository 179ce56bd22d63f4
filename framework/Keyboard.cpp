/*
 * Records key presses and releases under platform codes and converts between those and engine
 * codes through two arrays that InstallKeyTable fills. Until a table is installed, conversions
 * give 0. A recorded change updates the key state and the last key first and reports afterwards,
 * because the listener and the callback receive the keyboard itself and read the new state from
 * it.
 */
#include "framework/Keyboard.h"

void CKeyboard::InstallKeyTable(std::span<const CKeyCodePair> table, CKeyTranslator translator)
{
    for (const CKeyCodePair& pair : table)
        if (InTable(pair.engineCode))
            m_engineToPlatform[pair.engineCode] = pair.platformCode;
    // Codes run upwards, so when two share a platform code the higher one wins: with the
    // DirectInput table, platform code 29 leads back to 121, not 29.
    for (int32_t code = 0; code < kEngineKeyCount; ++code)
        if (InTable(m_engineToPlatform[code]))
            m_platformToEngine[m_engineToPlatform[code]] = code;
    m_translator = translator;
}

int32_t CKeyboard::TranslateKey() const { return m_translator ? m_translator(*this) : 0; }

void CKeyboard::RecordKeyPress(int32_t platformCode)
{
    SetKeyDown(platformCode, true);
    m_lastKey = platformCode;
    ReportKeyPress();
}

void CKeyboard::RecordKeyRelease(int32_t platformCode)
{
    // A toggle flips on release, so holding a key down with repeated presses does not change it.
    FlipToggle(platformCode);
    SetKeyDown(platformCode, false);
    m_lastKey = platformCode;
    ReportKeyRelease();
}

void CKeyboard::SetKeyDown(int32_t platformCode, bool down)
{
    if (InTable(platformCode))
        m_down[platformCode] = down ? 1 : 0;
}

void CKeyboard::FlipToggle(int32_t platformCode)
{
    if (InTable(platformCode))
        m_toggles[platformCode] ^= 1;
}

void CKeyboard::ReportKeyPress()
{
    if (m_listener)
        m_listener->OnKeyDown(*this);
    // A copy: the callback may replace itself.
    if (const CKeyCallback callback = m_onKeyDown)
        callback(*this);
}

void CKeyboard::ReportKeyRelease()
{
    if (m_listener)
        m_listener->OnKeyUp(*this);
    if (const CKeyCallback callback = m_onKeyUp)
        callback(*this);
}

bool CKeyboard::IsKeyDown(int32_t platformCode) const { return InTable(platformCode) && m_down[platformCode]; }

bool CKeyboard::IsToggled(int32_t platformCode) const { return InTable(platformCode) && m_toggles[platformCode]; }

int32_t CKeyboard::ToPlatformCode(int32_t engineCode) const
{
    return InTable(engineCode) ? m_engineToPlatform[engineCode] : 0;
}

int32_t CKeyboard::ToEngineCode(int32_t platformCode) const
{
    return InTable(platformCode) ? m_platformToEngine[platformCode] : 0;
}

CKeyboard& GetKeyboard()
{
    static CKeyboard keyboard;
    return keyboard;
}
