/*
 * Keeps track of the workshop's objects by name, in the cells of the tabs, in the holding pile and
 * in the hand; the combination manager is asked for those placed in open formulas. An empty name
 * means no object, in a cell as in the hand. The hand is an entry with its own sprite, whose raw
 * pointer goes to the display callback, while the core's cursor gets a separate picture,
 * m_mouseLink. Both are owned here, so the order of telling, detaching and destroying matters
 * throughout.
 */
#include "game/WorkshopInventory.h"

#include "core/Core.h"
#include "core/Interface.h"
#include "files/StringManager.h"
#include "game/CombiManager.h"
#include "platform/Clock.h"
#include "ui/SprItem.h"

namespace {

// Renames an object from one name to the other once its entry is older than after, in
// milliseconds.
struct TimedChange {
    const char* from;
    const char* to;
    uint32_t after;
};

const TimedChange kTimedChanges[] = {
    {"ResineChaude", "ResineFroide", 60000},
    {"CasquePleinDEauBouillante", "CasquePleinDEau", 20000},
};

// GetCell returns it by reference, so it must outlive the calls.
const InventoryEntry kEmptyEntry{};

const std::string& SpriteFileOf(const CItem* item)
{
    // Static because a reference is returned. A null item also ends here, as dynamic_cast of null
    // gives null.
    static const std::string none;
    const auto* sprite = dynamic_cast<const CSprItem*>(item);
    return sprite ? sprite->GetSpriteFile() : none;
}

CItem* GlobalItem(const std::string& name)
{
    const CCore* core = CCore::FindInstance();
    return core ? core->FindGlobalItem(name.c_str()) : nullptr;
}

}  // namespace

CWorkshopInventory& GetWorkshopInventory()
{
    static CWorkshopInventory inventory;
    return inventory;
}

CWorkshopInventory::CWorkshopInventory() = default;

CWorkshopInventory::~CWorkshopInventory()
{
    // The core was given a raw pointer to this picture and must let go of it before the member is
    // destroyed.
    if (m_mouseLink)
        DetachCursorPicture();
}

// Empties the tabs, pile, hand, flags and history and caches the current interface page for
// InterfaceItem. The combination manager is left as it is.
void CWorkshopInventory::ResetWorkshopState()
{
    const CCore* core = CCore::FindInstance();
    m_interface = core ? core->GetInterface() : nullptr;
    for (Tab& tab : m_tabs)
        tab.clear();
    m_holding.clear();
    ForgetHand();
    m_currentCombination = -1;
    m_currentDecombination = -1;
    m_currentTab = 0;
    m_flags.clear();
    m_historySet.clear();
    m_handAtOpening.clear();
    m_handRestored = false;
}

int32_t CWorkshopInventory::GetWorkshopFlag(const std::string& name) const
{
    const auto found = m_flags.find(name);
    return found == m_flags.end() ? 0 : found->second;
}

// Neither returns the former object to the pile nor tells the display; a caller that needs either
// does it itself, as the loading of a saved game does for the display.
void CWorkshopInventory::SetHand(const InventoryEntry& entry, const std::string& spriteFile)
{
    m_hand = entry;
    m_handSprite = MakeHandSprite(entry.name, spriteFile);
}

CItem* CWorkshopInventory::AddObjectToHolding(const std::string& name, int32_t instance)
{
    // The newest object goes to the front, where PopHoldingFront takes it first. The answer is
    // null when the core has no global item of that name, but the object is in the pile all the
    // same.
    m_holding.push_front(InventoryEntry{name, instance, int32_t(Platform::TimeGetTime())});
    return GlobalItem(name);
}

CItem* CWorkshopInventory::InterfaceItem(const std::string& name) const
{
    CInterface* page = m_interface;
    if (!page) {
        const CCore* core = CCore::FindInstance();
        page = core ? core->GetInterface() : nullptr;
    }
    // The qualified call uses CInterface's own search even if the page's class overrides it.
    return page ? page->CInterface::FindItemByName(name.c_str()) : nullptr;
}

