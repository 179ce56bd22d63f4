/*
 * Plays an automaton's states on a model: it keeps a current state with its time, poses the object
 * frames from that state's tracks, and goes on to another state when the time runs past the length
 * or a new event breaks it off. Until Init has succeeded, the calls that update, pose or change
 * state return at once. The time moves on only through SetTime; Update then tests for the end and
 * poses. Tracks and objects are matched by position alone, so the list and the group must come
 * from the same choice between skin and main group.
 */
#include "views3d/AnimationAutomataState.h"

#include "engine3d/3DScene.h"
#include "framework/Frame.h"
#include "framework/Log.h"

namespace {

// 31 is 8 + 16 + 7, so it holds both kTrackTopObjects and kTrackDeepObjects and a pose made with
// it leaves out no object of the group.
constexpr int32_t kFullPose = 31;
constexpr int32_t kAllComponents = kTrackRotation | kTrackPosition | kTrackScale;

// Goes by the present parent: an object hung elsewhere, as DetachBody does with the body, counts
// as deep until it is put back.
bool IsTop(const C3DObject& object, const C3DObjectGroup& group) { return object.frame.Parent() == &group.root; }

// Calls pose(track, object) for the list's tracks side by side with the
// group's objects, up to the end of either.
template <class Pose>
void WalkSideBySide(const CAnimationAutomaton::TrackList& list, C3DObjectGroup& group, Pose pose)
{
    auto object = group.objects.begin();
    // A null track still uses up its object, which keeps the pairs after it aligned.
    for (auto track = list.begin(); track != list.end() && object != group.objects.end(); ++track, ++object)
        if (*track)
            pose(**track, *object);
}

bool Selected(const C3DObject& object, const C3DObjectGroup& group, int32_t flags)
{
    return IsTop(object, group) ? (flags & kTrackTopObjects) != 0 : (flags & kTrackDeepObjects) != 0;
}

}  // namespace

void EvaluateTrackListBlended(const CAnimationAutomaton::TrackList& list, float time, float weight,
                              C3DObjectGroup& group, int32_t flags)
{
    WalkSideBySide(list, group, [&](const CAnimationTrack& track, C3DObject& object) {
        if (Selected(object, group, flags))
            CAnimationTrack::EvaluateBlended(track, time, weight, object.frame, uint32_t(flags));
    });
}

bool CAnimationAutomataState::Init(const CAnimationAutomaton& automaton, C3DObjectGroup& mainGroup,
                                   C3DObjectGroup& skinGroup)
{
    // The skin group is driven whenever it has objects. DrivenGroup and DrivenList repeat this
    // test and must keep agreeing with it.
    C3DObjectGroup& driven = skinGroup.objects.empty() ? mainGroup : skinGroup;
    if (driven.objects.empty()) {
        LogMessage("Erreur( CAnimationAutomataState \\ Init ) : modele sans objet, automate ignore !\n");
        return false;
    }
    // A refused start returns before this point, so the members keep what they held.
    m_automaton = &automaton;
    m_mainGroup = &mainGroup;
    m_skinGroup = &skinGroup;
    m_currentState = automaton.initialState;
    m_currentStateName = automaton.initialStateName;
    m_time = 0.0f;
    m_eventId = 0;
    m_lastEventId = 0;
    m_root = &driven.root;
    m_body = &driven.objects.front().frame;
    // The offsets between root and body are taken before the first pose, since Update below moves
    // the frames. Rebase restores these offsets at each state change.
    m_rootInBodyRotation = m_root->GetRotation(*m_body);
    m_rootInBodyPosition = m_root->GetPosition(*m_body);
    m_bodyInRootRotation = m_body->GetRotation(*m_root);
    m_bodyInRootPosition = m_body->GetPosition(*m_root);
    Update(1.0f, kFullPose);
    return true;
}

C3DObjectGroup& CAnimationAutomataState::DrivenGroup() const
{
    return m_skinGroup->objects.empty() ? *m_mainGroup : *m_skinGroup;
}

const CAnimationAutomaton::TrackList* CAnimationAutomataState::DrivenList(const std::string& stateName) const
{
    const auto& lists = m_skinGroup->objects.empty() ? m_automaton->mainTrackLists : m_automaton->skinTrackLists;
    const auto found = lists.find(stateName);
    return found == lists.end() ? nullptr : &found->second;
}

