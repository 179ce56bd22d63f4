/*
 * Checks CJpegItem from file to screen: decoding into a texture, its place and hit area, painting,
 * mouse reports to scripts and reloading after a display reset. Pictures are written into the
 * test's data folder, and the fixture's texture maker returns textures that keep their pixels in
 * memory, where Texel reads them back. Create has two forms: without sizes the item measures
 * itself by the picture and keeps the file name, with sizes it does not keep the name. That
 * difference decides what Refresh can do later.
 */
#include "tests/ui/UiItemFixture.h"

#include "framework/2DTexture.h"
#include "framework/RefPtr.h"
#include "tests/support/KeptTexture.h"
#include "tests/support/JP6Writer.h"
#include "ui/JpegItem.h"

#include <gmock/gmock.h>

#include <cstring>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Red 0x20, green 0x40 and blue 0xE0 lie far enough apart that swapped channels fail Near.
constexpr uint32_t kBlue = 0x2040E0;

class JpegItemTest : public UiItemTest {
protected:
    // The maker is static and so shared by all items. It has to be set before a test creates one,
    // and the destructor clears it so that it does not outlast the test.
    JpegItemTest()
    {
        CJpegItem::SetTextureMaker([](uint32_t width, uint32_t height, CPixelFormat format) {
            return new CKeptTexture(width, height, format);
        });
    }
    ~JpegItemTest() override { CJpegItem::SetTextureMaker(nullptr); }

    // A picture of one colour whose top-left quarter is black.
    void WritePicture(const std::string& name, int32_t width, int32_t height) const
    {
        // Rows are packed as three bytes a pixel in the order blue, green, red, without padding.
        // The black quarter makes a flipped or mirrored picture visible; in a picture 41 wide it
        // covers columns 0 to 19, as 41 / 2 is 20.
        std::vector<uint8_t> bgr(size_t(width) * size_t(height) * 3);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                uint8_t* pixel = &bgr[(size_t(y) * size_t(width) + size_t(x)) * 3];
                const bool marked = x < width / 2 && y < height / 2;
                pixel[0] = marked ? 0 : kBlue & 0xFF;
                pixel[1] = marked ? 0 : (kBlue >> 8) & 0xFF;
                pixel[2] = marked ? 0 : (kBlue >> 16) & 0xFF;
            }
        WriteData(name, EncodeJpegFace(bgr, width, height, 100));
    }
    // The uploaded texel (x, y) as 0xRRGGBB.
    static uint32_t Texel(const C2DTexture& texture, int32_t x, int32_t y)
    {
        // The cast below holds only for textures from the test makers, which are CKeptTexture or
        // derived from it.
        uint32_t value = 0;
        std::memcpy(&value, static_cast<const CKeptTexture&>(texture).pixels.PixelAt(x, y), 4);
        EXPECT_EQ(value >> 24, 0xFFu) << "opaque";
        return value & 0xFFFFFF;
    }
    // JPEG loses detail even at quality 100, so each channel may differ by 8: 0x2840E0 still
    // counts as 0x2040E0, while 0x2940E0 does not.
    static bool Near(uint32_t a, uint32_t b)
    {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8)
                return false;
        return true;
    }
};

// A texture that cannot be written in place: the picture reaches it through
// UpdateLevel.
class CUnlockableTexture : public CKeptTexture {
public:
    using CKeptTexture::CKeptTexture;
    bool LockLevel(uint32_t, Ondrel::CSurface&) override { return false; }
};

TEST_F(JpegItemTest, ThePictureIsUploadedUprightAndSizesTheItem)
{
    WritePicture("Jpg/Odd.jpg", 41, 30);
    for (const bool inPlace : {true, false}) {
        // The return type is spelled out because the two branches return pointers to different
        // classes, from which none could be deduced.
        CJpegItem::SetTextureMaker([inPlace](uint32_t width, uint32_t height, CPixelFormat format) -> C2DTexture* {
            if (inPlace)
                return new CKeptTexture(width, height, format);
            return new CUnlockableTexture(width, height, format);
        });
        CJpegItem item;
        ASSERT_TRUE(item.Create("Picture", "Jpg\\Odd.jpg", m_core->GetFrameSurface(), 0.5f, 0.25f)) << Log();
        ASSERT_NE(item.GetTexture(), nullptr);
        const C2DTexture& texture = *item.GetTexture();
        EXPECT_FALSE(static_cast<const CKeptTexture&>(texture).locked) << inPlace;
        EXPECT_EQ(texture.Width(), 41u);
        EXPECT_FLOAT_EQ(item.GetWidth(), 41.0f / 800.0f);
        EXPECT_FLOAT_EQ(item.GetHeight(), 30.0f / 600.0f);
        EXPECT_TRUE(Near(Texel(texture, 0, 0), 0x000000)) << std::hex << Texel(texture, 0, 0) << " " << inPlace;
        EXPECT_TRUE(Near(Texel(texture, 40, 0), kBlue)) << "the last pixel of an odd row is converted " << inPlace;
        EXPECT_TRUE(Near(Texel(texture, 0, 29), kBlue)) << "the bottom row is not the top one " << inPlace;
    }
}

