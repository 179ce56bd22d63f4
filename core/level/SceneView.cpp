// Scenes at run time: the per-frame update, the drawing and the cameras.
#include "core/level/Scene.h"

#include "core/Core.h"
#include "core/level/Decor.h"
#include "engine3d/Camera.h"
#include "framework/Log.h"
#include "items/FixedViewItem.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/ViewItem.h"
#include "views3d/3DItem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Enough for ordering by distance, and it spares the square root.
float SquaredDistance(const C3DVector& a, const C3DVector& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// The item name of a focus tag after its three-letter prefix, read as "%s"
// reads it: blanks skipped, then up to the next blank.
std::string FocusItemName(const std::string& tag)
{
    // "SPW  door x" gives "door", and a bare prefix gives an empty name. The tag must have at
    // least three characters, which the prefix test in ResetFocus ensures.
    size_t start = 3;
    while (start < tag.size() && std::isspace(static_cast<unsigned char>(tag[start])))
        ++start;
    size_t end = start;
    while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])))
        ++end;
    return tag.substr(start, end - start);
}

// The decor frame of a scene "Warp_%d": "warp%03d".
bool FindWarpFrame(const CDecor* decor, const std::string& sceneName, CFrame& frame)
{
    // "Warp_7" looks up "warp007" and "Warp_1234" looks up "warp1234", as the width of 3 is only a
    // minimum. A name without a number after "Warp_" finds no frame.
    int number = 0;
    if (!decor || std::sscanf(sceneName.c_str(), "Warp_%d", &number) != 1)
        return false;
    char warpName[32];
    std::snprintf(warpName, sizeof warpName, "warp%03d", number);
    return decor->FindFrame(warpName, frame);
}

}  // namespace

CFrame& CScene::DefaultFrame()
{
    // One frame shared by all scenes and returned writable, so what one caller stores in it the
    // next caller sees.
    static CFrame frame;
    return frame;
}

// Null when there is no background or when it is not a warp, such as a fixed view.
CWarpItem* CScene::GetWarp() const { return dynamic_cast<CWarpItem*>(m_background); }

// Moves the frozen time forward and lets the next Update run the items once; the scene is paused
// afterwards.
bool CScene::Step(int32_t milliseconds)
{
    m_pauseTime += milliseconds;
    m_step = true;
    m_paused = true;
    return true;
}

void CScene::UpdateSound()
{
    // The pointer is null once UnActivate has run, so an inactive scene updates no sound.
    if (!m_soundManager)
        return;
    const int32_t now = GetCore()->GetPlayTimeMilliseconds();
    m_soundManager->Update(now);
    m_ambiance.Update(m_soundManager, now);
}

// Puts the nearest sprite first: updates walk the list forward, painting walks it backward.
// Sprites at equal distance may end up in either order.
void CScene::SortSpwItems(const CFrame& reference)
{
    const C3DVector origin = reference.WorldPosition();
    std::sort(m_spwItems.begin(), m_spwItems.end(), [&origin](const CSpwItem* a, const CSpwItem* b) {
        return SquaredDistance(a->Node().WorldPosition(), origin) < SquaredDistance(b->Node().WorldPosition(), origin);
    });
}

// Takes an absolute time and turns it into scene time without the pauses. Paused at 5000, every
// update sees 5000; resumed at 8000, m_pausedTotal grows by 3000, so the scene goes on at 5000 and
// an update at 8040 sees 5040. After a Step(40) during that pause, m_pauseTime is 5040 and only
// 2960 is added on resuming, so the step is not replayed.
void CScene::Update(int32_t milliseconds)
{
    if (m_paused) {
        if (!m_wasPaused)
            m_pauseTime = milliseconds;
        milliseconds = m_pauseTime;
    } else if (m_wasPaused) {
        m_pausedTotal += milliseconds - m_pauseTime;
    }
    milliseconds -= m_pausedTotal;

    SortSpwItems(CWarpItem::GetPanoramaCamera().Node());
    // Warps are updated outside the pause test below, so they still run while the other items
    // stand still.
    for (const auto& record : m_records)
        if (record->item && record->item->GetKind() == CItem::kWarp)
            record->item->Update(milliseconds);
    CCore* core = GetCore();
    // Needs the tag of the previous update, so it runs before that tag is overwritten at the end.
    if (core->IsResetFocusRequested())
        ResetFocus();
    // Starts empty so that the tag reflects only this update. When a pause skips UpdateItems, the
    // last tag ends up empty as well.
    core->GetFocusTag().clear();
    // A pause lets exactly one more update through.
    if (!(m_paused && !m_step && m_wasPaused))
        UpdateItems(milliseconds);
    // Stored after the pause tests above, which compare this update with the previous one.
    m_wasPaused = m_paused;
    m_step = false;
    core->GetLastFocusTag() = core->GetFocusTag();
    m_ambiance.Update(m_soundManager, milliseconds);
}

