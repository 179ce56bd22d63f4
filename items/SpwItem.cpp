/*
 * Plays the animations of a sprite-world item: it steps a frame clock, tells scripts when parts
 * end, changes animation by automaton, tic or default, and handles mouse and drawing. Loader reads
 * the record, the automaton's text may then rewrite it, and SetUp loads the picture file and ties
 * the item to the block's table. Update runs the clock before the mouse; the paint methods only
 * read the current frame. Phase, frame and loop counter live in the table's entries, not in the
 * item. Script handlers can change the current animation, so code that goes on after a
 * notification checks it again.
 */
#include "items/SpwItem.h"

#include "core/Core.h"
#include "core/Interface.h"
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "engine3d/Camera.h"
#include "engine3d/Matrix4.h"
#include "engine3d/SceneDatabase.h"
#include "files/DataFileName.h"
#include "framework/ByteReader.h"
#include "framework/Display.h"
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "items/ItemScene.h"
#include "items/SceneItem.h"
#include "items/Spr.h"
#include "items/SpwFile.h"
#include "items/TicTable.h"
#include "items/WarpItem.h"
#include "sound/SoundManagerEx.h"
#include "views3d/3DSceneManager.h"
#include "views3d/FixedView3DItem.h"
#include "framework/DebugDrawing.h"
#include "framework/Keyboard.h"

#include <algorithm>
#include <strings.h>

namespace {

constexpr int32_t kLeftButton = 0;
// The smallest record of one animation: its name's length, 4 flags, 7 numbers,
// 3 flags, a sound set of 7 numbers and the tic count.
constexpr uint64_t kSmallestAnimation = 4 + 4 + 28 + 3 + 28 + 4;
// The length of the tic's text and its two numbers, 4 bytes each.
constexpr uint64_t kSmallestTic = 12;
constexpr int32_t kMaxFps = 127;

// The extension is compared without regard to case; a name without a dot counts as a plain sprite.
bool IsSpriteWorldFile(const std::string& file)
{
    const size_t dot = file.rfind('.');
    return dot != std::string::npos && strcasecmp(file.c_str() + dot, ".SPW") == 0;
}

// Only the byte 1 means true; 2 or 255 reads as false.
bool ReadFlag(CByteReader& in) { return in.ReadU8() == 1; }

// The reads follow the layout of the record, so their order must not change, nor that of the
// fields in the pointer list below.
bool ReadAnimation(CByteReader& in, SpwItemBlock& block)
{
    const std::string name = CItem::ReadString(in);
    SpwAnim anim;
    anim.isDefault = ReadFlag(in);
    anim.hasStart = ReadFlag(in);
    anim.hasLoop = ReadFlag(in);
    anim.hasEnd = ReadFlag(in);
    for (int32_t* field : {&anim.startFirst, &anim.startLast, &anim.loopFirst, &anim.loopLast, &anim.loopCount,
                           &anim.endFirst, &anim.endLast})
        *field = in.ReadI32();
    anim.notifyStart = ReadFlag(in);
    anim.notifyLoop = ReadFlag(in);
    anim.notifyEnd = ReadFlag(in);
    anim.soundSet = std::make_unique<CItemSoundSet>();
    anim.soundSet->Load(in);
    const uint32_t ticCount = in.ReadU32();
    // The count is checked before the loop, so a damaged one cannot make it run on.
    if (!in.CanHold(ticCount, kSmallestTic)) {
        in.Fail();
        return false;
    }
    for (uint32_t i = 0; i < ticCount && in.Ok(); ++i) {
        SpwTic tic;
        tic.text = CItem::ReadString(in);
        tic.chance = in.ReadI32();
        tic.minInterval = in.ReadI32();
        tic.owner = name;
        block.tics.push_back(std::move(tic));
    }
    // A repeated name replaces the earlier animation, while the tics read for both stay in the
    // block.
    block.animations[name] = std::move(anim);
    return in.Ok();
}

// Frames from data reach the sprite library only inside the file.
void KeepInsideFile(SpwAnim& anim, int32_t frameCount)
{
    // Needs a frame count of at least 1, since clamp requires its upper bound not to lie below the
    // lower. Create refuses files without frames for the same reason.
    const auto inside = [frameCount](int32_t& frame) { frame = std::clamp(frame, 0, frameCount - 1); };
    // A last loop frame of -1 stands for the end of the file: with 40 frames it becomes 40 here
    // and 39 by the clamp below.
    if (anim.loopLast == -1)
        anim.loopLast = frameCount;
    for (int32_t* frame : {&anim.startFirst, &anim.startLast, &anim.loopFirst, &anim.loopLast, &anim.endFirst,
                           &anim.endLast, &anim.currentFrame})
        inside(*frame);
}

// Pixel coordinates of the display, no world or view transform: the sprite
// library's pieces are placed in screen pixels.
void UseScreenTransforms()
{
    const CDisplaySettings& settings = CDisplay::GetSettings();
    CMatrix4 projection;
    projection.SetProjection(0.0f, 0.0f, float(settings.width), float(settings.height), 0.0f, 1.0f,
                             CDisplay::GetProjectionFlags() | CMatrix4::kOrthographic);
    CDisplay::SetTransform(1, projection);
    CDisplay::SetTransform(2, CMatrix4());
    CDisplay::SetTransform(0, CMatrix4());
}

// Gives GetCurrentAnim something lasting to refer to when nothing plays.
const std::string& EmptyName()
{
    static const std::string empty;
    return empty;
}

}  // namespace

// For an animation without parts the current frame comes back, so setting the frame from this
// result leaves it unchanged.
int32_t SpwAnim::PhaseFirst(int32_t part) const
{
    switch (part) {
    case kStart:
        return startFirst;
    case kLoop:
        return loopFirst;
    case kEnd:
        return endFirst;
    default:
        return currentFrame;
    }
}

int32_t SpwAnim::PhaseLast(int32_t part) const
{
    switch (part) {
    case kStart:
        return startLast;
    case kLoop:
        return loopLast;
    case kEnd:
        return endLast;
    default:
        return currentFrame;
    }
}

// ---- Factory ------------------------------------------------------------------

CSpwItem::CSpwItem(std::string name, std::string file) : CItem(std::move(name), kSpw), m_file(std::move(file))
{
    // An item without a file name is not yet a plain sprite; Create decides again once it knows
    // the file.
    m_plainSprite = !m_file.empty() && !IsSpriteWorldFile(m_file);
}

