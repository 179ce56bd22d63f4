// A screen closed at once by its own script: the core switches back now and
// releases the screen only once no call of it runs any more.
#include "tests/core/FrameFixture.h"

#include "core/Interface.h"
#include "script/ScriptFunction.h"
#include "ui/Screen.h"

namespace {

class CClosingTestScreen : public CScreen {
public:
    CClosingTestScreen(bool closesItself, bool& deleted) : m_closesItself(closesItself), m_deleted(deleted) {}
    ~CClosingTestScreen() override { m_deleted = true; }
    bool Create() override { return true; }
    // As the screen's script calling StopPuzzleIm does.
    void Update(int32_t) override
    {
        if (!m_closesItself)
            return;
        CScriptFunction::StopPuzzleIm();
        ranAfterClose = true;
    }
    bool ranAfterClose = false;

private:
    bool m_closesItself;
    bool& m_deleted;
};

}  // namespace

class ScreenCloseTest : public FrameTest {};

// The previous screen and interface come back at once; the closed screen,
// still running, is released when the next frame starts.
TEST_F(ScreenCloseTest, AScreenClosedAtOnceByItsOwnScriptOutlivesTheCall)
{
    bool firstDeleted = false;
    bool secondDeleted = false;
    auto* first = new CClosingTestScreen(false, firstDeleted);
    auto* second = new CClosingTestScreen(true, secondDeleted);
    m_core->OpenScreen(first);
    m_core->RunCommandQueue();
    CInterface* page = m_core->GetInterface();
    m_core->OpenScreen(second);
    m_core->RunCommandQueue();
    ASSERT_EQ(m_core->GetCurScreen(), second);
    m_core->GetMouseButtons()[0] = 1;
    second->Update(0);
    EXPECT_TRUE(second->ranAfterClose);
    EXPECT_EQ(m_core->GetCurScreen(), first);
    EXPECT_EQ(m_core->GetInterface(), page);
    EXPECT_EQ(m_core->GetMouseButtons()[0], 0);
    EXPECT_FALSE(secondDeleted);
    m_core->RunCommandQueue();
    EXPECT_TRUE(secondDeleted);
    EXPECT_FALSE(firstDeleted);
}
