/*
 * Builds, places and steers the animated characters of a 3D view. A scene record is read into a
 * block, and the factory turns that block into an item, either new or carried over from the
 * previous scene, that borrows the block's sound sets. With an automaton the item stands where its
 * body frame stands and is moved by way of the root above it; without one the model's root is used
 * directly. Turning, steering and the final approach all pass through SetPosition and SetRotation,
 * which hide that difference. Automaton state changes come back through OnStateChange, which
 * switches sounds and informs the scripts.
 */
#include "views3d/3DItem.h"

#include "core/Core.h"
#include "core/level/Decor.h"
#include "files/BFLoader.h"
#include "framework/ByteReader.h"
#include "framework/Exception.h"
#include "framework/Log.h"
#include "items/ItemScene.h"
#include "items/ItemSoundSet.h"
#include "script/ScriptManager.h"
#include "views3d/FixedView3DItem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t kRecordSize = 64;
// A sound set's record: its name's length, six numbers and its sound count.
constexpr size_t kSmallestSoundSet = 4 + 7 * 4;
// Both thresholds are compared with squared lengths: 0.00001 here means a horizontal length of
// about 0.003, and 0.0001 below means 0.01. Shorter vectors give no usable heading.
constexpr float kFacingThreshold = 0.00001f;
constexpr float kSteeringThreshold = 0.0001f;
// World units. The final approach counts as arrived within this distance and does not snap to the
// target.
constexpr float kApproachDistance = 1.0f;
constexpr float kFacingTolerance = 0.001f;
constexpr int32_t kAddedPose = 0x5F;  // relative, top and deep objects, every component

// Goes through the core and its current decor; null when either is absent, so callers must test
// the answer.
CSoundManagerEx* CurrentSoundManager()
{
    CCore* core = GetCore();
    CDecor* decor = core ? core->GetCurDecor() : nullptr;
    return decor ? decor->GetSoundManager() : nullptr;
}

C3DVector Horizontal(const C3DVector& v) { return {v.x, 0.0f, v.z}; }
float HorizontalLengthSquared(const C3DVector& v) { return v.x * v.x + v.z * v.z; }

}  // namespace

bool C3DItem::s_strictStateFiles = false;

void C3DItem::SetStrictStateFiles(bool strict) { s_strictStateFiles = strict; }

// ---- Item factory ---------------------------------------------------------------

bool C3DItem::RegisterLoader() { return AddLoader("C3DItem", Loader, Creater, Destroyer, kRecordSize); }

bool C3DItem::Loader(CByteReader& data, std::unique_ptr<ItemBlock>& block)
{
    // The record is handed to block only after everything was read, so a failure leaves the
    // caller's block as it was.
    auto record = std::make_unique<C3DItemRecord>();
    record->name = ReadString(data);
    record->modelFile = ReadString(data);
    record->extraName = ReadString(data);
    // The count comes from the data and is checked before the loop trusts it. With a smallest set
    // of 32 bytes, a count of 10 needs room for 320; a negative or too large count fails the
    // reader, which also keeps the loop from starting.
    const int32_t count = data.ReadI32();
    if (data.Ok() && (count < 0 || !data.CanHold(uint32_t(count), kSmallestSoundSet)))
        data.Fail();
    for (int32_t i = 0; i < count && data.Ok(); ++i) {
        std::string name = ReadString(data);
        auto set = std::make_unique<CItemSoundSet>();
        if (set->Load(data) && data.Ok())
            record->soundSets[name] = std::move(set);  // a later set of a name replaces the earlier
    }
    if (!data.Ok()) {
        LogMessage("Erreur( C3DItem \\ Loader ) : Erreur donnees item %s invalides !\n", record->name.c_str());
        return false;
    }
    block = std::move(record);
    return true;
}