// Notifies the script of the item named in the last focus tag, choosing the sprite or the zone
// call by the prefix. The tag is a reference into the core, so clearing it keeps the same item
// from being notified again. The request ends even if no item was found.
void CScene::ResetFocus()
{
    CCore* core = GetCore();
    std::string& tag = core->GetLastFocusTag();
    const std::string prefix = tag.substr(0, 3);
    if (prefix == "SPW" || prefix == "ZCN") {
        const std::string name = FocusItemName(tag);
        const CItem* item = FindItem(name);
        if (item && item->GetScriptId() != -1) {
            CScriptManager& scripts = core->GetScriptManager();
            if (prefix == "SPW")
                scripts.SpriteNotifyScript(item->GetScriptId(), name.c_str(), false, false);
            else
                scripts.ZoneClicNotifyScript(item->GetScriptId(), name.c_str(), false, false);
            tag.clear();
        }
    }
    core->SetResetFocus(false);
}

// The order is fixed: 3D items, sprite worlds, the remaining kinds, plain sprites, and the script
// last so that it sees updated items. Sprites are taken from their list rather than from the
// records because added clones have no record.
void CScene::UpdateItems(int32_t milliseconds)
{
    for (C3DItem* item : m_3DItems)
        item->Update(milliseconds);
    for (CSpwItem* item : m_spwItems)
        if (item->GetContentKind() == CSpwItem::kSpriteWorld)
            item->Update(milliseconds);
    for (const auto& record : m_records) {
        const CItem* item = record->item;
        // Sprites and 3D items have their own loops here and warps were handled in Update; without
        // this test they would be updated twice.
        if (item && item->GetKind() != CItem::kSpw && item->GetKind() != CItem::kWarp && item->GetKind() != CItem::k3D)
            record->item->Update(milliseconds);
    }
    for (CSpwItem* item : m_spwItems)
        if (item->GetContentKind() == CSpwItem::kPlainSprite)
            item->Update(milliseconds);
    // The script receives elapsed time: a first update at 12000 reports 0 and the next at 12040
    // reports 40.
    if (m_scriptId != -1)
        GetCore()->GetScriptManager().ScriptUpdate(
            m_scriptId, m_lastScriptUpdate == -1 ? 0 : milliseconds - m_lastScriptUpdate);
    m_lastScriptUpdate = milliseconds;
}

// ---- Drawing ------------------------------------------------------------------

void CScene::Draw()
{
    switch (m_variant) {
    case Variant::kBase:
        RefreshItems();
        break;
    case Variant::kPanorama:
        // A scene of type 1, or of an unlisted type, has the panorama variant but paints nothing.
        if (m_type == kPanorama)
            DrawPanorama();
        break;
    case Variant::k3D:
        Draw3D();
        break;
    }
}

void CScene::DrawPanorama()
{
    // Comes first because it can delete or replace items, including the background that GetWarp is
    // about to return.
    RefreshItems();
    CWarpItem* warp = GetWarp();
    if (warp)
        warp->UpdateFaceRects();
    // Sorted again because the warp was updated after the sort in Update and may have turned or
    // moved the camera.
    SortSpwItems(CWarpItem::GetPanoramaCamera().Node());
    // Walks from the farthest sprite to the nearest, so nearer ones are painted over those behind.
    const auto paintFarToNear = [this](int32_t contentKind) {
        for (auto item = m_spwItems.rbegin(); item != m_spwItems.rend(); ++item)
            if ((*item)->GetContentKind() == contentKind)
                (*item)->OnPaint();
    };
    // In hardware the background goes down first and all sprites follow. In software the sprites
    // are prepared before the visible tiles are collected, sprite worlds are painted before the
    // background and plain sprites after it.
    if (GetCore()->IsRenderHardware()) {
        if (m_background)
            m_background->OnPaint();
        if (warp)
            warp->FrameCounters().fill(0);
        for (auto item = m_3DItems.rbegin(); item != m_3DItems.rend(); ++item)
            (*item)->OnPaint();
        paintFarToNear(CSpwItem::kSpriteWorld);
        paintFarToNear(CSpwItem::kPlainSprite);
    } else {
        for (CSpwItem* item : m_spwItems)
            item->OnPrePaint();
        if (warp)
            warp->CollectVisibleTiles();
        paintFarToNear(CSpwItem::kSpriteWorld);
        if (m_background)
            m_background->OnPaint();
        paintFarToNear(CSpwItem::kPlainSprite);
    }
    for (CItem* item : m_otherItems)
        item->OnPaint();
    // Last, after everything that paints in this frame.
    if (warp && !GetCore()->IsRenderHardware())
        warp->CopyVisibleTiles();
}

