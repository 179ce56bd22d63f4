/*
 * Runs a full-screen layer of widgets: each update finds the widget under the pointer, turns hover
 * and button changes into named events, and sends them to the scene's script, then the page's own,
 * then the widgets themselves. A left click may start a drag and the next left click drops it. The
 * pressed widgets, the item iterator and the one message box are static and so shared between
 * pages, which is why pointers to them are cleared across s_pages. Create must succeed before
 * PostCreate starts the script, and Release undoes Create.
 */
#include "core/Interface.h"

#include "core/Core.h"
#include "core/level/Scene.h"
#include "framework/Log.h"
#include "framework/Mouse.h"
#include "items/SpwItem.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "tools/CaptureTool.h"
#include "ui/TxtItem.h"
#include "ui/WidgetContainer.h"

#include <strings.h>

#include <algorithm>
#include <new>
#include <numbers>

namespace {

// A null item gives a null pointer, not an empty string, so a script event without an object can
// be told from one whose object has no name.
const char* NameOf(const CItem* item) { return item ? item->GetName().c_str() : nullptr; }

// Both arguments must be non-null. Case is ignored, so "Key" and "KEY" count as one name.
bool SameName(const CItem* item, const char* name) { return strcasecmp(item->GetName().c_str(), name) == 0; }

} // namespace

// Each page enters itself in s_pages for its whole life, so ForgetWidget can reach it.
CInterface::CInterface(uint32_t width, uint32_t height) : m_width(width), m_height(height) { s_pages.push_back(this); }

// The call is qualified because a destructor never reaches an override in a derived class. The
// page leaves s_pages only after Release, so ForgetWidget can still clear its pointers while its
// widgets are being deleted.
CInterface::~CInterface()
{
    CInterface::Release();
    s_pages.erase(std::remove(s_pages.begin(), s_pages.end(), this), s_pages.end());
}

// Only addresses are compared and the widget is never read, so this also works for one that is
// partly destroyed.
void CInterface::ForgetWidget(const CWidget* widget)
{
    if (!widget)
        return;
    // The pressed widgets are static, so one pass does for them; the other places exist once per
    // page and are cleared in the loop below. The hint timer is left alone, as HintShows tests
    // m_hovered as well.
    for (CWidget** place : {&s_leftPressed, &s_rightPressed})
        if (*place == widget)
            *place = nullptr;
    for (CInterface* page : s_pages)
        for (CWidget** place :
             {&page->m_hovered, &page->m_dragged, &page->m_dragSource, &page->m_hintWidget, &page->m_messageBoxWidget})
            if (*place == widget)
                *place = nullptr;
}

// ---- Creation and release ----------------------------------------------------

bool CInterface::PreCreate(const char*) { return true; }

// Builds the page in order of need: sound manager, script, root, hint widget. A false return can
// leave the sound manager in place, and Release is what frees it.
bool CInterface::Create(const char* scriptFile)
{
    try {
        m_soundManager = new CSoundManagerEx;
    } catch (const std::bad_alloc&) {
        LogMessage("Erreur ( CInterface \\ Create ) : Erreur allocation sound manager !\n");
        return false;
    }
    GetCore()->RegisterSoundManager(m_soundManager);
    if (!CScriptOwner::Create("Interface", scriptFile, 0.0f)) {
        LogMessage("Erreur ( CInterface \\ Create ) : Erreur appel fonction de base !\n");
        return false;
    }
    // Positions and sizes are screen fractions, so 0, 0, 1, 1 covers the whole screen at any
    // resolution.
    m_root = new CWidgetContainer("Root", 0.0f, 0.0f, 1.0f, 1.0f, 0, -1, true, false);
    m_hintWidget = new CWidget("Hint", 0.0f, 0.0f, 0.0f, 0.0f, 0, -1, false, false);
    m_interfaceScriptFile = scriptFile ? scriptFile : "";
    // Comes after the script is created, because m_scriptId names the page's script only from then
    // on.
    m_soundManager->SetNotifyScript(m_scriptId);
    return true;
}

