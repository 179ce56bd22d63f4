/*
 * Creates text items and checks their measured size, their pixel place, what they draw and what
 * they write to the log. Sizes and places are fractions of the 800 x 600 screen, and a size that
 * is zero or negative is measured from the text. Drawing is observed through the recording
 * device's calls and quads, or through the pixels of a surface that an item is given as its
 * target.
 */
#include "tests/ui/UiFixture.h"

#include "framework/Log.h"
#include "ui/TxtItem.h"

#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

class TxtItemTest : public UiTest {
protected:
    TxtItemTest()
    {
        // Logging is process-wide and is switched off again by the destructor; the log file itself
        // lives in this test's own folder.
        SetLoggingEnabled(true);
        CreateLog(m_folder.File("report.log").c_str(), true, false);
    }
    ~TxtItemTest() override { SetLoggingEnabled(false); }
    std::string Log() const
    {
        // Reads the whole file anew on each call, so a search finds a message written at any time
        // since the fixture was made.
        std::ifstream in(m_folder.File("report.log"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    size_t Draws() const { return m_device.CountCalls(EDeviceCall::DrawPrimitive); }

    const uint32_t m_white = 0xFFFFFFFF;
};

TEST_F(TxtItemTest, CreateMeasuresOnlyTheSizesNotGiven)
{
    struct Case {
        float width, height;
        bool widthMeasured, heightMeasured;
    };
    const Case kCases[] = {{0.0f, 0.05f, true, false}, {0.5f, -1.0f, false, true}, {-1.0f, -1.0f, true, true},
                           {0.3f, 0.1f, false, false}};
    const TextBox measured = [&] {
        // The -1 sizes ask for measuring, and 80, 60 is the place 0.1, 0.1 in pixels, so this box
        // has the same text, font and place as the items below.
        TextBox box{80, 60, -1, -1};
        Fonts().ComputeTextBox(&box, &m_scratch, "Label", 1, 0, 0, false);
        return box;
    }();
    for (const Case& c : kCases) {
        CTxtItem item;
        ASSERT_TRUE(item.Create("Label", "Label", 1, &m_white, 0.1f, 0.1f, 0, 0, c.width, c.height));
        EXPECT_FLOAT_EQ(item.GetWidth(), c.widthMeasured ? measured.w / 800.0f : c.width) << c.width;
        EXPECT_FLOAT_EQ(item.GetHeight(), c.heightMeasured ? measured.h / 600.0f : c.height) << c.height;
        EXPECT_EQ(item.GetName(), "Label");
    }
}

// A script may give any place: one past the pixel range is held at its end,
// one that is no number at 0.
TEST_F(TxtItemTest, APlaceBeyondThePixelRangeIsHeldAtItsEnd)
{
    CTxtItem item;
    // 1e12 * 800 does not fit an int32, and converting such a float, or one that is not a number,
    // is undefined in C++; the values have to be held before the conversion. The height is
    // ordinary: 0.1 * 600 = 60.
    ASSERT_TRUE(item.Create("Far", "Far", 1, &m_white, 1e12f, -1e12f, 0, 0, std::nanf(""), 0.1f));
    EXPECT_EQ(item.PixelX(), INT32_MAX);
    EXPECT_EQ(item.PixelY(), INT32_MIN);
    EXPECT_EQ(item.PixelWidth(), 0);
    EXPECT_EQ(item.PixelHeight(), 60);
}

TEST_F(TxtItemTest, NullTextLogsAndFailsEmptyTextIsABlank)
{
    CTxtItem broken;
    EXPECT_FALSE(broken.Create("Broken", nullptr, 1, &m_white, 0, 0, 0, 0, 0.2f, 0.1f));
    EXPECT_NE(Log().find("Erreur ( CTxtItem \\ Create ) : Erreur argument invalide !"), std::string::npos);
    CTxtItem empty;
    ASSERT_TRUE(empty.Create("Empty", "", 1, &m_white, 0, 0, 0, 0, 0.2f, 0.1f));
    // An empty text is stored as one blank, so the item still has something to lay out.
    EXPECT_STREQ(empty.GetTextPointer(), " ");
    CTxtItem badFont;
    // The width of -1 makes Create measure the text, which fails with font 40; that gives a
    // different message from the null text.
    EXPECT_FALSE(badFont.Create("BadFont", "Text", 40, &m_white, 0, 0, 0, 0, -1.0f, 0.1f));
    EXPECT_NE(Log().find("Erreur ( CTxtItem \\ Create ) : Erreur calcule dimension texte !"), std::string::npos);
}

TEST_F(TxtItemTest, BackgroundOnlyBehindATextThatDoesNotBeginWithABlank)
{
    struct Case {
        const char* text;
        size_t extra;
    };
    // The empty text counts as beginning with a blank, because Create turns it into one.
    for (const Case& c : {Case{"Hi", 1}, Case{"", 0}, Case{" indented", 0}}) {
        CTxtItem item;
        ASSERT_TRUE(item.Create("Item", c.text, 1, &m_white, 0.1f, 0.1f, 0, 0, 0.3f, 0.1f));
        // The device's count keeps growing, so each paint is measured as a difference; the first
        // gives the cost of the text alone and the second adds the background.
        size_t before = Draws();
        item.OnPaint();
        const size_t plain = Draws() - before;
        item.SetBackground(true, 0x80000000);
        before = Draws();
        item.OnPaint();
        EXPECT_EQ(Draws() - before, plain + c.extra) << "'" << c.text << "'";
    }
}

TEST_F(TxtItemTest, ShadowIsDrawnFirstOnePixelToTheRight)
{
    CTxtItem item;
    ASSERT_TRUE(item.Create("Item", "Shadowed", 1, &m_white, 0.25f, 0.5f, 0, 0, 0.5f, 0.1f));
    item.SetShadow(true, 0xFF000000);
    item.OnPaint();
    const auto quads = DrawnQuads();
    // One quad for the shadow and one for the text. The shadow comes first so that the text covers
    // it where they overlap.
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0][0].x, quads[1][0].x + 1.0f);
    EXPECT_FLOAT_EQ(quads[0][0].y, quads[1][0].y) << "horizontally only";
}

TEST_F(TxtItemTest, AnItemWithASurfaceOfItsOwnDrawsAtTheSurfaceOrigin)
{
    // 200 x 40 pixels matches the item's size of 0.25 * 800 by 0.0666667 * 600. Its screen place,
    // x = 400, would lie outside this surface.
    CBufferSurface own(200, 40, CPixelFormat::kX8R8G8B8);
    CTxtItem item;
    ASSERT_TRUE(item.Create("Own", "Mine", 1, &m_white, 0.5f, 0.5f, 0, 0, 0.25f, 0.0666667f));
    item.SetTarget(&own);
    item.OnPaint();
    EXPECT_EQ(m_device.CountCalls(EDeviceCall::DrawPrimitive), 0u) << "nothing on the screen";
    int inkLeft = 0;
    // Counts pixels whose lowest byte, blue in this format, is above half, which picks out the
    // white text. Looking at the left 60 columns is enough to tell where the text begins.
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 60; ++x)
            inkLeft += (*reinterpret_cast<uint32_t*>(own.PixelAt(x, y)) & 0xFF) > 128;
    EXPECT_GT(inkLeft, 20) << "the text starts at the surface's left, not at x = 400";
}

TEST_F(TxtItemTest, ReCalcLayoutFollowsANewTextAndCountLinesFillsTheList)
{
    CTxtItem item;
    ASSERT_TRUE(item.Create("Item", "Short", 1, &m_white, 0.0f, 0.0f, 0, 0, -1.0f, -1.0f));
    const float shortWidth = item.GetWidth();
    item.SetText("A much longer caption than before");
    EXPECT_FLOAT_EQ(item.GetWidth(), shortWidth) << "the size does not follow by itself";
    ASSERT_TRUE(item.ReCalcLayout(false));
    EXPECT_GT(item.GetWidth(), shortWidth);
    // A width of 0.1 is 80 pixels, too narrow for the caption on one or two lines.
    item.SetSize(0.1f, 0.5f);
    EXPECT_GE(item.CountLines(), 3);
    EXPECT_EQ(item.GetLineList().GetCount(), item.GetLineCount());
    EXPECT_EQ(Fonts().GetLineList(), nullptr) << "the line list is lent for one call only";
}

}  // namespace
