// Script functions of single items: found by name or handed over as values.
#include "script/ScriptFunction.h"

#include "framework/Log.h"
#include "framework/Mouse.h"
#include "items/Item.h"
#include "items/SpwItem.h"
#include "script/ScriptCore.h"
#include "script/ScriptManager.h"
#include "ui/SprItem.h"

namespace {

// Resolves an item by name through the core, applies one small change or query to it, and turns
// the outcome into a number for the script. OnItem carries the plain changes, while OnBehaviour
// carries those that need a current scene and a CSpwItem, and logs what is missing. The behaviour
// is a set of bits, which some calls replace outright and others alter one bit at a time. Answers
// are not uniform: 0 is success for the changes built on these two helpers, yet MoveItem uses 1
// for success and 0 for an unknown item.
CScriptCore* Core()
{
    CScriptManager* manager = CScriptFunction::GetManager();
    return manager ? manager->GetCore() : nullptr;
}

// A null name, a missing core and an unknown item all end in null, so callers need a single test.
CItem* Find(const char* name)
{
    CScriptCore* core = Core();
    return core && name ? core->FindItem(name) : nullptr;
}

// The change on the named item; -1 when no item has the name.
template <typename Change>
int32_t OnItem(const char* name, Change change)
{
    CItem* item = Find(name);
    if (!item)
        return -1;
    // Runs only with a found item, so the lambdas take a reference and need no null test of their
    // own.
    change(*item);
    return 0;
}

bool HasScene()
{
    CScriptCore* core = Core();
    return core && core->HasCurScene();
}

// A sprite-world item of the current scene's search; null without a scene
// or such an item.
CSpwItem* FindSpw(const char* name)
{
    // A dynamic_cast of null is null, so an unknown name and an item of another class give the
    // same result.
    return HasScene() ? dynamic_cast<CSpwItem*>(Find(name)) : nullptr;
}

// One bit for each behaviour, so they combine by |: an item both takable and talkable has 1 | 8 =
// 9. A new behaviour needs an unused power of two.
constexpr int32_t kTakable = 1;
constexpr int32_t kExaminable = 2;
constexpr int32_t kActionable = 4;
constexpr int32_t kTalkable = 8;

// The behaviour change on the named sprite-world item, or the function's
// log line and -1.
template <typename Change>
int32_t OnBehaviour(const char* function, const char* name, Change change)
{
    // The scene is tested apart from the item, instead of through FindSpw, so that each failure
    // gets its own log line.
    if (!HasScene()) {
        LogMessage("Erreur ( CScriptFunction \\ %s ) : la scene est invalide !", function);
        return -1;
    }
    CSpwItem* spw = dynamic_cast<CSpwItem*>(Find(name));
    if (!spw) {
        LogMessage("Erreur ( CScriptFunction \\ %s ) : le sprite est invalide !", function);
        return -1;
    }
    // The change receives the current bits and returns the full new set. SetBit builds on the old
    // value, while the lambdas of SetNoBehaviour, SetExaminable and SetActionable ignore it.
    spw->SetBehaviour(change(spw->GetBehaviour()));
    return 0;
}

int32_t SetBit(const char* function, const char* name, int32_t bit, int32_t flag)
{
    return OnBehaviour(function, name, [bit, flag](int32_t behaviour) {
        // With behaviour 3, clearing kExaminable gives 3 & ~2 = 1, and setting kTalkable gives 3 |
        // 8 = 11. The other bits stay as they were, and setting a bit twice changes nothing.
        return flag != 0 ? behaviour | bit : behaviour & ~bit;
    });
}

}  // namespace

// Takes the item itself, where DestroyItemByName leaves the search to the core. A null item, a
// missing core and a refusal by the core all give -1.
int32_t CScriptFunction::DestroyItem(CItem* item)
{
    CScriptCore* core = Core();
    return item && core && core->DestroyItem(item) ? 0 : -1;
}

int32_t CScriptFunction::DestroyItemByName(const char* name)
{
    CScriptCore* core = Core();
    return name && core && core->DestroyItemByName(name) ? 0 : -1;
}