CItem* C3DItem::Creater(ItemBlock* block, CItemScene* scene)
{
    auto* record = dynamic_cast<C3DItemRecord*>(block);
    if (!record || !scene)
        return nullptr;
    C3DItem* item = nullptr;
    // An item carried from the previous scene is taken over under the record's name and keeps its
    // model and pose; only its motion is reset. The scene, view and sound set pointers are then
    // renewed for both kinds of item, since the old ones belong to the previous scene.
    if (CItem* carried = scene->TakeCarriedItem(record->name)) {
        item = dynamic_cast<C3DItem*>(carried);
        if (!item)
            delete carried;  // decors carry 3D items only
    }
    if (item) {
        item->ResetMotion();
    } else {
        item = new C3DItem();
        item->Create(record->name, record->modelFile);
    }
    item->SetScriptId(scene->GetScriptId());
    item->m_view = dynamic_cast<CFixedView3DItem*>(scene->GetBackgroundItem());
    item->m_triggerView = nullptr;  // a new view may stand where the old one was
    // Borrowed, not copied: the block must outlive the item's use of its sound sets.
    item->m_soundSets = &record->soundSets;
    item->m_scene = scene;
    // A taken-over item plays the new record's set of its state.
    item->m_currentSoundSet = item->FindSoundSet(item->GetAnimationName());
    CSoundManagerEx* sounds = scene->GetDecorSoundManager();
    // Without a sound manager no sounds are created, but the sets' parameters are still
    // initialised.
    for (auto& [name, set] : record->soundSets) {
        if (sounds)
            set->CreateSounds(*sounds);
        set->InitParams();
    }
    return item;
}

void C3DItem::Destroyer(std::unique_ptr<ItemBlock>& block, CItemScene*) { block.reset(); }

// ---- Creation ---------------------------------------------------------------------

C3DItem::C3DItem(std::string name) : CItem(std::move(name), k3D) { m_automatonState.owner = this; }

C3DItem::~C3DItem() { C3DItem::Release(); }

bool C3DItem::Create(const std::string& itemName, const std::string& modelFile)
{
    // The cut keeps the separator with the folder: "a/b/c.db" gives "a/b/" and "c.db". A bare file
    // name gives an empty folder.
    const size_t cut = modelFile.find_last_of("/\\");
    const std::string folder = cut == std::string::npos ? std::string() : modelFile.substr(0, cut + 1);
    const std::string fileName = cut == std::string::npos ? modelFile : modelFile.substr(cut + 1);
    CCore* core = GetCore();
    if (!core)
        return Create(itemName, fileName, nullptr);
    CBFLoader loader(core->GetFileManager(), folder);
    return Create(itemName, fileName, &loader);
}

bool C3DItem::Create(const std::string& itemName, const std::string& modelFileName, CLoader* loader)
{
    // A model that fails to load is logged and does not end the creation: the item still gets its
    // name and placement.
    if (loader) {
        try {
            m_model.Load(modelFileName, loader);
        } catch (const Ondrel::CException& error) {
            LogMessage("Erreur( C3DItem \\ Create ) : %s : %s !\n", modelFileName.c_str(), error.what());
        }
        m_model.loader = nullptr;  // the loader does not outlive this call
    }
    const size_t dot = modelFileName.find_last_of('.');
    const std::string stem = dot == std::string::npos ? modelFileName : modelFileName.substr(0, dot);
    m_hasAutomaton = false;
    // "c.db" leads to "c.au2" and, only if that fails, to "c.aut". A model without objects has no
    // frames to drive, so no state file is tried.
    if (loader && !m_model.GetObjectList().objects.empty())
        m_hasAutomaton = LoadAutomaton(stem + ".au2", loader) || LoadAutomaton(stem + ".aut", loader);
    if (!CItem::Init(itemName, 0.0f, 0.0f, 0.0f, 0.0f))
        return false;
    const auto orientation = m_model.database.environment.find("orientation");
    if (orientation != m_model.database.environment.end()) {
        // Preset with the current values because sscanf leaves unmatched fields alone: "1 0.5"
        // gives (1, 0.5, 0) from the default (0, -1, 0).
        float x = m_orientation.x, y = m_orientation.y, z = m_orientation.z;
        std::sscanf(orientation->second.c_str(), "%f %f %f", &x, &y, &z);
        m_orientation = {x, y, z};
    }
    return true;
}

