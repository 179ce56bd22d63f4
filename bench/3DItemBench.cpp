#include <benchmark/benchmark.h>

#include "bench/AllocationCount.h"
#include "bench/WalkingCharacter.h"
#include "core/Core.h"
#include "engine3d/Camera.h"
#include "engine3d/NavPath.h"
#include "framework/ByteReader.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "items/ItemBlock.h"
#include "items/ItemScene.h"
#include "script/ScriptManager.h"
#include "tests/support/ItemRecordWriter.h"
#include "tests/support/MemoryLoader.h"
#include "tests/support/StateFileWriter.h"
#include "tests/support/SyntheticScene.h"
#include "tests/support/TemporaryFolder.h"
#include "views3d/3DItem.h"
#include "views3d/FixedView3DItem.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kBones = WalkingCharacter::kBones;
constexpr float kStep = 2.0f;

// What a walk script does each frame: the next point along the path, a turn
// towards it, a move there.
void BM_3DItemScriptedWalkStep(benchmark::State& state)
{
    WalkingCharacter hero;
    for (auto _ : state) {
        if (hero.item.ComputePathNextPosition(kStep))
            hero.Restart();
        const C3DVector next = hero.item.GetPathNextPosition();
        hero.item.SteerTowards(next, 0.3f);
        hero.item.SetPosition(next, false);
        benchmark::DoNotOptimize(hero.item.GetModel().skinGroup.objects.back().frame.WorldPosition());
    }
}
BENCHMARK(BM_3DItemScriptedWalkStep);

// The floor: the skeleton's world transforms brought up to date once.
void BM_3DItemSkeletonWorldUpdate(benchmark::State& state)
{
    WalkingCharacter hero;
    CFrame& root = hero.item.GetModel().skinGroup.root;
    float x = 0.0f;
    for (auto _ : state) {
        x = x > 1000.0f ? 0.0f : x + kStep;
        root.SetPosition(CFrame::Root(), {x, 0.0f, 0.0f});
        for (const C3DObject& bone : hero.item.GetModel().skinGroup.objects)
            benchmark::DoNotOptimize(bone.frame.WorldPosition());
    }
}
BENCHMARK(BM_3DItemSkeletonWorldUpdate);

}  // namespace

// ---- A frame of a hall with eight characters ---------------------------------------


namespace {

constexpr int kCharacters = 8;
constexpr int32_t kFrameMilliseconds = 33;
constexpr int kViewObjects = 500;
constexpr int kTriggers = 5;

// A hall of 500 boxes, 5 trigger volumes and a floor.
CSceneDatabase HallOfBoxes()
{
    CSceneDatabase db;
    db.version = CSceneDatabase::kNewestVersion;
    const auto add = [&db](DbMeshRecord mesh, const C3DVector& at) {
        const std::string name = mesh.name;
        db.meshes[name] = std::move(mesh);
        db.hierarchy[name] = BuildNode(name, "", at, name);
    };
    add(BuildMeshRecord("#Ground", {{-2000, 0, -2000}, {-2000, 0, 2000}, {2000, 0, 2000}, {2000, 0, -2000}},
                        {0, 2, 1, 0, 3, 2}, {0, 0}, {"Paint"}),
        {});
    for (int i = 0; i < kTriggers; ++i)
        add(BuildBoxMesh("#Trigger" + std::to_string(i), {-40, -100, -40}, {40, 0, 40}, "Paint"),
            {float(i) * 200.0f, 0, 0});
    for (int i = 0; i < kViewObjects; ++i)
        add(BuildBoxMesh("Object" + std::to_string(i), {-5, -10, -5}, {5, 0, 5}, "Paint"),
            {float(i % 25) * 80.0f, 0, 400.0f});
    return db;
}

// The scene the characters are made in: it hands each one to its record.
class CBenchHall : public CItemScene {
public:
    int32_t GetScriptId() const override { return -1; }
    int32_t GetType() const override { return k3D; }
    CSceneItem* GetBackgroundItem() const override { return view; }
    void SetBackgroundItem(CSceneItem* item) override { view = item; }
    CItem* TakeCarriedItem(const std::string&) override { return std::exchange(carried, nullptr); }
    CCamera* GetFrame() override { return &camera; }

    CSceneItem* view = nullptr;
    CItem* carried = nullptr;
    CCamera camera;
};

struct HallFrame {
    CTemporaryFolder folder;
    CCore* core = nullptr;
    CRecordingDevice device;
    CMemoryLoader loader;
    CFixedView3DItem view;
    CBenchHall hall;
    std::unique_ptr<ItemBlock> record;
    std::vector<std::unique_ptr<C3DItem>> characters;
    int32_t clock = 0;

