// The capture tool's camera presets: recall, smooth moves, memorising, their
// files per decor and scene, and the keys that work them.
#include "tools/CaptureTool.h"

#include "core/Core.h"
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "engine3d/Camera.h"
#include "framework/Keyboard.h"
#include "framework/Log.h"
#include "items/WarpItem.h"

#include <numbers>

namespace {

// Turns keys and calls into camera moves, and keeps the preset table in files, one for each pair
// of decor and scene names. Recalling a preset or moving to it needs a warp as the scene's
// background, while memorising and the field of view keys work on whichever camera CurrentCamera
// picks. A scene change saves the table before loading the next one. Numbers chosen by key are
// noted in the history of m_presets, which recording puts into file names and automatic capture
// starts from.
constexpr int32_t kKeyOne = 2;
constexpr int32_t kKeyNine = 10;
constexpr int32_t kKeyReturn = 28;
constexpr int32_t kKeyLeftControl = 29;
constexpr int32_t kKeyLeftShift = 42;
constexpr int32_t kKeyRightShift = 54;
constexpr int32_t kKeyF = 33;
constexpr int32_t kKeyG = 34;
constexpr int32_t kKeyH = 35;
// Half a degree in radians, about 0.0087.
constexpr float kFieldOfViewStep = float(std::numbers::pi / 360.0);

CCore* Core() { return CCore::FindInstance(); }

// Null when there is no core or scene, and also when the background is some other kind of item;
// callers use it as the test for a panorama scene.
CWarpItem* CurrentWarp()
{
    const CCore* core = Core();
    CScene* scene = core ? core->GetCurScene() : nullptr;
    return scene ? dynamic_cast<CWarpItem*>(scene->GetBackground()) : nullptr;
}

// The literal "Unknow" is compared exactly as spelled here; it marks a name that must not become a
// file name.
bool IsName(const char* name) { return name && *name && std::string(name) != "Unknow"; }

}  // namespace

// A scene whose background is not a warp supplies its own camera. Warp scenes, scenes without a
// camera and the absence of a scene all give the panorama camera, so the result can be
// dereferenced without a null test.
CCamera* CCaptureTool::CurrentCamera() const
{
    const CCore* core = Core();
    CScene* scene = core ? core->GetCurScene() : nullptr;
    if (scene && !CurrentWarp())
        if (CCamera* camera = scene->GetFrame())
            return camera;
    return &CWarpItem::GetPanoramaCamera();
}

bool CCaptureTool::HasScene() const
{
    const CCore* core = Core();
    return core && core->GetCurScene();
}

bool CCaptureTool::IsCameraSettled() const
{
    const CCore* core = Core();
    CScene* scene = core ? core->GetCurScene() : nullptr;
    // No scene counts as not settled, so a caller waiting for the camera keeps waiting until a
    // scene exists.
    return scene && scene->IsViewSettled();
}

// ---- Recall, move, memorise ---------------------------------------------------------

void CCaptureTool::RecallPreset(int32_t n)
{
    if (!CCameraPresets::InRange(n) || !CurrentWarp())
        return;
    if (!m_presets.IsUsed(n)) {
        LogMessage("Camera Preset: Unitialized preset called.\n");
        return;
    }
    // The false flag asks for the direct change; TransitionToPreset passes true for the smooth
    // one. Only the target is read from the preset.
    CWarpItem::CenterCameraOn(m_presets.Get(n).target, false);
    LogMessage("Camera Preset: Use preset[%d]\n", n);
}

void CCaptureTool::TransitionToPreset(int32_t n)
{
    if (!CCameraPresets::InRange(n) || !CurrentWarp())
        return;
    if (!m_presets.IsUsed(n)) {
        LogMessage("Camera Preset: Unitialized preset called.\n");
        return;
    }
    // The smooth time is handed over before the move is requested. It is the quotient from
    // GetSmoothTime, 1000 / 1 = 1000 ms with the defaults.
    CWarpItem::Look().SetSmoothViewTime(GetSmoothTime());
    CWarpItem::CenterCameraOn(m_presets.Get(n).target, true);
    LogMessage("Camera Preset: Transition to preset[%d]\n", n);
}