// Kept apart from Create so that the script's Initialize finds the root and the sound manager in
// place. A page without a script still succeeds.
bool CInterface::PostCreate(const char*)
{
    if (m_scriptManager && m_scriptId != -1)
        m_scriptManager->InitializeScript(m_scriptId);
    return true;
}

void CInterface::OnEndFrame(bool) {}

// Only Release and Create run here; the caller has to call PostCreate for the script to be
// initialised again.
bool CInterface::Reload()
{
    Release();
    // Create assigns to m_interfaceScriptFile, so it is given a separate copy rather than a
    // pointer into that same string.
    const std::string scriptFile = m_interfaceScriptFile;
    return Create(scriptFile.c_str());
}

// Can be called again on a page already released: pointers are tested or null by then. The script
// goes first, and the widgets go before the pointers into them are cleared at the end.
void CInterface::Release()
{
    CScriptOwner::ReleaseScript();
    if (m_soundManager) {
        // The script is already released, so the manager is told to notify nobody before its
        // sounds are destroyed.
        m_soundManager->SetNotifyScript(-1);
        m_soundManager->DestroyAllSounds();
        GetCore()->UnRegisterSoundManager(m_soundManager);
        delete m_soundManager;
        m_soundManager = nullptr;
    }
    // The list does not own its items; they are dropped from it, not deleted.
    m_items.clear();
    if (m_root) {
        // The shared message box outlives the page.
        m_root->RemoveChild(CMsgBox::GetRootWidget());
        if (CMsgBox::GetHost() == m_root)
            CMsgBox::SetHost(nullptr);
        delete m_root;
        m_root = nullptr;
    }
    delete m_hintWidget;
    m_hintWidget = nullptr;
    m_hintDue = false;
    // Must come before the test below: once this page has given up the box, a non-null
    // s_messageBoxPage can only mean another page.
    if (s_messageBoxPage == this)
        s_messageBoxPage = nullptr;
    if (!m_messageBoxKept) {
        // A box open over another page stays: that page's root holds it.
        if (!s_messageBoxPage)
            CMsgBox::Destroy();
        m_messageBoxShown = false;
    }
    // The carrier widget is only a wrapper made for the drag, so the item is taken out of it
    // before it is deleted.
    if (m_dragged) {
        m_dragged->DetachItem();
        delete m_dragged;
    }
    m_messageBoxWidget = nullptr;
    m_hovered = nullptr;
    m_dragged = nullptr;
    m_dragSource = nullptr;
}

// ---- Pointer events ----------------------------------------------------------

int32_t CInterface::EventTarget() const
{
    const CScene* scene = GetCore()->GetCurScene();
    return scene ? scene->GetScriptId() : m_scriptId;
}

// A page without a script (-1) has nobody to hear the event.
void CInterface::Notify(const CWidget* widget, const char* event, const CItem* object, const char* value)
{
    // With a scene script 7 and a page script 3, 7 hears the event first and 3 second. Without a
    // scene, EventTarget already gives 3, and the second test keeps it from hearing the event
    // twice.
    CScriptManager& scripts = GetCore()->GetScriptManager();
    const char* name = widget ? widget->GetName().c_str() : "";
    const int32_t target = EventTarget();
    if (target != -1)
        scripts.WidgetNotifyScript(target, name, event, NameOf(object), value);
    if (target != m_scriptId && m_scriptId != -1)
        scripts.WidgetNotifyScript(m_scriptId, name, event, NameOf(object), value);
}

