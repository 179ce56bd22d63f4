#pragma once
#include "core/Interface.h"
#include "game/CombiFormula.h"
#include "ui/SprItem.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CAtelier;
class CCombiManager;
class CItem;
class CJpegItem;
class CWidget;
class CWorkshopInventory;

// The workshop's page: the inventory tabs, the holding pile, the formula zone
// and the side buttons, built as widgets in its root, with the in-game
// interface's widgets borrowed while it is open. It moves the objects between
// the hand, the cells and the pile, runs the combination and decombination
// machines and answers the workshop's command words.
class CAtelierInterface : public CInterface {
public:
    // Cursor kinds of the core's table.
    enum Cursor : int32_t { kCursorNormal = 8, kCursorTake = 10, kCursorAvatar = 13, kCursorHand = 15 };
    static constexpr int32_t kSlots = 4;
    static constexpr int32_t kFormulaSlots = 5;
    static constexpr int32_t kOperators = 4;
    static constexpr uint32_t kHoverColour = 0xFFFFFFFF;

    // An object on its way to the pile or to a formula slot.
    struct ObjectFlight {
        InventoryEntry entry;
        std::unique_ptr<CSprItem> sprite;
        CWidget* target = nullptr;
        bool toHolding = false;
        // Screen fractions.
        float x = 0.0f;
        float y = 0.0f;
    };

    CAtelierInterface(uint32_t width, uint32_t height);
    ~CAtelierInterface() override;

    void SetOwner(CAtelier* owner) { m_owner = owner; }
    void SetPreviousInterface(CInterface* page) { m_previous = page; }

    // ---- Page slots ----------------------------------------------------------
    bool Create(const char* scriptFile) override;
    void Release() override;
    void Update(int32_t time) override;
    void Draw() override;
    void ReleaseSurfaces() override;
    void RestoreSurfaces() override;
    // The workshop plays no dialogue of its own.
    bool PlayDialog(const char*, int32_t, int32_t, uint32_t, CSoundManagerEx*) override { return false; }
    void StopDialog() override;
    std::optional<std::string> ExecuteCommand(const char* command, const char* argument) override;
    void SetItemState(CWidget* widget, int32_t event, intptr_t value) override;

    // ---- Leaving and other screens -------------------------------------------
    // Gives the hand to the in-game interface, tells the scene when the hand
    // changed since opening and closes the workshop.
    void LeaveWorkshop();
    // Gives the borrowed widgets back until the workshop is current again;
    // the caller then opens the screen.
    void OpenScreenFromWorkshop(const std::string& name);
    void OpenScreen(const std::string& name);

    // ---- Inventory ------------------------------------------------------------
    void SelectTab(const CWidget* tabWidget);
    // The top of the pile into the free cells of the current tab, row by row.
    void StoreAll();
    // Each visible slot shows the pile's entry at its place.
    void RefreshHoldingArea();
    // The cell widgets of the current tab follow the tabs' contents.
    void RefreshInventoryGrid();
    // The hand sprite is carried at the cursor.
    void AttachObjectInHand();
    // The hand is emptied and its sprite forgotten; cursor back to normal.
    void ClearHandEntry();
    // Whatever the module's operations changed: the grid and the pile.
    void RefreshAfterChange();

    // ---- Formula zone -----------------------------------------------------------
    void DisplayFormula(bool combinationMode);
    void ClearFormulaOperators();
    bool AssembleWithObject(InventoryEntry& b, CWidget* widgetOfB, const std::string& emptyName);
    void OnFormulaSlotPress(CWidget* slot);
    void OnUnmountPress();
    void OnUpDownRelease(const CWidget* widget);
    void RefreshUpDown();
    void UpdateFormulaMachines(uint32_t now);
    void UpdateFlights();
    void OnCombinationComplete();
    void OnDecombinationComplete();
    void StartFlight(const InventoryEntry& entry, std::unique_ptr<CSprItem> sprite, float x, float y,
                     CWidget* target, bool toHolding);
    void FlyFromWidget(const InventoryEntry& entry, CWidget* widget, CWidget* target, bool toHolding);
    void SendHandToHolding();
    void ReplaceHandObject(const std::string& oldName, const std::string& newName);

    // ---- Consequences ------------------------------------------------------------
    int32_t ApplyRecipeEffects(const std::string& recipeId);
    int32_t ApplyDecombinationEffects(const std::string& recipeId);
    int32_t StartKnotDiscovery(const std::string& recipeId);
    void OnKnotScreenClosed();
    void RecordRecipeInHistory();

