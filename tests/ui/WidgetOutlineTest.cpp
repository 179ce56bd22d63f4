/*
 * Draws a widget with its outline switched on and checks the line's corners and colour in the
 * recorded device data, once enabled and once disabled. A second widget without the outline must
 * add no draw. The counts are taken before and after, since earlier vertices may still be
 * recorded.
 */
#include "tests/ui/UiFixture.h"

#include "ui/Widget.h"

namespace {

class WidgetOutlineTest : public UiTest {};

// The frame is a closed line through the outline's pixel centres: yellow
// while the widget is enabled, red while it is not.
TEST_F(WidgetOutlineTest, TheOutlineIsDrawnAroundTheWidgetInItsStateColour)
{
    CWidget widget("W", 0.25f, 0.25f, 0.5f, 0.5f, 0, -1, true, true);
    for (const bool enabled : {true, false}) {
        widget.Enable(enabled);
        m_device.ClearCalls();
        const size_t before = DrawnQuads().size();
        widget.Draw();
        const auto lines = DrawnQuads();
        ASSERT_EQ(lines.size(), before + 1);
        const auto& line = lines.back();
        ASSERT_GE(line.size(), 4u);
        // The widget spans 200 to 600 by 150 to 450 pixels. Corners 0 and 2 are opposite ends of
        // the outline, each moved by the half pixel.
        EXPECT_FLOAT_EQ(line[0].x, 198.0f - 0.5f);
        EXPECT_FLOAT_EQ(line[0].y, 148.0f - 0.5f);
        EXPECT_FLOAT_EQ(line[2].x, 600.0f - 0.5f);
        EXPECT_FLOAT_EQ(line[2].y, 450.0f - 0.5f);
        const std::vector<std::string> colours = m_device.CallTexts(EDeviceCall::SetRenderState);
        const std::string expected = enabled ? "ffffff00" : "ffff0000";
        bool found = false;
        // Accepts the colour as hexadecimal or decimal text, so the check does not depend on how
        // the device prints it.
        for (const std::string& text : colours)
            found = found || text.find(expected) != std::string::npos ||
                    text.find(std::to_string(enabled ? CWidget::kOutlineEnabled : CWidget::kOutlineDisabled)) !=
                        std::string::npos;
        EXPECT_TRUE(found) << expected;
    }
    CWidget plain("P", 0.25f, 0.25f, 0.5f, 0.5f, 0, -1, true, false);
    const size_t before = DrawnQuads().size();
    plain.Draw();
    EXPECT_EQ(DrawnQuads().size(), before);
}

}  // namespace