// With input switched off the widgets still advance, but there is no hit test, so hover, clicks
// and the hint timer stand still. Otherwise hover is settled before the buttons, so that a click
// goes to the widget now under the pointer.
void CInterface::Update(int32_t time)
{
    if (m_soundManager)
        m_soundManager->Update(time);
    CCore& core = *GetCore();
    if (!core.GetInputSwitch().IsOn()) {
        if (m_root)
            m_root->Update(time);
    } else {
        // An open message box is the only tree tested, which makes it modal: widgets of the page
        // behind it get no hover or clicks.
        CWidget* tree = m_messageBoxShown ? m_messageBoxWidget : m_root;
        // The pointer is turned into screen fractions, the units of the widgets: pixel 400 on a
        // screen 800 wide gives 0.5.
        const float x = static_cast<float>(GetMouse().GetX()) / core.GetScreenWidth();
        const float y = static_cast<float>(GetMouse().GetY()) / core.GetScreenHeight();
        UpdateHover(tree ? tree->HitTest(x, y) : nullptr);
        const auto& buttons = core.GetMouseButtons();
        const auto& last = core.GetLastMouseButtons();
        // Only a change since the last frame counts, so a button held down gives one press and,
        // later, one release.
        if ((buttons[0] != 0) != (last[0] != 0))
            OnLeftButton(buttons[0] != 0, m_hovered);
        if ((buttons[1] != 0) != (last[1] != 0))
            OnRightButton(buttons[1] != 0, m_hovered);
        UpdateHintTimer(time);
        // The core updates the open box itself.
        if (tree && !m_messageBoxShown)
            tree->Update(time);
    }
    if (m_baseDocShown)
        UpdateBaseDoc(time);
    if (core.IsCaptureToolActive() && core.GetCaptureTool()) {
        CInterface* main = core.GetMainInterface();
        core.GetCaptureTool()->SyncDialogSound(main && main->IsInDialog());
        core.GetCaptureTool()->HandlePresetKeys();
    }
}

// Runs its body only when the widget under the pointer changes. The old widget's "Leave" is sent
// before the new one's "Enter", and m_hovered still names the old one during both. A null widget
// means the pointer is over nothing, which gives a "Leave" alone.
void CInterface::UpdateHover(CWidget* found)
{
    if (found == m_hovered)
        return;
    if (CWidget* left = m_hovered) {
        m_hoverStart = 0;
        m_hintDue = false;
        Notify(left, "Leave", left->GetItem(), "0");
        SetItemState(left, kLeave, 0);
    }
    if (found) {
        m_hoverStart = 0;
        m_hintDue = false;
        Notify(found, "Enter", found->GetItem(), "0");
        SetItemState(found, kEnter, 0);
        GetCore()->SetCurCursor(8);
    }
    m_hovered = found;
    // Moving to another widget cancels a press, so "Release" is sent only if the pointer stayed on
    // the widget from press to release.
    s_leftPressed = nullptr;
    s_rightPressed = nullptr;
}

void CInterface::OnLeftButton(bool pressed, CWidget* widget)
{
    if (!widget)
        return;
    if (!pressed) {
        if (widget == s_leftPressed) {
            Notify(widget, "Release", widget->GetItem(), "1");
            SetItemState(widget, kRelease, 1);
        }
        return;
    }
    // Dragging is click to pick up and click to put down, not hold and move: the press that finds
    // an object in hand drops it, any other press is a "Clic".
    if (GetDraggedItem())
        Drop(widget);
    else
        Clic(widget, 1);
    s_leftPressed = widget;
}

// The drop does not end the drag: the script ends it. It may do so while it
// hears the first copy of the event.
void CInterface::Drop(CWidget* widget)
{
    CItem* object = GetDraggedItem();
    // The name is copied, not pointed to, because the script may change the widget's item while it
    // hears the event. It is empty when the widget holds nothing.
    const std::string held = widget->GetItem() ? widget->GetItem()->GetName() : std::string();
    CScriptManager& scripts = GetCore()->GetScriptManager();
    const int32_t target = EventTarget();
    if (target != -1)
        scripts.WidgetNotifyScript(target, widget->GetName().c_str(), "Drop", NameOf(object), held.c_str());
    // The first script may have ended the drag; then neither the page's script nor the widget
    // hears of the drop.
    if (!m_dragged)
        return;
    if (target != m_scriptId && m_scriptId != -1)
        scripts.WidgetNotifyScript(m_scriptId, widget->GetName().c_str(), "Drop", NameOf(object), held.c_str());
    if (m_dragged)
        SetItemState(widget, kDrop, reinterpret_cast<intptr_t>(object));
}

