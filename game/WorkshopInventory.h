#pragma once
#include "game/CombiFormula.h"

#include <array>
#include <compare>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

class CCombiManager;
class CInterface;
class CItem;
class CSprItem;

// What the player carries: five tabs of 6 x 3 cells, the holding pile where
// new objects arrive (its front is the top) and the object in hand. One
// instance lives for the whole program (GetWorkshopInventory); the in-game
// interface and the workshop change it through these operations. Objects are
// known by name; the in-game interface's item of a name gives its sprite file
// and descriptions, the core's global item of that name its picture.
class CWorkshopInventory {
public:
    static constexpr int32_t kTabs = 5;
    static constexpr int32_t kColumns = 6;
    static constexpr int32_t kRows = 3;
    // The hand sprite's reference screen.
    static constexpr float kHandReferenceWidth = 800.0f;
    static constexpr float kHandReferenceHeight = 600.0f;
    // The picture attached to the cursor sits 50, 50 pixels of the reference
    // screen from the pointer.
    static constexpr size_t kMaxDescription = 16383;
    static constexpr float kMouseLinkX = 0.048828125f;
    static constexpr float kMouseLinkY = 0.0651041641831398f;

    struct CellKey {
        int32_t column = 0;
        int32_t row = 0;
        auto operator<=>(const CellKey&) const = default;
    };
    using Tab = std::map<CellKey, InventoryEntry>;
    // Shows the object in hand outside the workshop (the in-game interface's);
    // null when the hand is empty.
    using HandDisplay = std::function<void(CSprItem*)>;

    CWorkshopInventory();
    ~CWorkshopInventory();
    CWorkshopInventory(const CWorkshopInventory&) = delete;
    CWorkshopInventory& operator=(const CWorkshopInventory&) = delete;

    // The in-game interface sets these when it is created.
    void SetCombiManager(CCombiManager* manager) { m_combiManager = manager; }
    CCombiManager* GetCombiManager() const { return m_combiManager; }
    void SetHandDisplay(HandDisplay display) { m_handDisplay = std::move(display); }
    // The interface whose items give sprite files and descriptions; the
    // reset takes the core's.
    void SetInterface(CInterface* page) { m_interface = page; }

    // Keeps the core's in-game interface; empties the tabs, the pile and the
    // hand, the current tab back to 0 and no current combination.
    void ResetWorkshopState();
    // (name, instance, now) on top of the pile; the core's global item of
    // that name, null when there is none.
    CItem* AddObjectToHolding(const std::string& name, int32_t instance);
    // The object in hand goes back to the pile, then name is in hand.
    void PutObjectInHand(const std::string& name);
    // The first name found anywhere is taken into the hand.
    void TakeObjectToHand(const std::string& name);
    // The object in hand goes unchanged on top of the pile.
    void ReturnHandToHolding();
    // The object in hand is gone; the cursor loses its attached picture.
    void DropObjectInHand();
    // The object in hand is gone; the cursor is left alone.
    void ClearObjectInHand();

    // Exact names; withFormulas also looks at the objects placed in open
    // combinations.
    bool HasObject(const std::string& name, bool withFormulas) const;
    int32_t CountObject(const std::string& name) const;
    // Cells (tab, column, row order), then the pile from the top, then the
    // hand; firstOnly stops at the first removal. Whether anything went.
    bool RemoveObjectFromInventory(const std::string& name, bool firstOnly);
    // Every oldName becomes newName at once (the scripts' change).
    bool ChangeObject(const std::string& oldName, const std::string& newName);
    // Every oldName older than minimumAge ms becomes newName, or goes when
    // newName is empty; a minimum age of 0 takes every one.
    bool ReplaceObject(const std::string& oldName, const std::string& newName, uint32_t minimumAge);
    // Hot resin cools after a minute, boiling water after 20 s, wherever
    // the object is. Called every frame.
    void UpdateTimedObjects();
    // The entry takes the new name, the time now and a new number.
    void RenameEntry(InventoryEntry& entry, const std::string& newName);
    // The top of the pile, taken off; the empty entry for an empty pile.
    InventoryEntry PopHoldingFront();

    // The description ids of the in-game interface's item of a name; -1
    // when there is none.
    int32_t GetObjectDescrId(const std::string& name) const;
    int32_t GetObjectLongDescrId(const std::string& name) const;
    int32_t GetObjectDescrId2(const std::string& name) const;

    // The description of the object in hand as the workshop shows it:
    // string 105 and the short description, the long one unless it begins
    // with "~", then a line per class of interest ("@ObjetsFerres" string
    // 4400, "@ObjetsDemontables" 4401, "@ObjetsVidables" 4402). Empty with
    // nothing in hand.
    std::string BuildHandDescription() const;

    // A "MouseLink" copy of sprite attached to the cursor, replacing the one
    // attached before.
    void AttachMouseLink(const CSprItem& sprite);
    CSprItem* GetMouseLink() const { return m_mouseLink.get(); }
    // The cursor carries nothing; the mouse link is deleted.
    void DetachMouseLink() { DetachCursorPicture(); }