TEST_F(JpegItemTest, AnOfferedTextureIsDecodedIntoOnlyWhenItFitsAndNothingElseHoldsIt)
{
    WritePicture("Jpg/Card.jpg", 40, 30);
    struct Case {
        uint32_t width;
        bool heldElsewhere;
        bool reused;
    };
    const Case kCases[] = {{40, false, true}, {41, false, false}, {40, true, false}};
    for (const Case& c : kCases) {
        auto* offered = new CKeptTexture(c.width, 30, CPixelFormat::kA8R8G8B8);
        std::memset(offered->pixels.bits, 0x55, size_t(offered->pixels.RowBytes()) * 30);
        // A second reference, taken before the offer, stands for another user of the texture. It
        // also keeps the texture alive for the checks after Create has dropped the offer.
        CRefPtr<C2DTexture> other(c.heldElsewhere ? offered : nullptr);
        CJpegItem item;
        item.OfferTexture(CRefPtr<C2DTexture>(offered));
        ASSERT_TRUE(item.Create("Card", "Jpg\\Card.jpg", m_core->GetFrameSurface(), 0.0f, 0.0f)) << Log();
        // A texture not taken is freed with the offer unless held elsewhere.
        EXPECT_EQ(item.GetTexture() == offered, c.reused) << c.width << " " << c.heldElsewhere;
        EXPECT_TRUE(Near(Texel(*item.GetTexture(), 39, 29), kBlue)) << c.width << " " << c.heldElsewhere;
        if (c.heldElsewhere) {
            EXPECT_EQ(offered->ReferenceCount(), 1) << "the offer ends with Create";
            EXPECT_EQ(offered->pixels.PixelAt(39, 29)[0], 0x55) << "a texture held elsewhere is left as it was";
        }
    }
}

TEST_F(JpegItemTest, APictureTheSizeOfTheScreenAtTheCornerIsFullScreen)
{
    WritePicture("Jpg/Screen.jpg", 800, 600);
    struct Case {
        float x;
        bool fullScreen;
        CViewport rect;
    };
    // Full screen needs the corner as well as the size. At x = 0.1 the picture starts at column 80
    // and is cut at the last column, 799.
    const Case kCases[] = {{0.0f, true, CViewport(0, 0, 799, 599)}, {0.1f, false, CViewport(80, 0, 799, 599)}};
    for (const Case& c : kCases) {
        CJpegItem item;
        ASSERT_TRUE(item.Create("Back", "Jpg\\Screen.jpg", m_core->GetFrameSurface(), c.x, 0.0f, 1.0f, 1.0f));
        EXPECT_EQ(item.IsFullScreen(), c.fullScreen) << c.x;
        CViewport rect;
        ASSERT_TRUE(item.TargetRect(rect));
        EXPECT_EQ(rect, c.rect) << c.x;
    }
}

TEST_F(JpegItemTest, APictureHalfOffTheRightEdgeIsSqueezedIntoTheVisiblePart)
{
    WritePicture("Jpg/Wide.jpg", 200, 100);
    CJpegItem item;
    // The left edge is 0.875 * 800 = 700, so 100 of the 200 columns fit. The quad is shortened but
    // its texture range is not, which squeezes the picture. The offset of half a pixel is divided
    // by the visible width, 100, and not by the picture's 200.
    ASSERT_TRUE(item.Create("Wide", "Jpg\\Wide.jpg", m_core->GetFrameSurface(), 0.875f, 0.5f));
    m_device.ClearCalls();
    item.OnPaint();
    const auto quads = DrawnQuads();
    ASSERT_EQ(quads.size(), 1u);
    const auto& q = quads[0];
    ASSERT_EQ(q.size(), 4u);
    EXPECT_FLOAT_EQ(q[0].x, 700.0f);
    EXPECT_FLOAT_EQ(q[1].x, 800.0f) << "cut at the screen's edge";
    EXPECT_FLOAT_EQ(q[2].y, 400.0f);
    EXPECT_FLOAT_EQ(q[0].u, 0.5f / 100.0f);
    EXPECT_FLOAT_EQ(q[1].u, 1.0f + 0.5f / 100.0f) << "the whole picture still maps onto it";
    EXPECT_FLOAT_EQ(q[0].v, 0.5f / 100.0f);
}