void CAnimationAutomataState::Update(float weight, int32_t flags)
{
    if (!m_automaton)
        return;
    CheckEnd(weight);
    ApplyState(m_time, weight, flags);
}

void CAnimationAutomataState::SetEvent(const std::string& eventName)
{
    if (!m_automaton)
        return;
    const auto found = m_automaton->eventIds.find(eventName);
    // 0 is the id of "default". The last event seen is left alone, so setting the same event again
    // does not count as a new one.
    m_eventId = eventName.empty() || found == m_automaton->eventIds.end() ? 0 : found->second;
}

void CAnimationAutomataState::SetState(const std::string& stateName)
{
    if (!m_automaton)
        return;
    const auto found = m_automaton->states.find(stateName);
    if (found == m_automaton->states.end())
        return;
    // A copy, because the change handler may itself alter m_currentStateName while it holds the
    // reference.
    const std::string oldName = m_currentStateName;
    Rebase();
    OnStateChange(oldName, found->first);
    // Set after the handler has run, so this jump overrides any state the handler chose.
    m_currentState = &*found;
    m_currentStateName = found->first;
    m_eventId = 0;
    m_lastEventId = 0;
    m_time = 0.0f;
}

void CAnimationAutomataState::ApplyState(float time, float weight, int32_t flags)
{
    if (!m_automaton)
        return;
    const CAnimationAutomaton::TrackList* list = DrivenList(m_currentStateName);
    if (!list)
        return;
    C3DObjectGroup& group = DrivenGroup();
    // The caller's object and component bits cannot narrow this pose: with flags 0 both groups of
    // objects are still posed in full. Top objects take the track's value whatever the weight, so
    // a body right under the root is not left between two poses when Rebase reads it.
    const int32_t flagsTop = (flags & ~kTrackDeepObjects) | kAllComponents | kTrackTopObjects;
    const int32_t flagsDeep = (flags & ~kTrackTopObjects) | kAllComponents | kTrackDeepObjects;
    WalkSideBySide(*list, group, [&](const CAnimationTrack& track, C3DObject& object) {
        if (IsTop(object, group))
            CAnimationTrack::Evaluate(track, time, object.frame, uint32_t(flagsTop));
    });
    if (weight != 1.0f) {
        EvaluateTrackListBlended(*list, time, weight, group, flagsDeep);
        return;
    }
    WalkSideBySide(*list, group, [&](const CAnimationTrack& track, C3DObject& object) {
        if (!IsTop(object, group))
            CAnimationTrack::Evaluate(track, time, object.frame, uint32_t(flagsDeep));
    });
}

// Unlike ApplyState, this keeps to the flags as given and blends the top objects too when weight
// is not 1.
void CAnimationAutomataState::ApplyNamedState(const std::string& stateName, float time, float weight, int32_t flags)
{
    if (!m_automaton)
        return;
    const CAnimationAutomaton::TrackList* list = DrivenList(stateName);
    if (!list)
        return;
    C3DObjectGroup& group = DrivenGroup();
    WalkSideBySide(*list, group, [&](const CAnimationTrack& track, C3DObject& object) {
        if (!Selected(object, group, flags))
            return;
        if (weight == 1.0f)
            CAnimationTrack::Evaluate(track, time, object.frame, uint32_t(flags));
        else
            CAnimationTrack::EvaluateBlended(track, time, weight, object.frame, uint32_t(flags));
    });
}

void CAnimationAutomataState::CheckEnd(float weight)
{
    if (!m_automaton || !m_currentState)
        return;
    float length = float(m_currentState->second.length);
    if (!(m_time >= length)) {  // before the end, or a time that does not compare
        const bool breaks = (m_currentState->second.flags & kStateBreak) != 0;
        // An event breaks a state once. With event 2 pending and 0 seen last, this check leaves
        // the state; 2 is then recorded, and the next check lets the new state play on.
        if (breaks && m_eventId != 0 && m_eventId != m_lastEventId) {
            // The pose comes before NextState because the Rebase there starts from where the body
            // stands now.
            ApplyState(m_time, weight, kFullPose);
            m_time = 0.0f;
            NextState();
        }
        m_lastEventId = m_eventId;
        return;
    }
    // Past the end: the state's last pose, then the next state with the time
    // left over. A state without length ends once and restarts the time.
    for (int transitions = 0; m_time > length && transitions < kMaxTransitionsPerUpdate; ++transitions) {
        // With time 75 and lengths 30, 20 and 40, the first pass poses frame 30 and leaves 45, the
        // second poses frame 20 and leaves 25, and the loop stops in the third state at 25.
        ApplyState(length, weight, kFullPose);
        const bool empty = !(length > 0.0f);
        // Stored before NextState, so that a handler calling SetState can restart the time at 0
        // and have it stay.
        m_time = empty ? 0.0f : m_time - length;
        NextState();
        if (empty || !m_currentState)
            return;
        length = float(m_currentState->second.length);
    }
}

