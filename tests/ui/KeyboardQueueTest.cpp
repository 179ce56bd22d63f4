/*
 * Records key presses and releases on the shared keyboard and checks what comes out of the key
 * queue: codes for editing keys, characters for others, repeats while a key is held. A receiver
 * item hooks the queue to the keyboard's callbacks, so most tests add one before they press.
 * Repeat is given its time as a number, so no test has to wait. Queue and keyboard are shared by
 * the tests, and the fixture clears them afterwards.
 */
#include "tests/ui/UiFixture.h"

#include "framework/KeyNames.h"
#include "ui/KeyboardQueue.h"
#include "ui/KeyboardReceiverItem.h"

#include <memory>

namespace {

// The character the test's layout gives the next key press.
int32_t g_character = 0;
int32_t TestTranslator(const CKeyboard&) { return g_character; }

constexpr int32_t kShift = 42;
constexpr int32_t kLetterA = 30;

class KeyboardQueueTest : public UiTest {
protected:
    KeyboardQueueTest() { GetKeyboard().InstallKeyTable(DirectInputKeyTable(), &TestTranslator); }
    ~KeyboardQueueTest() override
    {
        // The receivers go first, because a living one keeps the queue and its callbacks in place.
        // Then the queue, both callbacks and the translator can be cleared for the next test.
        m_receivers.clear();
        CKeyboardQueue::Destroy();
        GetKeyboard().SetKeyDownCallback(nullptr);
        GetKeyboard().SetKeyUpCallback(nullptr);
        GetKeyboard().InstallKeyTable(DirectInputKeyTable(), nullptr);
        g_character = 0;
    }

    static void Press(int32_t engineKey, int32_t character = 0)
    {
        // Set before the press is recorded, because the translator is asked during that call. 0
        // stands for a key without a character.
        g_character = character;
        CKeyboard& keyboard = GetKeyboard();
        keyboard.RecordKeyPress(keyboard.ToPlatformCode(engineKey));
    }
    static void Release(int32_t engineKey)
    {
        CKeyboard& keyboard = GetKeyboard();
        keyboard.RecordKeyRelease(keyboard.ToPlatformCode(engineKey));
    }
    CKeyboardReceiverItem& AddReceiver(const char* name)
    {
        m_receivers.push_back(std::make_unique<CKeyboardReceiverItem>());
        EXPECT_TRUE(m_receivers.back()->Init(name, 0.0f, 0.0f, 0.1f, 0.1f));
        return *m_receivers.back();
    }
    static std::vector<int32_t> Drain()
    {
        std::vector<int32_t> codes;
        // 0 can end the loop because Pop gives it for an empty queue and Push never stores it.
        for (int32_t code = CKeyboardQueue::Instance().Pop(); code != 0; code = CKeyboardQueue::Instance().Pop())
            codes.push_back(code);
        return codes;
    }