std::unique_ptr<CSprItem> CWorkshopInventory::MakeHandSprite(const std::string& name,
                                                            const std::string& spriteFile) const
{
    // The serial and the file name change even in this const method, so the returned sprite must
    // be stored in m_handSprite for the three to agree.
    ++m_handSerial;
    m_handSpriteFile = spriteFile;
    auto sprite = std::make_unique<CSprItem>();
    // A sprite whose file cannot be read still names the object in hand.
    sprite->Create(name.c_str(), spriteFile.c_str(), 0, 0.0f, 0.0f, kHandReferenceWidth, kHandReferenceHeight, 0, 0);
    return sprite;
}

// Puts a new object in the hand, with no instance number and its age starting now. The one held
// before goes to the pile.
void CWorkshopInventory::PutObjectInHand(const std::string& name)
{
    ReturnHandToHolding();
    m_hand = InventoryEntry{name, -1, int32_t(Platform::TimeGetTime())};
    m_handSprite = MakeHandSprite(name, SpriteFileOf(InterfaceItem(name)));
    if (m_handDisplay)
        m_handDisplay(m_handSprite.get());
}

// The removal's result is ignored, so the hand is filled even if the object was nowhere. If the
// only one is already in hand, it goes to the pile, is removed there and is made anew: the count
// stays one, but its age restarts. Pass a name that is not part of an entry here, since removal
// empties the entry.
void CWorkshopInventory::TakeObjectToHand(const std::string& name)
{
    ReturnHandToHolding();
    RemoveObjectFromInventory(name, true);
    PutObjectInHand(name);
}

void CWorkshopInventory::ForgetHand()
{
    // The display is told first, because it was given a pointer to the sprite destroyed next. The
    // object is dropped, not returned to the pile.
    if (m_handDisplay)
        m_handDisplay(nullptr);
    m_handSprite.reset();
    m_previousHandSerial = 0;
    m_hand = InventoryEntry{};
}

void CWorkshopInventory::DetachCursorPicture()
{
    CCore* core = CCore::FindInstance();
    // Detaches whatever hangs at the cursor, not just m_mouseLink, before the picture is freed.
    if (core && core->GetCursorAttachment())
        core->DetachFromCursor();
    m_mouseLink.reset();
}

void CWorkshopInventory::ReturnHandToHolding()
{
    if (m_hand.name.empty())
        return;
    // Copied because ForgetHand resets m_hand. The entry keeps its instance and time, so a timed
    // object goes on ageing in the pile.
    const InventoryEntry hand = m_hand;
    ForgetHand();
    m_holding.push_front(hand);
    DetachCursorPicture();
}

// Clears the cursor picture even when the hand is empty; ClearObjectInHand leaves the cursor
// alone.
void CWorkshopInventory::DropObjectInHand()
{
    if (!m_hand.name.empty())
        ForgetHand();
    DetachCursorPicture();
}

void CWorkshopInventory::ClearObjectInHand()
{
    if (!m_hand.name.empty())
        ForgetHand();
}

// Makes a separate picture from the sprite's file. The sprite must not be m_mouseLink itself,
// which is freed first.
void CWorkshopInventory::AttachMouseLink(const CSprItem& sprite)
{
    DetachCursorPicture();
    m_mouseLink = std::make_unique<CSprItem>();
    m_mouseLink->Create("MouseLink", sprite.GetSpriteFile().c_str(), 0, 0.0f, 0.0f, kHandReferenceWidth,
                        kHandReferenceHeight, 0, 0);
    m_mouseLink->SetCurrentFrame(0);
    if (CCore* core = CCore::FindInstance())
        core->AttachToCursor(m_mouseLink.get(), kMouseLinkX, kMouseLinkY);
}

bool CWorkshopInventory::HasObject(const std::string& name, bool withFormulas) const
{
    // "" is the empty entry's name, not an object.
    if (name.empty())
        return false;
    if (m_hand.name == name)
        return true;
    for (const InventoryEntry& entry : m_holding)
        if (entry.name == name)
            return true;
    for (const Tab& tab : m_tabs)
        for (const auto& [key, entry] : tab)
            if (entry.name == name)
                return true;
    if (!withFormulas || !m_combiManager)
        return false;
    for (const auto& [id, combination] : m_combiManager->GetOpenCombinations())
        for (const CombiElement& element : combination.formula.ingredients)
            if (element.state == CombiElement::kPlaced && element.Name() == name)
                return true;
    return false;
}

