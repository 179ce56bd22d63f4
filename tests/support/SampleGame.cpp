/*
 * Runs the whole sample game inside a test, from a throwaway folder holding copies of the built
 * data and a written config.ini. The constructor prepares the folder and, when asked, a stepped
 * clock. Start() brings the engine up, RunUntil() and RunPasses() drive its task scheduler, and
 * Shutdown() or the destructor takes it down. The engine, mouse, keyboard and task list are
 * reached through process-wide accessors, so what one game leaves in them can reach the next. The
 * colour helpers at the end judge the presented picture loosely, allowing for uneven lighting.
 */
#include "tests/support/SampleGame.h"

#include "core/Core.h"
#include "framework/Display.h"
#include "framework/Keyboard.h"
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "framework/TaskList.h"
#include "game/AdventureCore.h"
#include "platform/Clock.h"
#include "platform/GLRenderDevice.h"
#include "platform/Process.h"
#include "tests/support/WindowFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

CSampleGame::CSampleGame(Mode mode, Intro intro, Clock clock)
{
    if (clock == Clock::kStepped) {
        // Going on from the real clock: the scheduler keeps its due times from
        // one game to the next in the same program.
        uint64_t frequency = 1;
        Platform::QueryPerformanceFrequency(frequency);
        // Counter ticks become nanoseconds: a reading of 5,000,000 at 1,000,000 ticks a second is
        // 5,000,000,000 ns, and the added millisecond starts the clock at 5,001 ms.
        m_clock = std::make_unique<Platform::CVirtualClock>(
            uint64_t(double(Platform::QueryPerformanceCounter()) * 1e9 / double(frequency)) + kMillisecond);
    }
    const fs::path built = fs::path(Platform::ExecutablePath()).parent_path();
    std::error_code error;
    m_hasData = fs::exists(built / "data/CMN/CMN/INS/Install.ins") && fs::exists(built / "Datas");
    // With an error code, a missing source folder does not throw here; the test learns of it from
    // HasData().
    fs::copy(built / "data", m_folder.Path() / "data", fs::copy_options::recursive, error);
    fs::copy(built / "Datas", m_folder.Path() / "Datas", fs::copy_options::recursive, error);
    m_folder.Write("game/bin/config.ini", "[OPTION]\nLOG=1\nDEVMODE=" +
                                              std::string(mode == Mode::kDeveloper ? "1" : "0") +
                                              "\nbFullScreen=0\nbScreenResolution=2\nbUseHardware=1\nLOC=UK\n" +
                                              "bSkipIntro=" + (intro == Intro::kSkipped ? "1" : "0") + "\n" + "[INSTALL]\nPATH=" +
                                              m_folder.File("data") + "\n");
}

// The body runs before the members are destroyed, so the game shuts down while its folder and
// clock still exist.
CSampleGame::~CSampleGame()
{
    Shutdown();
    SetLoggingEnabled(false);
    // The keyboard is the process's: a key a replay left down would be
    // pressed at the next game's first frame.
    for (int32_t code = 0; code < CKeyboard::kKeyCount; ++code)
        GetKeyboard().SetKeyDown(code, false);
}

std::vector<std::string> CSampleGame::ErrorLines() const
{
    std::vector<std::string> lines;
    std::istringstream in(Log());
    for (std::string line; std::getline(in, line);)
        if (line.find("Erreur") != std::string::npos || line.find("LUA ERROR") != std::string::npos)
            lines.push_back(line);
    return lines;
}

bool CSampleGame::Start()
{
    // The last argument 0 keeps a driver already set in the environment. This must come before the
    // start-up, as SDL reads the variable when its video side is initialised.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!CAdventureCore::Startup(ExecutablePath()))
        return false;
    // The pointer rests in the middle, where the panorama does not turn.
    const CCore* core = Core();
    GetMouse().SetPosition(core->GetScreenWidth() / 2, core->GetScreenHeight() / 2);
    return true;
}

// The folder, config.ini and any stepped clock are kept, so game time goes on from where it was
// and does not return to its first value.
bool CSampleGame::Restart()
{
    Shutdown();
    return Start();
}

void CSampleGame::Shutdown()
{
    CCore::SetInstance(nullptr);
    ForgetWindowLeftovers();
}

uint32_t CSampleGame::Now() const { return m_clock ? uint32_t(m_clock->Now() / kMillisecond) : Platform::TimeGetTime(); }

// Null when there is no engine instance or when it is not an adventure core.
CAdventureCore* CSampleGame::Core() const { return dynamic_cast<CAdventureCore*>(CCore::GetInstance()); }

// The condition is tested before each pass and once more after the last, so one that already holds
// costs no pass, and one met by the final pass still counts. The default 400 passes at the default
// 10 ms step cover 4,000 ms of stepped time.
bool CSampleGame::RunUntil(const std::function<bool()>& done, int maxPasses)
{
    for (int pass = 0; pass < maxPasses; ++pass) {
        if (done())
            return true;
        // Tasks run once their due time has passed: let the clock move.
        if (m_clock)
            m_clock->AdvanceNanoseconds(m_step);
        else
            Platform::Sleep(1);
        CTaskList::Instance().RunPass();
    }
    return done();
}

// The condition never holds, so the full number of passes is run; 50 of them at the default step
// move a stepped clock by 500 ms.
void CSampleGame::RunPasses(int passes)
{
    RunUntil([] { return false; }, passes);
}

std::vector<uint32_t> CSampleGame::ReadPresentedPicture(int32_t& width, int32_t& height) const
{
    // With another kind of render device, or none, the answer is empty and width and height keep
    // the caller's values.
    auto* device = dynamic_cast<Platform::CGLRenderDevice*>(CDisplay::GetRenderDevice());
    if (!device)
        return {};
    return device->ReadPresentedPicture(&width, &height);
}

bool NearColour(uint32_t a, uint32_t b, int tolerance)
{
    // Bits 24 to 31 are not compared. With tolerance 24, channel values 32 and 56 are near, 32 and
    // 57 are not.
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

bool ShowsShadeNearCentre(const CSampleGame& game, uint32_t colour)
{
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> picture = game.ReadPresentedPicture(width, height);
    // Below 32 pixels the offset of 16 from the middle would give a negative row or column.
    if (picture.empty() || width < 32 || height < 32)
        return false;
    // Just above and left of the centre: the pointer's arrow hangs down and
    // right from its tip there.
    const uint32_t centre = picture[size_t(height / 2 - 16) * width + width / 2 - 16];
    // A channel of 200 is tried as 120, 160, 180, 200, 220 and 240. Each shade is capped at 255 so
    // that a bright channel cannot spill into the next one.
    for (int percent : {60, 80, 90, 100, 110, 120}) {
        uint32_t shade = 0;
        for (int shift : {0, 8, 16})
            shade |= std::min<uint32_t>(255, ((colour >> shift) & 0xFF) * uint32_t(percent) / 100) << shift;
        if (NearColour(centre, shade))
            return true;
    }
    return false;
}
