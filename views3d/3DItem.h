#pragma once
#include "engine3d/3DScene.h"
#include "engine3d/NavPath.h"
#include "engine3d/RenderQueue.h"
#include "framework/3DVector.h"
#include "framework/Frame.h"
#include "framework/Quaternion.h"
#include "items/Item.h"
#include "items/ItemBlock.h"
#include "views3d/AnimationAutomataState.h"
#include "views3d/FixedView3DItem.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CCamera;
class CFixedView3DItem;
class CItemSoundSet;
class CLoader;
class CSoundManagerEx;
class C3DItem;

// The parameter block of a "C3DItem" scene record: the item's name, its
// model file, a spare name, and one sound set per automaton state.
struct C3DItemRecord : ItemBlock {
    std::string name;
    std::string modelFile;
    std::string extraName;
    std::map<std::string, std::unique_ptr<CItemSoundSet>> soundSets;
};

// The automaton runner of a 3D item: state changes switch the item's sound
// set and tell its script "End" of the old state, then "Start" of the new.
class C3DItemAnimationAutomataState : public CAnimationAutomataState {
public:
    C3DItem* owner = nullptr;

protected:
    void OnStateChange(const std::string& oldName, const std::string& newName) override;
};

// A character of a fixed 3D view: a .db model posed by its own animation or
// by the automaton of the state file beside it, moved by scripts along paths
// of the view's grounds, with sounds per animation state. Made by the item
// factory from "C3DItem" records; a decor carries it from one scene to the
// next, where the next scene's record of the same name takes it over.
class C3DItem : public CItem, public CViewCharacter {
public:
    static constexpr float kDefaultAnimationSpeed = 30.0f;
    // Up, for facing: only the horizontal part of a direction counts.
    static constexpr C3DVector kWorldUp{0.0f, -1.0f, 0.0f};

    explicit C3DItem(std::string name = {});
    ~C3DItem() override;

    // ---- Item factory ------------------------------------------------------
    static bool RegisterLoader();
    static bool Loader(CByteReader& data, std::unique_ptr<ItemBlock>& block);
    static CItem* Creater(ItemBlock* block, CItemScene* scene);
    static void Destroyer(std::unique_ptr<ItemBlock>& block, CItemScene* scene);
    // State files are checked strictly, with message boxes (the core's 3D
    // debug switch); off by default.
    static void SetStrictStateFiles(bool strict);

    // ---- Item slots --------------------------------------------------------
    // Loads the model through the file manager from the model file's folder,
    // and the automaton of its state file (".au2", else ".aut").
    bool Create(const std::string& itemName, const std::string& modelFile);
    // The same with the model's folder opened by loader (null: no files).
    bool Create(const std::string& itemName, const std::string& modelFileName, CLoader* loader);
    void Release() override;
    // One frame: the animation or the automaton steps by the time since the
    // last update, the item follows the view's ground, plays its sounds,
    // reports the trigger volumes it is in and tells "PostUpdate".
    void Update(int32_t time) override;
    // Draws the item through the scene's camera when it is visible.
    void OnPaint() override;
    bool IsInside(float, float) const override { return false; }
    void Refresh() override {}
    // A take-over by a new scene: no elapsed time at the next update, no
    // path, no final targets.
    void ResetMotion();

    // ---- Animation control -------------------------------------------------
    void PlayAnimation(const std::string& stateName);
    // Adds a state's pose at frame on top of the current one.
    void AddAnimation(const std::string& stateName, float frame);
    void SetEvent(const std::string& eventName);
    void SetBehavior(const std::string& word);
    void StopAnimation();
    void SetPlaying(bool playing) { m_playing = playing; }
    bool IsPlaying() const { return m_playing; }
    std::string GetAnimationName() const;
    // "Anim3DNotify" to the item's script, else "DefaultAnim3DNotify".
    void NotifyAnim3D(const char* event, const std::string& stateName);

