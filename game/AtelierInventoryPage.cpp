// The workshop page's inventory: the tabs, their cells, the holding pile and
// the object in hand, moved about with the mouse.
#include "core/Core.h"
#include "game/AtelierInterface.h"
#include "game/WorkshopHud.h"
#include "game/WorkshopInventory.h"
#include "game/WorkshopWidgetName.h"
#include "ui/SprItem.h"
#include "ui/WidgetContainer.h"

namespace {

constexpr uint32_t kTextColour = 0xFFFFFF;

struct TabFrames {
    int32_t selected;
    int32_t other;
};
// Must agree with the frames in kTabPlaces, which CreateTabs uses for the first picture.
const TabFrames kTabFrames[5] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}};

// Returns a reference into the widget's own sprite, valid only while that sprite lives; callers
// must use it before they empty the slot. The static string gives the reference something to point
// at when there is no sprite.
const std::string& SpriteFile(const CWidget* widget)
{
    static const std::string none;
    const auto* sprite = widget ? dynamic_cast<const CSprItem*>(widget->GetItem()) : nullptr;
    return sprite ? sprite->GetSpriteFile() : none;
}

void ShowTabFrame(CWidget* widget, int32_t frame)
{
    auto* sprite = widget ? dynamic_cast<CSprItem*>(widget->GetItem()) : nullptr;
    if (sprite && sprite->GetFrameCount() > frame)
        sprite->SetCurrentFrame(frame);
}

}  // namespace

// Without a hand sprite nothing changes, not even the cursor kind. The cursor is switched before
// the sprite is linked to the mouse.
void CAtelierInterface::AttachObjectInHand()
{
    CSprItem* sprite = Inventory().GetHandSprite();
    if (!sprite)
        return;
    GetCore()->Cursor(kCursorHand, "spr\\c_atelier.spr");
    m_cursorKind = kCursorHand;
    Inventory().AttachMouseLink(*sprite);
}

void CAtelierInterface::ClearHandEntry()
{
    Inventory().ClearHandEntry();
    m_cursorKind = kCursorNormal;
    RefreshHandDescription();
}

// The widget's name records the object and its cell. RefreshInventoryGrid compares it to see
// whether the picture is out of date, and PressCell parses it back, so the same naming must be
// used in all of them.
void CAtelierInterface::ShowCell(CWidget* widget, const InventoryEntry& entry, int32_t column, int32_t row)
{
    const std::string name = WorkshopWidgetName::Object("objinv", entry.name, {column, row});
    SetSlot(widget, name, Inventory().GetObjectDescrId(entry.name), CopyGlobal(entry.name, name, 0));
}

void CAtelierInterface::EmptyCell(CWidget* widget, int32_t column, int32_t row)
{
    SetSlot(widget, WorkshopWidgetName::Cell("voidinv", column, row), 75, nullptr);
}

void CAtelierInterface::BuildInventoryGrid(int32_t tab)
{
    for (int32_t column = 0; column < CWorkshopInventory::kColumns; ++column) {
        for (int32_t row = 0; row < CWorkshopInventory::kRows; ++row) {
            // Cells are 96 square on a pitch of 107 by 108, so column 1, row 1 starts at 208 + 107
            // = 315, 93 + 108 = 201. The blank name is replaced at once by EmptyCell or ShowCell.
            CWidget* widget = AddWidget("", 208 + 107 * column, 93 + 108 * row, 96, 96, -1, nullptr);
            const InventoryEntry& entry = Inventory().GetCell(tab, column, row);
            if (entry.name.empty())
                EmptyCell(widget, column, row);
            else
                ShowCell(widget, entry, column, row);
            m_cells[{column, row}] = widget;
        }
    }
}

// Each widget leaves the root before it is deleted, so the root does not keep a dead child. The
// map is cleared after the loop because erasing inside it would upset the iteration.
void CAtelierInterface::DestroyInventoryGrid()
{
    for (auto& [key, widget] : m_cells) {
        m_root->RemoveChild(widget);
        delete widget;
    }
    m_cells.clear();
}

