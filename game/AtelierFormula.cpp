// The workshop's formula zone: combining the object in hand with others,
// taking objects apart, and the two machines that carry a finished formula
// through its consequences and fly its objects to the pile.
#include "core/Core.h"
#include "framework/Mouse.h"
#include "game/AdventureCore.h"
#include "game/AtelierInterface.h"
#include "game/CombiManager.h"
#include "game/WorkshopHud.h"
#include "game/WorkshopInventory.h"
#include "game/WorkshopWidgetName.h"
#include "script/ScriptFunction.h"
#include "ui/SprItem.h"
#include "ui/Widget.h"

#include <algorithm>

#include <cmath>
#include <strings.h>

namespace {

constexpr uint32_t kTextColour = 0xFFFFFF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
// How long state 1 of either machine leaves a finished formula on view before its objects fly; a
// pressed left button cuts it short.
constexpr uint32_t kFormulaWait = 3000;
// The middle of a 96 x 96 slot, and of a holding slot, in screen fractions.
constexpr float kSlotMiddleX = 0.046875f;
// On a 1024 x 768 screen the two values give 48 pixels each way, half of 96.
constexpr float kSlotMiddleY = 0.0625f;
constexpr float kTargetMiddle = 0.05126953125f;

// An element with this name never flies and is left out of the texts; when its state is known or
// placed, its slot is drawn as an empty one.
bool IsNull(const std::string& name) { return name == "NULL"; }

}  // namespace

int32_t CAtelierInterface::CurrentCombination() const { return Inventory().GetCurrentCombination(); }

void CAtelierInterface::Refuse() { GetWorkshopHud().NotifySoundEvent("N_Erreur"); }

// An unarmed timer never counts as elapsed, whatever its start value holds.
bool CAtelierInterface::Elapsed(bool armed, uint32_t start, uint32_t now, uint32_t milliseconds)
{
    return armed && AgeMilliseconds(int32_t(start), now) >= milliseconds;
}

// ---- Display ------------------------------------------------------------------------------

void CAtelierInterface::ClearFormulaOperators()
{
    for (int32_t slot = 0; slot < kOperators; ++slot) {
        if (m_operators[size_t(slot)])
            m_operators[size_t(slot)]->DeleteItem();
        // Matches the emptied widget, so the next DisplayFormula makes a new sign only where the
        // formula needs one.
        m_operatorFrames[size_t(slot)] = -1;
    }
}

void CAtelierInterface::ShowFormulaSlot(int32_t slot, const std::string& name, int32_t tooltip,
                                        const CSprItem* templateSprite, const std::string& object)
{
    // The name says what the slot shows: an unchanged slot keeps its picture.
    const std::string shown = name + (templateSprite ? "?" : object.empty() ? "" : "=");
    // The widget's own name is compared too, since a press renames the slot without going through
    // here. The suffix matters in a decombination, where an unknown element and an empty slot
    // share the voiddecmb name: the first is remembered with "?", the second without.
    if (m_formulaShown[size_t(slot)] == shown && m_formulaSlots[size_t(slot)]->GetName() == name)
        return;
    std::unique_ptr<CSprItem> child;
    if (templateSprite)
        child = CopyTemplate(templateSprite, name, 0);
    else if (!object.empty())
        child = CopyGlobal(object, name, 0);
    SetSlot(m_formulaSlots[size_t(slot)], name, tooltip, std::move(child));
    m_formulaShown[size_t(slot)] = shown;
}