    // ---- Placement (world values) ------------------------------------------
    using CItem::SetPosition;  // the 2D placement of every item
    C3DVector GetPosition() const;
    // record: the final approach's target becomes the new position.
    void SetPosition(const C3DVector& position, bool record);
    CQuaternion GetRotation() const;
    void SetRotation(const CQuaternion& rotation);
    // A node under the world root placed as the frame that carries the item.
    CFrame GetFrame() const;
    void SetOrientation(const C3DVector& direction);
    void SetOrientation(const CQuaternion& rotation);
    void TurnTowards(const C3DVector& direction, float fraction);
    void TurnTowards(const CQuaternion& rotation, float fraction);
    // Turns the item's -z axis towards point.
    void SteerTowards(const C3DVector& point, float fraction);
    // Radians, signed: 0 once SteerTowards has turned the item fully.
    float GetAngleTo(const C3DVector& point) const;
    void MoveTowards(const C3DVector& target, float fraction);

    // ---- Paths and the final approach --------------------------------------
    void SetPath(const CNavPath& path);
    void SetPath(const CNavPath& path, const CQuaternion& finalRotation);
    void ClearPath() { m_path.points.clear(); }
    // The point distance further along the path (not moved there); true
    // when that reaches the path's end, and for an empty path.
    bool ComputePathNextPosition(float distance);
    const C3DVector& GetPathNextPosition() const { return m_nextPathPosition; }
    C3DVector GetPathEndPosition() const;
    // Moves and turns by the fractions towards the pending targets; true,
    // with "InterpolationNotify", once nothing is left to do.
    bool FinalizeInterpolation(float positionFraction, float rotationFraction);
    static bool FacesAlike(const CQuaternion& target, const CQuaternion& current, float tolerance);
    // Logs the rotations of the automaton's frames that are not unit.
    void CheckRotations() const;
    // Puts the item where the view model's object of that name is: flags 0
    // or with 1 its position (recorded as the target), 0 or with 2 its
    // orientation. Nothing without a view or such an object.
    void PlaceOnObject(const std::string& name, uint32_t flags);

    // ---- Update steps ------------------------------------------------------
    // The model's own animation: seconds at animationSpeed; past the end it
    // loops or stays on the last frame, telling "End" each time.
    void AdvanceAnimation(float seconds, bool loop);
    // "UpdateAutomaton" to the scripts, before the automaton's step.
    void NotifyUpdateAutomaton();
    // The automaton's step with the pending event, which is then spent.
    void UpdateAutomaton(float seconds);
    // "TriggerNotify" Enter, Inside and Leave for the view's "#Trigger"
    // volumes holding the item's position.
    void UpdateTriggers();
    const std::vector<std::string>& GetTriggersInside() const { return m_triggersInside; }

    // ---- Drawing -----------------------------------------------------------
    struct Sphere {
        C3DVector centre;
        float radius = 0.0f;
    };
    // The model's bounding sphere placed in the world; it follows the
    // skeleton when the model has one. The radius is not scaled.
    Sphere GetBoundingSphere() const;
    // The model through queue seen by camera, with the view's projector,
    // two strongest lights and fog.
    void Draw(CRenderQueue& queue, const CCamera& camera);
    // ---- In the view's mirror and shadows ----------------------------------
    // Bit 0 of castsShadow: the view's shadow pass draws this item's shadow.
    int32_t castsShadow = 1;
    bool IsShownInView() const override { return IsVisible(); }
    bool CastsShadow() const override { return (castsShadow & 1) != 0; }
    void GetWorldSphere(C3DVector& centre, float& radius) const override;
    C3DVector GetWorldPosition() const override { return GetPosition(); }
    void DrawThrough(CRenderQueue& queue, const CCamera& camera) override { Draw(queue, camera); }
    void DrawInto(CRenderQueue& queue) override { QueueModel(queue); }
    // Texture stage 1 throws the view's projector picture onto the model.
    void SetupProjector(const CCamera& camera);
    void QueueModel(CRenderQueue& queue);
    // The developer overlay: a floor grid, the item's frames, its path and
    // its pending targets.
    void DrawDebug();

