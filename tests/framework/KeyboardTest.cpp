/*
 * Checks how a keyboard converts between platform and engine codes, records presses and releases,
 * and tells its observers. Key state is kept by platform code, and an installed table links those
 * codes to engine codes in both directions. Each test builds its own keyboard, so nothing carries
 * over from one to the next.
 */
#include "framework/Keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Its result depends on the last key alone, so a test can tell that the translator was called with
// the right keyboard.
int32_t LastKeyTimesTwo(const CKeyboard& keyboard) { return keyboard.GetLastKey() * 2; }

// Writes to a log owned by the test, which has to outlive the listener. The callbacks write to the
// same log, so one comparison covers the order of all of them.
struct RecordingListener : CKeyListener {
    std::vector<std::string>* log;
    explicit RecordingListener(std::vector<std::string>* l) : log(l) {}
    void OnKeyDown(CKeyboard& k) override { log->push_back("listener down " + std::to_string(k.GetLastKey())); }
    void OnKeyUp(CKeyboard& k) override { log->push_back("listener up " + std::to_string(k.GetLastKey())); }
};

}  // namespace

TEST(Keyboard, DirectInputTableConvertsBothWays)
{
    CKeyboard keyboard;
    keyboard.InstallKeyTable(DirectInputKeyTable(), nullptr);
    EXPECT_EQ(keyboard.ToPlatformCode(KeyCodeFromName("escape")), 1);
    EXPECT_EQ(keyboard.ToEngineCode(199), KeyCodeFromName("home"));
    // The side-less modifiers come later in the table and take the left keys.
    EXPECT_EQ(keyboard.ToEngineCode(29), KeyCodeFromName("control"));
    EXPECT_EQ(keyboard.ToEngineCode(56), KeyCodeFromName("alt"));
    EXPECT_EQ(keyboard.ToEngineCode(42), KeyCodeFromName("shift"));
    // Codes the table does not name, codes beyond its range and negative codes all convert to 0.
    EXPECT_EQ(keyboard.ToEngineCode(0), 0);
    EXPECT_EQ(keyboard.ToEngineCode(600), 0);
    EXPECT_EQ(keyboard.ToPlatformCode(-3), 0);
}

TEST(Keyboard, VirtualKeyTableLeavesUnmappedKeysOnOneCode)
{
    CKeyboard keyboard;
    keyboard.InstallKeyTable(VirtualKeyTable(), nullptr);
    // Several rows share 255, and the reverse lookup can hold only one of them: the row installed
    // last wins. In the same way 110 belongs to both numpadDecimal and numpadComma and gives the
    // latter.
    EXPECT_EQ(keyboard.ToEngineCode(255), KeyCodeFromName("sysrq"));
    EXPECT_EQ(keyboard.ToEngineCode(110), KeyCodeFromName("numpadComma"));
    EXPECT_EQ(keyboard.ToEngineCode(17), KeyCodeFromName("control"));
    EXPECT_EQ(keyboard.ToEngineCode(65), KeyCodeFromName("a"));
}

TEST(Keyboard, LaterTableKeepsEntriesItDoesNotName)
{
    CKeyboard keyboard;
    keyboard.InstallKeyTable(DirectInputKeyTable(), nullptr);
    const CKeyCodePair one[] = {{KeyCodeFromName("escape"), 300}};
    keyboard.InstallKeyTable(one, nullptr);
    // Installing adds to what is there. Escape now converts to 300, while platform codes 300 and 1
    // both lead back to it.
    EXPECT_EQ(keyboard.ToPlatformCode(1), 300);
    EXPECT_EQ(keyboard.ToEngineCode(300), 1);
    EXPECT_EQ(keyboard.ToEngineCode(1), 1);  // the old entry stays
    EXPECT_EQ(keyboard.ToPlatformCode(KeyCodeFromName("home")), 199);
}

TEST(Keyboard, TranslateKeyUsesTheInstalledTranslator)
{
    CKeyboard keyboard;
    // Without a translator the answer is 0.
    EXPECT_EQ(keyboard.TranslateKey(), 0);
    keyboard.InstallKeyTable(DirectInputKeyTable(), &LastKeyTimesTwo);
    keyboard.RecordKeyPress(21);
    EXPECT_EQ(keyboard.TranslateKey(), 42);
}

TEST(Keyboard, PressAndReleaseRecordStateLastKeyAndToggle)
{
    CKeyboard keyboard;
    keyboard.InstallKeyTable(DirectInputKeyTable(), nullptr);
    keyboard.RecordKeyPress(30);
    EXPECT_TRUE(keyboard.IsKeyDown(30));
    EXPECT_TRUE(keyboard.IsEngineKeyDown(KeyCodeFromName("a")));
    // The toggle flips on release and not on press: still off here, on after the first release,
    // and off again after the second.
    EXPECT_FALSE(keyboard.IsToggled(30));
    EXPECT_EQ(keyboard.GetLastKey(), 30);
    keyboard.RecordKeyPress(31);
    keyboard.RecordKeyRelease(30);
    EXPECT_FALSE(keyboard.IsKeyDown(30));
    EXPECT_TRUE(keyboard.IsKeyDown(31));
    EXPECT_TRUE(keyboard.IsToggled(30));
    // A release also sets the last key, so it is 30 again although 31 was pressed later and is
    // still down.
    EXPECT_EQ(keyboard.GetLastKey(), 30);
    EXPECT_EQ(keyboard.GetLastEngineKey(), KeyCodeFromName("a"));
    keyboard.RecordKeyPress(30);
    keyboard.RecordKeyRelease(30);
    EXPECT_FALSE(keyboard.IsToggled(30));
}

TEST(Keyboard, CodesOutsideTheStateAreIgnored)
{
    CKeyboard keyboard;
    keyboard.RecordKeyPress(512);
    keyboard.RecordKeyRelease(-1);
    keyboard.SetKeyDown(100000, true);
    EXPECT_FALSE(keyboard.IsKeyDown(512));
    EXPECT_FALSE(keyboard.IsToggled(-1));
    // A fresh keyboard has -1 as its last key, and the ignored codes must not replace it.
    EXPECT_EQ(keyboard.GetLastKey(), -1);
}

TEST(Keyboard, ListenerIsToldBeforeTheCallback)
{
    CKeyboard keyboard;
    std::vector<std::string> log;
    RecordingListener listener(&log);
    keyboard.SetListener(&listener);
    // The callbacks already read 5 from the keyboard, so the press is recorded before anyone is
    // told of it.
    keyboard.SetKeyDownCallback([&](CKeyboard& k) { log.push_back("callback down " + std::to_string(k.GetLastKey())); });
    keyboard.SetKeyUpCallback([&](CKeyboard& k) { log.push_back("callback up " + std::to_string(k.GetLastKey())); });
    keyboard.RecordKeyPress(5);
    keyboard.RecordKeyRelease(5);
    const std::vector<std::string> expected = {"listener down 5", "callback down 5", "listener up 5", "callback up 5"};
    EXPECT_EQ(log, expected);
}

TEST(Keyboard, CallbackMayReplaceItself)
{
    CKeyboard keyboard;
    int calls = 0;
    // The callback takes itself away while it is still running. It counts first, as its captures
    // may not outlive the replacement, and the second press then finds no callback.
    keyboard.SetKeyDownCallback([&](CKeyboard& k) {
        ++calls;
        k.SetKeyDownCallback(nullptr);
    });
    keyboard.RecordKeyPress(1);
    keyboard.RecordKeyPress(2);
    EXPECT_EQ(calls, 1);
}
