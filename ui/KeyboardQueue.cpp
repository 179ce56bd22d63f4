/*
 * Turns key presses into codes in a fixed array and hands them out oldest first. OnKeyPress pushes
 * a code and notes the held key, Repeat pushes the last code again as time passes, and
 * OnKeyRelease stops that. Readers take codes with Pop. The callbacks are static and find the
 * queue through s_instance, so they do nothing once it is gone.
 */
#include "ui/KeyboardQueue.h"

#include <algorithm>
#include <utility>

namespace {

struct Navigation {
    int32_t engineKey;
    int32_t code;
};

// Engine key codes of the editing and movement keys.
constexpr Navigation kNavigation[] = {
    {14, CKeyboardQueue::kBackspace}, {117, CKeyboardQueue::kDelete},     {28, CKeyboardQueue::kEnter},
    {108, CKeyboardQueue::kHome},     {113, CKeyboardQueue::kEnd},        {102, CKeyboardQueue::kNumpadEnter},
    {111, CKeyboardQueue::kLeft},     {112, CKeyboardQueue::kRight},      {109, CKeyboardQueue::kUp},
    {114, CKeyboardQueue::kDown},     {116, CKeyboardQueue::kInsert},     {110, CKeyboardQueue::kPageUp},
    {115, CKeyboardQueue::kPageDown}, {15, CKeyboardQueue::kTab},         {1, CKeyboardQueue::kEscape},
};

} // namespace

int32_t CKeyboardQueue::NavigationCode(int32_t engineKey)
{
    for (const Navigation& entry : kNavigation)
        if (entry.engineKey == engineKey)
            return entry.code;
    return 0;
}

CKeyboardQueue& CKeyboardQueue::Instance()
{
    if (s_instance)
        return *s_instance;
    s_instance = new CKeyboardQueue;
    CKeyboard& keyboard = GetKeyboard();
    // The previous callbacks must be saved before the next lines replace them, as Destroy gives
    // them back.
    s_instance->m_savedPress = keyboard.GetKeyDownCallback();
    s_instance->m_savedRelease = keyboard.GetKeyUpCallback();
    keyboard.SetKeyDownCallback(&CKeyboardQueue::OnKeyPress);
    keyboard.SetKeyUpCallback(&CKeyboardQueue::OnKeyRelease);
    s_instance->Clear();
    return *s_instance;
}

void CKeyboardQueue::Destroy()
{
    if (!s_instance)
        return;
    CKeyboard& keyboard = GetKeyboard();
    keyboard.SetKeyDownCallback(std::move(s_instance->m_savedPress));
    keyboard.SetKeyUpCallback(std::move(s_instance->m_savedRelease));
    delete s_instance;
    s_instance = nullptr;
}

// Empties the queue but leaves the repetition alone, so a key still held goes on repeating.
void CKeyboardQueue::Clear()
{
    m_count = 0;
    m_read = 0;
}

void CKeyboardQueue::Push(int32_t code)
{
    if (code == 0)
        return;
    if (m_count == kSize) {
        if (m_read == 0)
            return;
        // With 256 codes stored and 100 read, the 156 unread ones move to the front and the new
        // code goes to index 156.
        std::copy(m_entries.begin() + m_read, m_entries.begin() + m_count, m_entries.begin());
        m_count -= m_read;
        m_read = 0;
    }
    m_entries[size_t(m_count++)] = code;
    m_repeatKey = code;
    m_repeatTimer = 0;
}

int32_t CKeyboardQueue::Pop()
{
    if (m_read == m_count)
        return 0;
    const int32_t code = std::exchange(m_entries[size_t(m_read)], 0);
    // Reading the last code rewinds both positions, which frees the whole array without moving
    // anything.
    if (++m_read == m_count)
        m_read = m_count = 0;
    return code;
}

void CKeyboardQueue::KeyUp(int32_t engineKey)
{
    // With A held and then B pressed, releasing A changes nothing and B goes on repeating.
    if (engineKey != m_heldKey)
        return;
    m_repeatKey = 0;
    m_heldKey = 0;
}

void CKeyboardQueue::Repeat(int32_t milliseconds)
{
    if (!m_active)
        return;
    const uint32_t now = uint32_t(milliseconds);
    if (!m_timeKnown) {
        m_timeKnown = true;
        m_lastTime = now;
        return;
    }
    if (m_repeatKey != 0) {
        // The unsigned difference stays right when the clock wraps. The delay must be exceeded:
        // with 16 ms frames, 12 frames give 192 and the 13th, at 208, queues the key. Push then
        // restarts the timer from 0.
        m_repeatTimer += now - m_lastTime;
        if (m_repeatTimer > kRepeatDelay)
            Push(m_repeatKey);
    }
    m_lastTime = now;
}

void CKeyboardQueue::OnKeyPress(CKeyboard& keyboard)
{
    CKeyboardQueue* queue = s_instance;
    if (!queue || !queue->m_active)
        return;
    const int32_t character = keyboard.TranslateKey();
    const int32_t key = keyboard.GetLastEngineKey();
    const int32_t navigation = NavigationCode(key);
    queue->m_heldKey = key;
    // A navigation code wins over the character, so engine key 28 queues kEnter whatever the
    // layout returns.
    queue->Push(navigation != 0 ? navigation : character);
}

void CKeyboardQueue::OnKeyRelease(CKeyboard& keyboard)
{
    if (s_instance && s_instance->m_active)
        s_instance->KeyUp(keyboard.GetLastEngineKey());
}
