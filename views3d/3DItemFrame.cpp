// A 3D item's frame: its update and its drawing.
#include "views3d/3DItem.h"

#include "core/Core.h"
#include "engine3d/Camera.h"
#include "engine3d/DebugDraw.h"
#include "engine3d/Geometry.h"
#include "engine3d/Light.h"
#include "engine3d/NodeMatrix.h"
#include "framework/DebugDrawing.h"
#include "framework/Direct3D2DTexture.h"
#include "framework/Display.h"
#include "framework/Keyboard.h"
#include "items/ItemScene.h"
#include "items/ItemSoundSet.h"
#include "script/ScriptManager.h"
#include "views3d/FixedView3DItem.h"
#include "views3d/ProjectorTexture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A clock difference this large is the clock stepping back.
constexpr uint32_t kClockBackwards = 0x80000000u;
constexpr float kGroundReach = 0.5f;  // of the bounding radius, above and below
constexpr float kGroundFollow = 0.1f;
constexpr float kLeastLightWeight = 0.01f;
constexpr size_t kItemLights = 2;
constexpr float kFogDensity = 0.66f;
constexpr int32_t kPoseFlags = 31;
constexpr int32_t kDebugPoseFlags = 63;
constexpr char kTriggerPrefix[] = "#Trigger";
constexpr size_t kTriggerPrefixLength = sizeof kTriggerPrefix - 1;

// Keyboard codes of the debugging keys.
constexpr int32_t kKeyTab = 0x0F;
constexpr int32_t kKeyW = 0x11;
constexpr int32_t kKeyD = 0x20;
constexpr int32_t kKeyLeftControl = 0x1D;
constexpr int32_t kKeyLeftShift = 0x2A;

// False without a core, so callers can ask at any time and get the plain behaviour.
bool Is3DDebug()
{
    const CCore* core = GetCore();
    return core && core->Is3DDebug();
}

CColor ColorOfBytes(int red, int green, int blue) { return {red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f}; }

}  // namespace

// ---- Update -------------------------------------------------------------------------

void C3DItem::Update(int32_t time)
{
    CItem::Update(time);
    uint32_t elapsed = uint32_t(m_elapsedTime);
    // The difference is read as unsigned, so a clock that went back by 5 gives 0xFFFFFFFB, falls
    // in the upper half of the range and counts as no time at all. Without this, one such update
    // would run the animation ahead by weeks.
    if (elapsed >= kClockBackwards)
        elapsed = 0;
    const float seconds = float(elapsed) * 0.001f;
    // A playing item moves either its automaton or its plain animation, not both. Ground, sounds
    // and triggers below go on even when it isn't playing.
    if (m_playing) {
        if (m_hasAutomaton) {
            // The scripts are told first: UpdateAutomaton consumes m_pendingEvent, so an event set
            // during this notification takes effect in the same update.
            NotifyUpdateAutomaton();
            UpdateAutomaton(seconds);
        } else {
            AdvanceAnimation(seconds, false);
        }
    }
    // FollowGround reads m_view without a test of its own. It comes before the sounds and triggers
    // so that both work from the corrected position.
    if (m_view)
        FollowGround();
    UpdateSounds(time);
    UpdateTriggers();
    if (Is3DDebug())
        DebugKeys(seconds);
    CCore* core = GetCore();
    if (!core)
        return;
    CScriptManager& scripts = core->GetScriptManager();
    // The item's own script has first say, and the default handler runs only when that call
    // returns false. A script id of -1 means the item has none.
    if (GetScriptId() != -1 && scripts.NotifyScript(GetScriptId(), "PostUpdate", "s", GetName().c_str()))
        return;
    scripts.Notify("DefaultPostUpdate", "s", GetName().c_str());
}

void C3DItem::FollowGround()
{
    // With a radius of 100 the pick runs from y - 50 to y + 50, so ground farther away than that
    // is not found.
    const float reach = GetBoundingSphere().radius * kGroundReach;
    const C3DVector at = GetPosition();
    const C3DPick hit = m_view->scene.Pick({at.x, at.y - reach, at.z}, {at.x, at.y + reach, at.z}, 0.0f);
    // With nothing in reach the item keeps its height.
    if (!hit.object)
        return;
    // A tenth of the way to the ground at each update; x and z stay.
    const float y = at.y * (1.0f - kGroundFollow) + hit.point.y * kGroundFollow;
    // At y 100 over ground at 110 the item goes to 101, then 101.9, nearing the ground without a
    // jump. The share is taken per update and not per second, so the speed follows the update
    // rate.
    SetPosition(C3DVector(at.x, y, at.z), false);
}

