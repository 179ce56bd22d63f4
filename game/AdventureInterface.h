#pragma once
#include "core/Interface.h"
#include "game/EnigmeList.h"
#include "game/FadingPanel.h"
#include "ui/SprItem.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

class CAdventureWorkshopHud;
class CByteReader;
class CByteWriter;
class CCombiManager;
class CHeldObjectFrame;
class CItem;
class CSprItem;
class CTxtItem;

// The in-game interface: the page over every location. It frames the
// dialogue and info texts in fading panels, shows the object in the hand and
// the object just taken, offers the back-to-game button and the text arrows,
// holds the puzzle panel, keeps the object linked to the cursor, turns the
// panorama toward named items and lends all these widgets to the game's other
// screens while they are open. It owns the workshop's combination manager.
class CAdventureInterface : public CInterface, public ITextBackdrop {
public:
    static constexpr uint32_t kItemLimit = 500;
    // Engine key codes.
    static constexpr int32_t kKeySpace = 57;
    static constexpr int32_t kKeyEnter = 28;
    static constexpr int32_t kKeyPadEnter = 102;

    // What HideHud records so RestoreHud can put the lent widgets back.
    struct HudState {
        bool dialogue1 = false;
        bool dialogue2 = false;
        bool dialogue3 = false;
        bool backToGame = false;
        int32_t textMode = 0;
        bool txtUp = false;
        bool txtDown = false;
        bool fondDuTexte = false;
        bool inHand = false;
        bool taken = false;
        bool txtInfo = false;
        bool enigme = false;
    };

    CAdventureInterface(uint32_t width, uint32_t height);
    ~CAdventureInterface() override;

    // ---- Page slots ----------------------------------------------------------
    bool Create(const char* scriptFile) override;
    void Release() override;
    bool Reload() override;
    void Update(int32_t time) override;
    void Draw() override;
    void ReleaseSurfaces() override;
    void RestoreSurfaces() override;
    // Appends any item but null: no duplicate check, no limit.
    bool AddItem(CItem* item) override;
    // Only the items the workshop holds by name.
    CItem* FindItemByName(const char* name) override;
    void UndoDrag() override;
    std::optional<std::string> ExecuteCommand(const char* word, const char* argument) override;
    void ShowCursor(bool show) override;
    // The pointer to the middle of the screen.
    static void CenterMouse();
    // The capture tool's save and load: the profile's games are listed and
    // the interface script told.
    bool PrepareSave() override;
    bool PrepareLoad() override;
    void SetItemState(CWidget* widget, int32_t event, intptr_t value) override;

    // ---- The hand, the cursor and the workshop -------------------------------
    void SetObjectInHand(CItem* item, bool quiet);
    CItem* GetObjectInHand() const { return m_objectInHand; }
    // A copy of the global item `name` follows the cursor; undoing shows the
    // scene item `showOnUndo` again unless it is empty or "--".
    void LinkItemToCursor(const std::string& showOnUndo, const std::string& secondWord, const std::string& name);
    bool IsItemLinkedToCursor() const { return m_cursorLinkedItem != nullptr; }
    void DisplayLinkItemToCursor(bool show);
    void LeaveDraggedItem();
    // The "Taken" frame shows the object last added, with an info line of the
    // string and the object's label while it shows.
    void DisplayTakenObject(int32_t stringId);
    void DisplayEnigme(bool open);
    // The text of the first description of the interface's item of that name.
    static std::string ObjectLabel(const std::string& name);
    // The right click's way into the workshop, without its conditions.
    void OpenWorkshop();
    bool IsInventoryEnabled() const { return m_inventoryEnabled; }
    void SetInventoryEnabled(bool enabled) { m_inventoryEnabled = enabled; }
    CCombiManager* GetCombiManager() const { return m_combiManager.get(); }
    const std::string& GetUndoShowName() const { return m_undoShow; }
    const std::string& GetUndoSecondWord() const { return m_undoSecond; }
    CItem* GetCursorLinkedItem() const { return m_cursorLinkedItem.get(); }

    // The back-to-game buttons' sound: "MI_SndBack" of the page's own sound
    // manager, once.
    void PlayBackSound();

    // ---- Lending the widgets -------------------------------------------------
    void HideHud(CWidgetContainer* target, HudState& state);
    void RestoreHud(CWidgetContainer* target, const HudState& state, bool clearText);
    void HideAll();
    void ShowInventoryButtons(bool show);
    bool AreInventoryButtonsShown() const { return m_backToGameShown; }

