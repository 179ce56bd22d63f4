#pragma once
#include "items/Item.h"
#include "items/SpwAnim.h"
#include "items/SpwAnimationAutomata.h"

#include "engine3d/AnimationTrack.h"
#include "framework/3DVector.h"
#include "framework/Frame.h"

#include <memory>
#include <string>

class CDecor;
class CItemScene;
class CSoundManagerEx;
class CSpr;
class CSpwFile;

// What a decor keeps of a sprite-world item's animation between two visits
// of its scene, under the item's key.
struct SavedSpwState {
    std::string animation;
    int32_t frameOffset = 0;
    int32_t loopCounter = 0;
    int32_t phase = 0;
    bool visible = true;
    std::string automatonState;
};

// The animated sprite of a scene: frames of a sprite-world file painted on
// the panorama's faces, or of a plain sprite file drawn on the screen. It
// plays one named animation at a time, may follow an automaton, breaks into
// idle animations, plays each animation's sounds and tells the scene's script
// about the mouse and about the ends of animation parts.
class CSpwItem : public CItem {
public:
    static constexpr int32_t kSpriteWorld = 0;
    static constexpr int32_t kPlainSprite = 1;
    static constexpr int32_t kDefaultFps = 15;

    explicit CSpwItem(std::string name = {}, std::string file = {});
    ~CSpwItem() override;

    // ---- The item factory ---------------------------------------------------
    static bool RegisterLoader();
    static bool Loader(CByteReader& data, std::unique_ptr<ItemBlock>& block);
    static CItem* Creater(ItemBlock* block, CItemScene* scene);
    static void Destroyer(std::unique_ptr<ItemBlock>& block, CItemScene* scene);
    // Makes a freshly constructed item from arguments; its animations come
    // from its automaton file. On failure the item deletes itself and null
    // is answered.
    CSpwItem* CreateFromArgs(const std::string& name, const std::string& file, bool clickable, int32_t behaviour,
                             int32_t frameDuration, CItemScene* scene);
    // A clone of a plain-sprite item sharing its sprite, tables and sounds;
    // null for a sprite world.
    CSpwItem* CreateInstance(const std::string& name) const;

    // ---- Module settings ----------------------------------------------------
    static void SetInteractive(bool interactive) { s_interactive = interactive; }
    static bool IsInteractive() { return s_interactive; }
    // Keeps the low byte; only 1..127 frames per second are taken.
    static bool SetFPS(int32_t fps);
    static int32_t GetFPS() { return s_fps; }
    // The frame duration the factory gives: trunc(1000 / fps).
    static int32_t FrameDurationOf(int32_t fps);
    static void FlushComp();

    // ---- Item operations ----------------------------------------------------
    void Release() override;
    void OnPaint() override;
    void Update(int32_t time) override;
    void OnPrePaint() override;
    void SetPosition(float x, float y) override;
    void SetVisible(bool visible) override;
    virtual bool Create(const std::string& name, const std::string& file, int32_t frameDuration);
    virtual bool HitTestFrame(int32_t x, int32_t y);
    virtual int32_t SetAnimPhase(const std::string& name, int32_t part);
    virtual bool SetAnimFrame(const std::string& name, int32_t frame);

    // ---- Animations ---------------------------------------------------------
    // frame: a frame of the first part to start at, -1 its first; reset
    // starts the loop counter again.
    bool PlayAnim(const char* name, int32_t frame, bool reset);
    // As PlayAnim, keeping the running frame clock.
    bool PlayAnimNoTimeReset(const char* name, int32_t frame, bool reset);
    int32_t StopAnim();
    int32_t StopAnimSilently();
    int32_t GetCurrentAnimFrame() const;
    int32_t GetPhaseFrame(const std::string& name, int32_t phase) const;
    void SetAnimEvent(const std::string& event, const char* script);
    // The event the automaton is given next, and the Lua text run when it fires.
    const std::string& GetAnimEvent() const { return m_pendingEvent; }
    const std::string& GetAnimEventScript() const { return m_pendingScript; }
    void AutomatonStep(bool notifyStart, bool notifyLoop, bool notifyEnd);
    bool IsAnimPaused() const { return m_paused; }
    void SetAnimPaused(bool paused) { m_paused = paused; }
    // The current animation's name; empty when none.
    const std::string& GetCurrentAnim() const;
    const SpwAnim* GetCurrentAnimation() const { return m_hasCurrent ? &m_current->second : nullptr; }
    bool HasAnimation(const std::string& name) const { return m_table && m_table->contains(name); }
    const SpwAnimTable* GetAnimTable() const { return m_table; }
    const CSpwAnimationAutomataState& GetAutomatonState() const { return m_automatonState; }
    bool HasAutomaton() const { return m_hasAutomaton; }
    // Plays from a table made elsewhere, over frameCount frames whose file is
    // drawn by others (items built in code, fixtures).
    void SetAnimations(SpwItemBlock& block, int32_t frameCount);
    // Reads the item's automaton file, trying ".au2" before ".aut" and the
    // file's first four characters after its whole name.
    bool LoadAutomaton(SpwItemBlock& block);

