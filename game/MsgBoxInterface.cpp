/*
 * Builds a question from the string ids its owner holds, and turns button releases into script
 * actions. Create lays out the background, the wanted buttons and the text under the root, then
 * opens the page to input through m_accepting. SetItemState maps a widget back to its button
 * number and posts the action to the previous interface's script, not to the page's own. Release
 * uses m_accepting to tell an opened page from one whose creation failed early, and undoes only
 * what was done. The owner and the previous interface must be set before the page is created or
 * used.
 */
#include "game/MsgBoxInterface.h"

#include "core/Core.h"
#include "core/level/Decor.h"
#include "core/level/Scene.h"
#include "files/StringManager.h"
#include "game/MsgBoxScreen.h"
#include "platform/Clock.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/ButtonItem2.h"
#include "ui/KeyboardQueue.h"
#include "ui/SprItem.h"
#include "ui/TxtItem.h"
#include "ui/WidgetContainer.h"

#include <string>

namespace {

constexpr const char* kButtonWidgets[CMsgBoxInterface::kButtons] = {"MsgBox_Button1", "MsgBox_Button2",
                                                                     "MsgBox_Button3"};
constexpr const char* kButtonItems[CMsgBoxInterface::kButtons] = {"Button1", "Button2", "Button3"};
constexpr const char* kButtonSprites[CMsgBoxInterface::kButtons] = {
    "Spr\\I_popup_non.SPR", "Spr\\I_popup_close.SPR", "Spr\\I_popup_oui.SPR"};
constexpr uint8_t kFont = 9;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kGrey = 0xFF808080;

// A sprite item over the whole screen whose rectangle is its own zone.
CSprItem* ScreenSprite(const char* name, const char* file)
{
    // The caller owns the sprite it gets; null means that Create failed and nothing is left to
    // delete.
    CCore& core = *GetCore();
    auto* sprite = new CSprItem();
    if (!sprite->Create(name, file, -1, 0.0f, 0.0f, core.GetScreenWidth(), core.GetScreenHeight(), 0, true)) {
        delete sprite;
        return nullptr;
    }
    return sprite;
}

// A zone of pixels as a widget's rectangle in screen fractions.
struct Rect {
    float x, y, width, height;
};

Rect ZoneRect(const CViewport& zone)
{
    const CCore& core = *GetCore();
    const float w = core.GetScreenWidth();
    const float h = core.GetScreenHeight();
    // Right and bottom belong to the zone, hence the + 1: a zone from 100 to 299 is 200 pixels
    // wide, which on a 1024-pixel screen gives a width of about 0.195.
    return {float(zone.left) / w, float(zone.top) / h, float(zone.right - zone.left + 1) / w,
            float(zone.bottom - zone.top + 1) / h};
}

}  // namespace

CMsgBoxInterface::~CMsgBoxInterface() { CMsgBoxInterface::Release(); }

bool CMsgBoxInterface::Create(const char* scriptFile)
{
    if (!CInterface::Create(scriptFile))
        return false;
    // Without an owner, all ids count as -1 and the page has its background alone.
    const int32_t text = m_owner ? m_owner->GetTextId() : -1;
    AddBackground();
    for (int32_t number = 1; number <= kButtons; ++number) {
        const int32_t label = m_owner ? m_owner->GetButtonLabelId(number) : -1;
        if (label != -1)
            AddButton(number, label);
    }
    if (text != -1)
        AddText(text);

    CCore& core = *GetCore();
    // Set only after the base page has been made: Release reads it to decide whether there is a
    // cursor mode to end and a keyboard queue to empty.
    m_accepting = true;
    m_openingTime = core.GetTime();
    m_openingDelay = 500;
    core.SetMenuCursor(kCursor);
    core.SetMenuCursorMode(true);
    core.ShowCursor(true);
    m_soundManager->CreateSound("Ouverture", "WAV\\ouverturemenu.wav", 0, false, true);
    m_soundManager->CreateSound("Choix", "WAV\\choixmenu.wav", 0, false, true);
    // A page without a script of its own still counts as created; otherwise the result is that of
    // the script's initialization.
    return m_scriptManager && m_scriptId != -1 ? m_scriptManager->InitializeScript(m_scriptId) : true;
}

bool CMsgBoxInterface::AddBackground()
{
    CSprItem* sprite = ScreenSprite("SPR_MsgBox", "Spr\\I_fond_popup.SPR");
    if (!sprite)
        return false;
    // The widget takes its place from the picture: the sprite is made for the full screen and its
    // built zone gives the rectangle.
    const Rect r = ZoneRect(sprite->BuildZone());
    m_background = new CWidget("MessageBox", r.x, r.y, r.width, r.height, 0, -1, true, false);
    m_background->SetItem(sprite, false);
    m_background->Enable(false);
    m_root->AddChild(m_background, false);
    return true;
}