bool C3DItem::LoadAutomaton(const std::string& stateFile, CLoader* loader)
{
    if (!LoadAnimationAutomaton(m_automaton, stateFile, loader, s_strictStateFiles))
        return false;
    m_automatonState.owner = this;
    // Later code dereferences the runner's root and body without a test whenever m_hasAutomaton is
    // set, so this result must decide that flag.
    return m_automatonState.Init(m_automaton, m_model.mainGroup, m_model.skinGroup);
}

void C3DItem::Release()
{
    // The decor may already have let go of its sound manager, and the
    // sounds with it.
    CSoundManagerEx* sounds = m_scene ? m_scene->GetDecorSoundManager() : nullptr;
    if (!sounds || !m_soundSets)
        return;
    for (const auto& [name, set] : *m_soundSets)
        set->ReleaseSounds(*sounds);
}

void C3DItem::ResetMotion()
{
    // Targets and path are in the old scene's coordinates; kept, they would pull the item towards
    // a place that means nothing in the new one.
    m_lastUpdateTime = -1;
    m_positionTargetPending = false;
    m_rotationTargetPending = false;
    m_path.points.clear();
}

// ---- Animation control ------------------------------------------------------------

void C3DItem::PlayAnimation(const std::string& stateName)
{
    m_playing = true;
    m_animationTime = 0.0f;
    if (m_hasAutomaton)
        m_automatonState.SetState(stateName);
}

void C3DItem::AddAnimation(const std::string& stateName, float frame)
{
    if (m_hasAutomaton)
        m_automatonState.ApplyNamedState(stateName, frame, 1.0f, kAddedPose);
}

void C3DItem::SetEvent(const std::string& eventName)
{
    m_playing = true;
    // Only stored here; the automaton's next step spends it. One event is held, so a second call
    // before that step replaces the first.
    m_pendingEvent = eventName;
}

void C3DItem::SetBehavior(const std::string& word)
{
    m_playing = true;
    m_behavior = word;
    // An event raised under the previous behavior must not reach the new one. To give both, call
    // SetBehavior first and SetEvent after it.
    m_pendingEvent.clear();
}

void C3DItem::StopAnimation()
{
    // The playing flag makes a repeated stop silent. An item without a script (-1) sends nothing
    // from here, not even to the default handler.
    if (m_playing && GetScriptId() != -1)
        NotifyAnim3D("End", GetAnimationName());
    m_playing = false;
}

std::string C3DItem::GetAnimationName() const
{
    return m_hasAutomaton ? m_automatonState.GetCurrentStateName() : std::string();
}

void C3DItem::NotifyAnim3D(const char* event, const std::string& stateName)
{
    CCore* core = GetCore();
    if (!core)
        return;
    CScriptManager& scripts = core->GetScriptManager();
    // A script that answers true has handled the event; otherwise, or without a script, the
    // default handler gets it.
    if (GetScriptId() != -1 &&
        scripts.NotifyScript(GetScriptId(), "Anim3DNotify", "sss", GetName().c_str(), event, stateName.c_str()))
        return;
    scripts.Notify("DefaultAnim3DNotify", "sss", GetName().c_str(), event, stateName.c_str());
}

CItemSoundSet* C3DItem::FindSoundSet(const std::string& stateName) const
{
    if (!m_soundSets)
        return nullptr;
    const auto found = m_soundSets->find(stateName);
    return found == m_soundSets->end() ? nullptr : found->second.get();
}