    // ---- State --------------------------------------------------------------------
    int32_t GetCursorKind() const { return m_cursorKind; }
    bool IsInputEnabled() const { return m_inputEnabled; }
    void SetInputEnabled(bool on) { m_inputEnabled = on; }
    int32_t GetCombinationState() const { return m_combinationState; }
    void SetCombinationState(int32_t state) { m_combinationState = state; }
    int32_t GetDecombinationState() const { return m_decombinationState; }
    void SetDecombinationState(int32_t state) { m_decombinationState = state; }
    bool IsCombinationTimerSet() const { return m_combinationTimerArmed; }
    bool IsDecombinationTimerSet() const { return m_decombinationTimerArmed; }
    int32_t GetReturnCountdown() const { return m_returnCountdown; }
    const std::string& GetOpenedScreen() const { return m_openedScreen; }
    int32_t GetPanelState() const { return m_panelState; }
    const std::list<ObjectFlight>& GetFlights() const { return m_flights; }
    const std::string& GetComicsScript() const { return m_comicsScript; }
    int32_t GetPendingVoiceOver() const { return m_pendingVoiceOver; }
    CWidget* GetCellWidget(int32_t column, int32_t row) const;
    CWidget* GetHoldingSlot(int32_t slot) const { return m_holdingSlots[size_t(slot)]; }
    CWidget* GetFormulaSlot(int32_t slot) const { return m_formulaSlots[size_t(slot)]; }
    CWidget* GetOperator(int32_t slot) const { return m_operators[size_t(slot)]; }
    CWidget* GetNamedWidget(const char* name) const;

private:
    CWorkshopInventory& Inventory() const;
    // The in-game interface (the page the workshop opened over) plays a dialogue.
    bool PreviousInDialog() const;
    CCombiManager* Combi() const;
    // The widget at a reference-screen rectangle, added to the root.
    CWidget* AddWidget(const char* name, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tooltip,
                       CItem* child);
    void CreateCoreItems();
    void DestroyCoreItems();
    void CreateLayout();
    void CreateTabs();
    void BuildInventoryGrid(int32_t tab);
    void DestroyInventoryGrid();
    void CreateFormulaZone();
    void LendHud();
    // A sprite copy of the core's global item of object, named name; null
    // when the core has none.
    std::unique_ptr<CSprItem> CopyGlobal(const std::string& object, const std::string& name, int32_t frame) const;
    std::unique_ptr<CSprItem> CopyTemplate(const CSprItem* source, const std::string& name, int32_t frame) const;
    void ShowCell(CWidget* widget, const InventoryEntry& entry, int32_t column, int32_t row);
    void EmptyCell(CWidget* widget, int32_t column, int32_t row);
    void SetHoverText(int32_t stringId);
    void ClearHoverText();
    std::string Text(int32_t stringId) const;
    std::string DescriptionOf(const std::string& object) const;
    void PressCell(CWidget* widget);
    void PressEmptyCell(CWidget* widget);
    void PressHoldingSlot(CWidget* widget);
    void PressEmptyHoldingSlot();
    void Hover(CWidget* widget, bool entering);
    void OnFormulaSlotHover(CWidget* widget, bool entering);
    void OnDecombinationSlotHover(CWidget* widget, bool entering);
    void ReturnFromScreen();
    void UpdatePanel();
    void UpdateHandDescription();
    void UpdateHints();
    void RefreshHandDescription();
    void ShowFormulaSlot(int32_t slot, const std::string& name, int32_t tooltip, const CSprItem* templateSprite,
                         const std::string& object);
    void SetSlot(CWidget* slot, const std::string& name, int32_t tooltip, std::unique_ptr<CSprItem> child);
    void CombinationStep(uint32_t now);
    void DecombinationStep(uint32_t now);
    void FlyFormulaElements(bool decombination);
    std::string ElementTexts(int32_t id, bool results, bool skipHidden);
    void Refuse();
    int32_t CurrentCombination() const;
    void QueueVoiceOver(int32_t stringId);
    uint32_t Now() const;
    void LetGoOf(const CItem* item);
    static bool Elapsed(bool armed, uint32_t start, uint32_t now, uint32_t milliseconds);

    CAtelier* m_owner = nullptr;
    CInterface* m_previous = nullptr;
    bool m_coreItemsMade = false;
    bool m_tabsMade = false;
    CJpegItem* m_background = nullptr;
    CSprItem* m_unknown = nullptr;
    CSprItem* m_punct = nullptr;
    CSprItem* m_water = nullptr;
    CItem* m_avatar = nullptr;
    std::map<std::string, CWidget*> m_widgets;
    std::array<CWidget*, 5> m_tabs{};
    std::map<std::pair<int32_t, int32_t>, CWidget*> m_cells;
    std::array<CWidget*, kSlots> m_holdingSlots{};
    // The name each holding slot shows, so an idle frame copies nothing.
    std::array<std::string, kSlots> m_holdingShown;
    std::array<CWidget*, kFormulaSlots> m_formulaSlots{};
    std::array<CWidget*, kOperators> m_operators{};
    // What each formula slot shows ("" forces a new picture) and each
    // operator's frame (-1: none), so an unchanged formula copies nothing.
    std::array<std::string, kFormulaSlots> m_formulaShown;
    std::array<int32_t, kOperators> m_operatorFrames{-1, -1, -1, -1};
    int32_t m_returnCountdown = 0;
    std::string m_openedScreen;
    int32_t m_panelState = 0;
    size_t m_previousOpenCount = 0;
    int32_t m_combinationState = 0;
    bool m_combinationTimerArmed = false;
    uint32_t m_combinationTimer = 0;
    int32_t m_decombinationState = 0;
    bool m_decombinationTimerArmed = false;
    uint32_t m_decombinationTimer = 0;
    std::list<ObjectFlight> m_flights;
    int32_t m_cursorKind = kCursorNormal;
    bool m_inputEnabled = true;
    std::string m_comicsScript;
    int32_t m_pendingVoiceOver = -1;
    std::string m_speaker;
    bool m_openMapRequested = false;
    bool m_hintKeysDown = false;
    bool m_middleWasDown = false;
    bool m_leftWasDown = false;
    float m_savedSfx3d = 100.0f;
    bool m_created = false;
    // The workshop's own global items and the avatar, deleted elsewhere, are
    // no longer held.
    CItemHolder m_itemHolder{[this](const CItem* item) { LetGoOf(item); }};
};