void CCaptureTool::MemorizePreset(int32_t n)
{
    if (!CCameraPresets::InRange(n))
        return;
    // No warp is required here, unlike recall: any camera's rotation, position and field of view
    // can be stored.
    const CCamera& camera = *CurrentCamera();
    m_presets.Memorize(n, camera.Node().WorldRotation(), camera.Node().WorldPosition(), camera.Fov());
    LogMessage("Camera Preset: Memo preset[%d]\n", n);
}

// ---- Files ----------------------------------------------------------------------------

bool CCaptureTool::SavePresets(const std::string& file)
{
    const CCore* core = Core();
    const CDecor* decor = core ? core->GetCurDecor() : nullptr;
    const CScene* scene = core ? core->GetCurScene() : nullptr;
    // Without a decor or scene the names are saved as empty strings and the file is still written;
    // SaveCurrentPresets is the variant that skips the save.
    return m_presets.Save(file, decor ? decor->GetName() : "", scene ? scene->GetName() : "");
}

void CCaptureTool::SaveCurrentPresets()
{
    const CCore* core = Core();
    const CDecor* decor = core ? core->GetCurDecor() : nullptr;
    const CScene* scene = core ? core->GetCurScene() : nullptr;
    if (decor && scene)
        SavePresets(PresetFile(decor->GetName(), scene->GetName()));
}

void CCaptureTool::OnSceneChange(const char* decor, const char* scene, const char* view)
{
    // Saving comes first because the load below works on the same table. The file name is built
    // from the core's current decor and scene, so the core must still report the scene being left
    // when this is called.
    SaveCurrentPresets();
    if (IsName(decor) && IsName(scene) && (!view || std::string(view) != "Unknow"))
        LoadPresets(PresetFile(decor, scene));
}

void CCaptureTool::LoadCameraPresets(const char* level, const char* decor, const char* scene, const char* view)
{
    // A null level or view is accepted and only the literal is refused, whereas decor and scene
    // must be real names because the file is named after them.
    const auto known = [](const char* name) { return !name || std::string(name) != "Unknow"; };
    if (IsName(decor) && IsName(scene) && known(level) && known(view))
        LoadPresets(PresetFile(decor, scene));
}

// ---- Keys -----------------------------------------------------------------------------

void CCaptureTool::HandlePresetKeys()
{
    const CCore* core = Core();
    const CDecor* decor = core ? core->GetCurDecor() : nullptr;
    const CScene* scene = core ? core->GetCurScene() : nullptr;
    // Return saves the presets of the current scene; with right shift held it loads them instead.
    if (KeyDown(kKeyReturn) && decor && scene) {
        const std::string file = PresetFile(decor->GetName(), scene->GetName());
        if (KeyDown(kKeyRightShift))
            LoadPresets(file);
        else
            SavePresets(file);
    }
    for (int32_t key = kKeyOne; key <= kKeyNine; ++key) {
        if (!KeyDown(key))
            continue;
        // Key codes 2 to 10 become presets 1 to 9.
        const int32_t n = key - kKeyOne + 1;
        // Left shift is tested first and wins if both shifts are held. With left control alone the
        // digit does nothing here. Memorising leaves the history untouched.
        if (KeyDown(kKeyLeftShift)) {
            TransitionToPreset(n);
            m_presets.Note(n);
        } else if (KeyDown(kKeyRightShift)) {
            MemorizePreset(n);
        } else if (!KeyDown(kKeyLeftControl)) {
            RecallPreset(n);
            m_presets.Note(n);
        }
        // Only the lowest digit held is acted on in one call.
        break;
    }
    ApplyFieldOfViewKeys();
}

void CCaptureTool::ApplyFieldOfViewKeys()
{
    CCamera& camera = *CurrentCamera();
    const auto apply = [&](float fov) { camera.SetProjection(fov, m_width, m_height, m_width, m_height); };
    if (KeyDown(kKeyH))
        apply(camera.Fov() - kFieldOfViewStep);
    if (KeyDown(kKeyG))
        apply(camera.Fov() + kFieldOfViewStep);
    // Tested last, so the reset wins when it is held together with G or H.
    if (KeyDown(kKeyF))
        apply(CCameraPreset::kDefaultFieldOfView);
}