void CScene::Draw3D()
{
    RefreshItems();
    if (m_background)
        m_background->OnPaint();
    for (auto item = m_3DItems.rbegin(); item != m_3DItems.rend(); ++item) {
        (*item)->OnPrePaint();
        (*item)->OnPaint();
    }
    // Without a camera the sprites keep the order that Update gave them.
    if (const CCamera* camera = GetFrame())
        SortSpwItems(camera->Node());
    for (auto item = m_spwItems.rbegin(); item != m_spwItems.rend(); ++item) {
        (*item)->OnPrePaint();
        (*item)->OnPaint();
    }
    for (CItem* item : m_otherItems)
        item->OnPaint();
    if (m_background)
        m_background->OnPostPaint();
}

// ---- Cameras and views ----------------------------------------------------------

CCamera* CScene::GetFrame()
{
    // A failed lookup is cached too, so a scene without a camera does not search again on each
    // call.
    if (m_cameraCached)
        return m_camera;
    m_cameraCached = true;
    m_camera = nullptr;
    // With scene "S2" in a decor of short name "D1", the fixed view is asked for "S2", then
    // "D1S2", and finally the decor for "S2".
    if (auto* view = dynamic_cast<CFixedViewItem*>(m_background); view && m_type == k3D) {
        m_camera = view->FindSceneCamera(m_name);
        if (!m_camera && m_decor)
            m_camera = view->FindSceneCamera(m_decor->GetShortName() + m_name);
    }
    if (!m_camera && m_decor)
        m_camera = m_decor->FindCamera(m_name);
    return m_camera;
}

// Scenes that are not panoramas accept any view and do nothing. For a panorama the result tells
// whether the camera was centred on the view; a missing warp frame is only logged and leaves the
// camera where it was.
bool CScene::SetView(const char* view, bool smooth)
{
    if (m_variant != Variant::kPanorama)
        return true;
    const auto found = m_views.find(view ? view : "");
    if (found == m_views.end()) {
        LogMessage("Erreur( CScene \\ View ):Erreur view introuvable !\n");
        return false;
    }
    const bool turned = m_background && CWarpItem::CenterCameraOn(found->second->GetTarget(), smooth);
    CFrame frame;
    if (FindWarpFrame(m_decor, m_name, frame))
        CWarpItem::GetPanoramaCamera().Node().SetPosition(CFrame::Root(), frame.WorldPosition());
    else
        LogMessage("Erreur( CScene \\ SetView ):frame du warp introuvable !\n");
    return turned;
}

// Returns the live node of the camera, so changes made through the reference move the camera
// itself.
CFrame& CScene::GetCameraFrame()
{
    switch (m_variant) {
    case Variant::kPanorama:
        return CWarpItem::GetPanoramaCamera().Node();
    case Variant::k3D:
        if (CCamera* camera = GetFrame())
            return camera->Node();
        return DefaultFrame();
    default:
        return DefaultFrame();
    }
}

bool CScene::IsViewSettled()
{
    const CWarpItem* warp = GetWarp();
    return m_variant != Variant::kPanorama || !warp || !warp->IsSmoothMoveRunning();
}

// The position goes only to the target node; the camera takes over just the field of view and the
// rotation. A Slerp factor of 1 lands on the target's rotation, so the turn is immediate.
void CScene::SetCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView)
{
    if (m_variant != Variant::kPanorama || !m_background)
        return;
    CFrame& target = CWarpItem::GetTargetNode();
    target.SetRotation(CFrame::Root(), rotation);
    target.SetPosition(CFrame::Root(), position);
    CCamera& camera = CWarpItem::GetPanoramaCamera();
    camera.SetProjection(fieldOfView, -1, -1, 4, 3);
    camera.Node().SetRotation(CFrame::Root(), CQuaternion::Slerp(camera.Node().GetRotation(CFrame::Root()),
                                                                 target.GetRotation(CFrame::Root()), 1.0f));
}

// Leaves position as it was when there is no panorama background, so the caller should initialize
// it.
void CScene::GetCameraPosition(C3DVector& position)
{
    if (m_variant == Variant::kPanorama && m_background)
        position = CWarpItem::GetPanoramaCamera().Node().WorldPosition();
}

float CScene::GetCameraFocale()
{
    return m_variant == Variant::kPanorama && m_background ? CWarpItem::GetPanoramaCamera().Fov() : 0.0f;
}

void CScene::GetCameraRotation(CQuaternion& rotation)
{
    if (m_variant == Variant::kPanorama && m_background)
        rotation = CWarpItem::GetPanoramaCamera().Node().WorldRotation();
}

// Other variants leave all three values untouched. A panorama without a background sets only
// fieldOfView, to 0.
void CScene::GetCamera(CQuaternion& rotation, C3DVector& position, float& fieldOfView)
{
    if (m_variant != Variant::kPanorama)
        return;
    GetCameraPosition(position);
    fieldOfView = GetCameraFocale();
    GetCameraRotation(rotation);
}