// Redraws the slots and the signs between them from the current combination or decombination. The
// manager keeps the position in the formula: GetFirstElement starts the walk and GetNextElement
// moves it on, so no other walk of the same formula may run in between.
void CAtelierInterface::DisplayFormula(bool combinationMode)
{
    CCombiManager* combi = Combi();
    const int32_t id = combinationMode ? CurrentCombination() : Inventory().GetCurrentDecombination();
    std::array<int32_t, kOperators> frames{-1, -1, -1, -1};
    if (!combi || id == -1 || !combi->GetCombination(id)) {
        for (int32_t slot = 0; slot < kFormulaSlots; ++slot)
            ShowFormulaSlot(slot, WorkshopWidgetName::Slot(combinationMode ? "voidcmb" : "voiddecmb", slot), 79,
                            nullptr, "");
    } else {
        ElementRecord record = combi->GetFirstElement(id);
        bool resultSeen = false;
        for (int32_t slot = 0; slot < kFormulaSlots; ++slot) {
            const bool end = record.kind == ElementKind::kEnd;
            const bool result = record.kind == ElementKind::kResult;
            // The sign at slot - 1 stands before this slot. Two ingredients and two results give
            // frames 0, 1, 0 and then -1 for none: only the first result gets frame 1.
            if (slot >= 1 && !end) {
                frames[size_t(slot - 1)] = result && !resultSeen ? 1 : 0;
                resultSeen = resultSeen || result;
            }
            const CombiElement& element = record.element;
            const std::string& object = element.Name();
            const int32_t state = end ? -1 : element.state;
            if (combinationMode) {
                if (state == CombiElement::kUnknown)
                    ShowFormulaSlot(slot, WorkshopWidgetName::Object("unknowncmb", object, {slot}), result ? 82 : 83,
                                    m_unknown, "");
                else if (state == CombiElement::kKnown && !IsNull(object))
                    ShowFormulaSlot(slot, WorkshopWidgetName::Object("knowncmb", object, {slot}), 83, m_unknown, "");
                else if (state == CombiElement::kPlaced && !IsNull(object))
                    ShowFormulaSlot(slot, WorkshopWidgetName::Object("objcmb", object, {slot}),
                                    Inventory().GetObjectDescrId(object), nullptr, object);
                else
                    ShowFormulaSlot(slot, WorkshopWidgetName::Slot("voidcmb", slot), 79, nullptr, "");
            } else {
                if (state == CombiElement::kUnknown)
                    ShowFormulaSlot(slot, WorkshopWidgetName::Slot("voiddecmb", slot), 79, m_unknown, "");
                else if (state == CombiElement::kKnown && !IsNull(object))
                    ShowFormulaSlot(slot, WorkshopWidgetName::Object("knowndecmb", object, {slot}), 79, m_unknown, "");
                else if (state >= CombiElement::kPlaced && !IsNull(object))
                    ShowFormulaSlot(slot, WorkshopWidgetName::Object("objdecmb", object, {slot}),
                                    Inventory().GetObjectDescrId(object), nullptr, object);
                else
                    ShowFormulaSlot(slot, WorkshopWidgetName::Slot("voiddecmb", slot), 79, nullptr, "");
            }
            // Past the end the record is kept as it is, so the remaining slots see the end again
            // without asking for more elements.
            if (!end)
                record = combi->GetNextElement(id);
        }
    }
    for (int32_t op = 0; op < kOperators; ++op) {
        CWidget* widget = m_operators[size_t(op)];
        // A sign is rebuilt only when its frame changes, since this runs on each idle step of the
        // machines.
        if (!widget || m_operatorFrames[size_t(op)] == frames[size_t(op)])
            continue;
        const std::string name = WorkshopWidgetName::Slot("punc", op);
        SetSlot(widget, name, -1, frames[size_t(op)] < 0 ? nullptr : CopyTemplate(m_punct, name, frames[size_t(op)]));
        m_operatorFrames[size_t(op)] = frames[size_t(op)];
    }
}

// ---- Flights --------------------------------------------------------------------------------

void CAtelierInterface::StartFlight(const InventoryEntry& entry, std::unique_ptr<CSprItem> sprite, float x, float y,
                                    CWidget* target, bool toHolding)
{
    // A flight without a picture is still queued: the machines wait on m_flights, and a landing
    // with toHolding still delivers the object.
    if (sprite)
        sprite->SetPosition(x, y);
    ObjectFlight flight;
    flight.entry = entry;
    flight.sprite = std::move(sprite);
    flight.target = target;
    flight.toHolding = toHolding;
    flight.x = x;
    flight.y = y;
    m_flights.push_back(std::move(flight));
}

