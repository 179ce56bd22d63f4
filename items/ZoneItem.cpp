/*
 * Loads zone records, builds a zone from each block and, on each update, turns the mouse position
 * into cursor changes, hover messages and clicks. The loader reads a record into a block, and the
 * creator copies that block into a zone tied to the scene and its background. Update then tests
 * the mouse against the corners, picks the cursor, claims the mouse and either handles a press or
 * reports an enter. The claimed and hovered keys live in the core and are shared with other items,
 * so the order of these steps decides who gets the mouse.
 */
#include "items/ZoneItem.h"

#include "core/Core.h"
#include "engine3d/Geometry.h"
#include "framework/ByteReader.h"
#include "framework/FloatToInt.h"
#include "framework/Log.h"
#include "framework/Matrix3.h"
#include "framework/Mouse.h"
#include "items/ItemScene.h"
#include "items/WarpItem.h"

#include <memory>
#include <strings.h>

namespace {

// The depth a mouse position is unprojected at: far beyond every corner.
constexpr float kUnprojectDepth = 0.0001f;
constexpr int32_t kLeftButton = 0;
// Key prefix of the sprite-world items.
constexpr const char* kSpriteKeyPrefix = "SPW";
// Zone and sprite keys both begin with three letters, so LeavePrevious can cut a key here before
// it knows the kind.
constexpr size_t kKeyPrefixLength = 3;

// The class data of a zone record.
struct ZoneBlock : ItemBlock {
    std::string name;
    std::array<C3DVector, 4> corners{};
    std::string decor;
    std::string scene;
    std::string view;
    // Nonzero when the record goes on with the two transition strings; otherwise they stay empty.
    uint8_t transition = 0;
    std::string transitionView;
    std::string transitionVideo;
};

bool LoadZone(CByteReader& data, std::unique_ptr<ItemBlock>& block)
{
    auto loaded = std::make_unique<ZoneBlock>();
    loaded->name = CItem::ReadString(data);
    // Braces evaluate their elements from left to right, so x, y and z are read in file order;
    // plain function arguments would not promise that.
    for (C3DVector& corner : loaded->corners)
        corner = {data.ReadF32(), data.ReadF32(), data.ReadF32()};
    loaded->decor = CItem::ReadString(data);
    loaded->scene = CItem::ReadString(data);
    loaded->view = CItem::ReadString(data);
    loaded->transition = data.ReadU8();
    if (loaded->transition) {
        loaded->transitionView = CItem::ReadString(data);
        loaded->transitionVideo = CItem::ReadString(data);
    }
    block = std::move(loaded);
    return true;
}

CItem* CreateZone(ItemBlock* block, CItemScene* scene)
{
    if (!block || !scene)
        return nullptr;
    // HitTest needs the background's kind to choose between the two coordinate systems of the
    // corners, so no zone is built without one.
    CSceneItem* background = scene->GetBackgroundItem();
    if (!background) {
        LogMessage("Erreur( CZoneItem \\ Creater ) : Erreur pointeur de warp invalide  !");
        return nullptr;
    }
    // The cast relies on RegisterLoader pairing this function with LoadZone, which makes a
    // ZoneBlock.
    const auto& data = static_cast<const ZoneBlock&>(*block);
    auto zone = std::make_unique<CZoneItem>();
    zone->SetBackground(background);
    zone->Create(data.name, data.corners, data.decor, data.scene, data.view, data.transition != 0, data.transitionView,
                 data.transitionVideo);
    zone->SetScriptId(scene->GetScriptId());
    zone->SetNotify(true, scene);
    zone->SetScene(scene);
    return zone.release();
}

// The zone keeps its own copies of the strings and corners, so the block can go while the zone
// lives on.
void DestroyZone(std::unique_ptr<ItemBlock>& block, CItemScene*) { block.reset(); }

}  // namespace

bool CZoneItem::RegisterLoader() { return AddLoader("CZoneItem", LoadZone, CreateZone, DestroyZone, 148); }

