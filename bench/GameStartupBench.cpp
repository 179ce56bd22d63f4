#include "framework/TaskList.h"
#include "game/AdventureCore.h"
#include "core/ScriptOwner.h"
#include "tests/support/SampleGame.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <strings.h>

namespace {

// The logos screen is current and a frame has been presented since the
// last look without it.
class CLogosWatch {
public:
    bool Shown(const CSampleGame& game)
    {
        const CAdventureCore* core = game.Core();
        const CScriptOwner* screen = core ? core->GetCurScreen() : nullptr;
        const uint32_t frames = core ? core->GetPresentedFrames() : 0;
        if (!screen || strcasecmp(screen->GetScriptFile().c_str(), "SCP\\logos.scp") != 0) {
            m_framesBefore = frames;
            return false;
        }
        return frames > m_framesBefore;
    }

private:
    uint32_t m_framesBefore = 0;
};

}  // namespace

// The game's whole start-up over the sample data to the first presented
// frame of its logos screen, at 1024 x 768 on the offscreen driver (the
// second's wait before start-up is left out). Its yardstick is
// BM_SampleGameFirstFrame, the start-up to the first panorama.
static void BM_SampleGameFirstLogosFrame(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<CSampleGame>(CSampleGame::Mode::kInstalled, CSampleGame::Intro::kShown);
        CLogosWatch logos;
        state.ResumeTiming();
        if (!game->Start() || !game->RunUntil([&] { return logos.Shown(*game); }, 2000)) {
            state.SkipWithError("the sample game showed no logos");
            break;
        }
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SampleGameFirstLogosFrame)->Unit(benchmark::kMillisecond)->Iterations(3);