TEST_F(JpegItemTest, TheScriptGetsFocusOnceAndAClicOnEveryHeldFrame)
{
    WritePicture("Jpg/Card.jpg", 80, 60);
    CJpegItem item;
    ASSERT_TRUE(item.Create("Card", "Jpg\\Card.jpg", m_core->GetFrameSurface(), 0.5f, 0.5f, 1.0f, 1.0f));
    item.SetScriptId(7);
    item.SetNotify(true, nullptr);
    // The frames are: pointer over the item, pressed, held, held but outside, released inside
    // again. Only the second and third report a Clic. Focus comes with the first frame and is not
    // repeated when the pointer returns.
    MoveMouse(0.55f, 0.55f);
    SetLeftButton(false, false);
    item.Update(0);
    SetLeftButton(true, false);
    item.Update(10);
    SetLeftButton(true, true);
    item.Update(20);
    MoveMouse(0.2f, 0.2f);
    item.Update(30);
    MoveMouse(0.55f, 0.55f);
    SetLeftButton(false, true);
    item.Update(40);
    EXPECT_THAT(FlushActions(), ElementsAre("7|Card|Focus|0|1", "7|Card|Clic|0|0", "7|Card|Clic|0|0"));
    EXPECT_EQ(m_core->GetMouseButtons()[0], 0) << "fixture: released in the last frame";

    m_core->GetInputSwitch().Set(false);
    SetLeftButton(true, false);
    item.Update(50);
    EXPECT_TRUE(FlushActions().empty()) << "no clicks while input is off";
    m_core->GetInputSwitch().Set(true);
}

TEST_F(JpegItemTest, TheFileNameFormKeepsTheOldRectangleUntilMoved)
{
    WritePicture("Jpg/Card.jpg", 80, 60);
    CJpegItem item;
    ASSERT_TRUE(item.Create("Card", "Jpg\\Card.jpg", m_core->GetFrameSurface(), 0.5f, 0.5f));
    EXPECT_TRUE(item.IsInside(0.5f, 0.5f));
    // The item is 0.1 x 0.1 large, so this point is its middle. Create without sizes sets the
    // position but leaves the hit rectangle alone; SetPosition brings it up to date.
    EXPECT_FALSE(item.IsInside(0.55f, 0.55f));
    item.SetPosition(0.5f, 0.5f);
    EXPECT_TRUE(item.IsInside(0.55f, 0.55f));
}

TEST_F(JpegItemTest, ADisplayResetReloadsOnlyAPictureWithItsFileName)
{
    WritePicture("Jpg/Card.jpg", 80, 60);
    CJpegItem named;
    ASSERT_TRUE(named.Create("Card", "Jpg\\Card.jpg", m_core->GetFrameSurface(), 0.25f, 0.5f));
    named.Invalidate();
    EXPECT_EQ(named.GetTexture(), nullptr);
    named.Refresh();
    EXPECT_TRUE(named.IsCreated());
    EXPECT_NE(named.GetTexture(), nullptr);
    EXPECT_FLOAT_EQ(named.GetX(), 0.25f);

    CJpegItem sized;
    ASSERT_TRUE(sized.Create("Card", "Jpg\\Card.jpg", m_core->GetFrameSurface(), 0.25f, 0.5f, 1.0f, 1.0f));
    // This form kept no file name, so Refresh has nothing to load from and the item ends up not
    // created; painting it must then draw nothing.
    sized.Invalidate();
    sized.Refresh();
    EXPECT_FALSE(sized.IsCreated());
    m_device.ClearCalls();
    sized.OnPaint();
    EXPECT_TRUE(DrawnQuads().empty());
}

TEST_F(JpegItemTest, BadFilesAreRefusedWithTheReadMessage)
{
    WritePicture("Jpg/Card.jpg", 80, 60);
    const std::string good = m_folder.Read("data/Jpg/Card.jpg");
    m_folder.Write("data/Jpg/Cut.jpg", good.substr(0, good.size() / 2));
    std::string huge = good;
    // Finds the JPEG frame header. After the two marker bytes come two of length and one of
    // precision, so the height starts at offset 5 and the width at 7, high byte first. With 0x7F
    // there, both claim at least 32512 while the data holds 80 x 60.
    const size_t frame = huge.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    huge[frame + 5] = char(0x7F);  // height 0x7F.. rows
    huge[frame + 7] = char(0x7F);  // width 0x7F.. columns
    m_folder.Write("data/Jpg/Huge.jpg", huge);
    m_folder.Write("data/Jpg/Text.jpg", "not a picture");
    for (const char* file : {"Jpg\\Cut.jpg", "Jpg\\Huge.jpg", "Jpg\\Text.jpg", "Jpg\\Missing.jpg", ""}) {
        CJpegItem item;
        EXPECT_FALSE(item.Create("Bad", file, m_core->GetFrameSurface(), 0.0f, 0.0f)) << file;
        EXPECT_FALSE(item.IsCreated()) << file;
        EXPECT_EQ(item.GetTexture(), nullptr) << file;
        item.OnPaint();
    }
    EXPECT_THAT(Log(), HasSubstr("Erreur( CJpegItem \\ Create ) : Erreur lecture image de fond !"));
}

}  // namespace