// The scripts hear the click before the widget does. The item is read only afterwards, so a drag
// starts with whatever the widget holds once they have reacted.
void CInterface::Clic(CWidget* widget, int32_t button)
{
    Notify(widget, "Clic", widget->GetItem(), button == 1 ? "1" : "2");
    SetItemState(widget, kClic, button);
    CItem* object = widget->GetItem();
    if (button != 1 || !widget->IsDraggable() || !object)
        return;
    SetDraggedItem(object);
    // A lending widget gives up its item for the length of the drag, and UndoDrag can give it
    // back. Other draggable widgets keep showing theirs. The source is set after SetDraggedItem,
    // which clears it.
    if (widget->LendsItem()) {
        m_dragSource = widget;
        widget->DetachItem();
    }
}

// The right button never drags or drops.
void CInterface::OnRightButton(bool pressed, CWidget* widget)
{
    if (!widget)
        return;
    if (pressed) {
        Clic(widget, 2);
        s_rightPressed = widget;
    } else if (widget == s_rightPressed) {
        Notify(widget, "Release", widget->GetItem(), "2");
        SetItemState(widget, kRelease, 2);
    }
}

// A start of 0 means the timer has not begun, and the first frame after a hover change stamps it.
// With the default delay of 1000 and a start at 5000, the hint is not yet due at 6000 but is at
// 6001. The unsigned difference stays right when the clock wraps.
void CInterface::UpdateHintTimer(int32_t time)
{
    const uint32_t now = static_cast<uint32_t>(time);
    if (m_hoverStart == 0)
        m_hoverStart = now;
    else if (m_hovered && now - m_hoverStart > m_hintDelay)
        m_hintDue = m_hovered->HasHint();
}

// The open box is offered every event, including those for widgets outside it.
void CInterface::SetItemState(CWidget* widget, int32_t event, intptr_t value)
{
    if (m_messageBoxShown)
        CMsgBox::OnButtonNotify(widget, event, value);
    if (widget)
        widget->OnNotify(event, value);
}

// ---- Drawing -----------------------------------------------------------------

void CInterface::Draw()
{
    CCore& core = *GetCore();
    // While the capture tool records, nothing of the page is drawn, the dragged object included.
    if (core.IsCaptureToolActive() && core.GetCaptureTool() && core.GetCaptureTool()->IsRecording())
        return;
    if (m_root) {
        // The core draws the open box over everything once the frame is drawn.
        CWidgetContainer* box = m_messageBoxShown ? CMsgBox::GetRootWidget() : nullptr;
        const auto& children = m_root->GetChildren();
        // The box is taken out for the draw only if it really was a child, and only then put back,
        // so drawing never adds it to a root that did not hold it.
        const bool hosted = box && std::find(children.begin(), children.end(), box) != children.end();
        if (hosted)
            m_root->RemoveChild(box);
        m_root->Draw();
        if (hosted)
            m_root->AddChild(box, false);
    }
    if (m_dragged && m_dragged->IsVisible()) {
        // The dragged object is placed at draw time, so it follows the pointer without any work in
        // Update.
        m_dragged->SetPos(static_cast<float>(GetMouse().GetX()) / core.GetScreenWidth(),
                          static_cast<float>(GetMouse().GetY()) / core.GetScreenHeight());
        m_dragged->Draw();
    }
    if (m_baseDocShown)
        DrawBaseDoc();
}

