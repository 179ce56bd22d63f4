/*
 * Tests sprite items from loading through animation, size, hit tests and script notices to cloning
 * and reloading. Small sprite files are written first, then items are created from them and driven
 * by updates with explicit times. The first update only arms the animation timer, so frame timing
 * is measured from there. Frames have different sizes, which lets width and height reveal the
 * frame in use.
 */
#include "tests/ui/UiItemFixture.h"

#include "core/CoreScriptLink.h"
#include "framework/BufferSurface.h"
#include "ui/SprItem.h"

#include <gmock/gmock.h>

#include <cstring>
#include <memory>

using ::testing::HasSubstr;

namespace {

class SprItemTest : public UiItemTest {
protected:
    SprItemTest()
    {
        // Frame 2 is the largest and frame 0 is not, so a maximum size taken from the current
        // frame would be noticed.
        WriteSprite("spr/Four.spr", {{80, 40}, {40, 20}, {120, 60}, {20, 10}});
        WriteSprite("spr/One.spr", {{16, 16}});
    }
    // A four-frame sprite with the given period, already armed by a first update at time 0.
    std::unique_ptr<CSprItem> Armed(int32_t period, bool loop, bool reverse, int32_t frame = 0)
    {
        auto item = std::make_unique<CSprItem>();
        EXPECT_TRUE(item->Create("Anim", "spr\\Four.spr", period, 0.1f, 0.1f, 800, 600, 0, false));
        item->SetLoop(loop);
        item->SetReverse(reverse);
        // The start frame is set before the arming update, so the full period counts from that
        // frame.
        item->SetCurrentFrame(frame);
        item->Update(0);
        return item;
    }
};

TEST_F(SprItemTest, FramesAdvanceByTimeAndStopOrWrapAtTheEnds)
{
    // Here at is the time of the second update, the first being at 0, while frame and left are the
    // state expected after it.
    struct Case {
        const char* what;
        bool loop;
        bool reverse;
        int32_t start;
        int32_t at;
        int32_t frame;
        int32_t left;
    };
    const Case kCases[] = {
        {"three periods and 30 ms left", true, false, 0, 130, 3, 30},
        {"exactly one period", true, false, 0, 40, 1, 40},
        {"forward wraps to the first", true, false, 3, 40, 0, 40},
        {"forward stops on the last", false, false, 2, 400, 3, 40},
        {"backward wraps to the last", true, true, 0, 40, 3, 40},
        {"backward stops on the first", false, true, 2, 400, 0, 40},
        {"backward several", true, true, 3, 85, 1, 35},
    };
    for (const Case& c : kCases) {
        const auto item = Armed(40, c.loop, c.reverse, c.start);
        EXPECT_EQ(item->GetTimeToNextFrame(), 40) << c.what << ": the first update only arms";
        EXPECT_EQ(item->GetCurrentFrame(), c.start) << c.what;
        // Whole periods become frames and the rest shortens the next wait. Going backward from
        // frame 3, 85 ms is two periods and 5 ms: frame 1 with 35 ms left. An animation that stops
        // at an end has its full 40 ms again, however late the update.
        item->Update(c.at);
        EXPECT_EQ(item->GetCurrentFrame(), c.frame) << c.what;
        EXPECT_EQ(item->GetTimeToNextFrame(), c.left) << c.what;
    }
}

TEST_F(SprItemTest, ALongPauseIsCaughtUpAtOnce)
{
    const auto item = Armed(1, true, false);
    item->Update(10 * 60 * 1000 + 2);  // 600,002 frames of a four-frame loop
    // 600,002 divided by 4 leaves 2, so the loop ends on frame 2. The time is an exact number of
    // periods, so a full 1 ms is left.
    EXPECT_EQ(item->GetCurrentFrame(), 2);
    EXPECT_EQ(item->GetTimeToNextFrame(), 1);
}

TEST_F(SprItemTest, ASingleFrameNeverAnimates)
{
    CSprItem item;
    ASSERT_TRUE(item.Create("Still", "spr\\One.spr", 100, 0.0f, 0.0f, 800, 600, 0, false));
    EXPECT_FALSE(item.IsAnimated());
    // Asking for animation has no effect on a sprite of one frame. The update at 1000 ms covers
    // ten periods and must still leave frame 0.
    item.SetAnimated(true);
    EXPECT_FALSE(item.IsAnimated());
    item.Update(0);
    item.Update(1000);
    EXPECT_EQ(item.GetCurrentFrame(), 0);
    // This one has four frames but a period of 0, which also rules out animation.
    CSprItem periodless;
    ASSERT_TRUE(periodless.Create("Still", "spr\\Four.spr", 0, 0.0f, 0.0f, 800, 600, 0, false));
    EXPECT_FALSE(periodless.IsAnimated());
}

TEST_F(SprItemTest, SizesAreFramePixelsOverTheReferenceSize)
{
    CSprItem item;
    ASSERT_TRUE(item.Create("Sized", "spr\\Four.spr", 0, 0.0f, 0.0f, 800, 600, 0, false));
    EXPECT_FLOAT_EQ(item.GetWidth(), 0.1f);
    EXPECT_FLOAT_EQ(item.GetHeight(), 40.0f / 600.0f);
    // The maxima are taken over all frames: 120 / 800 and 60 / 600 both come from frame 2 while
    // frame 0 is shown.
    EXPECT_FLOAT_EQ(item.GetMaxWidth(), 120.0f / 800.0f);
    EXPECT_FLOAT_EQ(item.GetMaxHeight(), 0.1f);
    item.SetCurrentFrame(3);
    EXPECT_FLOAT_EQ(item.GetWidth(), 20.0f / 800.0f);
    item.SetCurrentFrame(9);
    EXPECT_EQ(item.GetCurrentFrame(), 3) << "frames outside the sprite are ignored";
    // A reference size of 0 x 0 gives a width of 0 and no division by zero.
    CSprItem unreferenced;
    ASSERT_TRUE(unreferenced.Create("Sized", "spr\\Four.spr", 0, 0.0f, 0.0f, 0, 0, 0, false));
    EXPECT_EQ(unreferenced.GetWidth(), 0.0f);
}

TEST_F(SprItemTest, AMissingSpriteFailsAndLeavesAnEmptyItem)
{
    CSprItem item;
    // Create fails, yet the item must stay usable: it keeps its name, has no area, logs an error
    // when asked for export coordinates and can be painted.
    EXPECT_FALSE(item.Create("Gone", "spr\\Missing.spr", 40, 0.0f, 0.0f, 800, 600, 0, false));
    EXPECT_THAT(Log(), HasSubstr("Erreur( CSprItem \\ Create ) : Erreur creation sprite !"));
    EXPECT_EQ(item.GetName(), "Gone") << "owners name things by the item";
    EXPECT_EQ(item.GetWidth(), 0.0f);
    EXPECT_FALSE(item.IsInside(0.0f, 0.0f));
    item.UseExportCoordinate(false);
    EXPECT_THAT(Log(), HasSubstr("Erreur( CSprItem \\ UseExportCoordinate ) : Erreur pointeur sprite invalide !"));
    item.OnPaint();
}

TEST_F(SprItemTest, TheRectangleFollowsTheFrameZoneOnEveryUpdate)
{
    CSprItem item;
    // The last argument is the export flag, which makes the item take its rectangle from the
    // frame's zone.
    ASSERT_TRUE(item.Create("Zone", "spr\\Four.spr", 0, 0.5f, 0.5f, 800, 600, 0, true));
    EXPECT_FLOAT_EQ(item.GetLeft(), 0.5f);
    EXPECT_FLOAT_EQ(item.GetRight(), 0.6f);
    EXPECT_FLOAT_EQ(item.GetBottom(), 0.5f + 40.0f / 600.0f);
    item.SetCurrentFrame(2);
    // The new frame's zone is taken over by this update. The right edge goes from 0.6 to 0.5 +
    // 0.15 = 0.65.
    item.Update(0);
    EXPECT_FLOAT_EQ(item.GetRight(), 0.5f + 120.0f / 800.0f);
    // No update follows: the move itself must refresh the rectangle.
    item.SetPosition(0.25f, 0.5f);
    EXPECT_FLOAT_EQ(item.GetLeft(), 0.25f) << "with the export flag a move takes the zone again";
}

TEST_F(SprItemTest, TheScriptHearsTheMouseAndAPressIsConsumed)
{
    AddScript("Scp\\Face.scp",
              "FACE = {}\n"
              "calls = \"\"\n"
              "function FACE.SpriteNotify(name, over, clic)\n"
              "  calls = calls .. name .. over .. clic .. \";\"\n"
              "end\n");
    const int32_t script = LoadScript("Scp\\Face.scp");
    ASSERT_GE(script, 0) << Log();
    CSprItem item;
    ASSERT_TRUE(item.Create("Face", "spr\\Four.spr", 0, 0.5f, 0.5f, 800, 600, 0, false));
    // The script id ties the item to the loaded script, and SetNotify turns the calls on. Both
    // come before the first update, so that the press is reported.
    item.SetScriptId(script);
    item.SetNotify(true, nullptr);

    MoveMouse(0.55f, 0.52f);
    SetLeftButton(true, false);
    item.Update(0);
    // The item clears the core's button state once it has taken the press, so whatever is updated
    // later finds no click.
    EXPECT_EQ(m_core->GetMouseButtons()[0], 0) << "nothing under the sprite sees the press";
    SetLeftButton(true, true);
    item.Update(10);
    SetLeftButton(false, true);
    item.Update(20);
    MoveMouse(0.1f, 0.1f);
    item.Update(30);
    item.Update(40);
    // Five updates give four calls: press, hold, release and leaving. Only the press has clic 1,
    // leaving is reported once with over 0, and the second update away from the sprite is silent.
    EXPECT_EQ(Global("calls"), "Face11;Face10;Face10;Face00;");
}

TEST_F(SprItemTest, PixelHitTestsSkipTransparentPixels)
{
    CSpriteWriter writer = CSpriteWriter::Sprite();
    SpriteImage image = SpriteImage::Filled(8, 8, 0xFFFFFFFF);
    // One clear corner in an opaque 8 x 8 image. The same point is inside by rectangle and outside
    // by pixel.
    image.At(0, 0) = 0;
    writer.AddFrame(image);
    WriteData("spr/Holed.spr", writer.Build());
    CSprItem item;
    ASSERT_TRUE(item.Create("Holed", "spr\\Holed.spr", 0, 0.5f, 0.5f, 800, 600, 0, true));
    EXPECT_TRUE(item.IsInside(0.5f, 0.5f));
    item.SetPixelHitTest(true);
    EXPECT_FALSE(item.IsInside(0.5f, 0.5f));
    // Two pixels right and down from the corner lies an opaque pixel, so this point is hit until
    // the item is hidden.
    EXPECT_TRUE(item.IsInside(0.5f + 2.0f / 800.0f, 0.5f + 2.0f / 600.0f));
    item.SetVisible(false);
    EXPECT_FALSE(item.IsInside(0.5f + 2.0f / 800.0f, 0.5f + 2.0f / 600.0f));
}

TEST_F(SprItemTest, AClonePaintsAfterItsSourceIsGone)
{
    auto source = std::make_unique<CSprItem>();
    ASSERT_TRUE(source->Create("Source", "spr\\Four.spr", 40, 0.0f, 0.0f, 800, 600, 0, false));
    source->SetCurrentFrame(1);
    // This form of Create makes a new item that the caller must delete, hence the unique_ptr. It
    // shares the sprite and takes over the current frame, but has its own name and position.
    std::unique_ptr<CSprItem> clone(source->Create("Clone", 0.25f, 0.5f));
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->SharesSpriteWith(*source));
    EXPECT_EQ(clone->GetName(), "Clone");
    EXPECT_EQ(clone->GetCurrentFrame(), 1);
    EXPECT_FLOAT_EQ(clone->GetX(), 0.25f);
    // The source goes before the paint, so the shared sprite must live on through the clone.
    source.reset();