// Placed ingredients are included whenever there is a manager, while HasObject looks at them only
// on request. Two in the tabs, one in the pile and one in hand give 4.
int32_t CWorkshopInventory::CountObject(const std::string& name) const
{
    if (name.empty())
        return 0;
    int32_t count = m_hand.name == name ? 1 : 0;
    for (const InventoryEntry& entry : m_holding)
        count += entry.name == name;
    for (const Tab& tab : m_tabs)
        for (const auto& [key, entry] : tab)
            count += entry.name == name;
    if (m_combiManager)
        for (const auto& [id, combination] : m_combiManager->GetOpenCombinations())
            for (const CombiElement& element : combination.formula.ingredients)
                count += element.state == CombiElement::kPlaced && element.Name() == name;
    return count;
}

// Searches the tabs, then the pile, then the hand, so with firstOnly the hand is emptied only if
// the object was nowhere else. Objects placed in formulas stay there.
bool CWorkshopInventory::RemoveObjectFromInventory(const std::string& name, bool firstOnly)
{
    if (name.empty())
        return false;
    bool removed = false;
    for (Tab& tab : m_tabs) {
        for (auto& [key, entry] : tab) {
            if (entry.name != name)
                continue;
            // The cell stays in the map with an empty entry; erasing it would break the loop over
            // the tab.
            entry = InventoryEntry{};
            if (firstOnly)
                return true;
            removed = true;
        }
    }
    for (auto it = m_holding.begin(); it != m_holding.end();) {
        if (it->name != name) {
            ++it;
            continue;
        }
        it = m_holding.erase(it);
        if (firstOnly)
            return true;
        removed = true;
    }
    if (m_hand.name == name) {
        ClearObjectInHand();
        return true;
    }
    return removed;
}

bool CWorkshopInventory::ChangeObject(const std::string& oldName, const std::string& newName)
{
    return ReplaceObject(oldName, newName, 0);
}

// An age of 0 matches at once; otherwise the entry must be strictly older. With 20000, an age of
// 20000 is not enough and 20001 is.
bool CWorkshopInventory::OldEnough(const InventoryEntry& entry, const std::string& name, uint32_t minimumAge,
                                   uint32_t now) const
{
    return entry.name == name && (minimumAge == 0 || AgeMilliseconds(entry.time, now) > minimumAge);
}

// Renames every matching entry in the tabs, the pile and the hand, or removes it when newName is
// empty. True if at least one matched.
bool CWorkshopInventory::ReplaceObject(const std::string& oldName, const std::string& newName, uint32_t minimumAge)
{
    if (oldName.empty())
        return false;
    // Read once, so that all entries are judged against the same moment.
    const uint32_t now = Platform::TimeGetTime();
    bool matched = false;
    for (Tab& tab : m_tabs) {
        for (auto& [key, entry] : tab) {
            if (!OldEnough(entry, oldName, minimumAge, now))
                continue;
            matched = true;
            if (newName.empty())
                entry = InventoryEntry{};
            else
                RenameEntry(entry, newName);
        }
    }
    for (auto it = m_holding.begin(); it != m_holding.end();) {
        if (!OldEnough(*it, oldName, minimumAge, now)) {
            ++it;
            continue;
        }
        matched = true;
        if (newName.empty()) {
            it = m_holding.erase(it);
            continue;
        }
        RenameEntry(*it, newName);
        ++it;
    }
    if (!OldEnough(m_hand, oldName, minimumAge, now))
        return matched;
    if (newName.empty()) {
        ClearObjectInHand();
        return true;
    }
    // Keeps the old sprite alive until this method returns, so the display does not point at a
    // destroyed one while RenameHand makes the replacement.
    std::unique_ptr<CSprItem> previous = std::move(m_handSprite);
    RenameHand(newName);
    if (m_handDisplay && !m_workshopOpen)
        m_handDisplay(m_handSprite.get());
    CCore* core = CCore::FindInstance();
    // The cursor picture is remade only if something hangs at the cursor now.
    if (core && core->GetCursorAttachment())
        AttachMouseLink(*m_handSprite);
    return true;
}

