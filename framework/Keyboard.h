#pragma once
#include "framework/KeyNames.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>

class CKeyboard;
using CKeyCallback = std::function<void(CKeyboard&)>;
// Turns the last key into a character; 0 when it gives none.
using CKeyTranslator = int32_t (*)(const CKeyboard&);

// Told of every key press and release before the callbacks.
class CKeyListener {
public:
    virtual ~CKeyListener() = default;
    virtual void OnKeyDown(CKeyboard&) {}
    virtual void OnKeyUp(CKeyboard&) {}
};

// The keyboard state the input paths fill and the engine reads. Keys are kept
// under the platform's key codes; the installed table converts those to the
// engine's codes 0..123 and back.
class CKeyboard {
public:
    static constexpr int32_t kKeyCount = 512;

    // Fills the engine-to-platform entries the table names, rebuilds the
    // platform-to-engine entries of codes 0..123 and installs the translator.
    void InstallKeyTable(std::span<const CKeyCodePair> table, CKeyTranslator translator);
    int32_t TranslateKey() const;

    // Both input paths record through these.
    void RecordKeyPress(int32_t platformCode);
    void RecordKeyRelease(int32_t platformCode);
    // Sets the key-down state alone; codes outside the table are ignored.
    void SetKeyDown(int32_t platformCode, bool down);
    void FlipToggle(int32_t platformCode);
    void SetLastKey(int32_t platformCode) { m_lastKey = platformCode; }

    // The listener's operation, then the callback.
    void ReportKeyPress();
    void ReportKeyRelease();

    // False for codes outside the table.
    bool IsKeyDown(int32_t platformCode) const;
    bool IsToggled(int32_t platformCode) const;
    bool IsEngineKeyDown(int32_t engineCode) const { return IsKeyDown(ToPlatformCode(engineCode)); }
    int32_t GetLastKey() const { return m_lastKey; }
    int32_t GetLastEngineKey() const { return ToEngineCode(m_lastKey); }
    // 0 for codes outside the table.
    int32_t ToPlatformCode(int32_t engineCode) const;
    int32_t ToEngineCode(int32_t platformCode) const;

    void SetListener(CKeyListener* listener) { m_listener = listener; }
    void SetKeyDownCallback(CKeyCallback callback) { m_onKeyDown = std::move(callback); }
    void SetKeyUpCallback(CKeyCallback callback) { m_onKeyUp = std::move(callback); }
    const CKeyCallback& GetKeyDownCallback() const { return m_onKeyDown; }
    const CKeyCallback& GetKeyUpCallback() const { return m_onKeyUp; }

private:
    static bool InTable(int32_t code) { return code >= 0 && code < kKeyCount; }

    std::array<uint8_t, kKeyCount> m_down{};
    std::array<int32_t, kKeyCount> m_engineToPlatform{};
    std::array<int32_t, kKeyCount> m_platformToEngine{};
    int32_t m_lastKey = 0;
    std::array<uint8_t, kKeyCount> m_toggles{};
    CKeyListener* m_listener = nullptr;
    CKeyTranslator m_translator = nullptr;
    CKeyCallback m_onKeyDown;
    CKeyCallback m_onKeyUp;
};

// The one keyboard of the program.
CKeyboard& GetKeyboard();