void CAtelierInterface::FlyFromWidget(const InventoryEntry& entry, CWidget* widget, CWidget* target, bool toHolding)
{
    if (!widget)
        return;
    // Ownership of the picture goes from the widget to the flight. DetachItem must follow, or both
    // would hold it; an item that is not a CSprItem stays with the widget and the flight goes
    // without a picture.
    std::unique_ptr<CSprItem> sprite(dynamic_cast<CSprItem*>(widget->GetItem()));
    if (sprite)
        widget->DetachItem();
    StartFlight(entry, std::move(sprite), widget->GetX() + kSlotMiddleX, widget->GetY() + kSlotMiddleY, target,
                toHolding);
}

void CAtelierInterface::UpdateFlights()
{
    float fps = GetCore()->GetFramesPerSecond();
    // A rate not measured yet counts as the initial 60, so flights land.
    if (!(fps > 0.0f))
        fps = 60.0f;
    // Comes to 1 / fps, so with one call a frame a flight covers one full screen fraction a second
    // at whatever rate: 1/60 at 60 frames, 1/30 at 30.
    const float step = (60.0f / fps) * (1.0f / 60.0f);
    for (auto it = m_flights.begin(); it != m_flights.end();) {
        ObjectFlight& flight = *it;
        const float tx = (flight.target ? flight.target->GetX() : flight.x) + kTargetMiddle;
        const float ty = (flight.target ? flight.target->GetY() : flight.y) + kTargetMiddle;
        const float dx = tx - flight.x;
        const float dy = ty - flight.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        // Being within one step counts as landed. This stops the flight from overshooting, and
        // keeps the divisions below away from a distance of 0.
        if (distance > step) {
            flight.x += dx / distance * step;
            flight.y += dy / distance * step;
            if (flight.sprite)
                flight.sprite->SetPosition(flight.x, flight.y);
            ++it;
            continue;
        }
        // The object joins the holding only now, from the flight's own copy of the entry.
        if (flight.toHolding)
            Inventory().AddObjectToHolding(flight.entry.name, flight.entry.instance);
        it = m_flights.erase(it);
    }
}

void CAtelierInterface::SendHandToHolding()
{
    CWorkshopInventory& inventory = Inventory();
    const CCore& core = *GetCore();
    // Pixels become fractions of the screen, the unit of the flights: 512 of 1024 gives 0.5.
    const float x = float(GetMouse().GetX()) / float(core.GetScreenWidth());
    const float y = float(GetMouse().GetY()) / float(core.GetScreenHeight());
    // A copy, because ClearHandEntry empties the hand before the flight lands.
    const InventoryEntry hand = inventory.GetHand();
    StartFlight(hand, inventory.ReleaseHandSprite(), x, y, m_holdingSlots[0], true);
    ClearHandEntry();
    m_inputEnabled = false;
    // State 11 holds the machine until the flight has landed and then gives input back.
    m_combinationState = 11;
}

// ---- Combining --------------------------------------------------------------------------------

