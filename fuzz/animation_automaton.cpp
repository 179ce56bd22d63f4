// A character's state file from any bytes, read in both modes over a
// two-bone model and tiny animation files, then run for 1,000 updates with
// every event and state the file names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine3d/3DScene.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "platform/MessageBox.h"
#include "tests/support/MemoryLoader.h"
#include "tests/support/StateFileWriter.h"
#include "views3d/AnimationAutomataState.h"

namespace {

// The animation files, made once.
CMemoryLoader& Files()
{
    static CMemoryLoader loader = [] {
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

// The model, loaded once; each run poses it from where the last one left it.
C3DScene& Model()
{
    static C3DScene* model = [] {
        CMemoryLoader files;
        files.Add("Hero.db", BuildChainCharacter(2).SaveToBytes());
        auto* scene = new C3DScene;
        scene->Load("Hero.db", &files);
        scene->loader = nullptr;
        return scene;
    }();
    return *model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CRecordingDevice device;
    CDisplay::AttachDevice(&device, 64, 64);
    Platform::SetMessageBoxHandler([](const char*, const char*, unsigned) {});
    for (bool strict : {false, true}) {
        CMemoryLoader& loader = Files();
        loader.Add("Hero.au2", std::string(reinterpret_cast<const char*>(data), size));
        C3DScene& model = Model();
        CAnimationAutomaton automaton;
        if (!LoadAnimationAutomaton(automaton, "Hero.au2", &loader, strict))
            continue;
        CAnimationAutomataState runner;
        if (!runner.Init(automaton, model.mainGroup, model.skinGroup))
            continue;
        auto event = automaton.eventIds.begin();
        auto state = automaton.states.begin();
        for (int update = 0; update < 1000; ++update) {
            if (update % 10 == 0 && event != automaton.eventIds.end())
                runner.SetEvent((event++)->first);
            if (update % 97 == 0 && state != automaton.states.end()) {
                runner.SetState(state->first);
                runner.ApplyNamedState((state++)->first, 3.0f, 0.5f, 0x5F);
            }
            if (update % 50 == 0) {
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
