#pragma once
#include "core/ScriptOwner.h"
#include "items/ItemHolder.h"
#include "ui/MsgBox.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CItem;
class CWidget;
class CWidgetContainer;

// The interface page: a full-screen layer of widgets over the scene, driven
// by its own script. It turns the pointer's moves and clicks over its widgets
// into the script events "Enter", "Leave", "Clic", "Release", "Drop" and
// "UndoDrag", carries one dragged object, shows a delayed hint, hosts the
// shared message box, plays voiced dialogue lines and keeps a small list of
// items (on the main page, the inventory). The core creates the main page at
// start-up and keeps a current and a main page; the game derives its pages
// from this class, so the order of the virtual operations is fixed.
class CInterface : public CScriptOwner {
public:
    // Widget events, as SetItemState and the scripts get them.
    enum Event : int32_t { kDrop = 0, kEnter = 1, kLeave = 2, kClic = 3, kRelease = 4 };
    // Where a hint goes, in screen fractions.
    struct HintPlace {
        float x;
        float y;
    };

    CInterface(uint32_t width, uint32_t height);
    ~CInterface() override;
    CInterface(const CInterface&) = delete;
    CInterface& operator=(const CInterface&) = delete;
    // A widget that goes is forgotten by every page: hovered, pressed,
    // dragged, drag source, hint and message-box places.
    static void ForgetWidget(const CWidget* widget);

    // ---- Script owner slots ------------------------------------------------
    using CScriptOwner::Create;
    // The page's whole release.
    void ReleaseScript() override { Release(); }
    void Update(int32_t time) override;
    void Draw() override;
    void ReleaseSurfaces() override;
    void RestoreSurfaces() override;
    void OnReload() override {}
    bool PlayAnimSpriteNoTimeReset(const char*, const char*, int32_t) override { return false; }
    bool PlayAnimSprite(const char*, const char*, int32_t) override { return false; }
    int32_t StopAnimSprite(const char*) override { return 0; }
    bool PauseAnimSprite(const char*, bool) override { return false; }

    // ---- The page's own slots ----------------------------------------------
    virtual bool PreCreate(const char* scriptFile);
    // Sound manager, script, root container "Root" and hint widget.
    virtual bool Create(const char* scriptFile);
    // Runs the page script's Initialize.
    virtual bool PostCreate(const char* scriptFile);
    // The core's end of every frame.
    virtual void OnEndFrame(bool frameCompleted);
    virtual void OnHook() {}
    // Release, then Create with the stored script file.
    virtual bool Reload();
    virtual void Release();
    virtual bool PlayDialog(const char* speaker, int32_t number, int32_t textId, uint32_t colour,
                            CSoundManagerEx* soundManager);
    virtual bool PlayMultipleChoiceDialog(const char* text, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                          uint32_t colour1, uint32_t colour2);
    virtual void StopDialog();
    virtual bool IsInDialog() { return m_dialogPlaying; }
    // Hooks of the dialogue manager: show the subjects, show the new retort.
    virtual void ProposeSubjects() {}
    virtual void ContinueRetort() {}
    virtual bool AddItemByName(const char* name);
    // False for null, a name already listed (without case) or a full list.
    virtual bool AddItem(CItem* item);
    virtual bool RemoveItemByName(const char* name);
    virtual void ClearItems() { m_items.clear(); }
    virtual CItem* FindItemByName(const char* name);
    // One iterator shared by every page: restart goes back to the first
    // item; null past the last.
    virtual const char* GetNextItemName(bool restart);
    virtual bool HasItem(const CItem* item);
    // Picks an object up (null ends the drag); a second object cannot be
    // picked up while one is dragged. The widget that carries it.
    virtual CWidget* SetDraggedItem(CItem* object);
    virtual CItem* GetDraggedItem();
    virtual void UndoDrag();
    // The encyclopedia page: level 0 index, 1 chapter, 2 sub-chapter, 3 card.
    virtual bool ShowBaseDoc(int32_t level, int32_t handle);
    virtual bool UpdateBaseDoc(int32_t) { return true; }
    virtual bool DrawBaseDoc() { return true; }
    virtual bool CloseBaseDoc();
    // The script function SendCommandInterface; none here.
    virtual std::optional<std::string> ExecuteCommand(const char*, const char*) { return std::nullopt; }
    // Shows or hides the dragged object with the cursor.
    virtual void ShowCursor(bool show);
    virtual void OnHook3(int32_t, int32_t, int32_t) {}
    virtual bool PrepareSave() { return true; }
    virtual bool PrepareLoad() { return true; }
    // A widget event: offered to the open message box, then to the widget.
    virtual void SetItemState(CWidget* widget, int32_t event, intptr_t value);

