/*
 * Turns a declared element into something on the page. CreateWidget has MakeItem build the item
 * for the element's kind, then MakeWidget wraps it in a widget that carries the place and size.
 * Coordinates are kept in pixels and become fractions of the screen only when the item or widget
 * is made. The element owns its widget and deletes it before building another.
 */
#include "ui/MediaViewer2Element.h"

#include "core/Core.h"
#include "framework/Viewport.h"
#include "ui/ButtonItem2.h"
#include "ui/JpegItem.h"
#include "ui/LstBoxItem.h"
#include "ui/SaveItem.h"
#include "ui/SliderItem.h"
#include "ui/SprItem.h"
#include "ui/TxtItem.h"
#include "ui/Widget.h"

#include <algorithm>
#include <new>

namespace {

// Indexed by the element's kind, so the order must follow the kinds. The list's entry is empty
// because MakeList names the item after the element.
constexpr const char* kItemPrefixes[] = {"MV_Txt", "MV_Pic", "MV_Spr", "MV_Button", "MV_Slider", "", "MV_SaveItem"};
constexpr float kListLineHeight = 30.0f;

// On a screen 800 wide, 400 gives 0.5. Both sides are cast first, as an integer division would
// give 0.
float Across(int32_t pixels) { return float(pixels) / float(GetCore()->GetScreenWidth()); }
float Down(int32_t pixels) { return float(pixels) / float(GetCore()->GetScreenHeight()); }

bool Unnamed(const std::string& name) { return name.empty() || name == "-" || name == "--"; }

// The pixels every frame of the sprite covers, walked from the last frame to
// the first; the sprite shows its first frame again afterwards.
CViewport FramesRect(CSprItem& sprite)
{
    CViewport all;
    bool any = false;
    for (int32_t frame = sprite.GetFrameCount() - 1; frame >= 0; --frame) {
        sprite.SetCurrentFrame(frame);
        const CViewport zone = sprite.BuildZone();
        // The first zone is taken as it is, so the default rectangle does not count. Zones from 10
        // to 50 and from 30 to 90 join into 10 to 90.
        all = any ? CViewport(std::min(all.left, zone.left), std::min(all.top, zone.top),
                              std::max(all.right, zone.right), std::max(all.bottom, zone.bottom))
                  : zone;
        any = true;
    }
    sprite.SetCurrentFrame(0);
    return all;
}

// Null when the item is neither a button nor a sprite.
CSprItem* SpriteOf(CItem* item)
{
    if (auto* button = dynamic_cast<CButtonItem2*>(item))
        return button->GetSprite();
    return dynamic_cast<CSprItem*>(item);
}

}  // namespace

CMediaViewer2Element::CMediaViewer2Element(int32_t kind, int32_t x, int32_t y, int32_t textId,
                                           const std::string& name, int32_t index)
    : kind(kind), x(x), y(y), textId(textId), name(name), index(index)
{
    if (Unnamed(name)) {
        // Element 1000 becomes "MV_WMedia1000". The "this->" is needed because the parameter hides
        // the member.
        this->name = "MV_WMedia" + std::to_string(index);
        enabled = false;
    }
}

CMediaViewer2Element::~CMediaViewer2Element() { DeleteWidget(); }

void CMediaViewer2Element::DeleteWidget()
{
    delete widget;
    widget = nullptr;
}

std::string CMediaViewer2Element::ItemName() const
{
    return std::string(kItemPrefixes[std::clamp(kind, 0, int32_t(kSaveSlot))]) + std::to_string(index);
}

std::string CMediaViewer2Element::ComposeText() const
{
    const CStringManager& strings = GetCore()->GetStringManager();
    // The first id is looked up even when it is -1; only the later ones are skipped for that
    // value.
    std::string text = textIds[0] == kDirectText ? directText : strings.GetString(uint32_t(textIds[0]));
    for (size_t i = 1; i < textIds.size(); ++i)
        if (textIds[i] != -1)
            text += "\r\n\r\n" + strings.GetString(uint32_t(textIds[i]));
    // The limit counts bytes over the joined text, line breaks included.
    if (text.size() > kTextLimit)
        text.resize(kTextLimit);
    return text;
}

CWidget* CMediaViewer2Element::CreateWidget(int32_t scriptId)
{
    DeleteWidget();
    CItem* item = MakeItem(scriptId);
    if (!item)
        return nullptr;
    widget = MakeWidget(item);
    if (!widget) {
        // No widget has taken the item yet, so it has to be deleted here.
        delete item;
        return nullptr;
    }
    // Applies what SetNotify and SetVisible stored while there was no widget.
    widget->Enable(enabled);
    widget->SetVisible(visible);
    return widget;
}

CItem* CMediaViewer2Element::MakeItem(int32_t scriptId) const
{
    switch (kind) {
    case kText:
        return MakeText();
    case kPicture:
        return MakePicture(file);
    case kSprite: {
        // The cast holds because MakeSprite returns a CSprItem or null.
        CSprItem* sprite = static_cast<CSprItem*>(MakeSprite(file));
        if (sprite)
            sprite->SetCurrentFrame(frame);
        return sprite;
    }
    case kButton:
        return MakeButton();
    // The item is only the thumb; MakeWidget moves it along by the slider's value.
    case kSlider: {
        auto* thumb = new (std::nothrow) CSprItem;
        if (thumb)
            thumb->Create(ItemName().c_str(), file.c_str(), 0, Across(x), Down(y), GetCore()->GetScreenWidth(),
                          GetCore()->GetScreenHeight(), 0, false);
        return thumb;
    }
    case kList:
        return MakeList(scriptId);
    case kSaveSlot: {
        auto* slot = new (std::nothrow) CSaveItem;
        if (slot)
            slot->Create(ItemName().c_str(), Across(x), Down(y));
        return slot;
    }
    default:
        return nullptr;
    }
}