void CInterface::ReleaseSurfaces()
{
    if (m_root)
        m_root->Invalidate();
    // Listed items need not hang in the widget tree, so they are handled separately from the root.
    for (CItem* item : m_items)
        item->Invalidate();
}

void CInterface::RestoreSurfaces()
{
    if (m_root)
        m_root->Refresh();
    for (CItem* item : m_items)
        item->Refresh();
    // Showing the page again with the stored level and handle goes through the virtual call, so a
    // derived page can rebuild what it draws.
    if (m_baseDocShown)
        ShowBaseDoc(m_baseDocLevel, m_baseDocHandle);
}

bool CInterface::HintShows() const
{
    if (!m_hintDue || !m_hovered || !m_hovered->HasHint() || !m_hovered->IsVisible())
        return false;
    if (!GetCore()->GetInputSwitch().IsOn())
        return false;
    const CItem* object = m_hovered->GetItem();
    // A widget with no visible item shows its hint only when m_hintWithoutItem is set.
    return (object && object->IsVisible()) || m_hintWithoutItem;
}

// All values are screen fractions. With the pointer at (0.9, 0.94), a cursor of 0.04 by 0.05 and a
// hint of 0.2 by 0.03, the start is (0.92, 0.99). The right edge would be 1.12, so x becomes 0.8;
// the bottom would be 1.02, so y becomes 0.99 - 0.08 = 0.91, which ends the hint at the pointer's
// height.
CInterface::HintPlace CInterface::PlaceHint(float mx, float my, float cursorWidth, float cursorHeight,
                                            float textHeight, float hintWidth, float hintHeight, bool above)
{
    float x = above ? mx - cursorWidth * 0.5f : mx + cursorWidth * 0.5f;
    float y = above ? my - 3.0f * textHeight : my + cursorHeight;
    if (y > 1.0f)
        y = 1.0f;
    if (x + hintWidth > 1.0f)
        x = 1.0f - hintWidth;
    // Comes after the right-edge test, so a hint wider than the screen starts at the left edge and
    // runs off the right.
    if (x < 0.0f)
        x = 0.0f;
    if (y + hintHeight > 1.0f)
        y = y - (hintHeight + cursorHeight);
    // Above the pointer near the top, y can be negative: 0.05 - 3 * 0.03 = -0.04. The hint then
    // goes one cursor height below the top edge.
    if (y < 0.0f)
        y = cursorHeight;
    return {x, y};
}

// The hint is built anew on each call that shows it, so text, colours and cursor size are always
// current. The text item is created first because its measured size becomes the widget's.
void CInterface::DrawHint()
{
    if (!HintShows())
        return;
    delete m_hintWidget;
    m_hintWidget = nullptr;
    CCore& core = *GetCore();
    auto* text = new CTxtItem;
    text->Create("Hint", m_hovered->GetText().c_str(), 0, &m_hintTextColour, 0.0f, 0.0f, 4, 0, -1.0f, -1.0f);
    const CItem* cursor = core.GetCurCursorItem();
    const float cursorWidth = cursor ? cursor->GetMaxWidth() : 0.0f;
    const float cursorHeight = cursor ? cursor->GetMaxHeight() : 0.0f;
    m_hintWidget = new CWidget("Hint", 0.0f, 0.0f, text->GetWidth(), text->GetHeight(), 0, -1, false, false);
    text->SetBackground(true, m_hintBackgroundColour);
    m_hintWidget->SetItem(text);
    const HintPlace place = PlaceHint(static_cast<float>(GetMouse().GetX()) / core.GetScreenWidth(),
                                      static_cast<float>(GetMouse().GetY()) / core.GetScreenHeight(), cursorWidth,
                                      cursorHeight, text->GetHeight(), m_hintWidget->GetWidth(),
                                      m_hintWidget->GetHeight(), m_hintAbovePointer);
    m_hintWidget->SetPos(place.x, place.y);
    m_hintWidget->Draw();
}

