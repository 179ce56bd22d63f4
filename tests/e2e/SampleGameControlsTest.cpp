// Interface controls on the running sample game: a button and a slider put
// in the interface's root, driven by a replayed pointer and the wheel.
#include "core/InputRecorder.h"
#include "core/Interface.h"
#include "framework/Mouse.h"
#include "framework/Window.h"
#include "platform/InjectedInput.h"
#include "tests/e2e/SampleGameChecks.h"
#include "tests/support/SequenceWriter.h"
#include "ui/ButtonItem2.h"
#include "ui/SliderItem.h"
#include "ui/SprItem.h"
#include "ui/WidgetContainer.h"

#include <gtest/gtest.h>

namespace {

using namespace e2e;

// Adds a button and a slider to the main interface's root while the game stands at the gate, then
// works them through two input paths. The button gets a pointer position and a click replayed by
// the input recorder, and answers through its sprite frame and the LAST_ACTION script global. The
// slider gets a wheel event injected at the window and answers through its value. The button must
// be seen hovered before the click is replayed.
constexpr float kButtonX = 0.2f, kButtonY = 0.2f;

TEST(SampleGameControlsTest, AReplayedClickPressesAButtonAndTheWheelMovesASlider)
{
    CIntactSampleGame game;
    ASSERT_TRUE(game.HasData()) << "the build's sample data is missing";
    ASSERT_TRUE(game.Start()) << game.Log();
    CAdventureCore* core = game.Core();
    ASSERT_TRUE(game.RunUntil([&] { return IsCurrent(*core, 0) && !core->IsTransitionRunning(); })) << game.Log();
    CInterface* page = core->GetMainInterface();
    ASSERT_NE(page, nullptr);

    auto* button = new CButtonItem2;
    ASSERT_TRUE(button->Create("Play", kButtonX, kButtonY, "Spr\\Button.spr", nullptr, 0, -1.0f, 0, 0, 0.0f, false,
                               false, true));
    button->SetScriptId(page->GetScriptId());
    button->SetNotify(true, nullptr);
    // The widget spans 0.1 to 0.3 on both axes, which puts the button's point (0.2, 0.2) at its
    // middle.
    auto* buttonWidget = new CWidget("PlayWidget", 0.1f, 0.1f, 0.2f, 0.2f, 0, -1, true, false);
    buttonWidget->SetItem(button, false);
    page->GetRoot()->AddChild(buttonWidget, false);

    auto* slider = new CSliderItem;
    ASSERT_TRUE(slider->Create("Volume", 0.8f, 0.2f, 0.03f, 0.4f, "Spr\\Slider.spr", "Spr\\Slider.spr",
                               "Spr\\Slider.spr"));
    slider->SetRange(0, 10);
    // Starting midway leaves room on both sides, so a wheel step in either direction would show.
    slider->SetValue(5);
    auto* sliderWidget = new CWidget("VolumeWidget", 0.8f, 0.2f, 0.03f, 0.4f, 0, -1, true, false);
    sliderWidget->SetItem(slider, false);
    page->GetRoot()->AddChild(sliderWidget, false);

    // The pointer rests on the button, then a click is replayed there.
    GetMouse().SetPosition(int32_t(kButtonX * core->GetScreenWidth()), int32_t(kButtonY * core->GetScreenHeight()));
    // Frame 1 is the hovered picture; waiting for it proves the pointer has reached the button
    // before the press.
    ASSERT_TRUE(game.RunUntil([&] { return button->GetSprite()->GetCurrentFrame() == 1; })) << game.Log();
    const std::string sequence =
        CSequenceWriter().Mouse(0, 0, 0, 20).Mouse(CMouse::kLeft, 0, 0, 60).Mouse(0, 0, 0, 140).Build();
    CInputRecorder* recorder = core->GetInputRecorder();
    // The reader hands over the bytes built above whatever path it is asked for, so the name given
    // to PlaySequence does not matter. The sequence is captured by value, so the reader keeps its
    // own copy.
    recorder->SetFileReader([sequence](const std::string&, std::string& bytes) {
        bytes = sequence;
        return true;
    });
    recorder->PlaySequence("Scp\\Click.rec");
    ASSERT_TRUE(game.RunUntil([&] { return Global(*core, "LAST_ACTION") == "Play:Clic"; })) << game.Log();
    EXPECT_TRUE(IsCurrent(*core, 0)) << "the button took the click: no zone below it saw it";
    game.RunPasses(3);
    EXPECT_EQ(button->GetSprite()->GetCurrentFrame(), 1) << "hovered again after the press";

    // The wheel scrolls the slider wherever the pointer is.
    Platform::InjectMouseWheel(CWindow::GetCurrent()->GetHandle(), -120);
    // Stops at any change within 100 passes; the next check then pins direction and size: a delta
    // of -120, one wheel notch, raises 5 to 6.
    ASSERT_TRUE(game.RunUntil([&] { return slider->GetValue() != 5; }, 100)) << game.Log();
    EXPECT_EQ(slider->GetValue(), 6);
    EXPECT_EQ(game.ErrorLines(), std::vector<std::string>());
}

}  // namespace