int32_t CScriptFunction::SetScriptItem(const char* item, int32_t scriptId)
{
    return OnItem(item, [scriptId](CItem& found) { found.SetScriptId(scriptId); });
}

// The menu becomes the receiver handed to SetNotify, and it is required even when flag switches
// notification off. Only a flag of 1 means on.
int32_t CScriptFunction::SetNotifyItem(const char* item, CMenu* menu, int32_t flag)
{
    if (!menu)
        return -1;
    return OnItem(item, [menu, flag](CItem& found) { found.SetNotify(flag == 1, menu); });
}

// Here the receiver is the current item scene rather than a menu, so the call fails without one.
// The item is enabled or disabled together with its notification, which SetNotifyItem does not do.
int32_t CScriptFunction::SetNotifyZone(const char* item, int32_t flag)
{
    CScriptCore* core = Core();
    CItemScene* scene = core ? core->GetCurItemScene() : nullptr;
    if (!scene)
        return -1;
    return OnItem(item, [scene, flag](CItem& found) {
        found.SetNotify(flag == 1, scene);
        found.Enable(flag == 1);
    });
}

// Any non-zero flag shows the item, whereas EnableItem accepts only 1: a flag of 2 makes an item
// visible here but disables it there.
int32_t CScriptFunction::SetVisibleItem(const char* item, int32_t flag)
{
    return OnItem(item, [flag](CItem& found) { found.SetVisible(flag != 0); });
}

int32_t CScriptFunction::SetVisibleItemCond(const char* item, int32_t flag)
{
    return OnItem(item, [flag](CItem& found) {
        // SetVisible is skipped when the item is already in the wanted state; SetVisibleItem calls
        // it regardless.
        if (found.IsVisible() != (flag != 0))
            found.SetVisible(flag != 0);
    });
}

// -1 means that no item has the name, so scripts should compare with 1 rather than test for
// non-zero.
int32_t CScriptFunction::IsVisibleItem(const char* item)
{
    const CItem* found = Find(item);
    return found ? int32_t(found->IsVisible()) : -1;
}

int32_t CScriptFunction::EnableItem(const char* item, int32_t flag)
{
    return OnItem(item, [flag](CItem& found) { found.Enable(flag == 1); });
}

// Passes -1 as the third description, so a third id set earlier is overwritten, not kept.
int32_t CScriptFunction::SetItemLocDescr(const char* item, int32_t shortId, int32_t longId)
{
    return SetItemLocDescr2(item, shortId, longId, -1);
}

int32_t CScriptFunction::SetItemLocDescr2(const char* item, int32_t shortId, int32_t longId, int32_t thirdId)
{
    return OnItem(item, [=](CItem& found) {
        found.SetShortDescriptionId(shortId);
        found.SetLongDescriptionId(longId);
        found.SetThirdDescriptionId(thirdId);
    });
}

// Returns the short description's id. An unknown item also gives -1, which cannot be told from a
// stored id of -1.
int32_t CScriptFunction::GetItemLocDescr(const char* item)
{
    const CItem* found = Find(item);
    return found ? found->GetShortDescriptionId() : -1;
}

int32_t CScriptFunction::GetItemLocLongDescr(const char* item)
{
    const CItem* found = Find(item);
    return found ? found->GetLongDescriptionId() : -1;
}

std::optional<std::string> CScriptFunction::GetItemName(CItem* item)
{
    if (!item)
        return std::nullopt;
    return item->GetName();
}

int32_t CScriptFunction::SetNoBehaviour(const char* item)
{
    return OnBehaviour("SetNoBehaviour", item, [](int32_t) { return 0; });
}

// Replaces the whole set: an item with behaviour 9 ends with 2 and is no longer takable or
// talkable. ExaminableBehaviour with a non-zero flag would turn the same 9 into 11.
int32_t CScriptFunction::SetExaminable(const char* item)
{
    return OnBehaviour("SetExaminable", item, [](int32_t) { return kExaminable; });
}

int32_t CScriptFunction::SetActionable(const char* item)
{
    return OnBehaviour("SetActionable", item, [](int32_t) { return kActionable; });
}