void C3DItem::UpdateSounds(int32_t now)
{
    if (!m_currentSoundSet || !m_scene)
        return;
    if (CSoundManagerEx* sounds = m_scene->GetDecorSoundManager())
        m_currentSoundSet->Update(*sounds, GetPosition(), now);
}

// While Tab is held, this steps the animation by hand, looping. It doesn't look at m_playing, so
// on a playing item the step comes on top of the normal one.
void C3DItem::DebugKeys(float seconds)
{
    if (!m_scene || !m_scene->GetFrame())
        return;
    const CKeyboard& keys = GetKeyboard();
    if (!keys.IsKeyDown(kKeyTab))
        return;
    // An update of 0.04 s steps 0.04, or 0.004 with Shift; Control turns either one negative and
    // so runs backwards.
    float step = keys.IsKeyDown(kKeyLeftShift) ? seconds * 0.1f : seconds;
    if (keys.IsKeyDown(kKeyLeftControl))
        step = -step;
    AdvanceAnimation(step, true);
}

// Moves the animation time, brings it back into 0 to animationLength, then poses the objects from
// their tracks. Update passes loop as false and DebugKeys as true.
void C3DItem::AdvanceAnimation(float seconds, bool loop)
{
    const float time = seconds * animationSpeed + m_animationTime;
    m_animationTime = time;
    // The negated test also catches NaN. Stepping back from 0.01 by 0.04 lands on the last pose
    // whatever loop says, and since the length isn't greater than itself, no "End" is sent for it.
    if (!(time >= 0.0f))
        m_animationTime = m_model.animationLength;
    // With a length of 2, a time of 2.03 becomes 0 when looping; the extra 0.03 is dropped.
    // Otherwise it stays at 2, and the next forward step passes the end and sends "End" again for
    // as long as the item keeps playing.
    if (m_animationTime > m_model.animationLength) {
        m_animationTime = loop ? 0.0f : m_model.animationLength;
        NotifyAnim3D("End", std::string());
    }
    // A model with skin objects is animated through them alone; its main group is then left as it
    // is.
    const bool skinned = !m_model.skinGroup.objects.empty();
    C3DObjectGroup& group = skinned ? m_model.skinGroup : m_model.mainGroup;
    const std::vector<const CAnimationTrack*>& tracks = skinned ? m_model.skinTracks : m_model.mainTracks;
    // Objects and tracks are paired by index, and the shorter list sets the limit. An object whose
    // track is null keeps its frame.
    const size_t count = std::min(group.objects.size(), tracks.size());
    const auto pose = [&](float frame) {
        for (size_t i = 0; i < count; ++i)
            if (tracks[i])
                CAnimationTrack::Evaluate(*tracks[i], frame, group.objects[i].frame, kPoseFlags);
    };
    if (Is3DDebug())
        pose(0.0f);
    pose(m_animationTime);
}

void C3DItem::NotifyUpdateAutomaton()
{
    CCore* core = GetCore();
    if (!core)
        return;
    // The last argument is 1 when the path has no points and 0 when it has some.
    core->GetScriptManager().Notify("UpdateAutomaton", "ssi", GetName().c_str(), m_behavior.c_str(),
                                    m_path.points.empty() ? 1 : 0);
}

void C3DItem::UpdateAutomaton(float seconds)
{
    // In debug mode the state is first evaluated at time 0 with the wider flags. The saved time
    // must be put back, because the real step below adds to GetTime().
    if (Is3DDebug()) {
        const float time = m_automatonState.GetTime();
        m_automatonState.SetTime(0.0f);
        m_automatonState.Update(1.0f, kDebugPoseFlags);
        m_automatonState.SetTime(time);
    }
    // The event has to be in place before Update; it is cleared afterwards, so each one is handed
    // over for a single update.
    m_automatonState.SetEvent(m_pendingEvent);
    m_automatonState.SetTime(m_automatonState.GetTime() + seconds * animationSpeed);
    m_automatonState.Update(1.0f, kPoseFlags);
    m_pendingEvent.clear();
}

