#pragma once
#include "items/Item.h"

// A text item of the interface (the core's subtitle item is one).
class CTxtItem : public CItem {
public:
    CTxtItem() = default;
    // Sizes of -1.0 fit the item to its text. The layout arguments are the
    // text item's own.
    bool Create(const char* name, const char* text, int32_t flag, int32_t& textId, float x, float y,
                int32_t horizontalAlign, int32_t verticalAlign, float width, float height);
    const std::string& GetText() const { return m_text; }

private:
    std::string m_text;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_width = 0.0f;
    float m_height = 0.0f;
};
