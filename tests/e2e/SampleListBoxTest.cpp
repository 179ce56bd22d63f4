// A list box over the running sample game: keys typed on the window reach it
// through the keyboard queue and its choice reaches the interface script;
// while it exists the core's Alt+F4 callback waits.
#include "core/Interface.h"
#include "framework/Keyboard.h"
#include "framework/KeyNames.h"
#include "framework/Mouse.h"
#include "framework/Window.h"
#include "platform/InjectedInput.h"
#include "tests/e2e/SampleGardenTest.h"
#include "ui/KeyboardQueue.h"
#include "ui/LstBoxItem.h"
#include "ui/WidgetContainer.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

using KeyFunction = void (*)(CKeyboard&);

bool KeyUpGoesToTheQueue()
{
    // target() gives null when the callback is empty or holds another type of callable, such as a
    // lambda, so both cases answer false.
    const KeyFunction* target = GetKeyboard().GetKeyUpCallback().target<KeyFunction>();
    return target && *target == &CKeyboardQueue::OnKeyRelease;
}

class SampleListBoxTest : public SampleGardenTest {
protected:
    // Turns the key's name into the framework's code and then the platform's, injects press before
    // release on the current window, and runs two passes for the game to take them in.
    void Type(const char* key)
    {
        const int32_t platformKey = GetKeyboard().ToPlatformCode(KeyCodeFromName(key));
        Platform::InjectKey(CWindow::GetCurrent()->GetHandle(), platformKey, true);
        Platform::InjectKey(CWindow::GetCurrent()->GetHandle(), platformKey, false);
        m_game.RunPasses(2);
    }
};

TEST_F(SampleListBoxTest, TypedKeysChooseALineThatReachesTheInterfaceScript)
{
    // Records the state before a list exists, to be compared with the end of the test.
    ASSERT_FALSE(KeyUpGoesToTheQueue());
    ASSERT_TRUE(GetKeyboard().GetKeyUpCallback()) << "the core's Alt+F4 callback";
    CInterface& page = *m_core->GetInterface();
    auto* list = new CLstBoxItem;
    ASSERT_TRUE(list->Create("SampleList", 0.3f, 0.3f, 0.4f, 0.3f, 1, 0.05f, 0xFFFFFFFFu, 0xFF000000u, 0xFF323232u,
                             -1, 0xFFFFFF00u));
    for (const char* line : {"Garden", "House", "Hall", "Cellar"})
        list->AddLine(line);
    // Ties the list to the page's script, where its choice is read back as LAST_CLIC and
    // LAST_CLIC_VALUE.
    list->SetScriptId(page.GetScriptId());
    list->SetNotify(true, nullptr);
    // The pointer stays off the list: the keys alone choose.
    GetMouse().SetPosition(10, 10);
    auto* widget = new CWidget("SampleList", 0.3f, 0.3f, 0.4f, 0.3f, 0, -1, false, false);
    widget->SetItem(list, false);
    page.GetRoot()->AddChild(widget, false);
    EXPECT_TRUE(KeyUpGoesToTheQueue()) << "the queue holds the keys while a list exists";

    // Two steps down from Garden (0) pass House (1) and reach Hall (2); enter then reports the
    // index, hence "2" and not the text.
    Type("down");
    Type("down");
    Type("enter");
    ASSERT_TRUE(m_game.RunUntil([&] { return Global(*m_core, "LAST_CLIC_VALUE") == "2"; }, 40)) << m_game.Log();
    EXPECT_EQ(Global(*m_core, "LAST_CLIC"), "SampleList");
    EXPECT_EQ(list->GetSelectedLine(), "Hall");

    // The widget leaves the root and the page's hover record before it is deleted, so neither
    // keeps a pointer to freed memory.
    page.GetRoot()->RemoveChild(widget);
    page.ForgetHoveredWidget();
    delete widget;
    // Deleting the widget must end the list too, since the queue gives the key callback back only
    // once no list is left.
    EXPECT_FALSE(KeyUpGoesToTheQueue());
    EXPECT_TRUE(GetKeyboard().GetKeyUpCallback()) << "the core's Alt+F4 callback is back";
    EXPECT_EQ(CKeyboardQueue::Get(), nullptr);
    EXPECT_TRUE(m_game.ErrorLines().empty()) << Joined(m_game.ErrorLines());
}

} // namespace