// ---- Triggers -------------------------------------------------------------------------

const std::vector<const C3DObject*>& C3DItem::TriggerObjects()
{
    // m_view must be set here; UpdateTriggers tests it before calling.
    const auto& objects = m_view->scene.mainGroup.objects;
    // The list is kept while the view and its object count stay the same, so an object renamed in
    // place doesn't alter it. It holds pointers to the scene's own objects.
    if (m_triggerView == m_view && m_triggerSceneObjects == objects.size())
        return m_triggerObjects;
    m_triggerView = m_view;
    m_triggerSceneObjects = objects.size();
    m_triggerObjects.clear();
    // Only the first eight characters count, so both "#Trigger" and "#TriggerDoor" match. The mesh
    // is required because UpdateTriggers reads its bounds.
    for (const C3DObject& object : objects)
        if (object.mesh && object.name.compare(0, kTriggerPrefixLength, kTriggerPrefix) == 0)
            m_triggerObjects.push_back(&object);
    return m_triggerObjects;
}

// Compares the triggers around the item now with those of the last update. If A and B held it
// before and B and C do now, it sends "Inside" for B, "Enter" for C, then "Leave" for A.
void C3DItem::UpdateTriggers()
{
    // Without a view the remembered triggers stay as they are, and no "Leave" is sent.
    if (!m_view)
        return;
    const C3DVector at = GetPosition();
    m_triggersNow.clear();
    for (const C3DObject* object : TriggerObjects()) {
        const CFrame& frame = object->frame;
        // Undoes the object's position, rotation and scale in that order, which brings the item's
        // position into the mesh's own space, where the bounds are given.
        const C3DVector local =
            frame.WorldRotation().InverseRotate(at - frame.WorldPosition()) * (1.0f / frame.WorldScale());
        if (CGeometry::PointInOrientedBox(local, object->mesh->bounds))
            m_triggersNow.push_back(&object->name);
    }
    const auto byName = [](const std::string* a, const std::string* b) { return *a < *b; };
    std::sort(m_triggersNow.begin(), m_triggersNow.end(), byName);
    // Names are compared by text and not by address, so several objects with one name act as one
    // trigger. Removing duplicates this way depends on the sort just before.
    m_triggersNow.erase(std::unique(m_triggersNow.begin(), m_triggersNow.end(),
                                    [](const std::string* a, const std::string* b) { return *a == *b; }),
                        m_triggersNow.end());
    m_stillInside.assign(m_triggersInside.size(), 0);
    for (const std::string* name : m_triggersNow) {
        // The binary search needs m_triggersInside sorted; it is, being copied from the sorted
        // list at the end of each update.
        const auto found = std::lower_bound(m_triggersInside.begin(), m_triggersInside.end(), *name);
        const bool inside = found != m_triggersInside.end() && *found == *name;
        if (inside)
            m_stillInside[size_t(found - m_triggersInside.begin())] = 1;
        NotifyTrigger(inside ? "Inside" : "Enter", *name);
    }
    for (size_t i = 0; i < m_triggersInside.size(); ++i)
        if (!m_stillInside[i])
            NotifyTrigger("Leave", m_triggersInside[i]);
    // Done last, since the notifications above still read the old list. Assigning over existing
    // strings lets them reuse their storage.
    m_triggersInside.resize(m_triggersNow.size());
    for (size_t i = 0; i < m_triggersNow.size(); ++i)
        m_triggersInside[i] = *m_triggersNow[i];
}

void C3DItem::NotifyTrigger(const char* event, const std::string& trigger)
{
    CCore* core = GetCore();
    if (!core)
        return;
    CScriptManager& scripts = core->GetScriptManager();
    // As in Update, the default handler is skipped once the item's own script returns true.
    if (GetScriptId() != -1 &&
        scripts.NotifyScript(GetScriptId(), "TriggerNotify", "sss", GetName().c_str(), event, trigger.c_str()))
        return;
    scripts.Notify("DefaultTriggerNotify", "sss", GetName().c_str(), event, trigger.c_str());
}