    // ---- Done flags and recipes entered in the history ----------------------
    // A flag never set reads 0.
    int32_t GetWorkshopFlag(const std::string& name) const;
    void SetWorkshopFlag(const std::string& name, int32_t value) { m_flags[name] = value; }
    const std::map<std::string, int32_t>& GetWorkshopFlags() const { return m_flags; }
    std::set<std::string>& GetHistorySet() { return m_historySet; }
    const std::set<std::string>& GetHistorySet() const { return m_historySet; }

    // ---- The workshop's hand ----------------------------------------------
    // entry is in hand with a new sprite from spriteFile, named after it; the
    // in-game interface is not told (the workshop carries it at the cursor).
    void SetHand(const InventoryEntry& entry, const std::string& spriteFile);
    // The hand sprite, given to the caller (the hand entry stays).
    std::unique_ptr<CSprItem> ReleaseHandSprite();
    // The object in hand takes a new name, time and number, and a new sprite
    // from the core's global item of that name.
    void RenameHand(const std::string& newName);
    // While the workshop is open it carries the hand at the cursor: a changed
    // hand is not shown by the in-game interface.
    void SetWorkshopOpen(bool open) { m_workshopOpen = open; }
    bool IsWorkshopOpen() const { return m_workshopOpen; }
    // The hand and its sprite are forgotten, the object with them.
    void ClearHandEntry() { ForgetHand(); }
    // Shows sprite as the in-game interface's object in hand (null: none).
    void DisplayHand(CSprItem* sprite) const
    {
        if (m_handDisplay)
            m_handDisplay(sprite);
    }
    // Each new hand sprite gets a new number (0: no sprite); the workshop
    // keeps the one it described last to see when the hand changed.
    uint64_t GetHandSerial() const { return m_handSprite ? m_handSerial : 0; }
    uint64_t GetPreviousHandSerial() const { return m_previousHandSerial; }
    void SetPreviousHandSerial(uint64_t serial) { m_previousHandSerial = serial; }
    // Raised by a load that brought an object in hand: the workshop's next
    // frame carries it at the cursor.
    bool IsHandRestored() const { return m_handRestored; }
    void SetHandRestored(bool restored) { m_handRestored = restored; }
    // The name in hand when the workshop opened.
    const std::string& GetHandAtOpening() const { return m_handAtOpening; }
    void SetHandAtOpening(const std::string& name) { m_handAtOpening = name; }

    // ---- State -------------------------------------------------------------
    Tab& GetTab(int32_t tab) { return m_tabs[size_t(tab)]; }
    std::deque<InventoryEntry>& GetHolding() { return m_holding; }
    void SetCurrentTab(int32_t tab) { m_currentTab = tab; }
    void SetCurrentCombination(int32_t id) { m_currentCombination = id; }
    void SetCurrentDecombination(int32_t id) { m_currentDecombination = id; }
    // The cell's entry; the empty entry for a cell never written.
    const InventoryEntry& GetCell(int32_t tab, int32_t column, int32_t row) const;
    // False outside the grid.
    bool SetCell(int32_t tab, int32_t column, int32_t row, const InventoryEntry& entry);
    const std::array<Tab, kTabs>& GetTabs() const { return m_tabs; }
    const std::deque<InventoryEntry>& GetHolding() const { return m_holding; }
    const InventoryEntry& GetHand() const { return m_hand; }
    CSprItem* GetHandSprite() const { return m_handSprite.get(); }
    // The file the hand sprite was made from, kept even when it cannot be read.
    const std::string& GetHandSpriteFile() const { return m_handSpriteFile; }
    int32_t GetCurrentTab() const { return m_currentTab; }
    int32_t GetCurrentCombination() const { return m_currentCombination; }
    int32_t GetCurrentDecombination() const { return m_currentDecombination; }

private:
    static bool InGrid(int32_t tab, int32_t column, int32_t row);
    // The in-game interface's item of a name (its own list, whatever the
    // interface answers for what the workshop holds).
    CItem* InterfaceItem(const std::string& name) const;
    std::unique_ptr<CSprItem> MakeHandSprite(const std::string& name, const std::string& spriteFile) const;
    void ForgetHand();
    // Detaches whatever the cursor carries; the mouse link is deleted.
    void DetachCursorPicture();
    bool OldEnough(const InventoryEntry& entry, const std::string& name, uint32_t minimumAge, uint32_t now) const;

    std::array<Tab, kTabs> m_tabs;
    std::deque<InventoryEntry> m_holding;
    InventoryEntry m_hand;
    std::unique_ptr<CSprItem> m_handSprite;
    std::unique_ptr<CSprItem> m_mouseLink;
    int32_t m_currentTab = 0;
    int32_t m_currentCombination = -1;
    int32_t m_currentDecombination = -1;
    CInterface* m_interface = nullptr;
    CCombiManager* m_combiManager = nullptr;
    HandDisplay m_handDisplay;
    std::map<std::string, int32_t> m_flags;
    std::set<std::string> m_historySet;
    mutable uint64_t m_handSerial = 0;
    mutable std::string m_handSpriteFile;
    uint64_t m_previousHandSerial = 0;
    bool m_handRestored = false;
    std::string m_handAtOpening;
    bool m_workshopOpen = false;
};

// The one inventory of the program.
CWorkshopInventory& GetWorkshopInventory();
