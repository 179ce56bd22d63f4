// The fixed view's shadows on the recording device: three shadow lights and
// four characters over receivers of 30,000 triangles, against one plain
// transform of the receivers' vertices per light and character.
#include <benchmark/benchmark.h>

#include "bench/AllocationCount.h"
#include "core/Core.h"
#include "core/level/Scene.h"
#include "engine3d/Camera.h"
#include "engine3d/Mesh.h"
#include "engine3d/RelativeTransform.h"
#include "framework/Display.h"
#include "framework/RecordingDevice.h"
#include "tests/support/CoreInstall.h"
#include "tests/support/ItemRecordWriter.h"
#include "tests/support/LevelFileWriter.h"
#include "tests/support/SyntheticScene.h"
#include "views3d/FixedView3DItem.h"
#include "views3d/ViewShadows.h"

#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kReceivers = 4;
constexpr int kColumns = 50;  // 4 x 50 x 75 cells: 30,000 triangles, 15,504 vertices
constexpr int kRows = 75;
constexpr int kLights = 3;
constexpr int kCharacters = 4;

// A device that counts the draws it receives, recording nothing.
class CCountingDevice : public CRecordingDevice {
public:
    // Recording is off, so a long run does not gather a growing list of calls.
    CCountingDevice() { SetRecording(false); }
    int32_t DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) override
    {
        // Counted before the call is passed on, so the count does not depend on what the base
        // class returns.
        ++draws;
        return CRecordingDevice::DrawPrimitive(type, startVertex, primitiveCount);
    }
    int32_t DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                 uint32_t startIndex, uint32_t primitiveCount) override
    {
        ++draws;
        return CRecordingDevice::DrawIndexedPrimitive(type, baseVertex, minIndex, vertexCount, startIndex,
                                                      primitiveCount);
    }
    // Runs on over the device's whole life; a reader takes the difference between two readings.
    uint64_t draws = 0;
};

// A character standing on the floor, its silhouette left empty: the
// receivers are what is measured.
class CStandingCharacter : public CViewCharacter {
public:
    explicit CStandingCharacter(const C3DVector& at) : m_at(at) {}
    bool IsShownInView() const override { return true; }
    bool CastsShadow() const override { return true; }
    void GetWorldSphere(C3DVector& centre, float& radius) const override
    {
        // Negative y is up in this scene. The centre lies 40 above the feet and the radius is 45,
        // so the sphere reaches from 5 below the feet to 85 above them.
        centre = m_at + C3DVector(0, -40, 0);
        radius = 45.0f;
    }
    C3DVector GetWorldPosition() const override { return m_at; }
    void DrawThrough(CRenderQueue&, const CCamera&) override {}
    void DrawInto(CRenderQueue&) override {}

private:
    C3DVector m_at;
};

// A receiver's grid; scattered, its faces in an order where neighbours in
// the list lie far apart on the floor (face f goes to place f x 7,919 mod
// the face count, 7,919 being a prime that does not divide it).
DbMeshRecord Receiver(const std::string& name, bool scattered)
{
    DbMeshRecord grid = BuildGridMesh(name, kColumns, kRows);
    if (!scattered)
        return grid;
    // Three indices make a face: a grid of 50 x 75 cells has 7,500 faces.
    const size_t faces = grid.indices.size() / 3;
    std::vector<uint16_t> indices(grid.indices.size());
    // With 7,500 faces, face 1 goes to place 419 and face 2 to place 838. The step shares no
    // factor with the count, so each place is filled exactly once. The three corners keep their
    // order, which keeps the winding of each face.
    for (size_t f = 0; f < faces; ++f)
        for (size_t c = 0; c < 3; ++c)
            indices[3 * (f * 7919 % faces) + c] = grid.indices[3 * f + c];
    // The positions are passed on unchanged, so both forms of a receiver cover the same floor and
    // only the order of faces differs.
    return BuildMeshRecord(name, grid.positions, indices, std::vector<uint8_t>(faces, 0), {"Grass"});
}