CSpwItem::~CSpwItem() { Release(); }

bool CSpwItem::RegisterLoader() { return AddLoader("CSpwItem", Loader, Creater, Destroyer, 88); }

// The block is handed over only after the whole record was read, so a failure leaves the caller's
// pointer untouched.
bool CSpwItem::Loader(CByteReader& data, std::unique_ptr<ItemBlock>& block)
{
    auto loaded = std::make_unique<SpwItemBlock>();
    loaded->itemName = ReadString(data);
    loaded->file = ReadString(data);
    const uint32_t count = data.ReadU32();
    loaded->clickable = ReadFlag(data);
    loaded->behaviour = data.ReadI32();
    // An animation takes at least 71 bytes, so a count of 1000 is accepted only if 71000 bytes can
    // still follow.
    if (!data.CanHold(count, kSmallestAnimation)) {
        LogMessage("Erreur( CSpwItem \\ Loader ):Nombre d'animations invalide (%u) !\n", count);
        return false;
    }
    for (uint32_t i = 0; i < count && data.Ok(); ++i)
        ReadAnimation(data, *loaded);
    loaded->initialAnimation = ReadString(data);
    if (!data.Ok())
        return false;
    block = std::move(loaded);
    return true;
}

CItem* CSpwItem::Creater(ItemBlock* block, CItemScene* scene)
{
    if (!block || !scene)
        return nullptr;
    auto item = std::make_unique<CSpwItem>();
    auto& data = static_cast<SpwItemBlock&>(*block);
    // The automaton has to come before SetUp: it rewrites animations and the initial animation,
    // which SetUp then looks up and keeps inside the file.
    item->LoadAutomaton(data);
    // On failure the item is deleted here. On success it points into the block, which therefore
    // has to outlive it.
    if (!item->SetUp(data, scene, FrameDurationOf(s_fps)))
        return nullptr;
    return item.release();
}

void CSpwItem::Destroyer(std::unique_ptr<ItemBlock>& block, CItemScene*)
{
    // The tics are taken out of the tic table before the block that holds them is freed.
    if (auto* data = dynamic_cast<SpwItemBlock*>(block.get()))
        CTicTable::Get().Forget(data->tics);
    block.reset();
}

// Builds the block a record would have given, and the item owns it. On failure the item deletes
// itself, so it has to come from new, and the caller must not touch it after a null result.
CSpwItem* CSpwItem::CreateFromArgs(const std::string& name, const std::string& file, bool clickable,
                                   int32_t behaviour, int32_t frameDuration, CItemScene* scene)
{
    m_argBlock = std::make_unique<SpwItemBlock>();
    m_argBlock->itemName = name;
    m_argBlock->file = file;
    m_argBlock->clickable = clickable;
    m_argBlock->behaviour = behaviour;
    LoadAutomaton(*m_argBlock);
    if (!scene || !SetUp(*m_argBlock, scene, frameDuration)) {
        delete this;
        return nullptr;
    }
    return this;
}

// The creater's steps from the background check on.
bool CSpwItem::SetUp(SpwItemBlock& block, CItemScene* scene, int32_t frameDuration)
{
    CSceneItem* background = scene->GetBackgroundItem();
    if (!background) {
        LogMessage("Erreur( CSpwItem \\ Creater ):Erreur pointeur de warp invalide !\n");
        return false;
    }
    const bool created = Create(block.itemName, block.file, frameDuration);
    auto* warp = dynamic_cast<CWarpItem*>(background);
    // Only a sprite-world file on a warp background gets a panorama; without one CSpwFile draws
    // nothing and reports no hits.
    if (created && m_world && warp)
        m_world->SetPanorama(warp->GetSpwPanorama());
    m_scene = scene;
    if (!created)
        return false;
    SetScriptId(scene->GetScriptId());
    UseTable(block);
    m_clickable = block.clickable;
    m_behaviour = block.behaviour;
    CSoundManagerEx* sounds = SoundManager();
    for (auto& [name, anim] : *m_table) {
        // Without a sound manager no sounds are created, but the parameters are still initialised.
        if (anim.soundSet && sounds)
            anim.soundSet->CreateSounds(*sounds);
        if (anim.soundSet)
            anim.soundSet->InitParams();
        // This runs after UseTable on purpose: the current frame it took from the data is brought
        // inside the file as well.
        KeepInsideFile(anim, m_frameCount);
    }
    SetupPlacement();
    if (m_behaviour != 0)
        SetNotify(true, scene);
    // Comes last because the position depends on the current frame and on the node or track found
    // by SetupPlacement.
    PlaceAndStorePosition();
    return true;
}

// Keeps pointers and an iterator into the block, with no copy of its contents. An unknown initial
// animation leaves the item with nothing playing.
void CSpwItem::UseTable(SpwItemBlock& block)
{
    m_table = &block.animations;
    m_tics = &block.tics;
    m_current = m_table->find(block.initialAnimation);
    m_hasCurrent = m_current != m_table->end();
    if (!m_hasCurrent)
        return;
    SpwAnim& anim = m_current->second;
    anim.phase = anim.FirstPhase();
    anim.currentFrame = anim.PhaseFirst(anim.phase);
}

// Gives the item a table and a frame count without loading a picture file. The count has to be at
// least 1 for the clamping, and a frame duration that is already set stays.
void CSpwItem::SetAnimations(SpwItemBlock& block, int32_t frameCount)
{
    m_frameCount = frameCount;
    if (m_frameDuration == 0)
        m_frameDuration = FrameDurationOf(s_fps);
    UseTable(block);
    for (auto& [name, anim] : *m_table)
        KeepInsideFile(anim, m_frameCount);
}

