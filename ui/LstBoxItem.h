#pragma once
#include "ui/KeyboardReceiverItem.h"
#include "ui/SliderItem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A scrolling list of text lines with one selected line, driven by the
// keyboard queue, the mouse and an optional scroll bar. It tells its script
// "Clic" with the line whenever a key or a click chooses or moves to one.
class CLstBoxItem : public CKeyboardReceiverItem {
public:
    using SelectCallback = std::function<void(int32_t line, const std::string& text)>;

    CLstBoxItem() = default;
    ~CLstBoxItem() override;

    // The receiver's Init (the list takes the focus), then the text area,
    // the visible line count and the scroll bar's range; the queue is
    // cleared. line height is a fraction of the screen's height; maximum -1
    // means no limit.
    bool Create(const char* name, float x, float y, float width, float height, uint8_t font, float lineHeight,
                uint32_t active, uint32_t inactive, uint32_t disabled, int32_t maximum, uint32_t focus);
    void Release() override;
    void OnPaint() override;
    void Update(int32_t time) override;
    void SetPosition(float x, float y) override;
    void SetSize(float width, float height) override;
    // The frame's keys: navigation codes act, other codes are dropped; an
    // Enter stops the reading and leaves the rest queued.
    int32_t OnKeys(int32_t time) override;
    // A press in the text area selects the row under the pointer (-1 for no
    // line) and takes the focus, clearing the queued keys.
    void OnMouse();

    void SetSelectCallback(SelectCallback callback) { m_callback = std::move(callback); }
    // Each answers the line count; a list at its maximum refuses the line.
    int32_t AddLine(const std::string& text);
    int32_t InsertFirstLine(const std::string& text);
    int32_t InsertLine(int32_t index, const std::string& text);
    // Each text before the first line, so they end up in reverse order.
    int32_t InsertLines(int32_t count, const char* const* texts);
    void ClearLines();
    // The first visible line, kept in 0 .. count - visible + 1.
    void SetFirstVisible(int32_t line);
    std::string GetLine(int32_t index) const;
    // "" while no line is selected.
    std::string GetSelectedLine() const;
    int32_t GetSelection() const { return m_selection; }
    int32_t GetLineCount() const { return int32_t(m_lines.size()); }
    int32_t GetFirstVisible() const { return m_firstVisible; }
    int32_t GetVisibleCount() const { return m_visibleCount; }
    // Owned; put at the list's corner.
    void SetBackgroundSprite(CItem* sprite);
    CItem* GetBackgroundSprite() const { return m_background.get(); }
    // Gives the list the background sprite's size.
    void FitToBackground();
    void SetMargins(float left, float top, float right, float bottom);
    // Owned.
    void SetScrollBar(CSliderItem* scrollBar);
    CSliderItem* GetScrollBar() const { return m_scrollBar.get(); }
    // Selects the line clamped to the list, scrolled into view, without
    // telling the script.
    void SetLstPos(int32_t line);

    uint8_t GetFont() const { return m_font; }
    float GetLineHeight() const { return m_lineHeight; }
    // The colour the line is drawn in this frame.
    uint32_t LineColour(int32_t line) const;

private:
    void Select(int32_t line, bool notify);
    void UpdateTextArea();
    void UpdateScrollRange();
    int32_t RowHeight() const;
    // The row of the pointer from the text area's top, or -1 outside it.
    int32_t PointerRow() const;
    bool OnKey(int32_t code);
    int32_t NotifyArgument() const;

    SelectCallback m_callback;
    std::vector<std::string> m_lines;
    int32_t m_selection = 0;
    int32_t m_firstVisible = 0;
    int32_t m_maximum = -1;
    int32_t m_visibleCount = 1;
    float m_lineHeight = 0.0f;
    float m_marginLeft = 0.0f;
    float m_marginTop = 0.0f;
    float m_marginRight = 0.0f;
    float m_marginBottom = 0.0f;
    uint8_t m_font = 0;
    uint32_t m_active = 0xFFFFFFFFu;
    uint32_t m_inactive = 0xFFFFFFFFu;
    uint32_t m_disabled = 0xFFFFFFFFu;
    uint32_t m_focusColour = 0xFFFFFFFFu;
    float m_textLeft = 0.0f;
    float m_textRight = 0.0f;
    float m_textTop = 0.0f;
    float m_textBottom = 0.0f;
    std::unique_ptr<CItem> m_background;
    std::unique_ptr<CSliderItem> m_scrollBar;
};