void C3DItemAnimationAutomataState::OnStateChange(const std::string& oldName, const std::string& newName)
{
    if (!owner)
        return;
    CItemSoundSet* old = owner->FindSoundSet(oldName);
    // Re-entering the same state leaves its sound running, and one-shot sets are not cut off. The
    // scripts are still told "End" and "Start" in both cases.
    if (oldName != newName && old && !old->IsOneShot())
        if (CSoundManagerEx* sounds = CurrentSoundManager())
            old->StopAll(*sounds);
    // Switched before the notifications, so a script called from them already finds the new
    // state's sound set on the item.
    owner->m_currentSoundSet = owner->FindSoundSet(newName);
    if (owner->m_currentSoundSet && owner->m_currentSoundSet->IsOneShot())
        owner->m_currentSoundSet->RestartDelay();
    owner->NotifyAnim3D("End", oldName);
    owner->NotifyAnim3D("Start", newName);
}

// ---- Placement ----------------------------------------------------------------------

const CFrame& C3DItem::ActiveRoot() const
{
    return m_model.skinGroup.objects.empty() ? m_model.mainGroup.root : m_model.skinGroup.root;
}

// Must settle on the same group as the const overload, or positions would be read from one root
// and written to another.
CFrame& C3DItem::ActiveRoot() { return m_model.GetObjectList().root; }

// The same as moving the body with the root hung under it (DetachBody, the
// move, ReattachBody), without taking the tree apart: the root turns about
// the body's origin and moves with it, and the body keeps its place in the
// root's frame.
void C3DItem::PlaceBody(const C3DVector& position, const CQuaternion& rotation)
{
    CFrame& root = *m_automatonState.GetRoot();
    const CFrame& body = *m_automatonState.GetBody();
    // Everything is worked out before the root is written, since turning the root also moves the
    // body below it. With the body at (0, -10, 0), the root at the origin and no turn, a position
    // of (5, -10, 0) puts the root at (5, 0, 0). Conjugate stands for the inverse, which holds for
    // unit rotations only.
    const C3DVector bodyAt = body.WorldPosition();
    const CQuaternion turn = rotation * body.WorldRotation().Conjugate();
    const C3DVector rootAt = position + turn.Rotate(root.WorldPosition() - bodyAt);
    root.SetRotation(CFrame::Root(), (turn * root.WorldRotation()).Normalized());
    root.SetPosition(CFrame::Root(), rootAt);
}

C3DVector C3DItem::GetPosition() const
{
    if (m_hasAutomaton)
        return m_automatonState.GetBody()->GetPosition(CFrame::Root());
    return ActiveRoot().WorldPosition();
}

void C3DItem::SetPosition(const C3DVector& position, bool record)
{
    if (m_hasAutomaton)
        PlaceBody(position, m_automatonState.GetBody()->WorldRotation());
    else
        ActiveRoot().SetPosition(CFrame::Root(), position);
    // Read back from the frames, so the target is where the item really stands. Whether an
    // approach is pending does not change.
    if (record)
        m_positionTarget = GetPosition();
}

CQuaternion C3DItem::GetRotation() const
{
    if (!m_hasAutomaton)
        return ActiveRoot().WorldRotation();
    const CFrame& root = *m_automatonState.GetRoot();
    const CFrame& body = *m_automatonState.GetBody();
    // The body's world rotation includes its own offset from the root. Taking the offset off gives
    // the item's rotation, the value SetRotation accepts.
    const CQuaternion offset = m_automatonState.GetBodyInRootRotation().Normalized();
    return (root.WorldRotation() * body.GetRotation(root) * offset.Conjugate()).Normalized();
}

void C3DItem::SetRotation(const CQuaternion& rotation)
{
    if (!m_hasAutomaton) {
        ActiveRoot().SetRotation(CFrame::Root(), rotation);
        return;
    }
    const CQuaternion rootWorld = m_automatonState.GetRoot()->WorldRotation();
    // The root's rotation cancels out, leaving rotation times the body's offset. GetRotation
    // removes that same offset, so a value set here reads back unchanged apart from rounding.
    const CQuaternion bodyWorld =
        rootWorld * (rootWorld.Conjugate() * rotation) * m_automatonState.GetBodyInRootRotation();
    PlaceBody(m_automatonState.GetBody()->WorldPosition(), bodyWorld.Normalized());
}

