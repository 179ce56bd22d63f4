// The core's 3D scene manager: its surfaces across display resets, the
// "SetGamma" command, and the 3D debugging switch.
#include "tests/core/CoreFixture.h"

#include "core/DialogManager.h"
#include "views3d/3DSceneManager.h"

namespace {

// A core whose display reset the test runs itself.
class CResettingCore : public CCore {
public:
    using CCore::CCore;
    using CCore::ResetDisplay;
};

class Core3DSceneManagerTest : public CoreTest {
protected:
    Core3DSceneManagerTest() : m_core(MakeResettingCore()) { EXPECT_TRUE(m_core.Create(Parameters())); }

    CResettingCore& MakeResettingCore()
    {
        CCore::SetInstance(nullptr);
        auto* core = new CResettingCore(ExecutablePath());
        CCore::SetInstance(core);
        return *core;
    }
    C3DSceneManager& Manager() { return *m_core.Get3DSceneManager(); }

    CResettingCore& m_core;
};

TEST_F(Core3DSceneManagerTest, StartUpMakesBothSurfacesAtTheFrameSize)
{
    const Ondrel::CSurface& frame = *m_core.GetFrameSurface();
    ASSERT_GT(frame.width, 0);
    for (const CMipSurface* surface : {&Manager().GetWorkSurface(), &Manager().GetFrameCopySurface()}) {
        EXPECT_EQ(surface->width, frame.width);
        EXPECT_EQ(surface->height, frame.height);
    }
    EXPECT_EQ(Manager().GetWorkSurface().format, CPixelFormat::kUnknown);
    EXPECT_EQ(Manager().GetFrameCopySurface().format, CPixelFormat::kR5G6B5);
    EXPECT_NE(Manager().GetFrameCopySurface().bits, nullptr);
}

// A reset frees the frame copy before the device goes and makes it again at
// the frame surface's new size; the work surface keeps its first size.
TEST_F(Core3DSceneManagerTest, ADisplayResetRemakesTheFrameCopyAtTheNewSize)
{
    Ondrel::CSurface& frame = *m_core.GetFrameSurface();
    const int32_t width = frame.width;
    const int32_t height = frame.height;

    Manager().ReleaseTextures();
    EXPECT_EQ(Manager().GetFrameCopySurface().bits, nullptr);
    Manager().RestoreTextures();
    EXPECT_NE(Manager().GetFrameCopySurface().bits, nullptr);

    frame.width = width / 2;
    frame.height = height / 2;
    m_core.ResetDisplay();
    EXPECT_EQ(Manager().GetFrameCopySurface().width, width / 2);
    EXPECT_EQ(Manager().GetFrameCopySurface().height, height / 2);
    EXPECT_NE(Manager().GetFrameCopySurface().bits, nullptr);
    EXPECT_EQ(Manager().GetFrameCopySurface().LevelBytes(0), size_t(width / 2) * size_t(height / 2) * 2);
    EXPECT_EQ(Manager().GetWorkSurface().width, width);
    EXPECT_EQ(Manager().GetWorkSurface().height, height);
    frame.width = width;
    frame.height = height;
}

// The command's argument is read as a whole number of hundredths; what does
// not read as one counts as 0. Engine commands need the game's dialogue manager.
TEST_F(Core3DSceneManagerTest, TheSetGammaCommandGivesHundredths)
{
    m_core.ExecuteCommand("SetGamma", "200");
    EXPECT_EQ(Manager().GetGamma(), 1.0f) << "no dialogue manager";
    CDialogManager dialog;
    m_core.SetDialogManager(&dialog);
    struct Case {
        const char* argument;
        float factor;
    };
    const Case kCases[] = {{"100", 1.0f}, {"200", 2.0f}, {"-50", -0.5f}, {"abc", 0.0f}, {"45", 0.45f}};
    for (const Case& c : kCases) {
        m_core.ExecuteCommand("SetGamma", c.argument);
        EXPECT_FLOAT_EQ(Manager().GetGamma(), c.factor) << c.argument;
    }
    m_core.SetDialogManager(nullptr);
}

TEST_F(Core3DSceneManagerTest, The3DDebugSwitchIsOffAfterStartUp) { EXPECT_FALSE(m_core.Is3DDebug()); }

}  // namespace
