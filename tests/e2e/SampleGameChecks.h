#pragma once
// What the end-to-end tests check on the running sample game.
#include "core/InputRecorder.h"
#include "core/Interface.h"
#include "framework/Mouse.h"
#include "framework/TaskList.h"
#include "framework/Window.h"
#include "game/AdventureCore.h"
#include "game/AdventureInterface.h"
#include "platform/Clock.h"
#include "platform/InjectedInput.h"
#include "sample/SampleBuilder.h"
#include "script/ScriptManager.h"
#include "tests/support/SampleGame.h"
#include "tests/support/ScriptResults.h"
#include "tests/support/SequenceWriter.h"
#include "ui/WidgetContainer.h"
#include "ui/Widget.h"

#include <gtest/gtest.h>
#include <lua5.1/lua.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

inline std::string Global(CAdventureCore& core, const char* name)
{
    return ScriptGlobal(core.GetScriptManager().GetLuaState(), name);
}

inline std::string Joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// Log lines as a test expects them, with "{" + name + "}" replaced by value.
inline std::vector<std::string> Filled(const std::vector<const char*>& lines, const std::string& name,
                                      const std::string& value)
{
    const std::string key = "{" + name + "}";
    std::vector<std::string> filled;
    for (std::string line : lines) {
        if (const size_t at = line.find(key); at != std::string::npos)
            line.replace(at, key.size(), value);
        filled.push_back(line);
    }
    return filled;
}

// The sample game on intact data: once it has shut down, its log must hold
// no error line but those the test provokes on purpose.
class CIntactSampleGame : public CSampleGame {
public:
    using CSampleGame::CSampleGame;
    ~CIntactSampleGame()
    {
        Shutdown();
        EXPECT_EQ(ErrorLines(), m_expectedErrorLines) << Log();
    }
    CIntactSampleGame(const CIntactSampleGame&) = delete;
    CIntactSampleGame& operator=(const CIntactSampleGame&) = delete;

    // An error line the test provokes, expected in the log in this order.
    void ExpectErrorLine(const std::string& line) { m_expectedErrorLines.push_back(line); }

private:
    std::vector<std::string> m_expectedErrorLines;
};

// Whether the picture's centre shows the place.
inline bool CentreShowsPlace(const CSampleGame& game, int place)
{
    return ShowsShadeNearCentre(game, kSamplePlaces[place].colour);
}

// How many pixels of a grid around a point of the presented picture show a
// character's warm colours (red over green over blue) rather than the
// background colour (0xRRGGBB) of a fixed view's picture.
inline int WarmPixelsAround(const CSampleGame& game, float centreX, float centreY, uint32_t background)
{
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> picture = game.ReadPresentedPicture(width, height);
    int count = 0;
    for (int dy = -24; dy <= 24; dy += 4)
        for (int dx = -24; dx <= 24; dx += 4) {
            const int x = int(centreX) + dx, y = int(centreY) + dy;
            if (x < 0 || y < 0 || x >= width || y >= height)
                continue;
            const uint32_t c = picture[size_t(y) * size_t(width) + size_t(x)];
            const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            count += r > g && g > b && !NearColour(c, background, 8);
        }
    return count;
}

// Pixels of the presented picture inside the HUD's first text panel near a
// speaker's colour (0xRRGGBB): his subtitle shown.
inline int SubtitlePixels(const CSampleGame& game, const CAdventureInterface& hud, uint32_t colour)
{
    int32_t width = 0;
    int32_t height = 0;
    const std::vector<uint32_t> picture = game.ReadPresentedPicture(width, height);
    const CWidget* panel = hud.GetDialogue(1);
    const int32_t top = int32_t(panel->GetY() * float(height));
    const int32_t bottom = std::min(int32_t((panel->GetY() + panel->GetHeight()) * float(height)), height);
    const int32_t left = int32_t(panel->GetX() * float(width));
    const int32_t right = std::min(int32_t((panel->GetX() + panel->GetWidth()) * float(width)), width);
    int light = 0;
    for (int32_t y = std::max(top, 0); y < bottom; ++y)
        for (int32_t x = std::max(left, 0); x < right; ++x)
            light += NearColour(picture[size_t(y) * size_t(width) + size_t(x)], colour, 40) ? 1 : 0;
    return light;
}

inline bool IsCurrent(CAdventureCore& core, int place)
{
    // Asking for names with no current level is an error the engine logs.
    if (!core.GetCurLevel())
        return false;
    const char* decor = core.GetCurDecorName();
    const char* scene = core.GetCurSceneName();
    return decor && scene && std::string(decor) == kSamplePlaces[place].decor &&
           std::string(scene) == kSamplePlaces[place].scene;
}

