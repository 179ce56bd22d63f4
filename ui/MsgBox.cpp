/*
 * Builds and runs a single message box: a root container with a background sprite, a text and up
 * to three buttons, each with a label widget over it. Opening a box stores the callback and the
 * caller's values, destroys the box before it and builds the new widgets from the button
 * definitions. A button's release later arrives in OnButtonNotify, which passes the button's
 * number to the callback. The root carries the whole tree, and the other pointers only refer into
 * it until Destroy clears them.
 */
#include "ui/MsgBox.h"

#include "core/Core.h"
#include "core/Interface.h"
#include "files/StringManager.h"
#include "ui/ButtonItem.h"
#include "ui/SprItem.h"
#include "ui/TxtItem.h"
#include "ui/WidgetContainer.h"

// 0 marks no button; kind 0 with a text of its own shows none.
const std::array<std::array<int32_t, 3>, CMsgBox::kKinds> CMsgBox::kKindButtons = {{
    {1, 0, 0},
    {1, 2, 0},
    {3, 4, 0},
    {3, 4, 2},
}};

namespace {

constexpr int32_t kPlacementCentre = 1;
constexpr int32_t kPlacementCentreBottom = 3;
constexpr int32_t kPlacementBottomLeft = 12;
constexpr int32_t kPlacementBottomRight = 13;

std::string StringOf(int32_t id)
{
    // Tested before the cast, which would turn -1 into 4294967295.
    if (id < 0)
        return "";
    return GetCore()->GetStringManager().GetString(uint32_t(id));
}

// A text centred both ways with the box's shadow, made for a widget that
// never takes the pointer.
CTxtItem* MakeText(const char* name, const std::string& text, float width, float height)
{
    auto* item = new CTxtItem;
    const uint32_t colour = CMsgBox::kTextColour;
    item->Create(name, text.c_str(), 0, &colour, 0.0f, 0.0f, 2, 2, width, height);
    item->SetShadow(true, CMsgBox::kShadowColour);
    return item;
}

CWidget* TextWidget(const char* name, CTxtItem* item, float x, float y, float width, float height, int32_t placement)
{
    auto* widget = new CWidget(name, x, y, width, height, placement, -1, true, false);
    widget->SetItem(item);
    // Widget and item are both disabled, because a label lies right over its button and would
    // otherwise take the clicks meant for it.
    widget->Enable(false);
    item->Enable(false);
    return widget;
}

} // namespace

bool CMsgBox::SetButtonDefinition(int32_t index, int32_t labelId, std::string spriteFile)
{
    // Definitions count from 1, since 0 means "no button" in kKindButtons.
    if (index < 1 || index > kDefinitions)
        return false;
    s_definitions[size_t(index - 1)] = {labelId, std::move(spriteFile)};
    return true;
}

int32_t CMsgBox::GetButtonLabel(int32_t index)
{
    // The -1 for an unknown index ends up as an empty label, as StringOf gives no text for
    // negative ids.
    return index >= 1 && index <= kDefinitions ? s_definitions[size_t(index - 1)].labelId : -1;
}

const std::string& CMsgBox::GetButtonSprite(int32_t index)
{
    // Static, so the returned reference stays valid after the call.
    static const std::string kNone;
    return index >= 1 && index <= kDefinitions ? s_definitions[size_t(index - 1)].spriteFile : kNone;
}

// The two unnamed floats have no effect: Open centres the box on the screen.
bool CMsgBox::ShowById(int32_t owner, int32_t kind, int32_t textId, float, float, MsgBoxCallback callback,
                       int32_t userValue, int32_t scriptId)
{
    return Open(owner, kind, StringOf(textId), false, callback, userValue, scriptId);
}

bool CMsgBox::ShowText(int32_t owner, int32_t kind, const char* text, float, float, MsgBoxCallback callback,
                       int32_t userValue, int32_t scriptId)
{
    // A null text shows as an empty one. The true marks the text as the caller's own, which leaves
    // kind 0 without buttons.
    return Open(owner, kind, text ? text : "", true, callback, userValue, scriptId);
}