// Rebuilds a cell only when its name no longer matches the inventory, so calling this on an
// unchanged tab loads no sprites.
void CAtelierInterface::RefreshInventoryGrid()
{
    const int32_t tab = Inventory().GetCurrentTab();
    for (auto& [key, widget] : m_cells) {
        const auto [column, row] = key;
        const InventoryEntry& entry = Inventory().GetCell(tab, column, row);
        if (entry.name.empty()) {
            if (widget->GetName() != WorkshopWidgetName::Cell("voidinv", column, row))
                EmptyCell(widget, column, row);
        } else if (widget->GetName() != WorkshopWidgetName::Object("objinv", entry.name, {column, row})) {
            ShowCell(widget, entry, column, row);
        }
    }
}

void CAtelierInterface::RefreshAfterChange()
{
    RefreshInventoryGrid();
    RefreshHoldingArea();
}

void CAtelierInterface::SelectTab(const CWidget* tabWidget)
{
    int32_t selected = -1;
    // The tab is known by its widget's address. An unknown widget leaves selected at -1, and that
    // or the current tab ends the call before anything is rebuilt.
    for (int32_t tab = 0; tab < 5; ++tab)
        if (m_tabs[size_t(tab)] == tabWidget)
            selected = tab;
    const int32_t current = Inventory().GetCurrentTab();
    if (selected < 0 || selected == current)
        return;
    ShowTabFrame(m_tabs[size_t(current)], kTabFrames[current].other);
    ShowTabFrame(m_tabs[size_t(selected)], kTabFrames[selected].selected);
    Inventory().SetCurrentTab(selected);
    DestroyInventoryGrid();
    BuildInventoryGrid(selected);
    // The puzzle panel stays over the new cells.
    if (CWidget* panel = GetWorkshopHud().GetEnigmeWidget()) {
        m_root->RemoveChild(panel);
        m_root->AddChild(panel, false);
    }
}

// Shows the front of the pile in the visible slots: with two objects, slots 0 and 1 get pictures
// and 2 and 3 become empty; with six, the last two are not shown. Slot 0 uses frame 0 and has the
// description as tooltip, the ones behind use frame 1 and have none. m_holdingShown skips slots
// whose name is unchanged, so code that changes a slot's picture directly must also update its
// record.
void CAtelierInterface::RefreshHoldingArea()
{
    const auto& holding = Inventory().GetHolding();
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        CWidget* widget = m_holdingSlots[size_t(slot)];
        if (!widget)
            continue;
        std::string& shown = m_holdingShown[size_t(slot)];
        if (holding.size() > size_t(slot)) {
            const std::string& object = holding[size_t(slot)].name;
            const std::string name = WorkshopWidgetName::Object("objcaph", object, {slot});
            if (shown == name)
                continue;
            SetSlot(widget, name, slot == 0 ? Inventory().GetObjectDescrId(object) : -1,
                    CopyGlobal(object, name, slot == 0 ? 0 : 1));
            shown = name;
        } else {
            const std::string name = WorkshopWidgetName::Slot("voidcaph", slot);
            if (shown == name)
                continue;
            SetSlot(widget, name, 73, nullptr);
            shown = name;
        }
    }
}

void CAtelierInterface::StoreAll()
{
    CWorkshopInventory& inventory = Inventory();
    const int32_t tab = inventory.GetCurrentTab();
    int32_t cell = 0;
    constexpr int32_t kCells = CWorkshopInventory::kColumns * CWorkshopInventory::kRows;
    while (!inventory.GetHolding().empty()) {
        // The search goes on from the last cell filled, since those before it are taken. Cells run
        // along a row first: number kColumns is column 0 of row 1.
        while (cell < kCells &&
               !inventory.GetCell(tab, cell % CWorkshopInventory::kColumns, cell / CWorkshopInventory::kColumns)
                    .name.empty())
            ++cell;
        // What has been stored stays stored and the rest stays on the pile: with three objects and
        // two free cells, the third brings up this message.
        if (cell >= kCells) {
            GetWorkshopHud().ShowTimedDialogText(Text(1299), 4000, 0xFFFFFFFF);
            return;
        }
        const int32_t column = cell % CWorkshopInventory::kColumns;
        const int32_t row = cell / CWorkshopInventory::kColumns;
        const InventoryEntry entry = inventory.PopHoldingFront();
        inventory.SetCell(tab, column, row, entry);
        if (CWidget* widget = GetCellWidget(column, row)) {
            // The pile's picture moves into the cell.
            CItem* sprite = m_holdingSlots[0] ? m_holdingSlots[0]->DetachItem() : nullptr;
            const std::string name = WorkshopWidgetName::Object("objinv", entry.name, {column, row});
            if (sprite)
                sprite->SetName(name);
            SetSlot(widget, name, inventory.GetObjectDescrId(entry.name),
                    std::unique_ptr<CSprItem>(dynamic_cast<CSprItem*>(sprite)));
        }
        // Slot 0 has lost its picture. Without this, a next object of the same name would look
        // already shown and the slot would stay blank.
        m_holdingShown[0].clear();
        RefreshHoldingArea();
        ++cell;
    }
}

