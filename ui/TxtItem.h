#pragma once
#include "items/Item.h"

// A text item of the interface (the core's subtitle item is one).
class CTxtItem : public CItem {
public:
    CTxtItem() : CItem(kText) {}
    // Sizes of -1.0 fit the item to its text. The layout arguments are the
    // text item's own.
    bool Create(const char* name, const char* text, int32_t flag, int32_t& textId, float x, float y,
                int32_t horizontalAlign, int32_t verticalAlign, float width, float height);
    const std::string& GetText() const { return m_text; }
    // A box of this ARGB colour behind the text.
    void SetBackground(bool on, uint32_t colour)
    {
        m_background = on;
        m_backgroundColour = colour;
    }
    bool HasBackground() const { return m_background; }
    uint32_t GetBackgroundColour() const { return m_backgroundColour; }

private:
    std::string m_text;
    bool m_background = false;
    uint32_t m_backgroundColour = 0;
};