bool CMsgBox::Open(int32_t owner, int32_t kind, const std::string& text, bool literal, MsgBoxCallback callback,
                   int32_t userValue, int32_t scriptId)
{
    // Refused before anything changes, so a bad kind leaves the box already open and its callback
    // as they were.
    if (kind < 0 || kind >= kKinds)
        return false;
    CCore* core = GetCore();
    s_owner = owner;
    s_scriptId = scriptId;
    // 0 stands for the script of the current interface, or -1 when there is none. AddButton gives
    // the result to each button.
    if (scriptId == 0) {
        CInterface* current = core->GetInterface();
        s_scriptId = current ? current->GetScriptId() : -1;
    }
    s_callback = callback;
    s_userValue = userValue;
    // Removes the old widgets but leaves the owner, callback and values just stored.
    Destroy();

    // Sprites are drawn at their own pixel size: measured against the screen
    // they are drawn on, the box and its buttons keep their drawn places, and
    // the buttons sit in the box's corners on any screen.
    auto* background = new CSprItem;
    background->Create("MsgBox_Bg", s_backgroundSprite.c_str(), -1, 0.0f, 0.0f, core->GetScreenWidth(),
                       core->GetScreenHeight(), 0, 0);
    const float width = background->GetWidth();
    const float height = background->GetHeight();
    // Sizes are fractions of the screen: a background 320 pixels wide on a 640 pixel screen has
    // width 0.5 and starts at 0.25.
    s_root = new CWidgetContainer("MessageBox", (1.0f - width) / 2.0f, (1.0f - height) / 2.0f, width, height,
                                  kPlacementCentre, -1, true, false);
    s_root->SetItem(background);

    // The item is measured against the screen and its widget against the box, hence 0.9 * width
    // here and a plain 0.9 below. With width 0.5 the item is 0.45 wide.
    s_text = MakeText("MsgBox_Txt", text, 0.9f * width, 0.7f * height);
    s_root->AddChild(TextWidget("MsgBox_Txt", s_text, 0.05f, 0.0f, 0.9f, 0.7f, 0), false);

    const std::array<int32_t, 3>& buttons = kKindButtons[size_t(kind)];
    // The last filled slot decides: {3, 4, 0} gives two buttons and {3, 4, 2} three.
    const int32_t count = literal && kind == 0 ? 0 : buttons[2] ? 3 : buttons[1] ? 2 : 1;
    for (int32_t number = 1; number <= count; ++number) {
        // The first button goes to the left corner even when it is alone. Two take both corners,
        // and with three the second sits in the centre.
        const int32_t placement = number == 1   ? kPlacementBottomLeft
                                  : number == 3 ? kPlacementBottomRight
                                  : number == count ? kPlacementBottomRight
                                                    : kPlacementCentreBottom;
        // The slots up to count are never 0, so taking 1 off gives a valid index.
        AddButton(number, s_definitions[size_t(buttons[size_t(number - 1)] - 1)], placement);
    }
    return true;
}

void CMsgBox::AddButton(int32_t number, const MsgBoxButtonDefinition& definition, int32_t placement)
{
    const std::string name = "MsgBox_Button" + std::to_string(number);
    auto* button = new CButtonItem;
    // The label is a text widget of its own beside the button.
    const CCore& core = *GetCore();
    button->Create(name.c_str(), definition.spriteFile.c_str(), nullptr, 0, 0.0f, 0.0f, 0.0f, core.GetScreenWidth(),
                   core.GetScreenHeight(), 0.0f, CButtonItem::kLabelCentred);
    button->SetColors(kButtonNormal, kButtonHighlighted, kButtonDisabled);
    button->SetScriptId(s_scriptId);
    button->SetNotify(true, nullptr);
    auto* widget = new CWidget(name.c_str(), 0.0f, 0.0f, -1.0f, -1.0f, placement, -1, true, false);
    widget->SetItem(button);
    s_root->AddChild(widget, false);
    // These slots only point at what the tree holds. Destroy deletes the root and merely clears
    // them.
    const size_t slot = size_t(number - 1);
    s_buttons[slot] = button;
    s_buttonWidgets[slot] = widget;

    CTxtItem* label = MakeText("MsgBox_Txt1", StringOf(definition.labelId), 0.0f, 0.0f);
    s_labels[slot] = label;
    // Reads the button widget's size, so it has to come after that widget has its item.
    s_root->AddChild(
        TextWidget("MsgBox_Txt1", label, 0.0f, 0.0f, widget->GetWidth(), widget->GetHeight(), placement), false);
}

CButtonItem* CMsgBox::GetButton(int32_t number)
{
    return number >= 1 && number <= 3 ? s_buttons[size_t(number - 1)] : nullptr;
}

CTxtItem* CMsgBox::GetLabel(int32_t number) { return number >= 1 && number <= 3 ? s_labels[size_t(number - 1)] : nullptr; }

int32_t CMsgBox::GetButtonCount()
{
    int32_t count = 0;
    // Counting filled slots works because Destroy empties them before each new box is built.
    for (const CButtonItem* button : s_buttons)
        count += button != nullptr;
    return count;
}

void CMsgBox::OnButtonNotify(CWidget* widget, int32_t event, intptr_t)
{
    constexpr int32_t kRelease = 4;
    if (!s_root || !widget || event != kRelease || !s_callback)
        return;
    // Both the widget and its item must match, so a notification from another widget is ignored.
    // Slot 1 is reported as button 2.
    for (size_t i = 0; i < s_buttonWidgets.size(); ++i)
        if (s_buttonWidgets[i] && s_buttonWidgets[i] == widget && widget->GetItem() == s_buttons[i]) {
            s_callback(s_owner, int32_t(i) + 1, s_userValue);
            // Leaves at once, because the callback may have closed this box or opened another and
            // changed the slots.
            return;
        }
}

void CMsgBox::Destroy()
{
    // The host must drop the root before it is deleted, or it would keep a dangling pointer.
    if (s_host && s_root)
        s_host->RemoveChild(s_root);
    s_host = nullptr;
    delete s_root;
    s_root = nullptr;
    s_text = nullptr;
    // Emptied so that the getters return null and OnButtonNotify cannot match a deleted widget.
    s_buttons = {};
    s_labels = {};
    s_buttonWidgets = {};
}

// A closed box that is still kept takes no clicks.
void CMsgBox::Update(int32_t milliseconds)
{
    if (s_root && s_root->IsVisible())
        s_root->Update(milliseconds);
}

void CMsgBox::Draw()
{
    if (s_root)
        s_root->Draw();
}

void CMsgBox::ReleaseResources()
{
    if (s_root)
        s_root->Invalidate();
}

// Works on the same root that ReleaseResources invalidated. Neither method rebuilds the box or
// changes the button slots.
void CMsgBox::RestoreResources()
{
    if (s_root)
        s_root->Refresh();
}