void CInterface::SetHintColours(uint32_t text, uint32_t background)
{
    m_hintTextColour = text;
    m_hintBackgroundColour = background;
}

// ---- Dialogue ----------------------------------------------------------------

bool CInterface::PlayDialog(const char*, int32_t, int32_t textId, uint32_t, CSoundManagerEx* soundManager)
{
    m_dialogPlaying = true;
    CCore& core = *GetCore();
    core.ShowCursor(false);
    core.GetInputSwitch().SetSecondFlag(false);
    std::string text;
    std::string voice;
    if (!core.GetStringManager().GetStrings(static_cast<uint32_t>(textId), text, voice)) {
        LogMessage("Error ( CInterface \\ PlayDialog ) : Invalide handle (%d) !", textId);
        return false;
    }
    if (!soundManager) {
        LogMessage("Erreur ( CInterface \\ PlayDialog ) : Erreur soundmanager de %d invalide !", textId);
        return false;
    }
    m_dialogSoundName = std::to_string(textId);
    if (voice == "Fichtest")
        voice = "wav\\Fichtest.wav";
    if (!soundManager->CreateSound(m_dialogSoundName, voice, 1, true, true)) {
        LogMessage("Erreur ( CInterface \\ PlayDialog ) : Erreur création son %s pour réplique %d !", voice.c_str(),
                   textId);
        return false;
    }
    if (!soundManager->PlaySound(m_dialogSoundName, 1, false)) {
        LogMessage("Erreur ( CInterface \\ PlayDialog ) : Erreur lecture son %s pour réplique %d  !", voice.c_str(),
                   textId);
        return false;
    }
    return true;
}

// Scene items stop reacting while the player chooses an answer, and StopDialog makes them react
// again.
bool CInterface::PlayMultipleChoiceDialog(const char*, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t,
                                          uint32_t)
{
    CSpwItem::SetInteractive(false);
    CZoneItem::SetInteractive(false);
    GetCore()->ShowCursor(true);
    return true;
}

void CInterface::StopDialog()
{
    m_dialogPlaying = false;
    CSpwItem::SetInteractive(true);
    CZoneItem::SetInteractive(true);
    GetCore()->ShowCursor(true);
    GetCore()->GetInputSwitch().SetSecondFlag(false);
}

// ---- Items -------------------------------------------------------------------

bool CInterface::AddItemByName(const char* name) { return AddItem(GetCore()->FindGlobalItem(name)); }

// With the default limit of 8, the ninth item is refused. The page keeps only the pointer, and
// LetGoOf removes it when the item is deleted.
bool CInterface::AddItem(CItem* item)
{
    if (!item || m_items.size() >= m_itemLimit)
        return false;
    if (std::any_of(m_items.begin(), m_items.end(),
                    [item](const CItem* listed) { return SameName(listed, item->GetName().c_str()); }))
        return false;
    m_items.push_back(item);
    return true;
}

bool CInterface::RemoveItemByName(const char* name)
{
    const auto found =
        std::find_if(m_items.begin(), m_items.end(), [name](const CItem* item) { return SameName(item, name); });
    if (found == m_items.end())
        return false;
    m_items.erase(found);
    return true;
}

CItem* CInterface::FindItemByName(const char* name)
{
    const auto found =
        std::find_if(m_items.begin(), m_items.end(), [name](const CItem* item) { return SameName(item, name); });
    return found == m_items.end() ? nullptr : *found;
}

// A restart gives item 0 and leaves the index at 1. As the index is shared, a walk on one page
// continues at the same place on another, so each walk should begin with a restart.
const char* CInterface::GetNextItemName(bool restart)
{
    if (restart)
        s_nextItemName = 0;
    if (s_nextItemName >= m_items.size())
        return nullptr;
    return m_items[s_nextItemName++]->GetName().c_str();
}