CFrame C3DItem::GetFrame() const
{
    // A detached snapshot that does not follow later moves. It carries the body's raw rotation,
    // offset included, and so can differ from GetRotation.
    const CFrame& carrier = m_hasAutomaton ? *m_automatonState.GetBody() : ActiveRoot();
    CFrame frame;
    frame.SetPosition(CFrame::Root(), carrier.WorldPosition());
    frame.SetRotation(CFrame::Root(), carrier.WorldRotation());
    frame.SetScale(CFrame::Root(), carrier.WorldScale());
    return frame;
}

void C3DItem::SetOrientation(const C3DVector& direction)
{
    // A nearly vertical direction has no heading, so the item keeps its rotation.
    const C3DVector h = Horizontal(direction);
    if (HorizontalLengthSquared(h) > kFacingThreshold)
        SetRotation(CQuaternion::LookAt(h, kWorldUp));
}

// The heading is the rotation's own -y axis. An identity rotation gives (0, -1, 0), which has no
// horizontal part and changes nothing.
void C3DItem::SetOrientation(const CQuaternion& rotation) { SetOrientation(rotation.Rotate(kWorldUp)); }

void C3DItem::PlaceOnObject(const std::string& name, uint32_t flags)
{
    C3DObject* object = m_view ? m_view->scene.FindObject(name) : nullptr;
    if (!object)
        return;
    // Recorded as the target, so that a pending approach does not drag the item back to its
    // earlier goal. Flags of 4 alone would place nothing.
    if (flags == 0 || (flags & 1))
        SetPosition(object->frame.WorldPosition(), true);
    if (flags == 0 || (flags & 2))
        SetOrientation(object->frame.WorldRotation());
}

void C3DItem::TurnTowards(const C3DVector& direction, float fraction)
{
    const C3DVector h = Horizontal(direction);
    // The fraction is of the angle still left: repeated calls with 0.5 turn 90 degrees into 45,
    // then 22.5.
    if (HorizontalLengthSquared(h) > kFacingThreshold)
        SetRotation(CQuaternion::Slerp(GetRotation(), CQuaternion::LookAt(h, kWorldUp), fraction));
}

void C3DItem::TurnTowards(const CQuaternion& rotation, float fraction)
{
    TurnTowards(rotation.Rotate(kWorldUp), fraction);
}

void C3DItem::SteerTowards(const C3DVector& point, float fraction)
{
    // Runs from the point to the item, so aligning +z with it makes -z face the point.
    const C3DVector d = Horizontal(GetPosition() - point);
    if (HorizontalLengthSquared(d) > kSteeringThreshold)
        SetRotation(CQuaternion::Slerp(GetRotation(), CQuaternion::LookAt(d, kWorldUp), fraction).Normalized());
}

float C3DItem::GetAngleTo(const C3DVector& point) const
{
    const C3DVector d = Horizontal(GetPosition() - point);
    if (HorizontalLengthSquared(d) <= kSteeringThreshold)
        return 0.0f;
    const C3DVector facing = GetRotation().Rotate({0.0f, 0.0f, 1.0f}).Normalized();
    const C3DVector towards = d.Normalized();
    // Rounding can push the dot product just past 1, where acos gives NaN.
    const float c = std::clamp(C3DVector::Dot(facing, towards), -1.0f, 1.0f);
    // For an unrotated item at the origin, a point at (-5, 0, 0) gives +pi/2 and one at (5, 0, 0)
    // gives -pi/2. A point straight behind has no side and gives -pi.
    const float side = C3DVector::Dot(C3DVector::Cross(facing, kWorldUp), towards) > 0.0f ? 1.0f : -1.0f;
    return std::acos(c) * side;
}

void C3DItem::MoveTowards(const C3DVector& target, float fraction)
{
    const C3DVector position = GetPosition();
    // Not recorded: recording would replace the approach's target with this intermediate step.
    // From 0 to 10 with 0.25 the item reaches 2.5, then 4.375.
    SetPosition(target * fraction + position * (1.0f - fraction), false);
}

// ---- Paths and the final approach ---------------------------------------------------