// The clone shares picture, table and automaton with this item, so both also move the same phase
// and frame of an animation. The block behind the table has to outlive the clone. Sprite-world
// files cannot be cloned.
CSpwItem* CSpwItem::CreateInstance(const std::string& name) const
{
    if (!m_plainSprite)
        return nullptr;
    auto clone = std::make_unique<CSpwItem>(GetName(), m_file);
    clone->m_tics = m_tics;
    clone->m_sprite = m_sprite;
    clone->m_frameCount = m_frameCount;
    clone->m_frameDuration = m_frameDuration;
    clone->m_clickable = m_clickable;
    clone->m_behaviour = m_behaviour;
    clone->m_table = m_table;
    clone->m_current = m_current;
    clone->m_hasCurrent = m_hasCurrent;
    clone->m_scene = m_scene;
    clone->m_hasAutomaton = m_hasAutomaton;
    clone->m_automaton = m_automaton;
    clone->m_automatonState = m_automatonState;
    // Marks the clone so that its Release only drops its references and leaves the shared sprite
    // loaded.
    clone->m_instance = true;
    clone->SetScriptId(GetScriptId());
    clone->CItem::Init(name, 0.0f, 0.0f, -1.0f, -1.0f);
    // Looked up again under the clone's own name, which Init has just been given, so a clone can
    // stand elsewhere.
    clone->SetupPlacement();
    return clone.release();
}

bool CSpwItem::Create(const std::string& name, const std::string& file, int32_t frameDuration)
{
    if (file.empty())
        return false;
    m_file = file;
    m_plainSprite = !IsSpriteWorldFile(file);
    if (m_plainSprite) {
        m_sprite = std::make_shared<CSpr>();
        if (!m_sprite->Load(file.c_str()))
            return false;
        m_frameCount = m_sprite->GetNb();
    } else {
        m_world = std::make_shared<CSpwFile>();
        if (!m_world->Load(file.c_str()))
            return false;
        m_frameCount = m_world->GetFrameCount();
    }
    if (m_frameCount < 1) {
        LogMessage("Erreur( CSpwItem \\ Create ):Fichier sans image (%s) !\n", file.c_str());
        return false;
    }
    // The value -1 means that the clock has not started; the next StepAnimation replaces it with a
    // full frame duration.
    m_frameTimer = -1;
    m_frameDuration = frameDuration;
    return CItem::Init(name, m_x, m_y, m_width, m_height);
}

void CSpwItem::Release()
{
    // An instance must not empty a sprite that others still draw.
    if (!m_instance) {
        if (m_world)
            m_world->Release();
        if (m_sprite)
            m_sprite->Release();
        if (m_argBlock) {
            // The tics leave the tic table first, then the block goes, and with it whatever the
            // table pointers and the current iterator refer to; hence the resets below.
            CTicTable::Get().Forget(m_argBlock->tics);
            m_argBlock.reset();
            m_table = nullptr;
            m_tics = nullptr;
            m_hasCurrent = false;
        }
    }
    m_world.reset();
    m_sprite.reset();
    CItem::Release();
}

// ---- Module settings ------------------------------------------------------------

bool CSpwItem::SetFPS(int32_t fps)
{
    // Only the low byte counts: 281 is taken as 25, while 200 turns into -56 and is refused. The
    // new rate reaches items created later; existing ones keep their frame duration.
    const int8_t lowByte = int8_t(uint8_t(fps));
    if (lowByte < 1 || lowByte > kMaxFps)
        return false;
    s_fps = lowByte;
    return true;
}

// Milliseconds per frame, cut down to a whole number: 24 gives 41. The rate must not be 0, which
// SetFPS rules out.
int32_t CSpwItem::FrameDurationOf(int32_t fps) { return int32_t(1.0 / double(fps) * 1000.0); }

void CSpwItem::FlushComp() { CSpwFile::FlushComp(); }

// The level is passed straight to the loaded picture and not kept in the item, so a call before
// Create has no effect.
void CSpwItem::SetTransparency(int32_t level)
{
    if (m_sprite)
        m_sprite->SetTransparency(level);
    else if (m_world)
        m_world->SetTransparency(level);
}

int32_t CSpwItem::GetTransparency() const
{
    return m_sprite ? m_sprite->GetTransparency() : m_world ? m_world->GetTransparency() : 0;
}

ItemSound3DParams* CSpwItem::GetAnimSoundParams(const std::string& name)
{
    if (!m_table)
        return nullptr;
    const auto found = m_table->find(name);
    if (found == m_table->end() || !found->second.soundSet)
        return nullptr;
    return &found->second.soundSet->GetParams();
}

// Null without a core or a decor; callers then leave out the sounds and go on.
CSoundManagerEx* CSpwItem::SoundManager() const
{
    CDecor* decor = GetCore() ? GetCore()->GetCurDecor() : nullptr;
    return decor ? decor->GetSoundManager() : nullptr;
}

// ---- Placement ------------------------------------------------------------------

// In a 3D scene the view's model object named after the item and its file,
// else after the item; then the decor's frame named so; else the first animation of the database named after the item and the
// decor's short name is the placement track; else the item stays at the
// origin.
void CSpwItem::SetupPlacement()
{
    // Node and track are emptied first, so a search without a result leaves the item at the origin
    // instead of its former place.
    m_node = CFrame();
    m_track = CAnimationTrack();
    const std::string file = DataFileBaseName(m_file);
    // The file adds what follows its fourth character: an item "door" with the file name
    // "SP01open" is looked up as "dooropen". With four characters or fewer the key is the bare
    // name.
    const std::string key = GetName() + (file.size() > 4 ? file.substr(4) : std::string());
    CItemScene* scene = m_scene;
    if (!scene && GetCore())
        scene = GetCore()->GetCurScene();
    if (scene && scene->GetType() == CItemScene::k3D) {
        if (auto* view = dynamic_cast<CFixedView3DItem*>(scene->GetBackgroundItem())) {
            const C3DObject* object = view->scene.FindObject(key);
            if (!object)
                object = view->scene.FindObject(GetName());
            if (object) {
                // World position, rotation and scale are copied into a frame under the root, so
                // later moves of the object are not followed.
                m_node = CFrame(CFrame::Root(), object->frame.WorldPosition(), object->frame.WorldRotation(),
                                object->frame.WorldScale());
                return;
            }
        }
    }
    CDecor* decor = GetCore() ? GetCore()->GetCurDecor() : nullptr;
    if (!decor)
        return;
    CFrame frame;
    if (decor->FindFrame(key, frame) || decor->FindFrame(GetName(), frame)) {
        m_node = frame;
        return;
    }
    const C3DSceneManager* manager = GetCore()->Get3DSceneManager();
    CSceneDatabase database;
    if (manager && manager->LoadDatabase(GetName() + decor->GetShortName(), database) &&
        !database.animations.empty())
        CAnimationTrack::FromDb(database.animations.begin()->second, m_track, false);
}

