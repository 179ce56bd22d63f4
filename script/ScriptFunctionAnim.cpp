// Script functions of sprite-world animations and sprite items.
#include "script/ScriptFunction.h"

#include "framework/Log.h"
#include "items/SpwItem.h"
#include "script/Script.h"
#include "script/ScriptCore.h"
#include "script/ScriptManager.h"
#include "ui/SprItem.h"

namespace {

// Null when there is no script manager or the manager has no core; callers test for that before
// using the result.
CScriptCore* Core()
{
    CScriptManager* manager = CScriptFunction::GetManager();
    return manager ? manager->GetCore() : nullptr;
}

// The dynamic_cast makes an item of another type look the same as a missing one: both give null,
// as do a null name and an absent core.
template <typename Item>
Item* Find(const char* name)
{
    CScriptCore* core = Core();
    return core && name ? dynamic_cast<Item*>(core->FindItem(name)) : nullptr;
}

// Plays one part of an animation. The part is set on the item before PlayAnim is called, and the
// -1 passed there asks for no particular frame.
int32_t PlayPart(CScript* script, const char* item, const char* anim, int32_t part)
{
    CSpwItem* spw = script && anim ? Find<CSpwItem>(item) : nullptr;
    if (!spw)
        return -1;
    spw->SetAnimPhase(anim, part);
    spw->PlayAnim(anim, -1, true);
    return 0;
}

// The frame counts from the start of the named animation, with -1 meaning that none was given.
// Answers 0 once the play call is made, or -1 for a null argument or no such sprite-world item.
int32_t Play(CScript* script, const char* item, const char* anim, int32_t frame, bool keepClock)
{
    CSpwItem* spw = script && anim ? Find<CSpwItem>(item) : nullptr;
    if (!spw)
        return -1;
    // Turns the frame into an index over the whole sprite: frame 3 of an animation starting at 12
    // becomes 15. The -1 must skip this, or it would become 11 and name a real frame.
    if (frame != -1)
        frame += spw->GetAnimStartIndex(anim);
    if (keepClock)
        spw->PlayAnimNoTimeReset(anim, frame, true);
    else
        spw->PlayAnim(anim, frame, true);
    return 0;
}

void LogNoScene() { LogMessage("Erreur ( CScriptFunction \\ GetEntityCurrentAnim ) : la scene est invalide !"); }

}  // namespace

int32_t CScriptFunction::PlayAnimSprite(CScript* script, const char* item, const char* anim, int32_t frame)
{
    return Play(script, item, anim, frame, false);
}

int32_t CScriptFunction::PlayAnimSpriteNoTimeReset(CScript* script, const char* item, const char* anim, int32_t frame)
{
    return Play(script, item, anim, frame, true);
}

int32_t CScriptFunction::StopAnimSprite(CScript* script, const char* item)
{
    CSpwItem* spw = script ? Find<CSpwItem>(item) : nullptr;
    return spw ? spw->StopAnim() : -1;
}

// Answers differ from the neighbouring functions: 1 when the pause state was set, 0 when no item
// has that name, -1 for null arguments or an item of another type. Hence the separate lookup and
// cast instead of Find.
int32_t CScriptFunction::PauseAnimSprite(CScript* script, const char* item, int32_t flag)
{
    if (!script || !item)
        return -1;
    CScriptCore* core = Core();
    CItem* found = core ? core->FindItem(item) : nullptr;
    if (!found)
        return 0;
    auto* spw = dynamic_cast<CSpwItem*>(found);
    if (!spw)
        return -1;
    spw->SetAnimPaused(flag != 0);
    return 1;
}

int32_t CScriptFunction::AnimSprite(const char* item, int32_t flag)
{
    CSprItem* sprite = Find<CSprItem>(item);
    if (!sprite)
        return -1;
    // Only the low byte of the flag counts, so 256 switches the animation off while 1 or 255
    // switches it on.
    sprite->SetAnimated((flag & 0xFF) != 0);
    return 0;
}

int32_t CScriptFunction::AnimPos(const char* item, int32_t frame)
{
    CSprItem* sprite = Find<CSprItem>(item);
    if (!sprite)
        return -1;
    // A frame outside the sprite leaves the current one in place, and the script still gets 0.
    if (frame >= 0 && frame < sprite->GetFrameCount())
        sprite->SetCurrentFrame(frame);
    return 0;
}

int32_t CScriptFunction::GetAnimNbFrames(const char* item)
{
    CSprItem* sprite = Find<CSprItem>(item);
    return sprite ? sprite->GetFrameCount() : -1;
}

std::string CScriptFunction::GetEntityCurrentAnim(const char* item)
{
    CScriptCore* core = Core();
    if (!core || !core->HasCurScene()) {
        LogNoScene();
        return "failed";
    }
    CSpwItem* spw = Find<CSpwItem>(item);
    // The name is read only once a current animation is known to exist; an item without one
    // answers "failed", like a missing item.
    if (!spw || !spw->GetCurrentAnimation())
        return "failed";
    return spw->GetCurrentAnim();
}

int32_t CScriptFunction::GetEntityCurrentAnimFrame(const char* item)
{
    CScriptCore* core = Core();
    if (!core || !core->HasCurScene()) {
        LogNoScene();
        return -1;
    }
    CSpwItem* spw = Find<CSpwItem>(item);
    return spw ? spw->GetCurrentAnimFrame() : -1;
}

int32_t CScriptFunction::PlayAnimStart(CScript* script, const char* item, const char* anim)
{
    return PlayPart(script, item, anim, SpwAnim::kStart);
}

int32_t CScriptFunction::PlayAnimLoop(CScript* script, const char* item, const char* anim)
{
    return PlayPart(script, item, anim, SpwAnim::kLoop);
}

int32_t CScriptFunction::PlayAnimEnd(CScript* script, const char* item, const char* anim)
{
    return PlayPart(script, item, anim, SpwAnim::kEnd);
}

void CScriptFunction::SetSpwFPS(int32_t fps) { CSpwItem::SetFPS(fps); }

// The rate is the low byte as a signed byte; only 1..127 frames a second
// are taken.
int32_t CScriptFunction::SetFPS(CScript* script, const char* item, int32_t fps)
{
    if (!script || !script->GetOwner())
        return -1;
    // For example, 257 keeps 1 and is accepted, while 200 becomes -56 and is refused below.
    const int8_t rate = int8_t(fps & 0xFF);
    if (rate < 1)
        return -1;
    // The division is whole: 25 gives 40 and 30 gives 33. The test above rules out a zero divisor.
    // A missing item changes nothing and still answers 0.
    if (CSpwItem* spw = Find<CSpwItem>(item))
        spw->SetFrameDuration(1000 / rate);
    return 0;
}

CItem* CScriptFunction::CreateSpwItemInstance(const char* item, const char* instance)
{
    CScriptCore* core = Core();
    CSpwItem* spw = Find<CSpwItem>(item);
    // The core needs no null test of its own: Find gives an item only when there is a core, and
    // spw is tested first.
    if (!spw || !instance || !core->HasCurScene() || spw->GetContentKind() != CSpwItem::kPlainSprite)
        return nullptr;
    CSpwItem* clone = spw->CreateInstance(instance);
    if (!clone)
        return nullptr;
    // Until the core accepts the clone it belongs to this function, so a refusal must delete it
    // here.
    if (!core->AddSpwInstance(clone)) {
        delete clone;
        return nullptr;
    }
    return clone;
}