    // ---- Operations of the base --------------------------------------------
    // The page size; sets up the core's interface camera for it.
    void SetSize(uint32_t width, uint32_t height);
    // A disabled root takes no pointer events.
    void SetRootFlag(bool enabled);
    // The active decor's sound-manager field.
    void SetDecorSoundManager(CSoundManagerEx** slot) { m_decorSoundManager = slot; }
    void ClearDecorSoundManager(CSoundManagerEx** slot);
    CSoundManagerEx** GetDecorSoundManager() const { return m_decorSoundManager; }
    void ShowMessageHBox(int32_t owner, int32_t buttons, int32_t textId, float x, float y, MsgBoxCallback callback,
                         int32_t value1, int32_t value2);
    void ShowMessageTBox(int32_t owner, int32_t buttons, const char* text, float x, float y,
                         MsgBoxCallback callback, int32_t value1, int32_t value2);
    void CloseMessageBox();
    // The hovered widget's hint, once the pointer has rested on it.
    void DrawHint();
    // The hint's corner for a pointer at (mx, my): below and right of the
    // cursor (above and left with above), kept on the screen.
    static HintPlace PlaceHint(float mx, float my, float cursorWidth, float cursorHeight, float textHeight,
                               float hintWidth, float hintHeight, bool above);

    CWidgetContainer* GetRoot() const { return m_root; }
    CWidget* GetHoveredWidget() const { return m_hovered; }
    // A screen or a cursor change starts the pointer's hover afresh.
    void ForgetHoveredWidget() { m_hovered = nullptr; }
    CWidget* GetDraggedWidget() const { return m_dragged; }
    const std::vector<CItem*>& GetItems() const { return m_items; }
    void SetItemLimit(uint32_t limit) { m_itemLimit = limit; }
    void SetHintDelay(uint32_t milliseconds) { m_hintDelay = milliseconds; }
    bool IsHintDue() const { return m_hintDue; }
    void SetHintColours(uint32_t text, uint32_t background);
    void SetHintWithoutItem(bool on) { m_hintWithoutItem = on; }
    void SetHintAbovePointer(bool on) { m_hintAbovePointer = on; }
    bool IsMessageBoxShown() const { return m_messageBoxShown; }
    void KeepMessageBox(bool keep) { m_messageBoxKept = keep; }
    bool IsBaseDocShown() const { return m_baseDocShown; }
    bool IsEnabled() const { return m_enabled; }
    const std::string& GetDialogSoundName() const { return m_dialogSoundName; }
    bool HasSubtitles() const { return m_subtitles; }
    void SetSubtitles(bool on) { m_subtitles = on; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }

protected:
    // The script that hears widget events first: the current scene's, else
    // the page's own.
    int32_t EventTarget() const;
    // An event for the target and, when that is another script, the page.
    void Notify(const CWidget* widget, const char* event, const CItem* object, const char* value);
    void OnLeftButton(bool pressed, CWidget* widget);
    void OnRightButton(bool pressed, CWidget* widget);
    void Drop(CWidget* widget);
    // Puts the shared message box over the page.
    void OpenMessageBox();
    void DetachMessageBox();
    void Clic(CWidget* widget, int32_t button);
    void UpdateHover(CWidget* found);
    void UpdateHintTimer(int32_t time);
    bool HintShows() const;
    // A deleted item leaves the list, and its drag ends.
    void LetGoOf(const CItem* item);

    CWidgetContainer* m_root = nullptr;
    CWidget* m_hovered = nullptr;
    CSoundManagerEx** m_decorSoundManager = nullptr;
    std::vector<CItem*> m_items;
    uint32_t m_itemLimit = 8;
    uint32_t m_hintDelay = 1000;
    uint32_t m_hoverStart = 0;
    bool m_hintDue = false;
    CWidget* m_hintWidget = nullptr;
    uint32_t m_hintTextColour = 0xFFFFFFFF;
    uint32_t m_hintBackgroundColour = 0x80000000;
    bool m_messageBoxKept = false;
    bool m_messageBoxShown = false;
    CWidget* m_messageBoxWidget = nullptr;
    bool m_baseDocShown = false;
    int32_t m_baseDocLevel = 0;
    int32_t m_baseDocHandle = 0;
    bool m_dialogPlaying = false;
    bool m_enabled = true;
    std::string m_dialogSoundName;
    CWidget* m_dragged = nullptr;
    CWidget* m_dragSource = nullptr;
    std::string m_interfaceScriptFile;
    bool m_subtitles = true;
    bool m_hintWithoutItem = false;
    bool m_hintAbovePointer = false;
    uint32_t m_width;
    uint32_t m_height;
    CItemHolder m_itemHolder{[this](const CItem* item) { LetGoOf(item); }};

    // Shared by every page.
    static inline CWidget* s_leftPressed = nullptr;
    static inline CWidget* s_rightPressed = nullptr;
    static inline size_t s_nextItemName = 0;
    // The page the shared message box stands over.
    static inline CInterface* s_messageBoxPage = nullptr;
    // Every page that exists.
    static inline std::vector<CInterface*> s_pages;
};