// The frame number serves as the time on the track, so an item with a placement track moves as its
// animation advances.
void CSpwItem::PlaceAndStorePosition()
{
    if (m_hasCurrent)
        CAnimationTrack::Evaluate(m_track, float(m_current->second.currentFrame), m_node, 0);
    StorePosition();
}

void CSpwItem::SetPosition(float x, float y)
{
    CItem::SetPosition(x, y);
    // Only -1 for both coordinates means no position of its own; the picture is then drawn and
    // hit-tested at the screen's origin.
    m_screenPositioned = !(x == -1.0f && y == -1.0f);
}

// ---- Playing animations -----------------------------------------------------------

const std::string& CSpwItem::GetCurrentAnim() const { return m_hasCurrent ? m_current->first : EmptyName(); }

// One-shot sounds are left to play out; the other kinds stop with their animation.
void CSpwItem::StopSounds(SpwAnim& animation)
{
    CSoundManagerEx* sounds = SoundManager();
    if (animation.soundSet && !animation.soundSet->IsOneShot() && sounds)
        animation.soundSet->StopAll(*sounds);
}

// Makes an animation current and puts it at its first part. A null or unknown name stops the one
// that was playing and leaves none current.
bool CSpwItem::StartAnim(const char* name, int32_t frame, bool reset)
{
    if (!m_table)
        return false;
    const auto found = name ? m_table->find(name) : m_table->end();
    // Starting the same animation again leaves its sounds running.
    if (m_hasCurrent && found != m_current)
        StopSounds(m_current->second);
    m_current = found;
    m_hasCurrent = found != m_table->end();
    if (!m_hasCurrent)
        return false;
    m_paused = false;
    if (m_hasAutomaton) {
        // Keeps the automaton in step when an animation is started from outside; a name without a
        // state leaves it where it was. An event still waiting is dropped.
        m_automatonState.SetState(name);
        m_pendingEvent.clear();
    }
    SpwAnim& anim = found->second;
    const int32_t first = anim.FirstPhase();
    // The frame counts from the start of the file, not of the part. If the first part is frames 10
    // to 19, then 12 is accepted, while 5 or -1 begins at 10.
    const bool accepted = frame >= 0 && first != SpwAnim::kNoPhase && frame >= anim.PhaseFirst(first) &&
                          frame <= anim.PhaseLast(first) && frame < m_frameCount;
    anim.phase = first;
    if (first != SpwAnim::kNoPhase)
        anim.currentFrame = accepted ? frame : anim.PhaseFirst(first);
    if (reset)
        anim.loopCounter = 0;
    StorePosition();
    if (anim.soundSet && anim.soundSet->IsOneShot())
        anim.soundSet->RestartDelay();
    // Makes the next StepFrame show the first frame for its full time instead of moving past it.
    m_firstFramePending = true;
    return first != SpwAnim::kNoPhase;
}

bool CSpwItem::PlayAnim(const char* name, int32_t frame, bool reset)
{
    const bool played = StartAnim(name, frame, reset);
    // The new animation starts with a fresh clock. PlayAnimNoTimeReset leaves the clock alone, so
    // time already run counts on.
    if (m_hasCurrent)
        m_frameTimer = -1;
    return played;
}

bool CSpwItem::PlayAnimNoTimeReset(const char* name, int32_t frame, bool reset)
{
    return StartAnim(name, frame, reset);
}

void CSpwItem::NotifyAnim(bool startEnded, bool loopEnded, bool endEnded) const
{
    NotifyAnim(GetCurrentAnim(), startEnded, loopEnded, endEnded);
}

void CSpwItem::NotifyAnim(const std::string& anim, bool startEnded, bool loopEnded, bool endEnded) const
{
    if (CCore* core = GetCore())
        core->GetScriptManager().SpriteAnimNotifyScript(GetScriptId(), GetName().c_str(), anim.c_str(), startEnded,
                                                        loopEnded, endEnded);
}

// The notifications asked for go out in the order start, loop, end, each
// naming the animation whose part ended, whatever a handler plays or stops
// in between: what to send is taken before the first handler runs.
void CSpwItem::NotifyParts(const SpwAnimTable::iterator& ended, bool start, bool loop, bool end) const
{
    const std::string name = ended->first;
    if (start)
        NotifyAnim(name, true, false, false);
    if (loop)
        NotifyAnim(name, false, true, false);
    if (end)
        NotifyAnim(name, false, false, true);
}

int32_t CSpwItem::StopAnim()
{
    if (!m_hasCurrent)
        return 0;
    SpwAnim& anim = m_current->second;
    StopSounds(anim);
    // Each part whose flag is set is reported, even one that has not been reached.
    NotifyParts(m_current, anim.notifyStart, anim.notifyLoop, anim.notifyEnd);
    // Read after the handlers ran, so it belongs to the animation that is current by then, and is
    // -1 if a handler has stopped the item.
    const int32_t frame = GetCurrentAnimFrame();
    m_hasCurrent = false;
    m_firstFramePending = true;
    return frame;
}

// SetVisible stops the item this way, so that hiding it reports nothing to scripts.
int32_t CSpwItem::StopAnimSilently()
{
    if (!m_hasCurrent)
        return 0;
    StopSounds(m_current->second);
    const int32_t frame = GetCurrentAnimFrame();
    m_hasCurrent = false;
    m_firstFramePending = true;
    return frame;
}

// Counts from the first frame of the playing part: frame 12 of a loop that starts at 10 gives 2.
int32_t CSpwItem::GetCurrentAnimFrame() const
{
    if (!m_hasCurrent || m_current->second.phase == SpwAnim::kNoPhase)
        return -1;
    const SpwAnim& anim = m_current->second;
    return anim.currentFrame - anim.PhaseFirst(anim.phase);
}

int32_t CSpwItem::GetPhaseFrame(const std::string& name, int32_t phase) const
{
    if (!m_table)
        return 0;
    const auto found = m_table->find(name);
    return found == m_table->end() ? 0 : found->second.PhaseFirst(phase);
}