bool CAtelierInterface::AssembleWithObject(InventoryEntry& b, CWidget* widgetOfB, const std::string& emptyName)
{
    CCombiManager* combi = Combi();
    CWorkshopInventory& inventory = Inventory();
    const InventoryEntry hand = inventory.GetHand();
    if (!combi || hand.name.empty())
        return false;
    int32_t slotA = -1;
    int32_t slotB = -1;
    bool placed = false;
    const int32_t current = CurrentCombination();
    if (current != -1 && combi->GetCombination(current)) {
        // Both objects are tried on a copy first: if the hand's fits and b does not, the real
        // formula must not keep half of the pair.
        const int32_t trial = combi->CloneCombination(current);
        const int32_t a = combi->AddObjectToCombination(trial, hand);
        const int32_t bSlot = a >= 0 ? combi->AddObjectToCombination(trial, b) : -1;
        if (a >= 0 && bSlot >= 0) {
            combi->DeleteCombination(trial);
            slotA = combi->AddObjectToCombination(current, hand);
            slotB = combi->AddObjectToCombination(current, b);
            placed = slotA >= 0 && slotB >= 0;
        } else {
            if (a >= 0)
                combi->RemoveObjectFromCombination(trial, hand.name);
            combi->DeleteCombination(trial);
        }
    }
    // Reached with no open formula or with one that cannot take both. StartCombination fills in
    // slotA and slotB; when it finds no recipe the hand and b have not been touched, so both
    // objects stay where they are.
    if (!placed) {
        const auto [found, id] = combi->StartCombination(hand, b, slotA, slotB);
        if (!found) {
            GetWorkshopHud().ShowTimedDialogText(Text(91), 2000, kTextColour);
            Refuse();
            return false;
        }
        inventory.SetCurrentCombination(id);
    }
    // A slot number outside the formula is brought to its nearest end instead of indexing past the
    // array: -1 becomes 0.
    auto slotWidget = [this](int32_t slot) {
        return m_formulaSlots[size_t(std::clamp(slot, 0, kFormulaSlots - 1))];
    };
    const CCore& core = *GetCore();
    const float x = float(GetMouse().GetX()) / float(core.GetScreenWidth());
    const float y = float(GetMouse().GetY()) / float(core.GetScreenHeight());
    StartFlight(hand, inventory.ReleaseHandSprite(), x, y, slotWidget(slotA), false);
    FlyFromWidget(b, widgetOfB, slotWidget(slotB), false);
    GetWorkshopHud().ShowTimedDialogText(Text(92) + "\r\n" + DescriptionOf(hand.name) + "\r\n" + DescriptionOf(b.name),
                                         2000, kTextColour);
    // b is the caller's own entry. It is emptied only now because the flight and the text above
    // still read it.
    b = InventoryEntry{};
    if (widgetOfB) {
        widgetOfB->DeleteItem();
        widgetOfB->SetTextId(-1);
        widgetOfB->SetName(emptyName);
    }
    ClearHandEntry();
    m_inputEnabled = false;
    // State 7 waits for the flights and only then tests whether the formula is complete.
    m_combinationState = 7;
    return true;
}

// A press on a placed object with an empty hand takes it back; a press on another slot with an
// object in hand adds it to the open formula. The pressed slot does not choose the place:
// AddObjectToCombination does.
void CAtelierInterface::OnFormulaSlotPress(CWidget* slot)
{
    CCombiManager* combi = Combi();
    CWorkshopInventory& inventory = Inventory();
    if (!combi)
        return;
    const int32_t current = CurrentCombination();
    const std::string& name = slot->GetName();
    if (strncasecmp(name.c_str(), "objcmb", 6) == 0) {
        if (!inventory.GetHand().name.empty())
            return;
        const auto parsed = WorkshopWidgetName::Parse(name, 1, true);
        if (!parsed)
            return;
        // The slot's name gives only the object, so the lookup passes -1 for the two other fields
        // and the hand then gets the full entry found in the formula.
        const auto [found, element] = combi->FindIngredientFor(current, InventoryEntry{parsed->object, -1, -1});
        if (!found) {
            Refuse();
            return;
        }
        inventory.SetHand(element.entry, [&] {
            const auto* sprite = dynamic_cast<const CSprItem*>(slot->GetItem());
            return sprite ? sprite->GetSpriteFile() : std::string();
        }());
        slot->SetName(WorkshopWidgetName::Object("knowncmb", parsed->object, {parsed->numbers[0]}));
        slot->SetTextId(81);
        // Forgetting what the slot showed makes the next DisplayFormula rebuild it, as its picture
        // is still that of the object now in hand.
        for (int32_t i = 0; i < kFormulaSlots; ++i)
            if (m_formulaSlots[size_t(i)] == slot)
                m_formulaShown[size_t(i)].clear();
        AttachObjectInHand();
        combi->RemoveObjectFromCombination(current, element.Name());
        // Once its last placed object is gone the formula is dropped, and the id DeleteCombination
        // returns becomes the current one.
        if (!combi->HasPlacedObject(current))
            inventory.SetCurrentCombination(combi->DeleteCombination(current));
        return;
    }
    const InventoryEntry hand = inventory.GetHand();
    if (hand.name.empty())
        return;
    // A single object cannot open a formula here; that takes the pair of AssembleWithObject.
    if (current == -1 || !combi->GetCombination(current)) {
        Refuse();
        return;
    }
    // The object is tried on a copy, so a refusal leaves the open formula untouched; the copy is
    // deleted below in either case.
    const int32_t trial = combi->CloneCombination(current);
    if (combi->AddObjectToCombination(trial, hand) < 0) {
        GetWorkshopHud().ShowTimedDialogText(Text(93), 2000, kWhite);
        Refuse();
    } else {
        combi->AddObjectToCombination(current, hand);
        ClearHandEntry();
        // No flight starts here, so the check need not wait in state 7.
        if (combi->IsCombinationComplete(current)) {
            OnCombinationComplete();
            GetWorkshopHud().NotifySoundEvent("N_MontageObjet");
        }
    }
    combi->DeleteCombination(trial);
}

