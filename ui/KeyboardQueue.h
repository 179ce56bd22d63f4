#pragma once
#include "framework/Keyboard.h"

#include <array>
#include <cstdint>

// The typed keys that keyboard receivers read, in order: the fifteen
// editing and movement keys as navigation codes 1 to 15, every other key as
// the character the keyboard layout gives it. A held key is queued again
// every 200 ms. The queue exists while a keyboard receiver does: it takes
// the keyboard's key callbacks and gives the previous ones back when it goes
// (they are not called meanwhile).
class CKeyboardQueue {
public:
    static constexpr int32_t kSize = 256;
    static constexpr uint32_t kRepeatDelay = 200;

    // Navigation codes.
    static constexpr int32_t kBackspace = 1;
    static constexpr int32_t kDelete = 2;
    static constexpr int32_t kEnter = 3;
    static constexpr int32_t kHome = 4;
    static constexpr int32_t kEnd = 5;
    static constexpr int32_t kNumpadEnter = 6;
    static constexpr int32_t kLeft = 7;
    static constexpr int32_t kRight = 8;
    static constexpr int32_t kUp = 9;
    static constexpr int32_t kDown = 10;
    static constexpr int32_t kInsert = 11;
    static constexpr int32_t kPageUp = 12;
    static constexpr int32_t kPageDown = 13;
    static constexpr int32_t kTab = 14;
    static constexpr int32_t kEscape = 15;

    // The queue, made (and hooked to the keyboard) on first use.
    static CKeyboardQueue& Instance();
    // The queue when it exists.
    static CKeyboardQueue* Get() { return s_instance; }
    // Gives the keyboard its previous callbacks back and deletes the queue.
    static void Destroy();
    // The navigation code of an engine key code; 0 for other keys.
    static int32_t NavigationCode(int32_t engineKey);

    void Clear();
    // Code 0 is ignored. A full queue drops the code when nothing was read,
    // else moves the unread codes to the front first.
    void Push(int32_t code);
    // The oldest unread code; 0 when there is none.
    int32_t Pop();
    // Stops the repetition when the key is the held one.
    void KeyUp(int32_t engineKey);
    // Advances the repetition with the engine clock.
    void Repeat(int32_t milliseconds);

    // The keyboard's callbacks while the queue exists.
    static void OnKeyPress(CKeyboard& keyboard);
    static void OnKeyRelease(CKeyboard& keyboard);

    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    int32_t GetCount() const { return m_count; }
    int32_t GetReadPosition() const { return m_read; }
    int32_t GetRepeatKey() const { return m_repeatKey; }
    int32_t GetHeldKey() const { return m_heldKey; }

private:
    CKeyboardQueue() = default;

    bool m_active = true;
    int32_t m_count = 0;
    int32_t m_read = 0;
    int32_t m_repeatKey = 0;
    int32_t m_heldKey = 0;
    uint32_t m_repeatTimer = 0;
    bool m_timeKnown = false;
    uint32_t m_lastTime = 0;
    std::array<int32_t, kSize> m_entries{};
    CKeyCallback m_savedPress;
    CKeyCallback m_savedRelease;

    static inline CKeyboardQueue* s_instance = nullptr;
};
