#pragma once
#include "platform/VirtualClock.h"
#include "tests/support/TemporaryFolder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAdventureCore;

// The sample game in a folder of its own: a copy of the data the build wrote
// beside the test program (bin/data installed, bin/Datas loose), and the
// game's executable folder "game/bin" whose config.ini points at it (the
// developer data root "game/bin/../../Datas" is the loose copy). Start() runs
// the game's start-up on the window system's offscreen driver unless another
// is chosen; the game is shut down when the object goes. Unless the intro is
// asked for, the sample's logos close at once and the game starts in the
// garden.
//
// On the stepped clock the game's time is the test's: a virtual clock that
// goes on from the real clock's reading at construction and moves only by the
// step each scheduler pass or by AdvanceClock, so waits, timers, the sound
// device (the null one, which follows it) and the movies it paces play out
// exactly, whatever the machine's load.
class CSampleGame {
public:
    enum class Mode { kInstalled, kDeveloper };
    enum class Intro { kSkipped, kShown };
    enum class Clock { kReal, kStepped };
    static constexpr uint32_t kDefaultStep = 10;

    explicit CSampleGame(Mode mode = Mode::kInstalled, Intro intro = Intro::kSkipped, Clock clock = Clock::kReal);
    ~CSampleGame();
    CSampleGame(const CSampleGame&) = delete;
    CSampleGame& operator=(const CSampleGame&) = delete;

    // False when the build's sample data is missing beside the program.
    bool HasData() const { return m_hasData; }
    // A loose file of the installed data root's common folder or of the
    // developer data ("Scp/Global.scp").
    std::string InstalledFile(const std::string& name) const { return m_folder.File("data/" + name); }
    std::string LooseFile(const std::string& name) const { return m_folder.File("Datas/CMN/CMN/" + name); }
    std::string ExecutablePath() const { return m_folder.File("game/bin/adventure"); }
    std::string Log() const { return m_folder.Read("game/bin/report.log"); }
    // The log's lines that report an error.
    std::vector<std::string> ErrorLines() const;

    // The game's start-up, the pointer then put in the middle of the screen;
    // the result of the engine's.
    bool Start();
    // Shuts the running game down and starts it again over the same folders,
    // as a player starting the game anew.
    bool Restart();
    // Shuts the running game down (nothing when none runs); the folders stay.
    void Shutdown();
    CAdventureCore* Core() const;
    // Runs scheduler passes until done() or maxPasses; done()'s last answer.
    bool RunUntil(const std::function<bool()>& done, int maxPasses = 400);
    void RunPasses(int passes);

    // ---- The stepped clock (no effect on the real one) ----------------------
    bool IsClockStepped() const { return m_clock != nullptr; }
    // Milliseconds each scheduler pass moves the clock.
    void SetClockStep(uint32_t milliseconds) { m_step = uint64_t(milliseconds) * kMillisecond; }
    void AdvanceClock(uint32_t milliseconds) { m_clock->Advance(milliseconds); }
    // The millisecond timer as the game reads it.
    uint32_t Now() const;
    // The picture last presented, 0xAARRGGBB rows top down.
    std::vector<uint32_t> ReadPresentedPicture(int32_t& width, int32_t& height) const;

private:
    static constexpr uint64_t kMillisecond = 1000000;

    CTemporaryFolder m_folder;
    bool m_hasData = false;
    std::unique_ptr<Platform::CVirtualClock> m_clock;  // the stepped clock
    uint64_t m_step = kDefaultStep * kMillisecond;
};

// Whether two colours (0xRRGGBB, alpha ignored) differ by at most tolerance
// in each channel.
bool NearColour(uint32_t a, uint32_t b, int tolerance = 24);

// Whether the presented picture shows, near its centre, one of the shades a
// colour (0xRRGGBB) is painted in: the faces of a place are lit unevenly.
bool ShowsShadeNearCentre(const CSampleGame& game, uint32_t colour);