    std::vector<std::unique_ptr<CKeyboardReceiverItem>> m_receivers;
};

TEST_F(KeyboardQueueTest, TheFifteenEditingKeysGiveTheirCodes)
{
    struct Case {
        int32_t engineKey;
        int32_t code;
    };
    const Case cases[] = {
        {14, 1}, {117, 2}, {28, 3}, {108, 4}, {113, 5}, {102, 6}, {111, 7}, {112, 8},
        {109, 9}, {114, 10}, {116, 11}, {110, 12}, {115, 13}, {15, 14}, {1, 15},
    };
    AddReceiver("R");
    for (const Case& c : cases) {
        // The translator offers 'x' for each of these keys, yet only the fixed code may arrive:
        // key 14 gives {1}, with no 'x' beside it.
        Press(c.engineKey, 'x');
        Release(c.engineKey);
        EXPECT_EQ(Drain(), std::vector<int32_t>{c.code}) << c.engineKey;
    }
}

TEST_F(KeyboardQueueTest, OtherKeysGiveTheirCharacterOrNothing)
{
    AddReceiver("R");
    Press(kLetterA, 'a');
    Release(kLetterA);
    Press(kShift, 0);
    Release(kShift);
    Press(kLetterA, 0xE9);
    EXPECT_EQ(Drain(), (std::vector<int32_t>{'a', 0xE9}));
}

TEST_F(KeyboardQueueTest, AHeldKeyRepeatsStrictlyAfter200Milliseconds)
{
    AddReceiver("R");
    CKeyboardQueue& queue = CKeyboardQueue::Instance();
    // Sets the time the press counts from. 1200 - 1000 is exactly 200, so nothing comes; 1201
    // repeats and becomes the new start, which makes 1401 too early and 1402 late enough.
    queue.Repeat(1000);
    Press(114);
    EXPECT_EQ(Drain(), std::vector<int32_t>{10});
    queue.Repeat(1100);
    queue.Repeat(1200);
    EXPECT_EQ(Drain(), std::vector<int32_t>{}) << "200 ms is not yet more than 200";
    queue.Repeat(1201);
    EXPECT_EQ(Drain(), std::vector<int32_t>{10});
    queue.Repeat(1401);
    EXPECT_EQ(Drain(), std::vector<int32_t>{});
    queue.Repeat(1402);
    EXPECT_EQ(Drain(), std::vector<int32_t>{10});
    Release(kLetterA);
    queue.Repeat(1700);
    EXPECT_EQ(Drain(), std::vector<int32_t>{10}) << "another key's release does not stop it";
    Release(114);
    queue.Repeat(2500);
    EXPECT_EQ(Drain(), std::vector<int32_t>{});
}

TEST_F(KeyboardQueueTest, AKeyWithoutCharacterTakesTheHeldPlace)
{
    AddReceiver("R");
    CKeyboardQueue& queue = CKeyboardQueue::Instance();
    queue.Repeat(0);
    Press(114);
    // The repeating code and the key whose release ends it are kept apart. Shift brings no code,
    // so 10 stays, but it becomes the held key, and only its release stops the repeat.
    Press(kShift, 0);
    Release(114);
    queue.Repeat(300);
    EXPECT_EQ(Drain(), (std::vector<int32_t>{10, 10})) << "Down still repeats: Shift is the held key now";
    Release(kShift);
    queue.Repeat(900);
    EXPECT_EQ(Drain(), std::vector<int32_t>{});
}

TEST_F(KeyboardQueueTest, AFullQueueDropsUntilSomethingIsRead)
{
    CKeyboardQueue& queue = CKeyboardQueue::Instance();
    for (int32_t i = 1; i <= CKeyboardQueue::kSize; ++i)
        queue.Push(i);
    queue.Push(999);
    EXPECT_EQ(queue.GetCount(), CKeyboardQueue::kSize);
    EXPECT_EQ(queue.Pop(), 1);
    EXPECT_EQ(queue.Pop(), 2);
    // The queue was filled to its end, but two codes have been read. This push moves the kSize - 2
    // unread ones to the front and appends 1000, leaving 3 to kSize and then 1000.
    queue.Push(1000);
    EXPECT_EQ(queue.GetReadPosition(), 0) << "the unread codes moved to the front";
    EXPECT_EQ(queue.GetCount(), CKeyboardQueue::kSize - 1);
    std::vector<int32_t> codes = Drain();
    ASSERT_EQ(codes.size(), size_t(CKeyboardQueue::kSize - 1));
    EXPECT_EQ(codes.front(), 3);
    EXPECT_EQ(codes[codes.size() - 2], CKeyboardQueue::kSize);
    EXPECT_EQ(codes.back(), 1000);
    EXPECT_EQ(queue.Pop(), 0);
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(queue.GetReadPosition(), 0);
    queue.Push(0);
    EXPECT_EQ(queue.GetCount(), 0) << "code 0 is never queued";
}

TEST_F(KeyboardQueueTest, TheQueueHoldsTheKeyboardCallbacksWhileAReceiverLives)
{
    std::vector<std::string> heard;
    GetKeyboard().SetKeyDownCallback([&](CKeyboard&) { heard.push_back("down"); });
    GetKeyboard().SetKeyUpCallback([&](CKeyboard&) { heard.push_back("up"); });
    CKeyboardReceiverItem& first = AddReceiver("First");
    CKeyboardReceiverItem& second = AddReceiver("Second");
    EXPECT_EQ(CKeyboardReceiverItem::GetReceiverCount(), 2);
    EXPECT_FALSE(first.HasFocus());
    EXPECT_TRUE(second.HasFocus()) << "the receiver made last has the focus";
    Press(kLetterA, 'a');
    Release(kLetterA);
    EXPECT_TRUE(heard.empty()) << "the previous callbacks wait";

    // Releasing the focused receiver leaves nobody in focus; it does not pass back to first. The
    // item stays alive in m_receivers, so Release can be called on it again.
    second.Release();
    EXPECT_EQ(CKeyboardReceiverItem::GetFocused(), nullptr);
    ASSERT_NE(CKeyboardQueue::Get(), nullptr) << "one receiver keeps the queue";
    second.Release();
    EXPECT_EQ(CKeyboardReceiverItem::GetReceiverCount(), 1) << "a second release counts nothing";
    // The last release destroys the queue and gives the keyboard its earlier callbacks back.
    first.Release();
    EXPECT_EQ(CKeyboardQueue::Get(), nullptr);
    Press(kLetterA, 'a');
    Release(kLetterA);
    EXPECT_EQ(heard, (std::vector<std::string>{"down", "up"}));
}

TEST_F(KeyboardQueueTest, FocusGoesToTheReceiverLastGivenIt)
{
    CKeyboardReceiverItem& first = AddReceiver("First");
    CKeyboardReceiverItem& second = AddReceiver("Second");
    first.SetFocus(true);
    EXPECT_TRUE(first.HasFocus());
    EXPECT_FALSE(second.HasFocus());
    EXPECT_EQ(CKeyboardReceiverItem::GetFocused(), &first);
    Press(114);
    // first has the focus and one code is waiting, so being disabled is what keeps Update from
    // reading it.
    first.Enable(false);
    first.Update(100);
    EXPECT_EQ(CKeyboardQueue::Instance().GetCount(), 1) << "a disabled receiver reads nothing";
}

} // namespace
