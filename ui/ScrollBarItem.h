#pragma once
#include "items/Item.h"

#include <cstdint>

// What a list asks of the slider that scrolls it: an integer value between a
// minimum and a maximum that the player can drag.
class CScrollBarItem : public CItem {
public:
    using CItem::CItem;
    virtual void SetRange(int32_t minimum, int32_t maximum) = 0;
    virtual void SetValue(int32_t value) = 0;
    virtual int32_t GetValue() const = 0;
    virtual bool IsDragging() const = 0;
};