// Reduces the animation to the one part given, for everyone who shares the table, and returns the
// phase it had. The current frame does not move. Part 0 takes all parts away and marks the
// animation as default.
int32_t CSpwItem::SetAnimPhase(const std::string& name, int32_t part)
{
    if (!m_table)
        return 0;
    const auto found = m_table->find(name);
    if (found == m_table->end())
        return 0;
    SpwAnim& anim = found->second;
    const int32_t previous = anim.phase;
    anim.hasStart = part == SpwAnim::kStart;
    anim.hasLoop = part == SpwAnim::kLoop;
    anim.hasEnd = part == SpwAnim::kEnd;
    if (part == SpwAnim::kNoPhase)
        anim.isDefault = true;
    anim.phase = part;
    return previous;
}

bool CSpwItem::SetAnimFrame(const std::string& name, int32_t frame)
{
    // Only the limits of the file are checked, not those of the part; a frame beyond the part ends
    // it at the next step.
    if (!m_table || frame < 0 || frame >= m_frameCount)
        return false;
    const auto found = m_table->find(name);
    if (found == m_table->end())
        return false;
    found->second.currentFrame = frame;
    return true;
}

bool CSpwItem::PlayDefault()
{
    // The table is sorted by name, so with several defaults the first in that order plays.
    if (m_table)
        for (const auto& [name, anim] : *m_table)
            if (anim.isDefault)
                return PlayAnim(name.c_str(), -1, true);
    m_hasCurrent = false;
    return false;
}

// ---- Events and the automaton ---------------------------------------------------------

void CSpwItem::SetAnimEvent(const std::string& event, const char* script)
{
    // The event waits until the automaton steps at the end of a part; a breakable state steps at
    // once. A null script keeps the one already waiting.
    m_pendingEvent = event;
    if (script)
        m_pendingScript = script;
    const CSpwAnimationAutomata::State* state = m_automatonState.GetState();
    if (m_hasAutomaton && state && state->breakable)
        AutomatonStep(false, false, false);
}

void CSpwItem::AutomatonStep(bool notifyStart, bool notifyLoop, bool notifyEnd)
{
    // The event counts for one step only. An empty name is normally unknown to the automaton and
    // so stands for its default event.
    m_automatonState.SetEvent(m_pendingEvent);
    m_pendingEvent.clear();
    const SpwAnim* current = GetCurrentAnimation();
    if (m_automatonState.Step()) {
        // Copied, because a handler or the script below may move the automaton on. The loop and
        // end notices go out before PlayAnim so that they still carry the name of the animation
        // being left.
        const std::string state = m_automatonState.GetStateName();
        if (state == GetName() && notifyLoop && current && current->notifyLoop)
            NotifyAnim(false, true, false);
        else if (notifyEnd && current && current->notifyEnd)
            NotifyAnim(false, false, true);
        if (m_scriptDue && GetCore()) {
            // Taken out of the member before it runs, so that a script set while it runs is kept
            // for a later step.
            const std::string script = std::move(m_pendingScript);
            m_pendingScript.clear();
            m_scriptDue = false;
            GetCore()->GetScriptManager().ExecuteString(script.c_str());
        }
        PlayAnim(state.c_str(), -1, true);
        if (notifyStart && m_hasCurrent && m_current->second.notifyStart)
            NotifyAnim(true, false, false);
    } else {
        if (notifyEnd && current && current->notifyEnd)
            NotifyAnim(false, false, true);
        m_hasCurrent = false;
    }
    // A script given with an event becomes due only here, after the step the event caused. It runs
    // at the next successful step, when the state entered by that event is left.
    m_scriptDue = !m_pendingScript.empty();
}

// Tries four files beside the picture and uses the first that can be read: for DOOR12 these are
// DOOR12.au2, DOOR.au2, DOOR12.aut and DOOR.aut. The extension also decides whether frames count
// from 1 or 0. Without such a file the item plays by its parts alone.
bool CSpwItem::LoadAutomaton(SpwItemBlock& block)
{
    const std::string& file = block.file;
    const size_t slash = file.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    const std::string name = DataFileBaseName(file);
    const std::string shortName = name.substr(0, 4);
    const std::pair<std::string, int32_t> candidates[] = {
        {folder + name + ".au2", CSpwAnimationAutomata::kVersionFromOne},
        {folder + shortName + ".au2", CSpwAnimationAutomata::kVersionFromOne},
        {folder + name + ".aut", CSpwAnimationAutomata::kVersionFromZero},
        {folder + shortName + ".aut", CSpwAnimationAutomata::kVersionFromZero},
    };
    CCore* core = GetCore();
    if (!core || file.empty())
        return false;
    for (const auto& [path, version] : candidates) {
        std::vector<uint8_t> bytes;
        if (!core->GetFileManager().ReadWholeFile(path.c_str(), bytes))
            continue;
        m_automaton = std::make_shared<CSpwAnimationAutomata>();
        m_automaton->Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), version,
                           block);
        m_hasAutomaton = true;
        // The state keeps a plain pointer; the shared pointer held by the item and its clones
        // keeps the automaton alive behind it.
        m_automatonState.Init(*m_automaton);
        return true;
    }
    return false;
}

// ---- The frame clock ------------------------------------------------------------------

void CSpwItem::Update(int32_t time)
{
    if (!CTicTable::Get().MayUpdate(*this))
        return;
    CItem::Update(time);
    // While sprites do not react to the mouse, an item that was hovered still gets its leave
    // notice.
    if (m_table && !s_interactive && GetScriptId() != -1 && GetCore())
        LeaveIfHovered(GetCore()->GetLastFocusTag());
    // An item with nothing to play gets no mouse handling, so it neither claims the focus nor
    // takes a click.
    if (!StepAnimation(time))
        return;
    HandleMouse();
}

bool CSpwItem::StepAnimation(int32_t now)
{
    if (!m_hasCurrent || m_current->second.phase == SpwAnim::kNoPhase)
        return false;
    // A paused item stands still but still answers the mouse, hence true.
    if (m_paused)
        return true;
    m_frameTimer = m_frameTimer == -1 ? m_frameDuration : m_frameTimer - GetElapsedTime();
    m_lastShownFrame = m_current->second.currentFrame;
    SpwAnim* lastPass = &m_current->second;
    // Catches up on late time: with 40 ms a frame and 100 ms gone, the timer falls from 40 to -60,
    // and two passes bring it to 20. If a step calls PlayAnim, the timer is -1 and the next pass
    // consumes the pending first frame.
    while (m_frameTimer <= 0 && m_frameDuration > 0 && m_hasCurrent) {
        lastPass = &m_current->second;
        if (!StepFrame(now))
            return false;
    }
    if (m_hasCurrent) {
        PlaceAndStorePosition();
        CSoundManagerEx* sounds = SoundManager();
        SpwAnim& anim = m_current->second;
        if (anim.soundSet && IsVisible() && sounds)
            anim.soundSet->Update(*sounds, m_position, now);
    } else {
        // The step that stopped the item has cleared the current animation, so the sounds to stop
        // are those of the last pass.
        StopSounds(*lastPass);
    }
    return m_hasCurrent && m_current->second.phase != SpwAnim::kNoPhase;
}