// ---- Drawing ----------------------------------------------------------------------------

C3DItem::Sphere C3DItem::GetBoundingSphere() const
{
    const CFrame& root = m_model.mainGroup.root;
    Sphere sphere;
    sphere.radius = m_model.bounds.radius;
    // The model's centre is scaled, then rotated, then moved; in another order an off-centre model
    // would get its sphere in the wrong place.
    sphere.centre = root.WorldRotation().Rotate(m_model.bounds.centre * root.WorldScale()) + root.WorldPosition();
    // A skinned model can move away from its root, so the sphere follows the first skin object: if
    // that stands 30 from the root along z, the centre shifts by 30.
    if (!m_model.skinGroup.objects.empty())
        sphere.centre = sphere.centre + (m_model.skinGroup.objects.front().frame.WorldPosition() - root.WorldPosition());
    return sphere;
}

void C3DItem::OnPaint()
{
    if (!IsVisible())
        return;
    const CCamera* camera = m_scene ? m_scene->GetFrame() : nullptr;
    if (camera) {
        // The buffer is made at the first paint that has a render device; until then each paint
        // tries again.
        if (!m_queue.vertexBuffer && CDisplay::GetRenderDevice())
            m_queue.CreateVertexBuffer();
        Draw(m_queue, *camera);
    }
    const CCore* core = GetCore();
    if (core && core->IsDevMode() && GetKeyboard().IsToggled(kKeyD))
        DrawDebug();
}

void C3DItem::GetWorldSphere(C3DVector& centre, float& radius) const
{
    const Sphere sphere = GetBoundingSphere();
    centre = sphere.centre;
    radius = sphere.radius;
}

void C3DItem::Draw(CRenderQueue& queue, const CCamera& camera)
{
    // Everything set from here to PopStates, in the helpers too, is meant for this item alone.
    CDisplay::PushStates(false);
    SetupProjector(camera);
    CDisplay::SetStageMode(0, 2);
    const C3DVector centre = GetBoundingSphere().centre;
    queue.SetCamera(camera);
    if (m_view) {
        ChooseLights(queue, centre);
        // A fogEnd of 0 stands for no fog.
        if (m_view->fogEnd != 0.0f) {
            const uint32_t c = m_view->fogColor;
            CDisplay::SetFogEnable(true);
            // The colour is packed with alpha in the top byte, then red, green and blue:
            // 0x00FF8000 gives red 1, green about 0.5, blue 0 and alpha 0.
            CDisplay::SetFogColor({float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                                   float(c & 0xFF) / 255.0f, float(c >> 24) / 255.0f});
            CDisplay::SetFog(2, m_view->fogStart, m_view->fogEnd, kFogDensity);
        }
    }
    QueueModel(queue);
    // QueueModel has already flushed, so the lights are no longer needed; left in the queue, they
    // would add to those of the next draw.
    queue.ClearLights();
    CDisplay::PopStates();
}

void C3DItem::SetupProjector(const CCamera& camera)
{
    if (!m_view || !m_view->projectorCamera)
        return;
    CDisplay::SetStageOps(1, 3, 4, 0, 3, 4, 0);
    CDisplay::SetTransform(4, ProjectorTextureMatrix(camera, *m_view->projectorCamera));
    CDisplay::SetTexture(1, m_view->projectorTexture.surface.Texture());
    CDisplay::SetTextureAddress(1, 2, 2, 2);
    CDisplay::SetTextureTransformFlags(1, 24);
    CDisplay::SetTexGenMode(1, 5);
}

void C3DItem::ChooseLights(CRenderQueue& queue, const C3DVector& centre)
{
    m_lightWeights.clear();
    for (const CLight& light : m_view->viewLights) {
        const float weight = CLight::ShadowIntensity(light, (light.node.WorldPosition() - centre).Length());
        // Lights of negligible weight are dropped even when fewer than two remain. From 0.2, 0.9,
        // 0.005 and 0.5, the item gets 0.9 and 0.5.
        if (weight > kLeastLightWeight)
            m_lightWeights.emplace_back(weight, &light);
    }
    // Heaviest first; equal weights keep the view's order.
    std::stable_sort(m_lightWeights.begin(), m_lightWeights.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < m_lightWeights.size() && i < kItemLights; ++i)
        queue.AddLight(*m_lightWeights[i].second);
}