std::vector<uint8_t> HallModel(bool scattered)
{
    CSceneDatabase db;
    db.version = CSceneDatabase::kNewestVersion;
    for (int i = 0; i < kReceivers; ++i) {
        const std::string name = "#Floor" + std::to_string(i);
        db.meshes[name] = Receiver(name, scattered);
        // Lays the four floors out two by two, 500 apart in x and 750 in z. The division i / 2 is
        // done on integers, so floors 0 and 1 form the first row and floors 2 and 3 the second.
        db.hierarchy[name] = BuildNode(name, "", {float(i % 2) * kColumns * 10.0f, 0, float(i / 2) * kRows * 10.0f},
                                       name);
    }
    DbCameraRecord camera;
    // The decor's name followed by the scene's, as Start sets them up; renaming either there means
    // renaming this too.
    camera.name = "Dec1Hall";
    // Above the point where the four floors meet, x 500 and z 750, and 1,500 up, as up is negative
    // y.
    camera.position = {kColumns * 10.0f, -1500, kRows * 10.0f};
    camera.rotation = CQuaternion::FromAxisAngle({1, 0, 0}, -std::numbers::pi_v<float> / 2.0f);
    camera.fieldOfView = 1.0f;
    camera.nearPlane = 1.0f;
    camera.farPlane = 5000.0f;
    db.cameras[camera.name] = camera;
    for (int i = 0; i < kLights; ++i) {
        DbLightRecord light;
        // The name carries the decor's name as well. Start checks that the view found exactly
        // kLights shadow lights, so a name the view does not accept shows up as a failed start.
        light.name = "#Shadow#Dec1" + std::to_string(i);
        // The lights stand 400 above the floor in a slanting row: (200, 300), (500, 500) and (800,
        // 700) in x and z.
        light.position = {200.0f + 300.0f * float(i), -400.0f, 300.0f + 200.0f * float(i)};
        light.diffuse = 0xFFFFFFFF;
        light.intensity = 1.0f;
        light.attenuation0 = 1.0f;
        light.flags = 0x108;
        db.lights[light.name] = light;
    }
    return db.SaveToBytes();
}

// A started core whose current scene is a fixed view over the hall, drawing
// on the counting device.
struct ShadowedHall {
    // Declared first and so destroyed last: the installation is still there when the destructor
    // gives up the core.
    CCoreInstall install;
    CCore* core = nullptr;
    CFixedView3DItem* view = nullptr;
    CCountingDevice device;
    std::vector<CStandingCharacter> standing;
    // Points into standing, which must not grow once these pointers are taken.
    std::vector<CViewCharacter*> shown;

    // Writes a small level to the installation, starts a core on it and brings the view up on the
    // counting device. A false result means the hall must not be drawn; the destructor copes with
    // a start that stopped half way.
    bool Start(bool scattered = false)
    {
        // The last argument, 0, keeps a driver already set in the environment. The variable must
        // be in place before the core starts, as SDL reads it when its video part is initialized.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        CLevelFileWriter writer("Level1");
        LevelFileScene hall;
        hall.name = "Hall";
        hall.type = 2;
        hall.scriptFile = "Scp\\Hall.scp";
        hall.items = {{"View", "CFixedViewItem", CItemRecordWriter::FixedViewData("View", "Jpg\\Hall.jpg", "db\\Hall.db")}};
        writer.AddDecor("Dec1", "Dec1").scenes = {hall};
        const std::vector<uint8_t> level = writer.Build();
        const std::vector<uint8_t> model = HallModel(scattered);
        install.Folder().Write("data/Levels/Hall.lvl", std::string(level.begin(), level.end()));
        install.Folder().Write("data/db/Hall.db", std::string(model.begin(), model.end()));
        // The script defines only empty functions, so the scene runs no script work of its own.
        install.WriteData("Scp/Hall.scp", "HALL = {}\nfunction HALL.Initialize() end\nfunction HALL.UnInitialize() end\n");
        install.WriteConfig("[OPTION]\nDEVMODE=1\n");
        CCore::SetInstance(nullptr);
        core = new CCore(install.ExecutablePath());
        CCore::SetInstance(core);
        CoreStartup parameters = CCoreInstall::Parameters();
        parameters.developerDataRoot = install.DataRoot();
        // Each step relies on the one before: level, state, decor, then scene. The chain stops at
        // the first that fails.
        if (!core->Create(std::move(parameters)) || !core->RunLoadLevel("Levels\\Hall.lvl") ||
            !core->RunSetStateLevel("Level1", "Dec1", "Hall", "") || !core->SetCurDecor("Dec1") ||
            !core->SetCurScene("Hall") || !core->GetCurScene())
            return false;
        // The cast gives null if the background is of another type, and the start then fails.
        view = dynamic_cast<CFixedView3DItem*>(core->GetCurScene()->GetBackgroundItem());
        if (!view)
            return false;
        CDisplay::AttachDevice(&device, core->GetScreenWidth(), core->GetScreenHeight());
        // Loaded again now that the counting device is attached, so the scene is set up with that
        // device in place.
        view->LoadScene(view->GetSceneName());
        CDisplay::BeginScene();
        for (int i = 0; i < kCharacters; ++i)
            standing.emplace_back(C3DVector(150.0f + 200.0f * float(i), -1.0f, 250.0f + 150.0f * float(i)));
        // A second loop, because growing the vector in the first could move the characters and
        // leave earlier pointers dangling.
        for (CStandingCharacter& character : standing)
            shown.push_back(&character);
        return view->shadowLights.size() == size_t(kLights);
    }
    ~ShadowedHall()
    {
        // The device is attached only late in Start, so this test tells whether there is a begun
        // scene to end. The device is detached before it is destroyed as a member.
        if (CDisplay::GetRenderDevice() == &device) {
            CDisplay::EndScene();
            if (view)
                view->LoadScene(view->GetSceneName());
            CDisplay::AttachDevice(nullptr, 0, 0);
        }
        CCore::SetInstance(nullptr);
    }
};