// The caller becomes the owner. The entry in hand stays, so the hand can hold an object without a
// sprite.
std::unique_ptr<CSprItem> CWorkshopInventory::ReleaseHandSprite() { return std::move(m_handSprite); }

void CWorkshopInventory::RenameHand(const std::string& newName)
{
    RenameEntry(m_hand, newName);
    // Takes the picture from the core's global item, where PutObjectInHand asks the interface
    // page.
    m_handSprite = MakeHandSprite(newName, SpriteFileOf(GlobalItem(newName)));
}

// An object changes at the first call after its time is up, not at the exact moment.
void CWorkshopInventory::UpdateTimedObjects()
{
    for (const TimedChange& change : kTimedChanges)
        ReplaceObject(change.from, change.to, change.after);
}

// The result counts as a new object: its age restarts, and it gets a fresh id, or -1 without a
// manager.
void CWorkshopInventory::RenameEntry(InventoryEntry& entry, const std::string& newName)
{
    entry.name = newName;
    entry.time = int32_t(Platform::TimeGetTime());
    entry.instance = m_combiManager ? m_combiManager->NewId() : -1;
}

InventoryEntry CWorkshopInventory::PopHoldingFront()
{
    if (m_holding.empty())
        return InventoryEntry{};
    InventoryEntry front = m_holding.front();
    m_holding.pop_front();
    return front;
}

int32_t CWorkshopInventory::GetObjectDescrId(const std::string& name) const
{
    const CItem* item = InterfaceItem(name);
    return item ? item->GetShortDescriptionId() : -1;
}

int32_t CWorkshopInventory::GetObjectLongDescrId(const std::string& name) const
{
    const CItem* item = InterfaceItem(name);
    return item ? item->GetLongDescriptionId() : -1;
}

int32_t CWorkshopInventory::GetObjectDescrId2(const std::string& name) const
{
    const CItem* item = InterfaceItem(name);
    return item ? item->GetThirdDescriptionId() : -1;
}

bool CWorkshopInventory::InGrid(int32_t tab, int32_t column, int32_t row)
{
    return tab >= 0 && tab < kTabs && column >= 0 && column < kColumns && row >= 0 && row < kRows;
}

// A place outside the grid and a cell never filled look the same to the caller: both give the
// shared empty entry.
const InventoryEntry& CWorkshopInventory::GetCell(int32_t tab, int32_t column, int32_t row) const
{
    if (!InGrid(tab, column, row))
        return kEmptyEntry;
    const Tab& cells = m_tabs[size_t(tab)];
    const auto it = cells.find(CellKey{column, row});
    return it == cells.end() ? kEmptyEntry : it->second;
}

bool CWorkshopInventory::SetCell(int32_t tab, int32_t column, int32_t row, const InventoryEntry& entry)
{
    if (!InGrid(tab, column, row))
        return false;
    m_tabs[size_t(tab)][CellKey{column, row}] = entry;
    return true;
}

std::string CWorkshopInventory::BuildHandDescription() const
{
    CCore* core = CCore::FindInstance();
    if (m_hand.name.empty() || !core)
        return {};
    const CStringManager& strings = core->GetStringManager();
    // A negative id gives no text; cast to unsigned it would ask for a huge string number.
    auto text = [&](int32_t id) { return id < 0 ? std::string() : strings.GetString(uint32_t(id)); };
    std::string description = text(105) + text(GetObjectDescrId(m_hand.name));
    const int32_t longId = GetObjectLongDescrId(m_hand.name);
    const std::string longText = text(longId);
    // The long text follows after a blank line, unless it starts with "~"; rfind from position 0
    // tests just the start.
    if (longId != -1 && longText.rfind("~", 0) != 0)
        description += "\r\n\r\n" + longText;
    const std::pair<const char*, int32_t> kClassLines[] = {
        {"@ObjetsFerres", 4400}, {"@ObjetsDemontables", 4401}, {"@ObjetsVidables", 4402}};
    // An object in two of these classes gets both lines, in the table's order.
    for (const auto& [className, id] : kClassLines)
        if (m_combiManager && m_combiManager->IsObjectOfClass(className, m_hand.name))
            description += "\r\n\r\n" + text(id);
    // The description buffer holds 16383 characters.
    if (description.size() > kMaxDescription)
        description.resize(kMaxDescription);
    return description;
}