    CBufferSurface target(800, 600, CPixelFormat::kX8R8G8B8);
    // Cleared to black, so a green pixel can only come from the paint.
    std::memset(target.bits, 0, size_t(target.RowBytes()) * 600);
    clone->SetTarget(&target);
    clone->OnPaint();
    uint32_t pixel = 0;
    // 0.25 * 800 = 200 and 0.5 * 600 = 300. Five pixels further in is still within the 40 x 20
    // frame. The mask drops the unused top byte of the pixel.
    std::memcpy(&pixel, target.PixelAt(200 + 5, 300 + 5), 4);
    EXPECT_EQ(pixel & 0xFFFFFF, 0x00FF00u) << "frame 1 drawn at (200, 300)";
}

TEST_F(SprItemTest, AResetGivesUpTheSpriteAndLoadsItAgain)
{
    auto source = std::make_unique<CSprItem>();
    ASSERT_TRUE(source->Create("Source", "spr\\Four.spr", 40, 0.0f, 0.0f, 800, 600, 0, false));
    std::unique_ptr<CSprItem> clone(source->Create("Clone", 0.0f, 0.0f));
    // Invalidate gives up the sprite and Refresh loads it again from its file. The clone therefore
    // comes back with a sprite of its own, no longer the shared one.
    clone->Invalidate();
    EXPECT_FALSE(clone->HasSprite());
    EXPECT_EQ(clone->GetWidth(), 0.0f);
    EXPECT_TRUE(source->HasSprite()) << "dropping a shared sprite leaves the source its own";
    clone->Refresh();
    ASSERT_TRUE(clone->HasSprite());
    EXPECT_FALSE(clone->SharesSpriteWith(*source)) << "the clone owns its new sprite";
    EXPECT_FLOAT_EQ(clone->GetWidth(), 0.1f);

    // The file is emptied before the source lets go of its sprite, so the reload has nothing valid
    // to read. The failure is logged and the item stays without a sprite.
    WriteData("spr/Four.spr", {});
    source->Invalidate();
    source->Refresh();
    EXPECT_FALSE(source->HasSprite());
    EXPECT_THAT(Log(), HasSubstr("Erreur( CSprItem \\ Refresh ) : Erreur creation sprite !"));
}

TEST_F(SprItemTest, ScriptsMakeASpriteItemOnceByName)
{
    CCoreScriptLink link(*m_core);
    CItem* first = link.CreateSprItem("Icon", "spr\\Four.spr", 40, 0.5f, 0.5f);
    ASSERT_NE(first, nullptr);
    // The name is looked up before the file is touched, so the missing path doesn't matter and the
    // first item comes back unchanged.
    EXPECT_EQ(link.CreateSprItem("Icon", "spr\\Missing.spr", 40, 0.1f, 0.1f), first) << "the item of that name";
    EXPECT_EQ(link.CreateSprItem("Other", "spr\\Missing.spr", 40, 0.1f, 0.1f), nullptr);
    // A failed creation must not leave a half-made item registered under its name.
    EXPECT_EQ(m_core->FindItem("Other"), nullptr);
    auto* icon = dynamic_cast<CSprItem*>(m_core->FindItem("Icon"));
    ASSERT_EQ(icon, first);
    // The width is 80 / 640 = 0.125. With the 800-pixel reference used elsewhere it would be 0.1.
    EXPECT_FLOAT_EQ(icon->GetWidth(), 80.0f / 640.0f) << "drawn for 640 x 480 without an interface";
}

}  // namespace