    HallFrame()
    {
        CCore::SetInstance(nullptr);
        core = new CCore(folder.File("bin/game"));
        CCore::SetInstance(core);
        ScriptHost host;
        host.readDataFile = [](const std::string&, std::string& contents) {
            contents = "function UpdateAutomaton(item, behaviour, noPath) end\n";
            return true;
        };
        core->GetScriptManager().SetHost(std::move(host));
        core->GetScriptManager().Create("Scp\\Global.scp");
        CDisplay::ResetStates();
        CDisplay::AttachDevice(&device, 640, 480);
        device.BeginScene();
        device.SetRecording(false);
        loader.Add("Hall.db", HallOfBoxes().SaveToBytes());
        loader.Add("Hero.db", BuildSkinnedChainCharacter(kBones).SaveToBytes());
        loader.Add("walk.db", BuildChainAnimation(kBones, 30, 10.0f, 0.2f, 5.0f, 1).SaveToBytes());
        loader.Add("Hero.au2", WriteStateFile({{"Walk", "walk.db", {}, {{"default", "Walk"}}}}));
        view.scene.Load("Hall.db", &loader);
        std::set<std::string> collision{"#Ground"};
        for (int i = 0; i < kTriggers; ++i)
            collision.insert("#Trigger" + std::to_string(i));
        view.scene.BuildCollisionMeshes(collision);
        hall.view = &view;
        hall.camera.Node().SetPosition(CFrame::Root(), {400, -300, -800});
        const std::vector<uint8_t> data = CItemRecordWriter::CharacterData({"Hero", "Hero.db", "", {}});
        CByteReader in(data);
        C3DItem::Loader(in, record);
        for (int i = 0; i < kCharacters; ++i) {
            auto* item = new C3DItem("Hero");
            item->Create("Hero", "Hero.db", &loader);
            hall.carried = item;
            C3DItem::Creater(record.get(), &hall);
            item->SetPosition({float(i) * 100.0f, -1.0f, 0.0f}, false);
            item->PlayAnimation("Walk");
            characters.emplace_back(item);
        }
        for (int i = 0; i < 30; ++i)
            Update();
    }
    ~HallFrame()
    {
        characters.clear();
        CDisplay::AttachDevice(nullptr, 0, 0);
        CCore::SetInstance(nullptr);  // deletes the core
    }
    void Update()
    {
        clock += kFrameMilliseconds;
        for (auto& item : characters)
            item->Update(clock);
    }
};

// One frame's update of eight walking characters in the hall: the script's
// "UpdateAutomaton", the automaton's pose, the floor, the trigger volumes.
void BM_3DItemHallFrameUpdate(benchmark::State& state)
{
    HallFrame frame;
    const uint64_t before = AllocationCount();
    for (auto _ : state)
        frame.Update();
    state.counters["allocations"] = double(AllocationCount() - before);
}
BENCHMARK(BM_3DItemHallFrameUpdate)->Unit(benchmark::kMicrosecond);

// The floor: the eight automata posed alone, as many frames, each stepped
// by the frame's time as the update steps it.
void BM_3DItemHallFramePoseOnly(benchmark::State& state)
{
    HallFrame frame;
    for (auto _ : state)
        for (auto& item : frame.characters) {
            C3DItemAnimationAutomataState& runner = item->GetAutomatonState();
            runner.SetTime(runner.GetTime() + float(kFrameMilliseconds) * 0.001f * item->animationSpeed);
            runner.Update(1.0f, 31);
        }
}
BENCHMARK(BM_3DItemHallFramePoseOnly)->Unit(benchmark::kMicrosecond);

// Parts of the update beside the pose, for reading the update against the
// pose-only floor: the two script notices of each character (the global
// "UpdateAutomaton" and the default end-of-update one) ...
void BM_3DItemHallFrameScriptNotices(benchmark::State& state)
{
    HallFrame frame;
    CScriptManager& scripts = frame.core->GetScriptManager();
    for (auto _ : state)
        for (auto& item : frame.characters) {
            scripts.Notify("UpdateAutomaton", "ssi", item->GetName().c_str(), "", 1);
            scripts.Notify("DefaultPostUpdate", "s", item->GetName().c_str());
        }
}
BENCHMARK(BM_3DItemHallFrameScriptNotices)->Unit(benchmark::kMicrosecond);

// ... and the ground picks: half the bounding radius above and below each.
void BM_3DItemHallFrameGroundPicks(benchmark::State& state)
{
    HallFrame frame;
    for (auto _ : state)
        for (auto& item : frame.characters) {
            const float reach = item->GetBoundingSphere().radius * 0.5f;
            const C3DVector at = item->GetPosition();
            benchmark::DoNotOptimize(
                frame.view.scene.Pick({at.x, at.y - reach, at.z}, {at.x, at.y + reach, at.z}, 0.0f));
        }
}
BENCHMARK(BM_3DItemHallFrameGroundPicks)->Unit(benchmark::kMicrosecond);

// The eight characters drawn on the recording device: no allocation once
// their queues have grown.
void BM_3DItemHallFramePaint(benchmark::State& state)
{
    HallFrame frame;
    for (auto& item : frame.characters)
        item->OnPaint();
    const uint64_t before = AllocationCount();
    for (auto _ : state)
        for (auto& item : frame.characters)
            item->OnPaint();
    state.counters["allocations"] = double(AllocationCount() - before);
}
BENCHMARK(BM_3DItemHallFramePaint)->Unit(benchmark::kMicrosecond);


}  // namespace