bool CZoneItem::Create(const std::string& name, const std::array<C3DVector, 4>& corners, const std::string& decor,
                       const std::string& scene, const std::string& view, bool transition,
                       const std::string& transitionView, const std::string& transitionVideo)
{
    Init(name, 0.0f, 0.0f, 0.0f, 0.0f);
    m_corners = corners;
    m_hasCorners = true;
    m_targetDecor = decor;
    m_targetScene = scene;
    m_targetView = view;
    m_transition = transition;
    m_transitionView = transitionView;
    m_transitionVideo = transitionVideo;
    return true;
}

void CZoneItem::Release()
{
    CItem::Release();
    m_hasCorners = false;
}

// ---- Hit tests -------------------------------------------------------------------

bool CZoneItem::HitTest(int32_t x, int32_t y) const
{
    if (!IsEnabled() || !m_background || !m_hasCorners)
        return false;
    if (m_background->GetKind() == kWarp)
        return HitTestPanorama(x, y);
    return HitTestScreen(x, y);
}

// The ray from the viewpoint through the mouse crosses one of the two
// triangles of the zone, from either side.
bool CZoneItem::HitTestPanorama(int32_t x, int32_t y) const
{
    const CCamera& camera = CWarpItem::GetPanoramaCamera();
    const C3DVector point = camera.Unproject({float(x), float(y), kUnprojectDepth});
    const CMatrix3 rotation = CMatrix3::FromQuaternion(camera.Node().GetRotation(CFrame::Root()));
    const C3DVector end = rotation.Transform(point);
    const C3DVector origin{};
    const uint32_t bothSides = kContactFront | kContactBack;
    const auto& c = m_corners;
    // The triangles 0-1-2 and 2-3-0 share the diagonal between corners 0 and 2, so the corners
    // have to be stored in order around the zone.
    return CGeometry::SegmentTriangle(origin, end, c[0], c[1], c[2], bothSides).IsHit() ||
           CGeometry::SegmentTriangle(origin, end, c[2], c[3], c[0], bothSides).IsHit();
}

// Even-odd rule over the corners truncated to pixels: a point on a left or
// top edge is inside, one on a right or bottom edge is not.
bool CZoneItem::HitTestScreen(int32_t x, int32_t y) const
{
    bool inside = false;
    for (size_t i = 0, j = 3; i < 4; j = i++) {
        const int64_t xi = FloatToInt<int32_t>(m_corners[i].x);
        const int64_t yi = FloatToInt<int32_t>(m_corners[i].y);
        const int64_t xj = FloatToInt<int32_t>(m_corners[j].x);
        const int64_t yj = FloatToInt<int32_t>(m_corners[j].y);
        // Each edge includes its upper end and excludes its lower one, so a corner shared by two
        // edges is not counted twice. A horizontal edge fails both tests, which keeps the division
        // below from dividing by zero.
        if ((yi <= y && y < yj) || (yj <= y && y < yi)) {
            // For a square from (10, 10) to (20, 20) and y = 15 the crossings are 10 and 20: x =
            // 10 lies left of the second alone and is inside, x = 20 lies left of neither and is
            // outside.
            const int64_t crossing = xi + (y - yi) * (xj - xi) / (yj - yi);
            if (x < crossing)
                inside = !inside;
        }
    }
    return inside;
}

// ---- The frame's update ----------------------------------------------------------

// The scene empties the claimed key before its items update and makes it the
// hovered key afterwards: the hovered key names the item that held the mouse
// in the previous frame.
void CZoneItem::Update(int32_t time)
{
    CItem::Update(time);
    CCore* core = GetCore();
    if (!s_interactive) {
        LeaveIfHovered();
        return;
    }
    // Unlike the exits around it, this one sends no leave message.
    if (!core->GetInputSwitch().IsOn())
        return;
    const CMouse& mouse = GetMouse();
    if (!HitTest(mouse.GetX(), mouse.GetY()) || !IsVisible() || !IsEnabled()) {
        LeaveIfHovered();
        return;
    }
    ChooseCursor();
    std::string& claimed = core->GetFocusTag();
    // The first item to claim the mouse keeps it. If that is another zone, its LeavePrevious
    // reports this zone's leave, so nothing is sent here.
    if (!claimed.empty())
        return;
    claimed = GetKey();
    // A press counts when the button is down now and was up before, so holding it does not repeat
    // the click.
    if (core->GetMouseButtons()[kLeftButton] && !core->GetLastMouseButtons()[kLeftButton]) {
        Click();
        return;
    }
    std::string& hovered = core->GetLastFocusTag();
    if (GetScriptId() == -1 || hovered == GetKey())
        return;
    // The old item's leave goes out before this zone's enter, so the script gets them in that
    // order.
    if (!hovered.empty())
        LeavePrevious(hovered);
    core->GetScriptManager().ZoneClicNotifyScript(GetScriptId(), GetName().c_str(), true, false);
}