void DrawShadows(benchmark::State& state, bool scattered)
{
    ShadowedHall hall;
    if (!hall.Start(scattered)) {
        state.SkipWithError("the hall did not start");
        return;
    }
    // A first draw outside the timed loop takes the one-time work, and both counters are read
    // after it, so the figures describe repeated frames.
    hall.view->DrawShadows(hall.shown);
    const uint64_t allocations = AllocationCount();
    const uint64_t draws = hall.device.draws;
    for (auto _ : state)
        hall.view->DrawShadows(hall.shown);
    const double frames = double(state.iterations());
    state.counters["allocations/frame"] = double(AllocationCount() - allocations) / frames;
    // Divided by 3 lights x 4 characters x 4 receivers, or 48: a frame of 48 draws gives 1, and
    // fewer draws give a fraction.
    state.counters["draws/receiver"] =
        double(hall.device.draws - draws) / frames / double(kLights * kCharacters * kReceivers);
}

void BM_ViewShadowsDraw(benchmark::State& state) { DrawShadows(state, false); }
BENCHMARK(BM_ViewShadowsDraw)->Unit(benchmark::kMillisecond);

// The same picture from receivers whose face lists have no locality.
void BM_ViewShadowsDrawScattered(benchmark::State& state) { DrawShadows(state, true); }
BENCHMARK(BM_ViewShadowsDrawScattered)->Unit(benchmark::kMillisecond);

// The floor: every receiver vertex put into each shadow camera's space once
// per light and character.
void BM_ViewShadowsTransformAlone(benchmark::State& state)
{
    ShadowedHall hall;
    if (!hall.Start()) {
        state.SkipWithError("the hall did not start");
        return;
    }
    // One camera for each pair of light and character, 12 in all, placed before the timed loop so
    // that only the vertex work is measured.
    std::vector<CCamera> cameras;
    for (const CLight& light : hall.view->shadowLights)
        for (const CStandingCharacter& character : hall.standing) {
            CCamera& camera = cameras.emplace_back();
            SetUpShadowCamera(camera);
            camera.Node().SetPosition(CFrame::Root(), light.node.WorldPosition());
            // Looks from the light to the character, with negative y as the up direction.
            camera.Node().SetRotation(CFrame::Root(),
                                      CQuaternion::LookAt(character.GetWorldPosition() - light.node.WorldPosition(),
                                                          {0, -1, 0}));
        }
    // Kept outside the loop, so its memory is reused once it has grown to the largest mesh.
    std::vector<C3DVector> out;
    for (auto _ : state)
        for (const CCamera& camera : cameras)
            for (const C3DObject& object : hall.view->scene.collisionGroup.objects) {
                // Camera and object placement are merged once per object, leaving one rotation and
                // one addition per vertex. Twelve cameras over 15,504 vertices make 186,048 of
                // these in one iteration.
                const CRelativeTransform placement = ComputeRelativeTransform(camera.Node(), object.frame, kRelativeFull);
                out.resize(object.mesh->vertices.size());
                for (size_t i = 0; i < out.size(); ++i)
                    out[i] = placement.rotation.Transform(object.mesh->vertices[i]) + placement.translation;
                benchmark::DoNotOptimize(out.data());
            }
}
BENCHMARK(BM_ViewShadowsTransformAlone)->Unit(benchmark::kMillisecond);

}  // namespace