bool CSpwItem::StepFrame(int32_t now)
{
    m_frameTimer += m_frameDuration;
    // A timer below zero means that more steps are owed in this update; a tic may start only once
    // the clock has caught up.
    CTicTable::Get().SetStartAllowed(m_frameTimer >= 0);
    // The iterator is kept so that the part handlers can tell whether a script has switched to
    // another animation.
    const SpwAnimTable::iterator before = m_current;
    SpwAnim& anim = before->second;
    if (m_firstFramePending)
        m_firstFramePending = false;
    else
        ++anim.currentFrame;
    // A part ends one step after its last frame, which therefore stays up for its full time: a
    // loop of 10 to 19 ends when the frame reaches 20.
    const bool partEnded = anim.currentFrame > anim.PhaseLast(anim.phase) || anim.currentFrame >= m_frameCount;
    switch (anim.phase) {
    case SpwAnim::kStart:
        if (partEnded)
            EndOfStart(before, now);
        return true;
    case SpwAnim::kLoop:
        if (partEnded)
            EndOfLoop(before, now);
        return true;
    case SpwAnim::kEnd:
        if (partEnded)
            EndOfEnd(before, now);
        return true;
    default:
        return false;
    }
}

// An item with an automaton holds the start part's last frame: the automaton
// names no follow-up for a start part.
void CSpwItem::EndOfStart(SpwAnimTable::iterator before, int32_t now)
{
    SpwAnim& anim = before->second;
    if (m_hasAutomaton) {
        anim.currentFrame = std::min(anim.startLast, m_frameCount - 1);
        return;
    }
    const bool notifyStart = anim.notifyStart, notifyEnd = anim.notifyEnd;
    NotifyParts(before, notifyStart, false, notifyEnd);
    // A handler has stopped the item or started another animation; its choice stands.
    if (!m_hasCurrent || m_current != before)
        return;
    if (anim.hasLoop) {
        anim.loopCounter = 0;
        anim.currentFrame = anim.loopFirst;
        anim.phase = SpwAnim::kLoop;
    } else if (anim.hasEnd) {
        anim.currentFrame = anim.endFirst;
        anim.phase = SpwAnim::kEnd;
    } else {
        // If a script was told, the item stops and leaves the next move to it; otherwise the
        // default animation follows.
        EndOfAnimation(notifyStart || notifyEnd, now);
    }
}

// After a tic started elsewhere the looping item also goes back to the start
// of its loop, so that its frame never runs on past the part.
void CSpwItem::EndOfLoop(SpwAnimTable::iterator before, int32_t now)
{
    SpwAnim& anim = before->second;
    if (anim.loopCount == SpwAnim::kEndless) {
        // The loop notice goes out only when no tic took over at this pass.
        if (!CTicTable::Get().TryStartTic(*this, now) && anim.notifyLoop)
            NotifyAnim(false, true, false);
        // Skipped when a handler or a tic has changed the current animation, whose frame must not
        // be overwritten with this one's.
        if (m_hasCurrent && m_current == before)
            anim.currentFrame = anim.loopFirst;
        return;
    }
    ++anim.loopCounter;
    // A count of 3 goes back to the start twice and leaves the loop after the third pass; 0 and 1
    // both play it once.
    if (anim.loopCounter < anim.loopCount) {
        anim.currentFrame = anim.loopFirst;
        if (anim.notifyLoop)
            NotifyAnim(false, true, false);
    } else if (m_hasAutomaton) {
        // With an automaton the next state takes precedence over an end part of the same
        // animation.
        AutomatonStep(false, false, true);
    } else if (anim.hasEnd) {
        anim.currentFrame = anim.endFirst;
        anim.phase = SpwAnim::kEnd;
    } else if (anim.notifyLoop) {
        m_hasCurrent = false;
    } else {
        PlayDefault();
    }
}

void CSpwItem::EndOfEnd(SpwAnimTable::iterator before, int32_t now)
{
    SpwAnim& anim = before->second;
    if (m_hasAutomaton) {
        // AutomatonStep sends the notice itself, before it changes the animation, so none is sent
        // here.
        AutomatonStep(false, true, true);
        return;
    }
    if (anim.notifyEnd)
        NotifyAnim(false, false, true);
    if (!m_hasCurrent || m_current != before)
        return;
    EndOfAnimation(anim.notifyEnd, now);
}

// A running tic ends and its resume animation takes over; otherwise the item
// stops, or falls back to its default animation.
void CSpwItem::EndOfAnimation(bool stop, int32_t now)
{
    if (CTicTable::Get().EndTic(*this, now)) {
        // By now the resume animation is current, so it is that animation's flag that decides and
        // its name that is sent.
        if (m_hasCurrent && m_current->second.notifyLoop)
            NotifyAnim(false, true, false);
        return;
    }
    if (stop)
        m_hasCurrent = false;
    else
        PlayDefault();
}

// ---- The mouse -----------------------------------------------------------------------

void CSpwItem::LeaveIfHovered(std::string& hovered) const
{
    if (hovered != Key() || GetScriptId() == -1)
        return;
    GetCore()->GetScriptManager().SpriteNotifyScript(GetScriptId(), GetName().c_str(), false, false);
    // The tag belongs to the core; emptying it keeps the leave notice from being sent again at the
    // next update.
    hovered.clear();
}

namespace {

// The hover cursor of a behaviour; -1 for none.
int32_t BehaviourCursor(int32_t behaviour)
{
    // The behaviour is compared as a whole, so a sum such as 3 gives no cursor.
    switch (behaviour) {
    case 1:
        return 10;
    case 2:
        return 11;
    case 4:
        return 12;
    case 8:
        return 13;
    case 16:
        return 9;
    default:
        return -1;
    }
}

}  // namespace