    // ---- Camera ----------------------------------------------------------------
    // Turns the panorama toward the scene's 3D item of that name.
    void LookAt(const char* name, bool smooth);

    // ---- Texts -----------------------------------------------------------------
    void SetTextMode(int32_t mode);
    int32_t GetTextMode() const { return m_textMode; }
    CFadingPanel* GetCurrentPanel() const { return m_currentPanel; }
    void ShowDialogText(const char* text, uint32_t colour, int32_t verticalAlign);
    void ShowDialogTextId(int32_t id, uint32_t colour, int32_t verticalAlign);
    void HideDialogText(bool fade);
    // A null or empty text hides the line.
    void ShowInfo(const char* text, uint32_t colour);
    void DrawTextBackdrop(int32_t alpha) override;
    void ShowTimedDialogText(const char* text, int32_t duration, uint32_t colour);
    void ShowTimedDialogTextId(int32_t id, int32_t duration, uint32_t colour);
    // Id -1 hides the line.
    void ShowInfoId(int32_t id, uint32_t colour);
    void ShowTimedInfo(const char* text, int32_t duration, uint32_t colour);
    void ShowInfoUntilTaken(const char* text, uint32_t colour);
    bool IsTimedTextRunning() const { return m_timedTextStart != -1; }
    // The current panel's text emptied to a blank, the panel left as it is.
    void ClearTextArea();
    // The scrolling text back to its first line.
    void ResetTextScroll();
    // The frame's text work while another page is current: the scroll arrows,
    // the timed texts and the skip input.
    void UpdateTextWork();
    bool IsInfoEndingWithTaken() const { return m_infoEndsWithTaken; }

    // ---- Dialogue ----------------------------------------------------------------
    bool PlayDialog(const char* speaker, int32_t mode, int32_t textId, uint32_t colour,
                    CSoundManagerEx* soundManager) override;
    bool PlayMultipleChoiceDialog(const char*, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t,
                                  uint32_t) override
    {
        return false;
    }
    void StopDialog() override;
    // The choice list of the dialogue manager's subjects.
    void ProposeSubjects() override { ShowChoices(); }
    // The retort the dialogue manager has just started.
    void ContinueRetort() override { StartRetort(); }
    void ShowChoices();
    bool StartRetort();
    // The list goes out of reach once a line is said.
    void CloseChoiceList();
    bool ShowSubtitle(int32_t mode, int32_t textId, uint32_t colour, CSoundManagerEx* soundManager);
    bool PlayVoice(int32_t textId, CSoundManagerEx* soundManager);
    // The voice file of a string id: its Ogg file, or the placeholder wave.
    static std::string VoiceFile(const std::string& voice);
    // Seconds; -1 for an id without record.
    float GetVoiceDuration(int32_t textId);
    bool CutVoice();
    // Cuts the dialogue line being spoken, as the player's skip key does.
    void SkipLine();
    bool IsVoiceSilent() const;
    bool IsVoiceCut() const { return m_voiceCut; }
    // The text the choice list was last given.
    const std::string& GetChoiceText() const { return m_choiceText; }
    // Builds the choice list's link text from the dialogue manager's subjects.
    std::string BuildChoiceText() const;

    // ---- The scrolling dialogue text -------------------------------------------------
    void SetScrollText(const char* text);
    void SetScrollStep(int32_t lines) { m_scrollStep = lines; }
    void SetScrollColor(uint32_t colour) { m_scrollColour = colour; }
    void SetScrollLinesPerPage(int32_t count) { m_scrollLinesPerPage = count; }
    int32_t GetScrollLineCount() const { return m_scrollLineCount; }
    int32_t GetScrollFirstLine() const { return m_scrollFirstLine; }
    uint32_t GetScrollColour() const { return m_scrollColour; }
    void ShowScrollArrows(bool show);
    void SetScrollVAlign(int32_t alignment);
    void UpdateScrollArrows();
    void ScrollText(CWidget* arrow);

    // ---- Notifications to the interface script ---------------------------------
    void NotifySoundEvent(const char* name, int32_t value);
    void NotifyVoiceOver(const char* name, int32_t value);
    void NotifyDisplayEnigme();

    // ---- Save chunk 8: the combination history, then the told retorts ---------
    bool SaveChunk(CByteWriter& out) const;
    bool SaveChunk(std::FILE* file) const;
    // False, with the history unchanged, for a bad record.
    bool LoadChunk(CByteReader& in);