    // ---- Fields read by the scene, the view and the scripts ----------------
    C3DScene& GetModel() { return m_model; }
    bool HasAutomaton() const { return m_hasAutomaton; }
    const CAnimationAutomaton& GetAutomaton() const { return m_automaton; }
    C3DItemAnimationAutomataState& GetAutomatonState() { return m_automatonState; }
    CFixedView3DItem* GetView() const { return m_view; }
    CItemScene* GetScene() const { return m_scene; }
    const std::deque<C3DVector>& GetPath() const { return m_path.points; }
    bool IsPositionTargetPending() const { return m_positionTargetPending; }
    const C3DVector& GetPositionTarget() const { return m_positionTarget; }
    bool IsRotationTargetPending() const { return m_rotationTargetPending; }
    const CQuaternion& GetRotationTarget() const { return m_rotationTarget; }
    float animationSpeed = kDefaultAnimationSpeed;
    float GetAnimationTime() const { return m_animationTime; }
    const std::string& GetPendingEvent() const { return m_pendingEvent; }
    const std::string& GetBehavior() const { return m_behavior; }
    void SetInterpolationArgument(std::string argument) { m_interpolationArgument = std::move(argument); }
    const C3DVector& GetOrientation() const { return m_orientation; }
    CItemSoundSet* GetCurrentSoundSet() const { return m_currentSoundSet; }
    const std::map<std::string, std::unique_ptr<CItemSoundSet>>* GetSoundSets() const { return m_soundSets; }

private:
    friend class C3DItemAnimationAutomataState;

    const CFrame& ActiveRoot() const;
    CFrame& ActiveRoot();
    // With an automaton: the body placed in the world, the rest of the
    // model carried along.
    void PlaceBody(const C3DVector& position, const CQuaternion& rotation);
    CItemSoundSet* FindSoundSet(const std::string& stateName) const;
    bool LoadAutomaton(const std::string& stateFile, CLoader* loader);
    void FollowGround();
    void UpdateSounds(int32_t now);
    void DebugKeys(float seconds);
    void NotifyTrigger(const char* event, const std::string& trigger);
    // The view's trigger objects, found again when the view changes.
    const std::vector<const C3DObject*>& TriggerObjects();
    void ChooseLights(CRenderQueue& queue, const C3DVector& centre);

    static bool s_strictStateFiles;

    CFixedView3DItem* m_view = nullptr;
    C3DScene m_model;
    CNavPath m_path;  // with the goalOffGround of the last path given
    bool m_playing = false;
    float m_animationTime = 0.0f;
    bool m_hasAutomaton = false;
    CAnimationAutomaton m_automaton;
    C3DItemAnimationAutomataState m_automatonState;
    C3DVector m_nextPathPosition;
    std::string m_pendingEvent;
    std::string m_behavior;
    bool m_positionTargetPending = false;
    C3DVector m_positionTarget;
    bool m_rotationTargetPending = false;
    CQuaternion m_rotationTarget;
    C3DVector m_orientation{0.0f, -1.0f, 0.0f};
    std::string m_interpolationArgument;
    CItemSoundSet* m_currentSoundSet = nullptr;
    const std::map<std::string, std::unique_ptr<CItemSoundSet>>* m_soundSets = nullptr;
    CItemScene* m_scene = nullptr;
    std::vector<std::string> m_triggersInside;  // in name order

    // Kept from frame to frame so that a frame allocates nothing.
    CRenderQueue m_queue;
    const CFixedView3DItem* m_triggerView = nullptr;
    size_t m_triggerSceneObjects = 0;
    std::vector<const C3DObject*> m_triggerObjects;
    std::vector<const std::string*> m_triggersNow;
    std::vector<uint8_t> m_stillInside;
    std::vector<std::pair<float, const CLight*>> m_lightWeights;
};
