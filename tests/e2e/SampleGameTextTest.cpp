// Text on the running sample game: laid out, drawn through the tile
// textures and read back from the presented picture.
#include "core/Interface.h"
#include "items/Item.h"
#include "tests/e2e/SampleGameChecks.h"
#include "ui/FontManager.h"
#include "ui/WidgetContainer.h"

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr uint32_t kInk = 0xFFFFFF00;  // yellow, shown nowhere else on the sample's places
constexpr int32_t kLeft = 40;
constexpr int32_t kRowHeight = 52;
constexpr int32_t kBoxWidth = 600;

// An interface item that draws one string-table line in each of the game's
// thirteen fonts, one row each.
class CFontProbe : public CItem {
public:
    CFontProbe() : CItem("FontProbe", kText) {}
    void OnPaint() override
    {
        CCore& core = *GetCore();
        // The test measures this same string-table entry, so a different index here would compare
        // unlike texts.
        const std::string& text = core.GetStringManager().GetString(1);
        for (uint8_t font = 0; font < 13; ++font)
            drawn[font] = core.GetFontManager().DrawText(core.GetFrameSurface(), text.c_str(), font, &kInk, kLeft,
                                                          Top(font), kBoxWidth, kRowHeight, 0, 0, false);
    }
    // Rows start 56 pixels apart: font 0 at 20, font 1 at 76, font 12 at 692. The 4-pixel gap is
    // wider than the 3-pixel margin the test searches, so a line that keeps to its row adds no ink
    // to its neighbour's count.
    static int32_t Top(uint8_t font) { return 20 + font * (kRowHeight + 4); }
    // Rewritten on every paint, so the test sees the last frame's results; all stay false if the
    // probe is never painted.
    std::array<bool, 13> drawn{};
};

bool IsInk(uint32_t pixel) { return NearColour(pixel, kInk, 40); }

TEST(SampleGameTextTest, EachFontDrawsItsMeasuredLineAndNothingAroundIt)
{
    e2e::CIntactSampleGame game;
    ASSERT_TRUE(game.HasData()) << "the build's sample data is missing";
    ASSERT_TRUE(game.Start()) << game.Log();
    CAdventureCore& core = *game.Core();
    // The raw pointer is kept to read the drawn flags after the passes; the test never deletes it.
    auto* probe = new CFontProbe;
    auto* widget = new CWidget("FontProbe", 0.0f, 0.0f, 1.0f, 1.0f, 0, -1, true, false);
    widget->SetItem(probe, false);
    core.GetInterface()->GetRoot()->AddChild(widget, false);
    // Read once the first place has faded in.
    ASSERT_TRUE(game.RunUntil([&core] { return e2e::IsCurrent(core, 0) && !core.IsTransitionRunning(); }));
    game.RunPasses(3);
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> picture = game.ReadPresentedPicture(width, height);
    ASSERT_EQ(width, 1024);
    // No bounds check: with the margin the search spans x from about 37 to 643 and y from 17 to
    // 747, which the picture must cover.
    const auto ink = [&](int32_t x, int32_t y) { return IsInk(picture[size_t(y) * width + x]); };
    CFontManager& fonts = core.GetFontManager();
    const std::string& text = core.GetStringManager().GetString(1);
    for (uint8_t font = 0; font < 13; ++font) {
        EXPECT_TRUE(probe->drawn[font]) << int(font);
        // Takes the same box size, font and text as the probe's DrawText call, or the two could
        // not be compared.
        const CViewport measured = fonts.MeasureTextRect(kBoxWidth, kRowHeight, core.GetFrameSurface(), text.c_str(),
                                                         font, 0, 0, false, nullptr);
        // The measurement is relative to the box, so it is moved to the row's origin: for font 2
        // by 40 across and 132 down.
        const CViewport rect(measured.left + kLeft, measured.top + CFontProbe::Top(font), measured.right + kLeft,
                             measured.bottom + CFontProbe::Top(font));
        int inside = 0, outside = 0;
        for (int32_t y = rect.top - 3; y <= rect.bottom + 3; ++y)
            for (int32_t x = rect.left - 3; x <= rect.right + 3; ++x) {
                if (!ink(x, y))
                    continue;
                (rect.Contains(x, y) ? inside : outside) += 1;
            }
        // The floor grows with the font: a height of 20 needs more than 40 ink pixels, so a few
        // stray dots do not pass as a line.
        EXPECT_GT(inside, 2 * CAdventureCore::GetFontTable()[font].height) << "font " << int(font);
        EXPECT_EQ(outside, 0) << "font " << int(font);
    }
}

}  // namespace