void CAtelierInterface::ReplaceHandObject(const std::string& oldName, const std::string& newName)
{
    CWorkshopInventory& inventory = Inventory();
    // An empty oldName must not match an empty hand.
    if (inventory.GetHand().name != oldName || oldName.empty())
        return;
    if (newName.empty()) {
        m_cursorKind = kCursorNormal;
        ClearHoverText();
        inventory.ClearObjectInHand();
        return;
    }
    inventory.RenameHand(newName);
    AttachObjectInHand();
}

// Only stores the remark in m_pendingVoiceOver and hides the cursor; nothing is spoken here. A
// recipe that must wait for it also returns a waiting state: 9 or 10 for a combination, 7 for a
// decombination.
void CAtelierInterface::QueueVoiceOver(int32_t stringId)
{
    GetWorkshopHud().ShowCursor(false);
    m_pendingVoiceOver = stringId;
    m_speaker = "Tobin";
}

// Tests the special objects before the recipes: filled helmets and the kEmptied objects turn into
// another object that flies to the holding, some others only draw a remark, and what is left needs
// a decombination recipe or is refused.
void CAtelierInterface::OnUnmountPress()
{
    CWorkshopInventory& inventory = Inventory();
    CCombiManager* combi = Combi();
    // Copied, so the name still reads as it did after ReplaceHandObject has renamed the hand.
    const std::string hand = inventory.GetHand().name;
    if (hand.empty()) {
        Refuse();
        return;
    }
    if (inventory.GetCurrentDecombination() != -1 || !combi)
        return;
    if (combi->IsObjectOfClass("@Casques", hand)) {
        // A plain Casque matches neither test, so nothing happens to it.
        if (hand == "CasqueRempliDeBananeAuRhum") {
            QueueVoiceOver(4408);
        } else if (hand != "Casque") {
            GetWorkshopHud().NotifySoundEvent(hand == "CasquePleinDeSel" ? "N_ViderSel" : "N_VidageRecipient");
            ReplaceHandObject(hand, "Casque");
            SendHandToHolding();
        }
        return;
    }
    if (hand == "BouteilleDeRhumDebouchee" || hand == "ResineFroide" || hand == "ResineChaude") {
        QueueVoiceOver(4408);
        return;
    }
    const std::pair<const char*, const char*> kEmptied[] = {{"CordeDePendu", "CordeLongue"},
                                                            {"CorneAPoudrePleine", "CorneAPoudreVide"}};
    for (const auto& [from, to] : kEmptied) {
        if (hand == from) {
            ReplaceHandObject(hand, to);
            SendHandToHolding();
            return;
        }
    }
    const char* level = CScriptFunction::GetCurLevelName();
    if (hand == "AppareilDePlongee" && level && strcasecmp(level, "Epave") == 0) {
        QueueVoiceOver(4050);
        return;
    }
    if (!combi->IsDecomposable(hand)) {
        Refuse();
        return;
    }
    const auto [found, id] = combi->StartDecombination(inventory.GetHand());
    if (!found) {
        Refuse();
        return;
    }
    inventory.SetCurrentDecombination(id);
    // The hand is emptied only after StartDecombination has read it and found a recipe.
    ClearHandEntry();
    if (combi->AreAllResultsSources(id)) {
        OnDecombinationComplete();
        GetWorkshopHud().NotifySoundEvent("N_DemontageObjet");
    }
}