// Compares the object itself, unlike the name searches above: another item of the same name is not
// a match.
bool CInterface::HasItem(const CItem* item) { return std::find(m_items.begin(), m_items.end(), item) != m_items.end(); }

// ---- Drag and drop -----------------------------------------------------------

CWidget* CInterface::SetDraggedItem(CItem* object)
{
    if (m_dragged && object)
        return m_dragged;
    if (m_dragged) {
        m_dragged->DetachItem();
        delete m_dragged;
        m_dragged = nullptr;
    }
    if (object) {
        m_dragged = new CWidget("Dragged", 0.0f, 0.0f, 0.0f, 0.0f, 0, -1, false, false);
        m_dragged->SetItem(object);
    }
    m_dragSource = nullptr;
    return m_dragged;
}

CItem* CInterface::GetDraggedItem() { return m_dragged ? m_dragged->GetItem() : nullptr; }

// The page's holder is older than its dragged widget's, so it sees the item
// while the widget still carries it.
void CInterface::LetGoOf(const CItem* item)
{
    // Only the address is used, as the item is on its way out.
    std::erase(m_items, item);
    if (!m_dragged || m_dragged->GetItem() != item)
        return;
    m_dragged->DetachItem();
    delete m_dragged;
    m_dragged = nullptr;
    m_dragSource = nullptr;
}

// A lending source takes its item back and the drag ends here. Otherwise the scripts get
// "UndoDrag" with an empty widget name, and the drag goes on until one of them ends it.
void CInterface::UndoDrag()
{
    CItem* object = GetDraggedItem();
    if (!object)
        return;
    if (m_dragSource && m_dragSource->LendsItem()) {
        // The item is returned before the drag ends, because SetDraggedItem clears m_dragSource.
        m_dragSource->SetItem(object);
        m_dragSource->OnItemReturned();
        SetDraggedItem(nullptr);
        return;
    }
    Notify(nullptr, "UndoDrag", object, "1");
}

void CInterface::ShowCursor(bool show)
{
    if (m_dragged)
        m_dragged->SetVisible(show);
}

// ---- Encyclopedia page -------------------------------------------------------

bool CInterface::ShowBaseDoc(int32_t level, int32_t handle)
{
    m_baseDocLevel = level;
    m_baseDocHandle = handle;
    m_baseDocShown = true;
    return true;
}

bool CInterface::CloseBaseDoc()
{
    m_baseDocShown = false;
    return true;
}

// ---- Page settings -----------------------------------------------------------

void CInterface::SetSize(uint32_t width, uint32_t height)
{
    m_width = width;
    m_height = height;
    CCamera& camera = GetCore()->GetInterfaceCamera();
    camera.SetViewportOrigin(width * 0.5f, height * 0.5f);
    camera.SetViewportRect(CViewport(0, 0, static_cast<int32_t>(width) - 1, static_cast<int32_t>(height) - 1));
    camera.SetProjection(std::numbers::pi_v<float> * 0.4222222f, static_cast<int32_t>(width),
                         static_cast<int32_t>(height), static_cast<int32_t>(width), static_cast<int32_t>(height));
}

// The root and its item are switched only when the flag differs from both the page's and the
// root's. The page's flag is stored in any case, even without a root.
void CInterface::SetRootFlag(bool enabled)
{
    if (m_root && enabled != m_enabled && enabled != m_root->IsEnabled()) {
        m_root->Enable(enabled);
        if (m_root->GetItem())
            m_root->GetItem()->Enable(enabled);
    }
    m_enabled = enabled;
}

// Only the registered slot can clear itself, so a decor that goes after another has registered
// does not remove the newer one.
void CInterface::ClearDecorSoundManager(CSoundManagerEx** slot)
{
    if (m_decorSoundManager == slot)
        m_decorSoundManager = nullptr;
}

// ---- Message box -------------------------------------------------------------