void CSpwItem::ChooseCursor() const
{
    CCore* core = GetCore();
    // The first item under the mouse settles the cursor; the flag set at the end holds even if its
    // behaviour has none.
    if (core->IsCursorChosen())
        return;
    CInterface* page = core->GetInterface();
    const bool dragging = page && page->GetDraggedItem();
    // While an item is being dragged, any behaviour other than 0 shows cursor 12, unless the core
    // already uses a drag cursor.
    const int32_t cursor = !core->IsDragCursor() && m_behaviour != 0 && dragging ? 12 : BehaviourCursor(m_behaviour);
    if (cursor != -1 && GetScriptId() == -1)
        core->SetCurCursor(cursor);
    else if (cursor != -1)
        Notify("SetCursor", 0, cursor);
    core->SetCursorChosen(true);
}

// The first item hit puts its key into the focus tag and thereby shuts out the items updated after
// it. The last focus tag names the earlier holder, so the two together tell when the mouse enters
// or leaves.
void CSpwItem::HandleMouse()
{
    CCore* core = GetCore();
    if (!core || !core->GetInputSwitch().IsOn() || !s_interactive || !m_clickable)
        return;
    const CMouse& mouse = GetMouse();
    std::string& hovered = core->GetLastFocusTag();
    if (!HitTestFrame(mouse.GetX(), mouse.GetY()) || !IsVisible() || !IsEnabled()) {
        LeaveIfHovered(hovered);
        return;
    }
    ChooseCursor();
    std::string& claimed = core->GetFocusTag();
    if (!claimed.empty())
        return;
    claimed = Key();
    CScriptManager& scripts = core->GetScriptManager();
    // A click is the change from up to down: the button is pressed now and was not in the last
    // state.
    if (core->GetMouseButtons()[kLeftButton] && !core->GetLastMouseButtons()[kLeftButton] && m_behaviour != 0) {
        if (GetScriptId() != -1)
            scripts.SpriteNotifyScript(GetScriptId(), GetName().c_str(), true, true);
        // Cleared so that the same press does not reach another item as well.
        core->ClearMouseButtons();
    }
    if (GetScriptId() == -1 || hovered == Key())
        return;
    if (!hovered.empty()) {
        // A tag is a three-character kind followed by a name: "SPWdoor" tells the sprite "door"
        // that the mouse has left, another kind goes to a zone. The minimum keeps substr from
        // throwing on a shorter tag.
        const std::string rest = hovered.substr(std::min<size_t>(3, hovered.size()));
        if (hovered.rfind("SPW", 0) == 0)
            scripts.SpriteNotifyScript(GetScriptId(), rest.c_str(), false, false);
        else
            scripts.ZoneClicNotifyScript(GetScriptId(), rest.c_str(), false, false);
        hovered.clear();
    }
    scripts.SpriteNotifyScript(GetScriptId(), GetName().c_str(), true, false);
}

bool CSpwItem::HitTestFrame(int32_t x, int32_t y)
{
    if (!IsVisible() || !IsEnabled() || !m_hasCurrent)
        return false;
    const int32_t frame = m_current->second.currentFrame;
    if (m_world) {
        CCubeCameras* cameras = CWarpItem::GetCubeCameras();
        if (!cameras)
            return false;
        // The screen pixel is carried to a cube face and a pixel on it, because the library tests
        // frames face by face; a negative face is no hit.
        const CCubeCameras::FacePoint point = cameras->ScreenToFace(CWarpItem::GetPanoramaCamera(), x, y);
        return point.face >= 0 && m_world->Collision(point.x, point.y, frame, point.face);
    }
    if (!m_sprite || !GetCore())
        return false;
    CCore* core = GetCore();
    // Position and scaling have to match those in OnPaint, or clicks would miss the picture that
    // is shown.
    if (!m_screenPositioned)
        return m_sprite->HitTest(*core->GetFrameSurface(), x, y, 0, 0, frame);
    return m_sprite->HitTest(*core->GetFrameSurface(), x, y, int32_t(GetX() * core->GetScreenWidth()),
                             int32_t(GetY() * core->GetScreenHeight()), frame);
}

// ---- Drawing --------------------------------------------------------------------------

void CSpwItem::OnPrePaint()
{
    if (m_hasCurrent && m_current->second.phase != SpwAnim::kNoPhase && m_world)
        m_world->BuildZones(m_current->second.currentFrame);
}

void CSpwItem::OnPaint()
{
    if (!IsVisible() || !m_hasCurrent || m_current->second.phase == SpwAnim::kNoPhase)
        return;
    const int32_t frame = m_current->second.currentFrame;
    const float depth = PlacementDepth();
    CDisplay::PushStates(false);
    UseScreenTransforms();
    if (m_world) {
        m_world->Draw(GetTarget(), frame);
    } else if (CCore* core = GetCore(); m_sprite && GetTarget() && core) {
        // The position is a fraction of the screen: 0.5 on a width of 1024 gives pixel 512.
        const int32_t x = m_screenPositioned ? int32_t(core->GetScreenWidth() * GetX()) : 0;
        const int32_t y = m_screenPositioned ? int32_t(core->GetScreenHeight() * GetY()) : 0;
        m_sprite->Draw(*GetTarget(), x, y, frame, false, depth);
    }
    CDisplay::PopStates();
    DrawPlacementAxes();
}

// Projects the placement through the scene's camera and returns its depth, which OnPaint hands to
// a plain sprite. Without a camera it is 0.
float CSpwItem::PlacementDepth() const
{
    CScene* scene = GetCore() ? GetCore()->GetCurScene() : nullptr;
    const CCamera* camera = scene ? scene->GetFrame() : nullptr;
    if (!camera)
        return 0.0f;
    const C3DVector p = camera->Node().FromWorld(m_node.WorldPosition());
    CMatrix4 projection;
    // A unit viewport is enough here, since only z and w are used.
    projection.SetProjection(0.0f, 0.0f, 1.0f, 1.0f, camera->NearDistance(), camera->FarDistance(),
                             CMatrix4::kPerspective | CMatrix4::kDepthZeroToOne);
    const CVector4 clip = projection.TransformVector4(CVector4{p.x, p.y, p.z, 1.0f});
    return clip.w == 0.0f ? 0.0f : clip.z / clip.w;
}

