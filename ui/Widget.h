#pragma once
#include "framework/Viewport.h"
#include "items/ItemHolder.h"

#include <cstdint>
#include <string>

class CItem;

// A named rectangle of an interface page (screen fractions) that can carry
// one item, hit-test the pointer and hold a text from the string table. The
// game's widget classes derive from it and override its operations.
//
// A widget with its outline flag draws a one-pixel frame just outside itself:
// yellow while enabled, red while disabled. Deleting a widget makes every
// interface page forget it; deleting its item elsewhere empties it.
class CWidget {
public:
    CWidget(const char* name, float x, float y, float width, float height, int32_t placement, int32_t textId,
            bool resizable, bool outline);
    virtual ~CWidget();
    CWidget(const CWidget&) = delete;
    CWidget& operator=(const CWidget&) = delete;

    virtual void Draw();
    static constexpr uint32_t kOutlineEnabled = 0xffffff00;
    static constexpr uint32_t kOutlineDisabled = 0xffff0000;
    // Around a display reset: forwarded to the item.
    virtual void Invalidate();
    virtual void Refresh();
    virtual void SetPos(float x, float y);
    virtual void Translate(float dx, float dy);
    // False for a widget that is not resizable.
    virtual bool Scale(float sx, float sy);
    virtual bool Resize(float width, float height);
    // An interface's widget event (event number, value); empty here.
    virtual void OnNotify(int32_t, intptr_t) {}
    // This widget when the point lies on it (edges included) and it is
    // enabled; visibility is not tested.
    virtual CWidget* HitTest(float x, float y);
    virtual void SetVisible(bool visible) { m_visible = visible; }
    // Called after an undone drag gave the widget its item back; empty here.
    virtual void OnItemReturned() {}
    virtual void Update(int32_t time);
    virtual void Enable(bool enabled);
    // This widget when its name matches without regard to case.
    virtual CWidget* FindWidget(const char* name);
    virtual bool SetLayout(int32_t mode);

    // Attaches an item (owned from then on), centred in the widget.
    void SetItem(CItem* item, bool placeItem = true);
    // Gives the item up without deleting it.
    CItem* DetachItem();
    bool DeleteItem();
    CItem* GetItem() const { return m_item; }
    // The string table's text of the id; -1 or an id the table does not know
    // empties it. Without a core the id is stored and the text kept.
    void SetTextId(int32_t id);
    void SetText(const char* text);
    // The frame's pixels on a W x H screen: one pixel outside the widget.
    CViewport OutlineRect(int32_t screenWidth, int32_t screenHeight) const;
    bool HasOutline() const { return m_outline; }
    void SetOutline(bool outline) { m_outline = outline; }
    int32_t GetLayoutMode() const { return m_layoutMode; }
    bool IsResizable() const { return m_resizable; }

    const std::string& GetName() const { return m_name; }
    // Pages whose widgets carry their state in their names rename them.
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetText() const { return m_text; }
    int32_t GetTextId() const { return m_textId; }
    // The widget shows a hint when its text came from the string table.
    bool HasHint() const { return m_textFound; }
    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    int32_t GetPlacement() const { return m_placement; }
    bool IsVisible() const { return m_visible; }
    bool IsEnabled() const { return m_enabled; }
    bool IsDraggable() const { return m_draggable; }
    void SetDraggable(bool draggable) { m_draggable = draggable; }
    // While its item is dragged the widget gives it up.
    bool LendsItem() const { return m_lendsItem; }
    void SetLendsItem(bool lends) { m_lendsItem = lends; }
    void SetAnchor(float x, float y)
    {
        m_anchorX = x;
        m_anchorY = y;
    }
    float GetAnchorX() const { return m_anchorX; }
    float GetAnchorY() const { return m_anchorY; }

protected:
    void DrawOutline() const;

    bool m_resizable;
    float m_x;
    float m_y;
    float m_width;
    float m_height;
    int32_t m_placement;
    CItem* m_item = nullptr;
    int32_t m_itemAlignment = 16;
    bool m_placeItem = false;
    std::string m_name;
    bool m_visible = true;
    bool m_draggable = false;
    bool m_lendsItem = true;
    std::string m_text;
    int32_t m_textId = -1;
    bool m_textFound = false;
    float m_anchorX = 0.0f;
    float m_anchorY = 0.0f;
    bool m_outline;
    bool m_enabled = true;
    int32_t m_layoutMode = 7;
    // An item deleted elsewhere leaves the widget empty.
    CItemHolder m_itemHolder{[this](const CItem* item) {
        if (m_item == item)
            m_item = nullptr;
    }};
};