void C3DItem::SetPath(const CNavPath& path)
{
    m_path = path;
    m_rotationTargetPending = false;
    // An empty path drops the final rotation but leaves an earlier position target, pending or
    // not, as it was.
    if (!path.points.empty()) {
        m_positionTargetPending = path.goalOffGround != 0;
        m_positionTarget = path.points.back();
    }
}

void C3DItem::SetPath(const CNavPath& path, const CQuaternion& finalRotation)
{
    m_path = path;
    m_rotationTarget = finalRotation;
    m_rotationTargetPending = true;
    // With a final rotation the approach to the last point is pending whatever goalOffGround says.
    if (!path.points.empty()) {
        m_positionTargetPending = true;
        m_positionTarget = path.points.back();
    }
}

bool C3DItem::ComputePathNextPosition(float distance)
{
    const CNavPath::Step step = m_path.PointOnPath(GetPosition(), distance);
    m_nextPathPosition = step.point;
    return step.arrived;
}

C3DVector C3DItem::GetPathEndPosition() const
{
    // An empty path answers a default vector, which looks like any other end point; callers must
    // tell the cases apart themselves.
    return m_path.points.empty() ? C3DVector() : m_path.points.back();
}

bool C3DItem::FinalizeInterpolation(float positionFraction, float rotationFraction)
{
    bool done = true;
    // Tested before moving, so arrival is noticed one call later: 10 units away with 0.5, four
    // calls leave 0.625 and the fifth reports done. Moving and turning go on side by side, and
    // both must be finished in the same call.
    if (m_positionTargetPending && (GetPosition() - m_positionTarget).Length() > kApproachDistance) {
        MoveTowards(m_positionTarget, positionFraction);
        done = false;
    }
    if (m_rotationTargetPending && !FacesAlike(m_rotationTarget, GetRotation(), kFacingTolerance)) {
        TurnTowards(m_rotationTarget, rotationFraction);
        done = false;
    }
    if (!done)
        return false;
    // Cleared before the scripts run, so that a path given from inside the notification keeps its
    // new targets. The argument is not cleared: another call after true notifies again.
    m_positionTargetPending = false;
    m_rotationTargetPending = false;
    CCore* core = GetCore();
    if (m_interpolationArgument.empty() || !core)
        return true;
    CScriptManager& scripts = core->GetScriptManager();
    if (GetScriptId() != -1 && scripts.NotifyScript(GetScriptId(), "InterpolationNotify", "ss", GetName().c_str(),
                                                    m_interpolationArgument.c_str()))
        return true;
    scripts.Notify("DefaultInterpolationNotify", "ss", GetName().c_str(), m_interpolationArgument.c_str());
    return true;
}

bool C3DItem::FacesAlike(const CQuaternion& target, const CQuaternion& current, float tolerance)
{
    // Matches the turning code: TurnTowards points the item's +z along the target's -y, so its -z
    // ends up along the target's +y. Heights are compared too, so the target's y axis has to be
    // level for a level turn to match it.
    const C3DVector a = target.Rotate({0.0f, 1.0f, 0.0f});
    const C3DVector b = current.Rotate({0.0f, 0.0f, -1.0f});
    return (a - b).LengthSquared() < tolerance * tolerance;
}

void C3DItem::CheckRotations() const
{
    if (!m_hasAutomaton)
        return;
    const CFrame& root = *m_automatonState.GetRoot();
    const CFrame& body = *m_automatonState.GetBody();
    // Local and world values are both checked, which shows whether an excess lies in the frame
    // itself or comes from above it. Only lengths over 1 are logged.
    const CQuaternion rotations[] = {body.LocalRotation(), root.LocalRotation(), root.WorldRotation(),
                                     body.WorldRotation()};
    for (const CQuaternion& q : rotations) {
        const float length = std::sqrt(CQuaternion::Dot(q, q));
        if (length > 1.000001f)
            LogMessage("%f %f %f %f : %f", q.x, q.y, q.z, q.w, length);
    }
}