bool CMsgBoxInterface::AddButton(int32_t number, int32_t labelId)
{
    // Buttons are numbered from 1 while the tables start at 0, so number must lie between 1 and
    // kButtons.
    const size_t index = size_t(number - 1);
    // This sprite is loaded only to measure where the button lies, and is deleted before the real
    // button loads the same file.
    CSprItem* probe = ScreenSprite("tmp", kButtonSprites[index]);
    if (!probe)
        return false;
    const Rect r = ZoneRect(probe->BuildZone());
    delete probe;

    CCore& core = *GetCore();
    const std::string label = core.GetStringManager().GetString(uint32_t(labelId));
    auto* button = new CButtonItem2();
    if (!button->Create(kButtonItems[index], 0.0f, 0.0f, kButtonSprites[index], label.c_str(), kFont, -1.0f,
                        CButtonItem2::kCentred, 0, 0.0f, false, false, false)) {
        delete button;
        return false;
    }
    button->SetColors(kWhite, kWhite, kGrey);
    // The caption is moved 8 pixels left and 5 up; dividing by the screen size turns the pixels
    // into the fractions that positions use.
    if (CTxtItem* caption = button->GetLabel())
        caption->SetPosition(caption->GetX() - 8.0f / core.GetScreenWidth(),
                             caption->GetY() - 5.0f / core.GetScreenHeight());
    auto* widget = new CWidget(kButtonWidgets[index], r.x, r.y, r.width, r.height, 0, -1, true, false);
    widget->SetItem(button, true);
    widget->Enable(true);
    m_root->AddChild(widget, false);
    // The slot is filled only once the button is complete, so a button that failed stays null and
    // ButtonNumber cannot match it.
    m_buttons[index] = widget;
    return true;
}

bool CMsgBoxInterface::AddText(int32_t textId)
{
    CCore& core = *GetCore();
    const float w = core.GetScreenWidth();
    const float h = core.GetScreenHeight();
    const std::string text = core.GetStringManager().GetString(uint32_t(textId));
    auto* item = new CTxtItem();
    // The text box is given in pixels and divided by the screen size, so it starts at pixel 324,
    // 306 and measures 395 by 145 on any screen. The widget below takes the item's own resulting
    // size instead.
    if (!item->Create("TXT_MsgBox", text.c_str(), kFont, &kWhite, 324.0f / w, 306.0f / h, 2, 2, 395.0f / w,
                      145.0f / h)) {
        delete item;
        return false;
    }
    m_text = new CWidget("MsgBox_Txt", 324.0f / w, 306.0f / h, item->GetWidth(), item->GetHeight(), 0, -1, true,
                         false);
    m_text->SetItem(item, false);
    m_text->Enable(false);
    m_root->AddChild(m_text, false);
    return true;
}

void CMsgBoxInterface::Release()
{
    // The flag is copied, then cleared before anything is taken down, so SetItemState ignores
    // events from here on and a second Release skips the pause and the cursor change.
    const bool opened = m_accepting;
    m_accepting = false;
    // The pause blocks the calling thread for 100 ms while both sounds still exist; they are
    // destroyed after it.
    if (opened)
        Platform::Sleep(100);
    if (m_soundManager) {
        m_soundManager->DestroySound("Ouverture");
        m_soundManager->DestroySound("Choix");
    }
    // The root deletes the widgets.
    m_background = nullptr;
    m_buttons = {};
    m_text = nullptr;
    CInterface::Release();
    if (!opened)
        return;
    // Keys still queued from the time of the question are dropped, so they don't reach whatever
    // reads the queue next.
    if (CKeyboardQueue* keys = CKeyboardQueue::Get())
        keys->Clear();
    GetCore()->SetMenuCursorMode(false);
}

void CMsgBoxInterface::Update(int32_t time)
{
    CInterface::Update(time);
    if (m_scriptManager && m_scriptId != -1)
        m_scriptManager->ScriptUpdate(m_scriptId, time);
    // The location's ambience keeps playing under the question.
    CCore& core = *GetCore();
    if (CDecor* decor = core.GetCurDecor())
        decor->UpdateSound();
    if (CScene* scene = core.GetCurScene())
        scene->UpdateSound();
}

void CMsgBoxInterface::Draw()
{
    const CCore& core = *GetCore();
    const CViewport screen(0, 0, core.GetScreenWidth(), core.GetScreenHeight());
    // The shade goes first: it covers what has already been drawn, and the page's widgets are then
    // painted over it.
    DrawFilledRect(nullptr, screen, kShade);
    CInterface::Draw();
}

int32_t CMsgBoxInterface::ButtonNumber(const CWidget* widget) const
{
    // Left-out buttons are null in the array, so a null widget must be refused or it would match
    // one of them.
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (widget && widget == m_buttons[i])
            return int32_t(i) + 1;
    return 0;
}

void CMsgBoxInterface::SetItemState(CWidget* widget, int32_t event, intptr_t)
{
    if (!m_accepting)
        return;
    const int32_t number = ButtonNumber(widget);
    if (number == 0)
        return;
    if (event == kClic) {
        if (m_soundManager)
            m_soundManager->PlaySound("Choix", 1, false);
    } else if (event == kRelease && m_previous) {
        // The script is told the widget's name, not the item's: releasing the second button posts
        // "Clic" for "MsgBox_Button2". Without a previous interface nothing is posted.
        GetCore()->GetScriptManager().PostActionNotify(m_previous->GetScriptId(), kButtonWidgets[number - 1], "Clic",
                                                       0, 0);
    }
}