CItem* CMediaViewer2Element::MakeText() const
{
    auto* text = new (std::nothrow) CTxtItem;
    if (!text)
        return nullptr;
    const uint32_t colour = textColour;
    const std::string composed = ComposeText();
    // The element's own alignment is used only without a height; with one, fixed values are
    // passed.
    if (height == -1)
        text->Create(ItemName().c_str(), composed.c_str(), uint8_t(font), &colour, 0.0f, 0.0f, alignment, 0,
                     Across(width), -1.0f);
    else
        text->Create(ItemName().c_str(), composed.c_str(), uint8_t(font), &colour, 0.0f, 0.0f, 2, 2, Across(width),
                     Down(height));
    return text;
}

CItem* CMediaViewer2Element::MakePicture(const std::string& picture) const
{
    auto* item = new (std::nothrow) CJpegItem;
    if (item)
        item->Create(ItemName().c_str(), picture.c_str(), GetCore()->GetFrameSurface(), Across(x), Down(y));
    return item;
}

CItem* CMediaViewer2Element::MakeSprite(const std::string& sprite) const
{
    auto* item = new (std::nothrow) CSprItem;
    if (!item)
        return nullptr;
    // A rate of 25 gives 40 and one of 30 gives 33. Below 1 the period is 0, which also avoids
    // dividing by zero.
    const int32_t period = framesPerSecond >= 1 ? 1000 / framesPerSecond : 0;
    const bool own = x == -1 || y == -1;
    item->Create(ItemName().c_str(), sprite.c_str(), period, own ? 0.0f : Across(x), own ? 0.0f : Down(y),
                 GetCore()->GetScreenWidth(), GetCore()->GetScreenHeight(), 0, false);
    return item;
}

CItem* CMediaViewer2Element::MakeButton() const
{
    auto* button = new (std::nothrow) CButtonItem2;
    if (!button)
        return nullptr;
    const bool own = x == -1 || y == -1;
    button->Create(ItemName().c_str(), own ? 0.0f : Across(x), own ? 0.0f : Down(y), file.c_str(), nullptr, 0,
                   -1.0f, 0, 0, 0.0f, false, false, !own);
    button->SetNotify(false, nullptr);
    button->SetButtonType(buttonType);
    return button;
}

CItem* CMediaViewer2Element::MakeList(int32_t scriptId) const
{
    auto* list = new (std::nothrow) CLstBoxItem;
    if (!list)
        return nullptr;
    // Created at 0, 0, because the widget carries the list's position.
    list->Create(name.c_str(), 0.0f, 0.0f, Across(width), Down(height), uint8_t(font), Down(int32_t(kListLineHeight)),
                 listColours[0], listColours[1], listColours[2], -1, listColours[3]);
    list->SetScriptId(scriptId);
    list->SetNotify(true, nullptr);
    if (scrollX == -1)
        return list;
    auto* bar = new (std::nothrow) CSliderItem;
    // If the bar cannot be allocated, the list is still used without it.
    if (!bar)
        return list;
    const std::string barName = "MV_ListSlider" + std::to_string(index);
    bar->Create(barName.c_str(), Across(scrollX), Down(scrollY), Across(scrollWidth), Down(scrollHeight),
                scrollUp.c_str(), scrollDown.c_str(), scrollThumb.c_str());
    list->SetScrollBar(bar);
    return list;
}

CWidget* CMediaViewer2Element::MakeWidget(CItem* item) const
{
    // A size of -1 is taken from the item when the widget joins the page.
    float left = Across(x), top = Down(y), across = -1.0f, down = -1.0f;
    bool placeItem = true;
    const bool spriteKind = kind == kSprite || kind == kButton;
    if (spriteKind && (x == -1 || y == -1)) {
        if (CSprItem* sprite = SpriteOf(item)) {
            // With -1 for either coordinate the widget covers the area of all frames, so it fits
            // whichever one is shown.
            const CViewport all = FramesRect(*sprite);
            left = Across(all.left), top = Down(all.top), across = Across(all.Width()), down = Down(all.Height());
        }
        // Tells SetItem to leave the item where the sprite itself puts it.
        placeItem = false;
    } else if (kind == kSlider) {
        // Centres the thumb on its value. On a screen 800 wide, with x 100, width 200, value 50
        // and a thumb 0.05 wide, this is 0.125 - 0.025 + 0.125 = 0.225.
        left = Across(x) - item->GetWidth() / 2 + float(sliderWidth) * float(sliderValue) * 0.01f / float(GetCore()->GetScreenWidth());
    } else if (kind == kSaveSlot) {
        across = Across(width), down = Down(height);
    }
    // The list item already has the plain name, so its widget gets a "W" in front.
    const std::string widgetName = kind == kList ? "W" + name : name;
    auto* made = new (std::nothrow) CWidget(widgetName.c_str(), left, top, across, down, 0, textId, true, false);
    if (made)
        made->SetItem(item, placeItem);
    return made;
}