int32_t CScriptFunction::TakableBehaviour(const char* item, int32_t flag)
{
    return SetBit("TakableBehaviour", item, kTakable, flag);
}

int32_t CScriptFunction::ExaminableBehaviour(const char* item, int32_t flag)
{
    return SetBit("ExaminableBehaviour", item, kExaminable, flag);
}

int32_t CScriptFunction::ActionableBehaviour(const char* item, int32_t flag)
{
    return SetBit("ActionableBehaviour", item, kActionable, flag);
}

int32_t CScriptFunction::TalkableBehaviour(const char* item, int32_t flag)
{
    return SetBit("TalkableBehaviour", item, kTalkable, flag);
}

// Goes by the item's kind, not by a cast. -1 means there is no current scene, 0 covers both an
// unknown name and an item of another kind.
int32_t CScriptFunction::IsSpwInScene(const char* item)
{
    if (!HasScene())
        return -1;
    const CItem* found = Find(item);
    return found && found->GetKind() == CItem::kSpw ? 1 : 0;
}

int32_t CScriptFunction::MoveItem(const char* item, float x, float y)
{
    if (!HasScene())
        return -1;
    CItem* found = Find(item);
    // An unknown item is answered with 0 and a moved one with 1, the reverse of what the OnItem
    // calls lead one to expect.
    if (!found)
        return 0;
    found->SetPosition(x, y);
    return 1;
}

void CScriptFunction::SetAnimEvent(const char* item, const char* event)
{
    if (CSpwItem* spw = event ? FindSpw(item) : nullptr)
        spw->SetAnimEvent(event, nullptr);
}

void CScriptFunction::SetAnimEventExec(const char* item, const char* event, const char* script)
{
    if (CSpwItem* spw = event && script ? FindSpw(item) : nullptr)
        spw->SetAnimEvent(event, script);
}

void CScriptFunction::SetTransparence(const char* item, int32_t level)
{
    if (CSpwItem* spw = FindSpw(item))
        spw->SetTransparency(level);
}

// 0 is also the answer when there is no scene or no fitting item, so it does not prove that the
// item exists.
int32_t CScriptFunction::GetTransparence(const char* item)
{
    const CSpwItem* spw = FindSpw(item);
    return spw ? spw->GetTransparency() : 0;
}

// Works for CSprItem only and needs no current scene; an item of another class gives -1 just as an
// unknown name does.
int32_t CScriptFunction::GetAnimPos(const char* item)
{
    const auto* sprite = dynamic_cast<const CSprItem*>(Find(item));
    return sprite ? sprite->GetCurrentFrame() : -1;
}

int32_t CScriptFunction::IsMouseCollision(const char* item)
{
    CItem* found = Find(item);
    if (!found)
        return -1;
    auto* spw = dynamic_cast<CSpwItem*>(found);
    // An item that exists but is not a CSpwItem counts as not hit, giving 0; -1 is kept for an
    // unknown name. The mouse position is read at the moment of the call.
    return spw && spw->HitTestFrame(GetMouse().GetX(), GetMouse().GetY()) ? 1 : 0;
}

void CScriptFunction::ResetIgnoredItemsList()
{
    if (CScriptCore* core = Core())
        core->ResetIgnoredItemsList();
}

// The list is addressed by name, and no item is looked up here, so a name that matches nothing is
// passed to the core all the same.
void CScriptFunction::AddIgnoredItem(const char* item)
{
    if (CScriptCore* core = item ? Core() : nullptr)
        core->AddIgnoredItem(item);
}

void CScriptFunction::RemoveIgnoredItem(const char* item)
{
    if (CScriptCore* core = item ? Core() : nullptr)
        core->RemoveIgnoredItem(item);
}

// A null name or a missing core gives 0, the same answer as for an item that is not ignored.
int32_t CScriptFunction::IsIgnoredItem(const char* item)
{
    CScriptCore* core = item ? Core() : nullptr;
    return core && core->IsIgnoredItem(item) ? 1 : 0;
}

void CScriptFunction::ResetFocus()
{
    if (CScriptCore* core = Core())
        core->ResetFocus();
}