void CAtelierInterface::RefreshUpDown()
{
    CWidget* up = GetNamedWidget("Up");
    CWidget* down = GetNamedWidget("Down");
    if (!up || !down)
        return;
    const CCombiManager* combi = Combi();
    const int32_t current = CurrentCombination();
    const bool any = combi && !combi->GetOpenCombinations().empty();
    const bool upOn = any && !combi->IsFirstCombination(current);
    const bool downOn = any && !combi->IsLastCombination(current);
    // Compared first, because this runs on each combination step and would otherwise call Enable
    // again and again.
    if (up->IsEnabled() != upOn)
        up->Enable(upOn);
    if (down->IsEnabled() != downOn)
        down->Enable(downOn);
}

void CAtelierInterface::OnUpDownRelease(const CWidget* widget)
{
    const CCombiManager* combi = Combi();
    if (!combi)
        return;
    const int32_t current = CurrentCombination();
    const int32_t next = widget == GetNamedWidget("Up") ? combi->GetPreviousCombinationId(current)
                                                        : combi->GetNextCombinationId(current);
    // A negative id means there is no neighbour, and the current formula stays.
    if (next >= 0)
        Inventory().SetCurrentCombination(next);
}

void CAtelierInterface::OnFormulaSlotHover(CWidget* widget, bool entering)
{
    const bool emptyHand = Inventory().GetHand().name.empty();
    if (!entering) {
        ClearHoverText();
        // With an object in hand the cursor kind is left alone.
        if (emptyHand)
            m_cursorKind = kCursorNormal;
        return;
    }
    const bool placed = strncasecmp(widget->GetName().c_str(), "objcmb", 6) == 0;
    if (emptyHand)
        m_cursorKind = placed ? kCursorTake : kCursorNormal;
    SetHoverText(79);
}

void CAtelierInterface::OnDecombinationSlotHover(CWidget* widget, bool entering)
{
    if (!entering) {
        ClearHoverText();
        return;
    }
    const auto parsed = WorkshopWidgetName::Parse(widget->GetName(), 1, true);
    if (parsed && Inventory().GetHand().name.empty())
        GetWorkshopHud().ShowDialogText(DescriptionOf(parsed->object), kHoverColour);
}

// ---- The machines ---------------------------------------------------------------------------

std::string CAtelierInterface::ElementTexts(int32_t id, bool results, bool skipHidden)
{
    const Combination* combination = Combi() ? Combi()->GetCombination(id) : nullptr;
    std::string text;
    if (!combination)
        return text;
    const auto& list = results ? combination->formula.results : combination->formula.ingredients;
    for (const CombiElement& element : list) {
        // Hidden elements are left out only on request. The names that remain are joined with " ;
        // ", so two give "rope ; hook" with no separator at either end.
        if (IsNull(element.Name()) || (skipHidden && element.hidden))
            continue;
        if (!text.empty())
            text += " ; ";
        text += DescriptionOf(element.Name());
    }
    return text;
}

