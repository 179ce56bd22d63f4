#pragma once
#include <cstdint>
#include <string>

#include "framework/3DVector.h"
#include "framework/Quaternion.h"
#include "views3d/AnimationAutomaton.h"

class CFrame;
struct C3DObjectGroup;

// Which objects of a group a pose reaches, beside the track flags.
enum : int32_t {
    kTrackTopObjects = 0x08,  // the objects right under the group's root
    kTrackDeepObjects = 0x10,  // the objects further down
};

// Poses the objects of group that flags selects with the parallel tracks of
// list, moved towards the tracks' values by weight.
void EvaluateTrackListBlended(const CAnimationAutomaton::TrackList& list, float time, float weight,
                              C3DObjectGroup& group, int32_t flags);

// Runs an animation automaton over a model: the current state and its time
// in frames, the pending event, the pose of every update, and the model's
// root carried along at each state change so that the next animation starts
// where the last one left the body. The automaton and the groups belong to
// the caller and must outlive the runner.
class CAnimationAutomataState {
public:
    // At most this many state changes per update; the time left over waits
    // for the next update.
    static constexpr int kMaxTransitionsPerUpdate = 64;

    CAnimationAutomataState() = default;
    CAnimationAutomataState(const CAnimationAutomataState&) = delete;
    CAnimationAutomataState& operator=(const CAnimationAutomataState&) = delete;
    virtual ~CAnimationAutomataState() = default;

    // Starts in the initial state at frame 0 and poses it. Refused (logged)
    // when the driven group has no object: such a model has nothing to run.
    bool Init(const CAnimationAutomaton& automaton, C3DObjectGroup& mainGroup, C3DObjectGroup& skinGroup);
    bool IsRunning() const { return m_automaton != nullptr; }

    // The end test, then the pose of the current state at the current time.
    void Update(float weight, int32_t flags);
    // The pending event; an unknown or empty name is the default event.
    void SetEvent(const std::string& eventName);
    // Jumps to a state at frame 0; an unknown name changes nothing.
    void SetState(const std::string& stateName);
    void ApplyState(float time, float weight, int32_t flags);
    // Adds a named state's pose without touching the current state.
    void ApplyNamedState(const std::string& stateName, float time, float weight, int32_t flags);
    void CheckEnd(float weight);
    void NextState();
    void Rebase();
    // Around a move of the model: the body carries the root, and back.
    void DetachBody();
    void ReattachBody();

    float GetTime() const { return m_time; }
    void SetTime(float time) { m_time = time; }
    const std::string& GetCurrentStateName() const { return m_currentStateName; }
    int32_t GetEventId() const { return m_eventId; }
    // The body's rotation in the root's frame when the runner started.
    const CQuaternion& GetBodyInRootRotation() const { return m_bodyInRootRotation; }
    CFrame* GetRoot() const { return m_root; }
    CFrame* GetBody() const { return m_body; }

protected:
    // Every state change, also into the same state.
    virtual void OnStateChange(const std::string& oldName, const std::string& newName);

private:
    using StateEntry = CAnimationAutomaton::StateEntry;

    C3DObjectGroup& DrivenGroup() const;
    const CAnimationAutomaton::TrackList* DrivenList(const std::string& stateName) const;
    // One transition of the current state for event, or null.
    const StateEntry* ChooseTransition(int32_t event) const;
    static void NormaliseLocalRotation(CFrame& frame);

    const StateEntry* m_currentState = nullptr;
    float m_time = 0.0f;
    C3DObjectGroup* m_mainGroup = nullptr;
    C3DObjectGroup* m_skinGroup = nullptr;
    const CAnimationAutomaton* m_automaton = nullptr;
    int32_t m_eventId = 0;
    int32_t m_lastEventId = 0;
    bool m_randomChoice = true;
    std::string m_currentStateName;
    CQuaternion m_rootInBodyRotation;
    C3DVector m_rootInBodyPosition;
    CQuaternion m_bodyInRootRotation;
    C3DVector m_bodyInRootPosition;
    CFrame* m_root = nullptr;
    CFrame* m_body = nullptr;
    CFrame* m_savedRootParent = nullptr;
};