void C3DItem::QueueModel(CRenderQueue& queue)
{
    if (Is3DDebug() && GetKeyboard().IsToggled(kKeyW))
        CDisplay::SetFillMode(1);
    queue.SetScene(&m_model);
    queue.Clear();
    if (!m_model.skinGroup.objects.empty())
        queue.QueueObjects(&m_model.skinGroup, m_model.skinGroup);
    else
        queue.QueueVisibleObjects(m_model.mainGroup, false);
    queue.Flush();
}

void C3DItem::DrawDebug()
{
    CCore* core = GetCore();
    CCamera* camera = m_scene ? m_scene->GetFrame() : nullptr;
    if (!camera || !core)
        return;
    CDisplay::PushStates(false);
    // The view transform is the inverse of the camera's place in the world.
    CDisplay::SetTransform(2, NodeWorldMatrix(camera->Node()).Inverse());
    CDisplay::SetTransform(1, camera->GetProjectionMatrix());
    CDisplay::SetTransform(0, CMatrix4());
    CDisplay::SetCullMode(0);
    CDisplay::SetFillMode(1);
    CDisplay::EnableConstantColor(true);
    // The floor grid: black every 100, grey between.
    CDisplay::SetConstantColor(ColorOfBytes(0, 0, 0));
    // Five lines each way, at -200, -100, 0, 100 and 200; the grey loop below fills in four each
    // way, from -150 to 150.
    for (float at = -200.0f; at <= 200.0f; at += 100.0f) {
        DebugDrawLine({at, 0.0f, -200.0f}, {at, 0.0f, 200.0f});
        DebugDrawLine({-200.0f, 0.0f, at}, {200.0f, 0.0f, at});
    }
    CDisplay::SetConstantColor(ColorOfBytes(128, 128, 128));
    for (float at = -150.0f; at <= 150.0f; at += 100.0f) {
        DebugDrawLine({at, 0.0f, -200.0f}, {at, 0.0f, 200.0f});
        DebugDrawLine({-200.0f, 0.0f, at}, {200.0f, 0.0f, at});
    }
    // Leaves its own world transform and colour behind, so whatever is drawn after it must set
    // both again.
    const auto mark = [](const CFrame& frame, const CColor& colour) {
        CDisplay::SetTransform(0, NodeWorldMatrix(frame));
        DebugDrawAxes(100.0f);
        CDisplay::SetConstantColor(colour);
        DebugDrawSphere(C3DVector(), 10.0f, 24);
    };
    const CColor yellow = ColorOfBytes(255, 255, 0);
    if (m_hasAutomaton) {
        mark(*m_automatonState.GetBody(), yellow);
        mark(*m_automatonState.GetRoot(), ColorOfBytes(0, 0, 255));
    } else {
        mark(ActiveRoot(), yellow);
    }
    // Path points are world positions, so the transform left by the last mark has to go.
    CDisplay::SetTransform(0, CMatrix4());
    CDisplay::SetConstantColor(ColorOfBytes(255, 0, 0));
    // Starts at the second point: a path of none or one draws nothing.
    for (size_t i = 1; i < m_path.points.size(); ++i)
        DebugDrawLine(m_path.points[i - 1], m_path.points[i]);
    CDisplay::PopStates();

    char text[32];
    std::snprintf(text, sizeof text, "(%d %d)", int(m_positionTargetPending), int(m_rotationTargetPending));
    Ondrel::CSurface* surface = core->GetFrameSurface();
    if (!surface)
        return;
    // Held to the end of the function, because the text is written straight into the surface.
    Ondrel::CSurface::CScopedLock lock(*surface, Ondrel::kSurfaceLockTarget);
    CFrame above;
    above.SetPosition(CFrame::Root(), GetPosition() + C3DVector(0.0f, -200.0f, 0.0f));
    DrawDebugText(SDebugView(*surface, *camera), above, C3DVector(), text, 0xFFFF0000);
}