void CAtelierInterface::FlyFormulaElements(bool decombination)
{
    CCombiManager* combi = Combi();
    const int32_t id = decombination ? Inventory().GetCurrentDecombination() : CurrentCombination();
    ElementRecord record = combi->GetFirstElement(id);
    for (int32_t slot = 0; slot < kFormulaSlots; ++slot) {
        CWidget* widget = m_formulaSlots[size_t(slot)];
        if (record.kind != ElementKind::kEnd) {
            const CombiElement& element = record.element;
            const bool ingredient = record.kind == ElementKind::kIngredient;
            // Taking apart returns the ingredients that are not hidden. Combining delivers the
            // results and gives back the ingredients marked as tools; the other ingredients vanish
            // when their slot is emptied below.
            const bool flies = !IsNull(element.Name()) &&
                               (decombination ? ingredient && !element.hidden : !ingredient || element.tool);
            if (flies)
                FlyFromWidget(element.entry, widget, m_holdingSlots[0], true);
            record = combi->GetNextElement(id);
        }
        SetSlot(widget, WorkshopWidgetName::Slot(decombination ? "voiddecmb" : "voidcmb", slot), 79, nullptr);
        m_formulaShown[size_t(slot)].clear();
    }
}

void CAtelierInterface::UpdateFormulaMachines(uint32_t now)
{
    if (!Combi())
        return;
    // Only one machine steps at a time: while a decombination is open the combination machine
    // stands still and keeps its state.
    if (Inventory().GetCurrentDecombination() != -1)
        DecombinationStep(now);
    else
        CombinationStep(now);
}

// A finished formula goes from 4 (comics) to 5 (knot), 6 (arm the timer), 0, 1 (wait), 2
// (take-off), 3 (landing) and back to 0. A remark puts 9 before 4 or 10 before 6; those end
// through EndOfDial, as does 8. A call makes at most one change of state.
void CAtelierInterface::CombinationStep(uint32_t now)
{
    CCombiManager* combi = Combi();
    CWorkshopInventory& inventory = Inventory();
    RefreshUpDown();
    const bool leftDown = GetCore()->GetMouseButtons()[0] != 0;
    switch (m_combinationState) {
    case 1:
        if (Elapsed(m_combinationTimerArmed, m_combinationTimer, now, kFormulaWait) || leftDown) {
            m_combinationTimerArmed = false;
            m_combinationState = 2;
        }
        break;
    case 2: {
        // Must come before the deletion in state 3, as the flights and the text are made from the
        // formula.
        FlyFormulaElements(false);
        const std::string results = ElementTexts(CurrentCombination(), true, false);
        GetWorkshopHud().ShowTimedDialogText(Text(94) + "\r\n" + Text(95) + (results.empty() ? Text(3790) : results),
                                             5000, kWhite);
        ClearFormulaOperators();
        m_combinationState = 3;
        break;
    }
    case 3:
        // The formula is deleted only when the last flight has landed; the id DeleteCombination
        // returns is the one shown next.
        if (m_flights.empty()) {
            m_inputEnabled = true;
            inventory.SetCurrentCombination(combi->DeleteCombination(CurrentCombination()));
            m_combinationState = 0;
        }
        break;
    case 4:
        if (!m_comicsScript.empty())
            if (auto* core = dynamic_cast<CAdventureCore*>(GetCore()))
                core->ComicsCommand(m_comicsScript);
        m_combinationState = 5;
        break;
    case 5:
        m_combinationState = StartKnotDiscovery(combi->GetRecipeId(CurrentCombination()));
        break;
    case 6:
        // Idle with an armed timer: the next step draws the formula once more and moves to 1.
        m_combinationState = 0;
        m_combinationTimerArmed = true;
        m_combinationTimer = now;
        break;
    case 7:
        if (!m_flights.empty())
            break;
        if (combi->IsCombinationComplete(CurrentCombination())) {
            // The slots are not redrawn while state 7 waits, so the landed objects appear in them
            // now.
            DisplayFormula(true);
            OnCombinationComplete();
            GetWorkshopHud().NotifySoundEvent("N_MontageObjet");
        } else {
            m_inputEnabled = true;
            m_combinationState = 0;
        }
        break;
    case 8:
        break;
    case 11:
        if (m_flights.empty()) {
            m_inputEnabled = true;
            m_combinationState = 0;
        }
        break;
    default:
        DisplayFormula(true);
        // States 9 and 10 come here too. Their timer is not armed yet, so the formula is redrawn
        // and the state stays until EndOfDial changes it.
        if (m_combinationTimerArmed)
            m_combinationState = 1;
        break;
    }
}