const CAnimationAutomataState::StateEntry* CAnimationAutomataState::ChooseTransition(int32_t event) const
{
    const auto& transitions = m_currentState->second.transitions;
    if (!m_randomChoice)
        return FindTransition(m_automaton->states, *m_currentState, event);
    const auto [first, end] = transitions.equal_range(event);
    if (first == end)
        return nullptr;
    // A single candidate is taken without drawing a random number.
    const TransitionIterator chosen = std::next(first) == end ? first : PickTransition(first, end);
    const auto target = m_automaton->states.find(chosen->second);
    return target == m_automaton->states.end() ? nullptr : &*target;
}

void CAnimationAutomataState::NextState()
{
    if (!m_automaton)
        return;
    const StateEntry* saved = m_currentState;
    const StateEntry* next = m_currentState ? ChooseTransition(m_eventId) : nullptr;
    // A matched event stays pending for the states that follow; an unmatched one is dropped here
    // and the default transition tried. If that fails too, the state follows itself.
    if (!next) {
        m_eventId = 0;
        m_lastEventId = 0;
        if (m_currentState)
            next = ChooseTransition(0);
    }
    if (!next)
        next = saved;
    if (!next)
        return;
    // Set before the handler is called, so that a different value afterwards shows that the
    // handler made its own jump, whose name and rebasing are already done.
    m_currentState = next;
    const std::string oldName = m_currentStateName;
    OnStateChange(oldName, next->first);
    if (m_currentState != next)
        return;  // the change handler chose another state itself
    m_currentStateName = next->first;
    Rebase();
}

void CAnimationAutomataState::OnStateChange(const std::string&, const std::string&) {}

void CAnimationAutomataState::NormaliseLocalRotation(CFrame& frame)
{
    if (!frame.IsRoot())
        frame.SetRotation(*frame.Parent(), frame.LocalRotation().Normalized());
}

void CAnimationAutomataState::Rebase()
{
    if (!m_root || !m_body || m_savedRootParent)
        return;
    // Brings the root to the body, then puts the body back at its starting offset. Without
    // rotation, a body that began 2 ahead of the root and walked to 122 leaves the root at 120 and
    // itself still at 122.
    m_root->SetPosition(*m_body, m_rootInBodyPosition);
    // Read before the root turns, as turning the root also turns a body hung under it.
    const CQuaternion bodyWorld = m_body->GetRotation(CFrame::Root());
    m_root->SetRotation(*m_body, m_rootInBodyRotation);
    NormaliseLocalRotation(*m_root);
    m_body->SetRotation(CFrame::Root(), bodyWorld);
    m_body->SetPosition(*m_root, m_bodyInRootPosition);
    NormaliseLocalRotation(*m_root);
    NormaliseLocalRotation(*m_body);
}

void CAnimationAutomataState::DetachBody()
{
    if (!m_root || !m_body || m_savedRootParent || !m_root->Parent())
        return;
    // The body leaves the root first, otherwise the root would be hung under its own child. The
    // saved parent also marks the detached state, in which Rebase does nothing.
    m_body->SetParent(CFrame::Root(), true);
    m_savedRootParent = m_root->Parent();
    m_root->SetParent(*m_body, true);
    NormaliseLocalRotation(*m_root);
    NormaliseLocalRotation(*m_body);
}

void CAnimationAutomataState::ReattachBody()
{
    if (!m_root || !m_body || !m_savedRootParent)
        return;
    // The reverse order: the root must leave the body before the body can go under it.
    m_root->SetParent(*m_savedRootParent, true);
    m_body->SetParent(*m_root, true);
    m_savedRootParent = nullptr;
    NormaliseLocalRotation(*m_root);
    NormaliseLocalRotation(*m_body);
}