    // ---- State kept by the decor --------------------------------------------
    // From the file name without folder and extension: its first two
    // characters (the family) and its fourth (the code).
    void GetStateKey(std::string& family, std::string& code) const;
    std::string GetStateKey() const;
    void SaveAnimState(CDecor& decor) const;
    // False when the decor keeps nothing usable under the item's key.
    bool RestoreAnimState(CDecor& decor);

    // ---- Other --------------------------------------------------------------
    int32_t GetContentKind() const { return m_plainSprite ? kPlainSprite : kSpriteWorld; }
    const std::string& GetFile() const { return m_file; }
    int32_t GetFrameCount() const { return m_frameCount; }
    int32_t GetFrameDuration() const { return m_frameDuration; }
    void SetFrameDuration(int32_t milliseconds) { m_frameDuration = milliseconds; }
    // The first frame of the part the animation is set to (start, else loop,
    // else end); -1 for an unknown animation or one set to no part, and (with
    // a log line) for one set to several.
    int32_t GetAnimStartIndex(const std::string& name) const;
    int32_t GetBehaviour() const { return m_behaviour; }
    void SetBehaviour(int32_t behaviour) { m_behaviour = behaviour; }
    void SetTransparency(int32_t level);
    int32_t GetTransparency() const;
    // The 3D sound parameters of an animation's sounds; null without them.
    ItemSound3DParams* GetAnimSoundParams(const std::string& name);
    // Finds the placement again: in a 3D scene the view's model object named
    // after the item, then the decor's frame named so, else the first
    // animation of the database of the item and the decor.
    void SetupPlacement();
    // The placement's depth through the scene's 3D camera: 0 at its near
    // plane, 1 at its far plane; 0 without a camera.
    float PlacementDepth() const;
    CFrame& Node() { return m_node; }
    const CFrame& Node() const { return m_node; }
    const C3DVector& GetWorldPosition() const { return m_position; }
    // The scene the item was made for; null for items made in code.
    CItemScene* GetScene() const { return m_scene; }
    void SetScene(CItemScene* scene) { m_scene = scene; }
    const std::vector<SpwTic>* GetTics() const { return m_tics; }
    std::vector<SpwTic>* GetTics() { return m_tics; }

private:
    bool SetUp(SpwItemBlock& block, CItemScene* scene, int32_t frameDuration);
    void UseTable(SpwItemBlock& block);
    void StorePosition() { m_position = m_node.WorldPosition(); }
    // Poses the placement node by the placement track at the current frame,
    // then stores the position.
    void PlaceAndStorePosition();
    void DrawPlacementAxes();
    bool StartAnim(const char* name, int32_t frame, bool reset);
    void StopSounds(SpwAnim& animation);
    void NotifyAnim(bool startEnded, bool loopEnded, bool endEnded) const;
    void NotifyAnim(const std::string& anim, bool startEnded, bool loopEnded, bool endEnded) const;
    void NotifyParts(const SpwAnimTable::iterator& ended, bool start, bool loop, bool end) const;
    bool PlayDefault();
    // The animation step; false when the update ends there.
    bool StepAnimation(int32_t now);
    // One pass of the frame clock; false ends the whole update.
    bool StepFrame(int32_t now);
    void EndOfStart(SpwAnimTable::iterator before, int32_t now);
    void EndOfLoop(SpwAnimTable::iterator before, int32_t now);
    void EndOfEnd(SpwAnimTable::iterator before, int32_t now);
    void EndOfAnimation(bool stop, int32_t now);
    void HandleMouse();
    void LeaveIfHovered(std::string& hovered) const;
    void ChooseCursor() const;
    std::string Key() const { return "SPW" + GetName(); }
    CSoundManagerEx* SoundManager() const;

    static inline bool s_interactive = true;
    static inline int32_t s_fps = kDefaultFps;

    std::string m_file;
    std::vector<SpwTic>* m_tics = nullptr;
    C3DVector m_position;
    bool m_plainSprite = false;
    std::shared_ptr<CSpwFile> m_world;
    std::shared_ptr<CSpr> m_sprite;
    int32_t m_frameCount = 0;
    int32_t m_frameDuration = 0;
    int32_t m_frameTimer = -1;
    bool m_clickable = false;
    bool m_paused = false;
    int32_t m_behaviour = 0;
    bool m_firstFramePending = true;
    SpwAnimTable* m_table = nullptr;
    SpwAnimTable::iterator m_current;
    bool m_hasCurrent = false;
    CFrame m_node;
    CAnimationTrack m_track;  // the placement track, empty unless a database gives one
    CItemScene* m_scene = nullptr;
    bool m_hasAutomaton = false;
    std::string m_pendingEvent;
    std::string m_pendingScript;
    bool m_scriptDue = false;
    std::shared_ptr<CSpwAnimationAutomata> m_automaton;
    CSpwAnimationAutomataState m_automatonState;
    bool m_screenPositioned = false;
    int32_t m_lastShownFrame = 0;
    bool m_instance = false;
    std::unique_ptr<SpwItemBlock> m_argBlock;
};