// Follows the course of the combination machine without the knot step: 4 and 5 lead to the armed
// timer, then come 1, 2 and 3. State 6 rests and 7 redraws until EndOfDial.
void CAtelierInterface::DecombinationStep(uint32_t now)
{
    CCombiManager* combi = Combi();
    CWorkshopInventory& inventory = Inventory();
    const bool leftDown = GetCore()->GetMouseButtons()[0] != 0;
    switch (m_decombinationState) {
    case 1:
        if (Elapsed(m_decombinationTimerArmed, m_decombinationTimer, now, kFormulaWait) || leftDown) {
            m_decombinationTimerArmed = false;
            m_decombinationState = 2;
        }
        break;
    case 2: {
        const int32_t id = inventory.GetCurrentDecombination();
        FlyFormulaElements(true);
        // Here the results list names the object taken apart and the ingredients are its pieces;
        // hidden pieces go unnamed, as they do not fly either.
        GetWorkshopHud().ShowTimedDialogText(Text(4002) + ElementTexts(id, true, false) + "\r\n" + Text(2963) +
                                                 ElementTexts(id, false, true) + "\r\n",
                                             4000, kWhite);
        ClearFormulaOperators();
        m_decombinationState = 3;
        break;
    }
    case 3:
        if (m_flights.empty()) {
            m_inputEnabled = true;
            combi->DeleteCombination(inventory.GetCurrentDecombination());
            m_decombinationState = 0;
            // Cleared after the deletion, which needs the id; from here UpdateFormulaMachines runs
            // the combination machine again.
            inventory.SetCurrentDecombination(-1);
        }
        break;
    case 4:
        if (!m_comicsScript.empty())
            if (auto* core = dynamic_cast<CAdventureCore*>(GetCore()))
                core->ComicsCommand(m_comicsScript);
        m_decombinationState = 5;
        break;
    case 5:
        m_decombinationState = 0;
        m_decombinationTimerArmed = true;
        m_decombinationTimer = now;
        break;
    case 6:
        break;
    default:
        DisplayFormula(false);
        if (m_decombinationTimerArmed)
            m_decombinationState = 1;
        break;
    }
}

void CAtelierInterface::OnCombinationComplete()
{
    CCombiManager* combi = Combi();
    const int32_t current = CurrentCombination();
    combi->ConfirmCombination(current);
    // Cleared before ApplyRecipeEffects, which sets it only for a recipe with comics; a script
    // left from an earlier recipe would play again in state 4.
    m_comicsScript.clear();
    RecordRecipeInHistory();
    m_combinationState = ApplyRecipeEffects(combi->GetRecipeId(current));
    m_inputEnabled = false;
}

void CAtelierInterface::OnDecombinationComplete()
{
    CCombiManager* combi = Combi();
    const int32_t id = Inventory().GetCurrentDecombination();
    combi->MarkResultsPlaced(id);
    m_comicsScript.clear();
    m_decombinationState = ApplyDecombinationEffects(combi->GetRecipeId(id));
    // State 0 skips 5, where the timer is armed otherwise; without arming it here the machine
    // would go on redrawing the formula with input off.
    if (m_decombinationState == 0) {
        m_decombinationTimerArmed = true;
        m_decombinationTimer = Now();
    }
    m_inputEnabled = false;
}