    // ---- Widgets -----------------------------------------------------------------
    CEnigmeList& GetEnigme() { return m_enigme; }
    CFadingPanel* GetDialogue(int32_t index) const;
    CWidget* GetBackToGame() const { return m_backToGame; }
    CWidget* GetBackToGame2() const { return m_backToGame2; }
    CHeldObjectFrame* GetInHand() const { return m_inHand; }
    CHeldObjectFrame* GetTaken() const { return m_taken; }
    CWidget* GetTxtUp() const { return m_txtUp; }
    CWidget* GetTxtDown() const { return m_txtDown; }
    CWidget* GetFondDuTexte() const { return m_fondDuTexte; }
    CWidget* GetTxtInfo() const { return m_txtInfo; }
    bool IsSceneLocked() const { return m_sceneLocked; }
    bool IsInChoiceList() const { return m_inChoiceList; }
    bool IsCursorShown() const { return m_cursorShown; }

protected:
    // Each step of the frame, apart so the frame reads as its list.
    void UpdateSkipInput();
    bool RightClickAllowed() const;
    void UpdateRightClick();
    void UpdateTips();
    void UpdateTimedTexts();
    void LockScene();

    void AddLayout();
    CWidget* AddWidget(CWidget* widget);
    CSprItem* MakeSprite(const char* name, const char* file) const;
    void DropCursorAttachment();
    void Action(const char* name, const char* action, int32_t value) const;
    void StartPuzzle(const char* name);
    // Uninstalls the workshop's HUD when it is this interface's.
    void ForgetWorkshopHud();

    CEnigmeList m_enigme;
    CFadingPanel* m_currentPanel = nullptr;
    CFadingPanel* m_dialogue1 = nullptr;
    CFadingPanel* m_dialogue2 = nullptr;
    CFadingPanel* m_dialogue3 = nullptr;
    CWidget* m_backToGame = nullptr;
    CWidget* m_backToGame2 = nullptr;
    CHeldObjectFrame* m_inHand = nullptr;
    CHeldObjectFrame* m_taken = nullptr;
    CWidget* m_txtUp = nullptr;
    CWidget* m_txtDown = nullptr;
    CWidget* m_fondDuTexte = nullptr;
    CWidget* m_txtInfo = nullptr;
    bool m_backToGameShown = false;
    bool m_inventoryEnabled = true;
    int32_t m_textMode = -1;
    std::unique_ptr<CCombiManager> m_combiManager;
    std::unique_ptr<CAdventureWorkshopHud> m_workshopHud;
    bool m_inChoiceList = false;
    bool m_choicesShown = false;
    CItem* m_objectInHand = nullptr;
    CItem* m_lastAddedObject = nullptr;
    bool m_cursorShown = true;
    bool m_sceneLocked = false;
    bool m_voiceCut = false;
    bool m_spaceHeld = false;
    bool m_tipsKeyHeld = false;
    int32_t m_timedTextStart = -1;
    int32_t m_timedTextDuration = -1;
    int32_t m_timedInfoStart = -1;
    int32_t m_timedInfoDuration = -1;
    bool m_infoEndsWithTaken = false;
    std::unique_ptr<CSprItem> m_cursorLinkedItem;
    // The copy of the linked item the cursor carries.
    std::unique_ptr<CSprItem> m_mouseLink;
    std::string m_cursorLinkedName;
    int32_t m_cursorLinkedTime = -1;
    std::string m_undoShow;
    std::string m_undoSecond;
    CSoundManagerEx* m_voiceSoundManager = nullptr;
    std::string m_choiceText;
    int32_t m_scrollStep = 1;
    uint32_t m_scrollColour = 0xFFFFFFFF;
    // The scrolling text is held here; the text item shows it without a copy.
    std::string m_scrollText;
    bool m_hasScrollText = false;
    int32_t m_scrollLineCount = 0;
    int32_t m_scrollFirstLine = 0;
    int32_t m_scrollLinesPerPage = 7;
    // The object in hand or last taken, deleted elsewhere, is no longer held.
    CItemHolder m_objectHolder{[this](const CItem* item) {
        if (m_objectInHand == item)
            m_objectInHand = nullptr;
        if (m_lastAddedObject == item)
            m_lastAddedObject = nullptr;
    }};
};
