// A character's state file from any bytes, read in both modes over a
// two-bone model and tiny animation files, then run with every event and
// state the file names, each followed by a few updates.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine3d/3DScene.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "platform/MessageBox.h"
#include "tests/support/MemoryLoader.h"
#include "tests/support/StateFileWriter.h"
#include "views3d/AnimationAutomataState.h"

namespace {

// The animation files and the model's, made once; each run reads copies,
// so that no run's requests or poses reach the next.
const CMemoryLoader& Files()
{
    static const CMemoryLoader loader = [] {
        CMemoryLoader files;
        files.Add("a.db", BuildChainAnimation(2, 20, 10.0f, 0.5f).SaveToBytes());
        files.Add("b.db", BuildChainAnimation(2, 1, 1.0f, 0.1f).SaveToBytes());
        files.Add("zero.db", BuildChainAnimation(2, 0, 1.0f, 0.1f).SaveToBytes());
        files.Add("negative.db", BuildChainAnimation(2, -3, 1.0f, 0.1f).SaveToBytes());
        files.Add("empty.db", CSceneDatabase().SaveToBytes());
        return files;
    }();
    return loader;
}

const CMemoryLoader& ModelFiles()
{
    static const CMemoryLoader loader = [] {
        CMemoryLoader files;
        files.Add("Hero.db", BuildChainCharacter(2).SaveToBytes());
        return files;
    }();
    return loader;
}

// Updates enough to reach every event and state the file names, each
// followed by a few more: at most 1,000.
int UpdatesFor(const CAnimationAutomaton& automaton)
{
    const size_t named = automaton.eventIds.size() + automaton.states.size();
    return int(std::min<size_t>(1000, 10 + 7 * named));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CRecordingDevice device;
    CDisplay::AttachDevice(&device, 64, 64);
    Platform::SetMessageBoxHandler([](const char*, const char*, unsigned) {});
    CMemoryLoader loader = Files();
    loader.Add("Hero.au2", std::string(reinterpret_cast<const char*>(data), size));
    // This run's model, loaded when a first automaton reads.
    std::optional<C3DScene> model;
    for (bool strict : {false, true}) {
        CAnimationAutomaton automaton;
        if (!LoadAnimationAutomaton(automaton, "Hero.au2", &loader, strict))
            continue;
        if (!model) {
            CMemoryLoader modelFiles = ModelFiles();
            model.emplace();
            model->Load("Hero.db", &modelFiles);
            model->loader = nullptr;
        }
        CAnimationAutomataState runner;
        if (!runner.Init(automaton, model->mainGroup, model->skinGroup))
            continue;
        auto event = automaton.eventIds.begin();
        auto state = automaton.states.begin();
        const int updates = UpdatesFor(automaton);
        for (int update = 0; update < updates; ++update) {
            if (update % 3 == 0 && event != automaton.eventIds.end())
                runner.SetEvent((event++)->first);
            if (update % 7 == 0 && state != automaton.states.end()) {
                runner.SetState(state->first);
                runner.ApplyNamedState((state++)->first, 3.0f, 0.5f, 0x5F);
            }
            if (update % 25 == 0) {
                runner.DetachBody();
                runner.ReattachBody();
            }
            runner.SetTime(runner.GetTime() + float(update % 7));
            runner.Update(update % 3 == 0 ? 0.5f : 1.0f, 31);
        }
    }
    Platform::SetMessageBoxHandler({});
    device.ClearCalls();
    CDisplay::AttachDevice(nullptr, 0, 0);
    return 0;
}
