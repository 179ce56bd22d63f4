/*
 * Checks the services a core offers, from item lists, sound and message boxes to random numbers
 * and drawing. Most tests use a core that has been made but not started, and those that need a
 * page or a display call Create themselves. Items count their own deletions in the fixture, so
 * ownership can be checked after the objects are gone. The random tests need no core, as
 * CCore::Random is static.
 */
#include "tests/core/CoreFixture.h"

#include "framework/Display.h"
#include "framework/Log.h"
#include "framework/RenderStates.h"
#include "items/Item.h"
#include "items/WarpItem.h"
#include "platform/Random.h"
#include "sound/SoundManagerEx.h"
#include "tools/CaptureTool.h"
#include "tools/PrintManager.h"
#include "ui/MsgBox.h"
#include "ui/TgaItem.h"

#include <cstring>

namespace {

// Makes ownership visible: the destructor raises a counter held by the fixture, which can be read
// when the item itself no longer can.
class CountedItem : public CItem {
public:
    CountedItem(const char* name, int& deletions) : CItem(name), m_deletions(deletions) {}
    ~CountedItem() override { ++m_deletions; }

private:
    int& m_deletions;
};

class CoreServicesTest : public CoreTest {
protected:
    CoreServicesTest() : m_core(MakeCore())
    {
        // Create is what opens the core's own log, so tests that do not call it need one opened
        // here for Log() to read.
        SetLoggingEnabled(true);
        CreateLog(m_folder.File("bin/report.log").c_str(), true, false);
    }
    CCore& m_core;
    int m_deletions = 0;
};

TEST_F(CoreServicesTest, GlobalItemsAreFoundWithoutCaseButDestroyedByExactName)
{
    CItem* sword = new CountedItem("Sword", m_deletions);
    CItem* shield = new CountedItem("Shield", m_deletions);
    m_core.AddItem(sword);
    m_core.AddItem(shield);
    EXPECT_EQ(m_core.FindGlobalItem("SWORD"), sword);
    EXPECT_EQ(m_core.FindItem("sword"), sword);
    EXPECT_EQ(m_core.FindItem("Axe"), nullptr);
    // Lookup ignores case but destruction does not, so "SWORD" finds the item above and yet
    // deletes nothing here.
    EXPECT_FALSE(m_core.DestroyItemByName("SWORD"));
    EXPECT_EQ(m_deletions, 0);
    EXPECT_TRUE(m_core.DestroyItemByName("Sword"));
    EXPECT_EQ(m_deletions, 1);
    EXPECT_EQ(m_core.GetGlobalItems(), std::vector<CItem*>{shield});
}

TEST_F(CoreServicesTest, FindGlobalItemGivesTheFirstOfTwoNamesThatDifferInCase)
{
    // Both names match "Key" without case, and the first one added wins. Destroying "KEY" must
    // then pass over "key", although that comes first in the list.
    CItem* first = new CountedItem("key", m_deletions);
    CItem* second = new CountedItem("KEY", m_deletions);
    m_core.AddItem(first);
    m_core.AddItem(second);
    EXPECT_EQ(m_core.FindGlobalItem("Key"), first);
    EXPECT_TRUE(m_core.DestroyItemByName("KEY"));
    EXPECT_EQ(m_core.FindGlobalItem("key"), first);
}

TEST_F(CoreServicesTest, DestroyItemDeletesOnlyListedItems)
{
    // Lives on the stack and is not in the core's list, so DestroyItem must refuse it without
    // deleting it. The count of 1 after b is destroyed confirms that.
    CountedItem outsider("Outsider", m_deletions);
    CItem* a = new CountedItem("A", m_deletions);
    CItem* b = new CountedItem("B", m_deletions);
    CItem* c = new CountedItem("C", m_deletions);
    for (CItem* item : {a, b, c})
        m_core.AddItem(item);
    EXPECT_FALSE(m_core.DestroyItem(&outsider));
    EXPECT_FALSE(m_core.DestroyItem(nullptr));
    EXPECT_TRUE(m_core.DestroyItem(b));
    EXPECT_EQ(m_deletions, 1);
    EXPECT_EQ(m_core.GetGlobalItems(), (std::vector<CItem*>{a, c}));
}

TEST_F(CoreServicesTest, ReleaseDeletesEveryGlobalItem)
{
    m_core.AddItem(new CountedItem("A", m_deletions));
    m_core.AddItem(new CountedItem("B", m_deletions));
    m_core.Release();
    EXPECT_EQ(m_deletions, 2);
    EXPECT_TRUE(m_core.GetGlobalItems().empty());
}

TEST_F(CoreServicesTest, GlobalItemsAreInvalidatedAndRefreshedAroundAReset)
{
    // Counts the two calls separately, so a hook that is skipped or run twice for one reset shows
    // up.
    struct Item : CItem {
        using CItem::CItem;
        void Invalidate() override { ++invalidated; }
        void Refresh() override { ++refreshed; }
        int invalidated = 0;
        int refreshed = 0;
    };
    auto* item = new Item("Hud");
    m_core.AddItem(item);
    m_core.ReleaseGlobalItems();
    m_core.RestoreGlobalItems();
    EXPECT_EQ(item->invalidated, 1);
    EXPECT_EQ(item->refreshed, 1);
}

TEST_F(CoreServicesTest, IgnoredItemsAreASetOfExactNames)
{
    m_core.AddIgnoredItem("Door");
    // Added twice but removed once below: the name must then be gone, since the list holds no
    // duplicates.
    m_core.AddIgnoredItem("Door");
    EXPECT_TRUE(m_core.IsIgnoredItem("Door"));
    EXPECT_FALSE(m_core.IsIgnoredItem("door"));
    m_core.RemoveIgnoredItem("Door");
    EXPECT_FALSE(m_core.IsIgnoredItem("Door"));
    m_core.AddIgnoredItem("A");
    m_core.AddIgnoredItem("B");
    m_core.ResetIgnoredItemsList();
    EXPECT_FALSE(m_core.IsIgnoredItem("A"));
    EXPECT_FALSE(m_core.IsIgnoredItem("B"));
    // Without a current scene nothing asks for a refresh.
    EXPECT_FALSE(m_core.IsSceneRefreshRequested());
}

TEST_F(CoreServicesTest, SoundManagersRegisterOnceAndUnknownOnesAreRefused)
{
    CSoundManagerEx first;
    CSoundManagerEx second;
    m_core.RegisterSoundManager(&first);
    // The repeated registration must add no second entry, so that a single UnRegisterSoundManager
    // is enough to make the manager unknown.
    m_core.RegisterSoundManager(&first);
    EXPECT_TRUE(m_core.UnRegisterSoundManager(&first));
    EXPECT_FALSE(m_core.IsSoundManagerRegistered(&first));
    EXPECT_FALSE(m_core.UnRegisterSoundManager(&second));
    EXPECT_NE(Log().find("Erreur( CCore \\ UnRegisterSoundManager ) : Sound manager introuvable !\n"),
              std::string::npos);
}

TEST_F(CoreServicesTest, VolumeSettersReachTheCategories)
{
    CSoundManagerEx manager;
    m_core.RegisterSoundManager(&manager);
    m_core.SetVolumeSfx(10);
    m_core.SetVolumeVoice(20);
    m_core.SetVolumeAmbient(30);
    m_core.SetVolumeSfx3d(40);
    EXPECT_EQ(CSoundManagerEx::GetSfxVolume(), 10);
    EXPECT_EQ(CSoundManagerEx::GetVoiceVolume(), 20);
    EXPECT_EQ(CSoundManagerEx::GetAmbientVolume(), 30);
    EXPECT_EQ(CSoundManagerEx::GetSfx3dVolume(), 40);
    // The volumes are read through static getters and outlive this manager, so they are raised
    // again to keep the low values out of later tests.
    for (auto set : {&CCore::SetVolumeSfx, &CCore::SetVolumeVoice, &CCore::SetVolumeAmbient, &CCore::SetVolumeSfx3d})
        (m_core.*set)(100);
    // The manager is a local object; the core must let go of it before it is destroyed.
    m_core.UnRegisterSoundManager(&manager);
}

TEST_F(CoreServicesTest, MaskIsATgaItemNamedMaskKeyedOnMagenta)
{
    EXPECT_TRUE(m_core.CreateMask("Tga\\Mask.tga"));
    ASSERT_NE(m_core.GetMask(), nullptr);
    EXPECT_EQ(m_core.GetMask()->GetName(), "Mask");
    // In ARGB order this is opaque, with full red, no green and full blue.
    EXPECT_EQ(m_core.GetMask()->GetKeyColour(), 0xFFFF00FFu);
    m_core.DestroyMask();
    EXPECT_EQ(m_core.GetMask(), nullptr);
}

// A picture that cannot be read shows as a checkerboard: the mask is made.
TEST_F(CoreServicesTest, AMaskWithoutAPictureIsACheckerboard)
{
    EXPECT_TRUE(m_core.CreateMask(""));
    ASSERT_NE(m_core.GetMask(), nullptr);
    // A width of 32 identifies the checkerboard, and the missing log line shows that an unreadable
    // picture does not count as a failure.
    EXPECT_EQ(m_core.GetMask()->GetPicture().width, 32);
    EXPECT_EQ(Log().find("Erreur( CCore \\ CreateMask )"), std::string::npos);
}

TEST_F(CoreServicesTest, MessageBoxesGoToTheCurrentInterface)
{
    ASSERT_TRUE(m_core.Create(Parameters()));
    EXPECT_TRUE(m_core.ShowMessageHBox("spr\\I_popup_H.SPR", 12, true, true, 3));
    EXPECT_EQ(CMsgBox::GetBackgroundSprite(), "spr\\I_popup_H.SPR");
    EXPECT_TRUE(m_core.GetInterface()->IsMessageBoxShown());
    // The camera screen is all zeros while the box is up, and closing the box brings the bounds
    // back to 0 and 1.
    EXPECT_EQ(CWarpItem::GetCameraScreen(), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));
    m_core.CloseMessageBox();
    EXPECT_FALSE(m_core.GetInterface()->IsMessageBoxShown());
    EXPECT_EQ(CWarpItem::GetCameraScreen(), (std::array<float, 4>{0.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_TRUE(m_core.ShowMessageTBox(nullptr, "Insert disc", false, false, -1));
    // Passing null for the sprite keeps the background that the earlier box set.
    EXPECT_EQ(CMsgBox::GetBackgroundSprite(), "spr\\I_popup_H.SPR");
}

TEST_F(CoreServicesTest, MessageBoxesWithoutAnInterfaceDoNothing)
{
    // Having no page to show the box on is reported as success, not as an error.
    EXPECT_TRUE(m_core.ShowMessageTBox(nullptr, "text", false, false, -1));
    m_core.CloseMessageBox();
}

TEST_F(CoreServicesTest, PrintManagerIsMadeOnDemandAndReplaced)
{
    EXPECT_TRUE(m_core.BuildPrintManager());
    CPrintManager* first = m_core.GetPrintManager();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(m_core.BuildPrintManager());
    // Compared with null and not with the first pointer, since the new manager may be given the
    // same address as the one it replaces.
    EXPECT_NE(m_core.GetPrintManager(), nullptr);
    m_core.DestroyPrintManager();
    EXPECT_EQ(m_core.GetPrintManager(), nullptr);
}

TEST_F(CoreServicesTest, ReInitStartsTheCaptureToolAtTheScreenSize)
{
    m_core.ReInit();
    ASSERT_TRUE(m_core.IsCaptureToolActive());
    EXPECT_EQ(m_core.GetCaptureTool()->GetWidth(), m_core.GetScreenWidth());
    EXPECT_EQ(m_core.GetCaptureTool()->GetHeight(), m_core.GetScreenHeight());
    m_core.DestroyCaptureTool();
    EXPECT_FALSE(m_core.IsCaptureToolActive());
    EXPECT_EQ(m_core.GetCaptureTool(), nullptr);
}

TEST_F(CoreServicesTest, NotifySelectsTheCursorOnlyForSetCursor)
{
    // Slot 3 holds no sprite: the selection is refused.
    EXPECT_FALSE(m_core.Notify(nullptr, "", "SetCursor", "", 3));
    // The command is matched without case, and slot 5 is accepted. "Clic" does not select a
    // cursor, so its result does not depend on the slot.
    EXPECT_TRUE(m_core.Notify(nullptr, "", "setcursor", "", 5));
    EXPECT_TRUE(m_core.Notify(nullptr, "", "Clic", "", 0));
}

struct RandomCase {
    int draw;  // the generator's value
    int32_t n;
    int32_t expected;
};

TEST(CoreRandomTest, ScalesTheGeneratorBelowN)
{
    // Seed 1 gives 41, 18467, 6334, ...; the largest value is 32767.
    const RandomCase kCases[] = {
        {41, 10, 0}, {18467, 10, 5}, {6334, 100, 19}, {32767, 10, 9}, {32767, 1, 0}, {32767, 0, 0}, {32767, 32767, 32766},
        {32767, -10, -9},
    };
    for (const RandomCase& c : kCases) {
        // As a float the factor lies just below 1/32767, so the largest draw stays under n: 32767
        // with 10 gives a little less than 10 and truncates to 9. The product must be taken in
        // double, because float would round it up to n. Truncation goes towards zero, so -10 gives
        // -9.
        const double scaled = static_cast<double>(c.draw) * static_cast<double>(3.0518509e-05f) * c.n;
        EXPECT_EQ(static_cast<int32_t>(scaled), c.expected) << c.draw << " " << c.n;
    }
    // A fixed seed makes the draws repeatable: 41, 18467 and 6334, which are the first three rows
    // of the table.
    Platform::SeedRandom(1);
    EXPECT_EQ(CCore::Random(10), 0);
    EXPECT_EQ(CCore::Random(10), 5);
    EXPECT_EQ(CCore::Random(100), 19);
}

TEST(CoreRandomTest, NeverReachesN)
{
    Platform::SeedRandom(7);
    // The loop draws about three times as many numbers as there are different values from 0 to
    // 32767, so the top of the range is very likely to be met.
    for (int i = 0; i < 100000; ++i) {
        const int32_t value = CCore::Random(10);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 10);
    }
    EXPECT_EQ(CCore::Random(0), 0);
}

TEST_F(CoreServicesTest, DrawFilledRectFillsTheRectangleAndRestoresTheStates)
{
    ASSERT_TRUE(m_core.Create(Parameters()));
    const uint32_t blue = 0xFF0000FF;
    // A blue ground lets the red fill and the untouched pixels be told apart.
    CDisplay::Clear(1, &blue, 1.0f, 0);
    DrawFilledRect(nullptr, CViewport(10, 20, 110, 60), 0x80FF0000u);
    // Locks the frame for each read and drops the alpha byte, so colours compare as plain RGB.
    const auto pixel = [&](int32_t x, int32_t y) {
        Ondrel::CSurface& frame = *m_core.GetFrameSurface();
        Ondrel::CSurface::CScopedLock lock(frame, Ondrel::kSurfaceLockSource);
        uint32_t value = 0;
        std::memcpy(&value, frame.PixelAt(x, y), 4);
        return value & 0xFFFFFF;
    };
    // How much of the blue shows through is the stage set-up's affair.
    const uint32_t inside = pixel(50, 40);
    // Alpha 0x80 gives about 128 of 255 for red; 127 leaves one step for rounding. Green is zero
    // in both colours and must stay so.
    EXPECT_GE((inside >> 16) & 0xFF, 127u);
    EXPECT_EQ((inside >> 8) & 0xFF, 0u);
    // The left and top edges belong to the rectangle, so its corner pixel is as red as the inside.
    EXPECT_EQ(pixel(10, 20) & 0xFF0000, inside & 0xFF0000);
    EXPECT_EQ(pixel(5, 5), 0x0000FFu);
    EXPECT_EQ(pixel(150, 100), 0x0000FFu);
    EXPECT_FALSE(CDisplay::States().blend.Current().enable);
}

}  // namespace