// Replays a click of a mouse button where the pointer stands, through the
// input recorder.
inline void ReplayClick(CAdventureCore& core, uint8_t button)
{
    const std::string sequence = CSequenceWriter().Mouse(0, 0, 0, 20).Mouse(button, 0, 0, 60).Mouse(0, 0, 0, 140).Build();
    CInputRecorder* recorder = core.GetInputRecorder();
    recorder->SetFileReader([sequence](const std::string&, std::string& bytes) {
        bytes = sequence;
        return true;
    });
    recorder->PlaySequence("Scp\\Click.rec");
}

inline void ReplayLeftClick(CAdventureCore& core) { ReplayClick(core, CMouse::kLeft); }
inline void ReplayRightClick(CAdventureCore& core) { ReplayClick(core, CMouse::kRight); }

// A click of the left button where the player points, through the window
// system, as the player's: it reaches the whole screen.
inline void PlayerClick(CSampleGame& game, int32_t x, int32_t y)
{
    GetMouse().SetPosition(x, y);
    game.RunPasses(2);
    Platform::InjectMouseButton(CWindow::GetCurrent()->GetHandle(), 0, true, x, y);
    game.RunPasses(2);
    Platform::InjectMouseButton(CWindow::GetCurrent()->GetHandle(), 0, false, x, y);
    game.RunPasses(2);
}

// The current interface's widget of that name, or null.
inline const CWidget* NamedWidget(CAdventureCore& core, const char* name)
{
    CWidgetContainer* root = core.GetInterface() ? core.GetInterface()->GetRoot() : nullptr;
    return root ? root->FindWidget(name) : nullptr;
}

// Replays a click at the screen's centre through the input recorder and runs
// frames until place is current and shown (or the frames run out).
inline bool ClickCentreAndArriveAt(CSampleGame& game, int place)
{
    CAdventureCore* core = game.Core();
    // A click while the screen fades is not seen, nor one while another replay runs.
    game.RunUntil([core] { return !core->IsTransitionRunning() && !core->GetInputRecorder()->IsReplaying(); });
    GetMouse().SetPosition(core->GetScreenWidth() / 2, core->GetScreenHeight() / 2);
    ReplayLeftClick(*core);
    return game.RunUntil([&] { return IsCurrent(*core, place) && CentreShowsPlace(game, place); });
}

// A started sample game, settled at the garden gate.
class SampleGameAtTheGate : public ::testing::Test {
protected:
    explicit SampleGameAtTheGate(CSampleGame::Clock clock = CSampleGame::Clock::kReal)
        : m_game(CSampleGame::Mode::kInstalled, CSampleGame::Intro::kSkipped, clock)
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_game.HasData()) << "the build's sample data is missing";
        ASSERT_TRUE(m_game.Start()) << m_game.Log();
        m_core = m_game.Core();
        ASSERT_TRUE(m_game.RunUntil([this] { return IsCurrent(*m_core, 0) && !m_core->IsTransitionRunning(); }))
            << m_game.Log();
    }

    // A pixel of the last presented picture; 0 outside it.
    uint32_t PixelAt(int32_t x, int32_t y) const
    {
        int32_t width = 0;
        int32_t height = 0;
        const std::vector<uint32_t> picture = m_game.ReadPresentedPicture(width, height);
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return picture[size_t(y) * size_t(width) + size_t(x)];
    }

    CIntactSampleGame m_game;
    CAdventureCore* m_core = nullptr;
};

// A started sample game on a clock the test steps, settled at the garden
// gate once its first place has faded in.
class SampleGameOnAHandClock : public ::testing::Test {
protected:
    static constexpr uint64_t kMillisecond = 1'000'000;

    void SetUp() override
    {
        ASSERT_TRUE(m_game.HasData()) << "the build's sample data is missing";
        ASSERT_TRUE(m_game.Start()) << m_game.Log();
        m_core = m_game.Core();
        // The first place fades in from black; clicks wait for its end.
        ASSERT_TRUE(RunUntil(
            [this] { return IsCurrent(*m_core, 0) && !m_core->IsTransitionRunning() && CentreShowsPlace(m_game, 0); }))
            << m_game.Log();
    }

    // One scheduler pass per step of the game's clock.
    bool RunUntil(const std::function<bool()>& done, uint64_t step = 10 * kMillisecond, int maxPasses = 400)
    {
        m_game.SetClockStep(uint32_t(step / kMillisecond));
        return m_game.RunUntil(done, maxPasses);
    }

    CIntactSampleGame m_game{CSampleGame::Mode::kInstalled, CSampleGame::Intro::kSkipped, CSampleGame::Clock::kStepped};
    CAdventureCore* m_core = nullptr;
};

}  // namespace e2e