// With the developer's F key held: the placement's axes over the picture.
void CSpwItem::DrawPlacementAxes()
{
    constexpr int32_t kKeyF = 0x21;
    CCore* core = GetCore();
    Ondrel::CSurface* target = GetTarget();
    if (!core || !target || !(core->IsDevMode() || core->Is3DDebug()) || !GetKeyboard().IsKeyDown(kKeyF))
        return;
    const CCamera* camera = &CWarpItem::GetPanoramaCamera();
    CScene* scene = core->GetCurScene();
    // A plain sprite outside a panorama scene is seen through the scene's own camera; the other
    // cases use the panorama camera.
    if (!m_world && scene && scene->GetType() != CItemScene::kPanorama)
        camera = scene->GetFrame();
    if (!camera)
        return;
    // The surface stays locked until the end of the method, which covers the drawing below.
    Ondrel::CSurface::CScopedLock lock(*target, Ondrel::kSurfaceLockTarget | Ondrel::kSurfaceLockSource);
    DrawDebugAxes(SDebugView(*target, *camera), m_node, DataFileBaseName(m_file).c_str());
}

// ---- Visibility and the decor's saved states ---------------------------------------------

void CSpwItem::SetVisible(bool visible)
{
    CItem::SetVisible(visible);
    CDecor* decor = GetCore() ? GetCore()->GetCurDecor() : nullptr;
    if (!visible) {
        // Saved before the stop, which clears the current animation and would leave nothing to
        // save.
        if (decor)
            SaveAnimState(*decor);
        StopAnimSilently();
    } else {
        // The state saved by the decor comes first; without a usable one the first default
        // animation is set to its first frame.
        m_hasCurrent = decor && RestoreAnimState(*decor);
        if (!m_hasCurrent && m_table) {
            m_current = std::find_if(m_table->begin(), m_table->end(),
                                     [](const auto& entry) { return entry.second.isDefault; });
            m_hasCurrent = m_current != m_table->end();
            if (m_hasCurrent) {
                SpwAnim& anim = m_current->second;
                anim.phase = anim.FirstPhase();
                anim.currentFrame = anim.PhaseFirst(anim.phase);
            }
        }
    }
    // Repeated because RestoreAnimState overwrites the visibility with the saved one, which is
    // false after the item was hidden.
    CItem::SetVisible(visible);
}

// Takes the first two characters and the fourth; the third is left out. The file name "SPxD01"
// gives "SP" and "D", so the key is "SPD".
void CSpwItem::GetStateKey(std::string& family, std::string& code) const
{
    const std::string name = DataFileBaseName(m_file);
    family = name.substr(0, 2);
    code = name.size() > 3 ? name.substr(3, 1) : std::string();
}

std::string CSpwItem::GetStateKey() const
{
    std::string family, code;
    GetStateKey(family, code);
    return family + code;
}

void CSpwItem::SaveAnimState(CDecor& decor) const
{
    auto& states = decor.GetSavedAnimStates();
    const std::string key = GetStateKey();
    if (m_hasCurrent) {
        const SpwAnim& anim = m_current->second;
        SavedSpwState& saved = states[key];
        saved.animation = m_current->first;
        // Kept relative to the part, as RestoreAnimState adds the part's first frame again: frame
        // 12 in a loop from 10 is stored as 2.
        saved.frameOffset = anim.phase == SpwAnim::kNoPhase ? anim.currentFrame
                                                            : anim.currentFrame - anim.PhaseFirst(anim.phase);
        saved.loopCounter = anim.loopCounter;
        saved.phase = anim.phase;
        if (m_hasAutomaton)
            saved.automatonState = m_automatonState.GetStateName();
    }
    // Visibility is shared by all saved states whose keys agree in their first two characters,
    // even when this item has nothing playing.
    for (auto& [otherKey, state] : states)
        if (otherKey.compare(0, 2, key, 0, 2) == 0)
            state.visible = IsVisible();
}

// A saved state whose frame lies outside its part or the file is refused.
bool CSpwItem::RestoreAnimState(CDecor& decor)
{
    const auto& states = decor.GetSavedAnimStates();
    const auto found = states.find(GetStateKey());
    if (found == states.end() || !m_table)
        return false;
    const SavedSpwState& saved = found->second;
    const auto animation = m_table->find(saved.animation);
    if (animation == m_table->end())
        return false;
    SpwAnim& anim = animation->second;
    const bool inPart = saved.phase >= SpwAnim::kStart && saved.phase <= SpwAnim::kEnd;
    // An offset of 2 in a loop from 10 gives frame 12. Without a phase the saved number is the
    // frame itself.
    const int32_t frame = inPart ? anim.PhaseFirst(saved.phase) + saved.frameOffset : saved.frameOffset;
    const bool frameInside = frame >= 0 && frame < m_frameCount && (!inPart || (frame >= anim.PhaseFirst(saved.phase) && frame <= anim.PhaseLast(saved.phase)));
    if (!frameInside || saved.phase < SpwAnim::kNoPhase || saved.phase > SpwAnim::kEnd) {
        LogMessage("Erreur( CSpwItem \\ RestoreAnimState ):Etat invalide (%s %d) !\n", saved.animation.c_str(),
                   frame);
        return false;
    }
    // Nothing was changed up to here, so a refused state leaves the item and the animation as they
    // were.
    m_current = animation;
    m_hasCurrent = true;
    anim.loopCounter = saved.loopCounter;
    anim.phase = saved.phase;
    anim.currentFrame = frame;
    m_visible = saved.visible;
    if (m_hasAutomaton)
        m_automatonState.SetState(saved.automatonState);
    return true;
}

int32_t CSpwItem::GetAnimStartIndex(const std::string& name) const
{
    if (!m_table)
        return -1;
    const auto found = m_table->find(name);
    if (found == m_table->end())
        return -1;
    const SpwAnim& anim = found->second;
    // The answer is clear only for an animation with a single part; with two or three parts, as
    // with none, the result is -1.
    if (int(anim.hasStart) + int(anim.hasLoop) + int(anim.hasEnd) >= 2) {
        LogMessage("Problème dans GetAnimStartIndex() anim : plusieurs sequence actives sur %s", name.c_str());
        return -1;
    }
    return anim.hasStart ? anim.startFirst : anim.hasLoop ? anim.loopFirst : anim.hasEnd ? anim.endFirst : -1;
}