int32_t CZoneItem::HoverCursor() const
{
    const bool unknown = strcasecmp(m_targetScene.c_str(), kUnknownScene) == 0;
    // With marking off, the default, even an unknown target gets cursor 9; with marking on it gets
    // 8.
    return !s_allZonesNormal && unknown ? kUnknownTargetCursor : kZoneCursor;
}

void CZoneItem::ChooseCursor() const
{
    CCore* core = GetCore();
    if (core->IsCursorChosen())
        return;
    // A zone without a script sets the cursor itself, one with a script sends it as a
    // notification. Both mark it as chosen, so a zone updated later leaves it alone.
    if (GetScriptId() == -1)
        core->SetCurCursor(HoverCursor());
    else
        Notify("SetCursor", 0, HoverCursor());
    core->SetCursorChosen(true);
}

// The script decides; in a panorama scene its yes takes the player to the
// zone's target, in a 3D scene its no hands the click to the scripts'
// default handler. Names reach that handler as string values.
void CZoneItem::Click()
{
    CCore* core = GetCore();
    CScriptManager& scripts = core->GetScriptManager();
    const int32_t type = m_scene ? m_scene->GetType() : -1;
    const char* decor = m_targetDecor.c_str();
    const char* scene = m_targetScene.c_str();
    const char* view = m_targetView.c_str();
    if (GetScriptId() != -1) {
        const bool answer = scripts.ZoneClicNotifyScript(GetScriptId(), GetName().c_str(), true, true);
        // The video goes before the transition view here, the reverse of their order in Create.
        if (answer && type == CItemScene::kPanorama && m_transition)
            core->StartZoneTransition(decor, scene, view, m_transitionVideo.c_str(), m_transitionView.c_str());
        else if (answer && type == CItemScene::kPanorama)
            core->ChangeScene(decor, scene, view);
        else if (!answer && type == CItemScene::k3D)
            scripts.Notify("DefaultZoneClicNotify", "ssss", GetName().c_str(), decor, scene, view);
    } else if (type == CItemScene::k3D) {
        // Without a script there is no answer to wait for, and the handler gets three names
        // instead of four: the zone's own is left out. The format needs one letter for each name.
        scripts.Notify("DefaultZoneClicNotify", "sss", decor, scene, view);
    }
    core->ClearMouseButtons();
}

void CZoneItem::LeavePrevious(std::string& hoveredKey) const
{
    const std::string prefix = hoveredKey.substr(0, kKeyPrefixLength);
    // A key "ZCNdoor" gives the prefix "ZCN" and the name "door". The length test matters because
    // substr throws when its start lies past the end.
    const std::string name = hoveredKey.size() > kKeyPrefixLength ? hoveredKey.substr(kKeyPrefixLength) : "";
    CScriptManager& scripts = GetCore()->GetScriptManager();
    if (prefix == kSpriteKeyPrefix)
        scripts.SpriteNotifyScript(GetScriptId(), name.c_str(), false, false);
    else
        scripts.ZoneClicNotifyScript(GetScriptId(), name.c_str(), false, false);
    // This is the core's own string, so clearing it keeps the same leave from being reported
    // again.
    hoveredKey.clear();
}

// Clearing the key makes the leave go out once, however long the mouse then stays outside.
void CZoneItem::LeaveIfHovered() const
{
    std::string& hovered = GetCore()->GetLastFocusTag();
    if (hovered != GetKey() || GetScriptId() == -1)
        return;
    GetCore()->GetScriptManager().ZoneClicNotifyScript(GetScriptId(), GetName().c_str(), false, false);
    hovered.clear();
}