void CInterface::ShowMessageHBox(int32_t owner, int32_t buttons, int32_t textId, float x, float y,
                                 MsgBoxCallback callback, int32_t value1, int32_t value2)
{
    DetachMessageBox();
    CMsgBox::ShowById(owner, buttons, textId, x, y, callback, value1, value2);
    OpenMessageBox();
}

void CInterface::ShowMessageTBox(int32_t owner, int32_t buttons, const char* text, float x, float y,
                                 MsgBoxCallback callback, int32_t value1, int32_t value2)
{
    DetachMessageBox();
    CMsgBox::ShowText(owner, buttons, text, x, y, callback, value1, value2);
    OpenMessageBox();
}

// The box that is about to be replaced leaves the page it stands over, and
// nothing keeps a pointer into it.
void CInterface::DetachMessageBox()
{
    // Has to run while the old box still exists, as the widgets in it are recognised by comparing
    // with its children. There is nothing to do before the first box.
    CWidgetContainer* box = CMsgBox::GetRootWidget();
    if (!box)
        return;
    const auto inBox = [box](const CWidget* widget) {
        if (!widget)
            return false;
        const auto& children = box->GetChildren();
        return widget == box || std::find(children.begin(), children.end(), widget) != children.end();
    };
    if (inBox(s_leftPressed))
        s_leftPressed = nullptr;
    if (inBox(s_rightPressed))
        s_rightPressed = nullptr;
    // This page and the box's page may be the same one; the second pass then finds nothing left to
    // clear.
    for (CInterface* page : {this, s_messageBoxPage}) {
        if (!page)
            continue;
        if (page->m_root)
            page->m_root->RemoveChild(box);
        if (page->m_root && CMsgBox::GetHost() == page->m_root)
            CMsgBox::SetHost(nullptr);
        if (inBox(page->m_hovered))
            page->m_hovered = nullptr;
        if (page->m_messageBoxWidget == box)
            page->m_messageBoxWidget = nullptr;
    }
}

// The one box stands over one page at a time.
void CInterface::OpenMessageBox()
{
    // A new box drops an earlier request to keep the box over a Release.
    m_messageBoxKept = false;
    CWidgetContainer* box = CMsgBox::GetRootWidget();
    if (!box)
        return;
    // The other page's pointer to the old box was cleared by DetachMessageBox, so closing it does
    // not hide the new box. It also resets the camera screen, which is why that is set last here.
    if (s_messageBoxPage && s_messageBoxPage != this)
        s_messageBoxPage->CloseMessageBox();
    s_messageBoxPage = this;
    if (m_root) {
        // Removing first keeps the box from being listed twice when it is already a child.
        m_root->RemoveChild(box);
        m_root->AddChild(box, false);
        CMsgBox::SetHost(m_root);
    }
    m_messageBoxShown = true;
    m_messageBoxWidget = box;
    box->SetVisible(true);
    box->Enable(true);
    if (box->GetItem())
        box->GetItem()->Enable(true);
    CWarpItem::SetCameraScreen(0.0f, 0.0f, 0.0f, 0.0f);
}

// The box is hidden, disabled and taken off the root but not destroyed; Release or CMsgBox decides
// that. The camera screen goes back to the full 0 to 1 range.
void CInterface::CloseMessageBox()
{
    m_messageBoxShown = false;
    if (s_messageBoxPage == this)
        s_messageBoxPage = nullptr;
    if (CWidget* box = m_messageBoxWidget) {
        box->SetVisible(false);
        box->Enable(false);
        if (box->GetItem())
            box->GetItem()->Enable(false);
        if (m_root)
            m_root->RemoveChild(box);
    }
    if (m_root && CMsgBox::GetHost() == m_root)
        CMsgBox::SetHost(nullptr);
    m_messageBoxWidget = nullptr;
    CWarpItem::SetCameraScreen(0.0f, 1.0f, 0.0f, 1.0f);
}