void CAtelierInterface::PressCell(CWidget* widget)
{
    const auto parsed = WorkshopWidgetName::Parse(widget->GetName(), 2, true);
    if (!parsed)
        return;
    const int32_t column = parsed->numbers[0];
    const int32_t row = parsed->numbers[1];
    CWorkshopInventory& inventory = Inventory();
    const int32_t tab = inventory.GetCurrentTab();
    InventoryEntry cell = inventory.GetCell(tab, column, row);
    // The widget's name may lag behind the inventory, so the press counts only if both name the
    // same object.
    if (cell.name.empty() || cell.name != parsed->object)
        return;
    if (!inventory.GetHand().name.empty()) {
        // AssembleWithObject works on a local copy, which is written back to the cell only when it
        // succeeds.
        if (AssembleWithObject(cell, widget, WorkshopWidgetName::Cell("voidinv", column, row)))
            inventory.SetCell(tab, column, row, cell);
        return;
    }
    // The hand is set first, because SpriteFile refers to the sprite that EmptyCell deletes.
    inventory.SetHand(cell, SpriteFile(widget));
    EmptyCell(widget, column, row);
    inventory.SetCell(tab, column, row, InventoryEntry{});
    AttachObjectInHand();
}

// Puts the object in hand into a free cell. The inventory is asked first: if SetCell refuses,
// neither the picture nor the hand changes, so the object is not lost.
void CAtelierInterface::PressEmptyCell(CWidget* widget)
{
    const auto parsed = WorkshopWidgetName::Parse(widget->GetName(), 2, false);
    CWorkshopInventory& inventory = Inventory();
    if (!parsed || inventory.GetHand().name.empty())
        return;
    const int32_t column = parsed->numbers[0];
    const int32_t row = parsed->numbers[1];
    const int32_t tab = inventory.GetCurrentTab();
    if (!inventory.GetCell(tab, column, row).name.empty())
        return;
    const InventoryEntry hand = inventory.GetHand();
    if (!inventory.SetCell(tab, column, row, hand))
        return;
    ShowCell(widget, hand, column, row);
    ClearHandEntry();
    ClearHoverText();
}

void CAtelierInterface::PressHoldingSlot(CWidget* widget)
{
    const auto parsed = WorkshopWidgetName::Parse(widget->GetName(), 1, true);
    CWorkshopInventory& inventory = Inventory();
    auto& holding = inventory.GetHolding();
    // The slot number comes from the widget's name and is checked against the pile, which may have
    // become shorter since the slot was drawn.
    if (!parsed || parsed->numbers[0] < 0 || size_t(parsed->numbers[0]) >= holding.size())
        return;
    const size_t slot = size_t(parsed->numbers[0]);
    if (holding[slot].name != parsed->object)
        return;
    if (!inventory.GetHand().name.empty()) {
        InventoryEntry b = holding[slot];
        if (AssembleWithObject(b, widget, WorkshopWidgetName::Slot("voidcaph", int32_t(slot)))) {
            holding.erase(holding.begin() + std::ptrdiff_t(slot));
            // Records the name the widget carries after the assembly, so the next
            // RefreshHoldingArea compares the shortened pile with what is really on screen.
            m_holdingShown[slot] = widget->GetName();
        }
        return;
    }
    const InventoryEntry front = inventory.PopHoldingFront();
    inventory.SetHand(front, SpriteFile(widget));
    // Comes after SetHand, which reads the file name out of this sprite.
    widget->DeleteItem();
    widget->SetTextId(-1);
    // Forces a redraw of slot 0 even when the next object has the same name as the one just taken.
    m_holdingShown[0].clear();
    AttachObjectInHand();
}

// Pressing with an empty hand does nothing; with an object in hand the player gets a message and
// keeps the object.
void CAtelierInterface::PressEmptyHoldingSlot()
{
    // Objects go onto the pile by themselves, never by hand.
    if (!Inventory().GetHand().name.empty())
        GetWorkshopHud().ShowTimedDialogText(Text(102), 2000, kTextColour);
}
